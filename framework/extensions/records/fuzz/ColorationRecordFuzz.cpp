// Any bytes through the binary coloration readers into a set, which is then written as
// XML and read back: every length, count and text is checked against the bytes given.
#include "framework/extensions/records/BinaryColorations.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"

#include <cstddef>
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    NColorations set(0);
    size_t consumed = 0;
    ReadColorationsHeader(data, size, set, consumed);
    auto coloration = std::make_unique<NColoration>(0, nullptr);
    ReadColorationRecord(data, size, *coloration, consumed);
    ReadColorationExtension(data, size, *coloration, consumed);
    NColorationItem channel;
    ReadColorationChannel(data, size, channel, consumed);
    ReadColorLibData(data, size, channel, consumed);
    ReadChannelExtension(data, size, *coloration, channel, consumed);
    ReadIData(data, size, *coloration, consumed);
    set.AddColoration(coloration.release(), false);
    NXML xml = set.GetXMLDocument(-1, 0);
    NColorations back(0);
    back.SetXML(xml);
    return 0;
}
