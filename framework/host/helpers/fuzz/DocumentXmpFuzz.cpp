// A document's XMP packet comes from the host's answer for the document, whose string
// length is the host's word: whatever the descriptor, the packet taken must be within
// its bound and hold no terminator, the descriptor must be freed, and the repeat
// description read from the packet must be the reset one or a description.
// The input is the host's answers as the document port's descriptor fuzz targets take
// them (a seed is the host's own answer for a document with a packet).
#include "framework/host/docport/fuzz/DescriptorAnswers.h"
#include "framework/host/helpers/RepeatInfo.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/rapport/RepeatRecords.h"
#include "platform/psapi/ActionDescriptor.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 16))
        return 0;
    docport::fuzz::AnswerWith(data, size);
    const int64_t live = psapi::ActionDescriptor::LiveCount();
    const std::string xmp = TvrkRdWrRsrcCaller::ReadDocumentXmp();
    if (psapi::ActionDescriptor::LiveCount() != live)
        std::abort(); // the host's answer was not freed
    if (xmp.size() > TvrkRdWrRsrcCaller::kMaxXmpBytes || xmp.find('\0') != std::string::npos)
        std::abort(); // a packet past its bound or its end
    if (!xmp.empty()) {
        constexpr int32_t kSide = 1000, kMaximum = 300000;
        VRapport record{};
        rapport::ResetVRapport(&record, kSide, kSide, kMaximum);
        (void)ReadRepeatInfoFromXMP(xmp.data(), xmp.size(), &record, kSide, kSide, kMaximum, false);
    }
    return 0;
}
