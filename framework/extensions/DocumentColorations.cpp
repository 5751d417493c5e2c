/*
 * Fills a coloration set from the resources of the document. ReadPreviewColorations prepares the
 * set's space and path and picks the reading mode, then hands over to ReadDocumentColorations,
 * which tries the XML resource and falls back to ReadBinaryResources when that leaves the set
 * without colorations. A real failure to look up or read the XML resource returns at once, before
 * the working profiles are set; a failure in the binary walk is reported only after they are.
 */
#include "framework/extensions/DocumentColorations.h"

#include "framework/cms/ColorManagementSetting.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NXML.h"

#include <memory>
#include <vector>

namespace {

constexpr int32_t kResourceMissing = -109;
constexpr int32_t kUnknownValueType = -3;

int32_t ReadBinaryResources(NColorations& set, const BinaryReadOptions& options)
{
    std::vector<uint8_t> bytes;
    size_t consumed = 0;
    int32_t status = TvrkRdWrRsrcCaller::ReadResourceBytes(bytes, FourCC("Cols"), 1);
    // The header is optional: when it is missing, the walk over the coloration records still
    // starts.
    if (status == 0)
        ReadColorationsHeader(bytes.data(), bytes.size(), set, consumed);
    else if (status != kResourceMissing)
        return status;
    // The extension record doubles as the sign that another coloration follows. With 'Colo' 1,
    // 'Clxo' 1 and 'Colo' 2 but no 'Clxo' 2, two colorations are read and id 3 is never looked up.
    for (int32_t id = 1;; ++id) {
        status = TvrkRdWrRsrcCaller::ReadResourceBytes(bytes, FourCC("Colo"), id);
        if (status != 0)
            break;
        // Owned here until AddColoration takes the released pointer, so a return on an unknown
        // value type deletes the unfinished coloration.
        auto coloration = std::make_unique<NColoration>(options.modeFlag, nullptr);
        if (ReadColorationRecord(bytes.data(), bytes.size(), *coloration, consumed, options) ==
            kUnknownValueType)
            return kUnknownValueType;
        status = TvrkRdWrRsrcCaller::ReadResourceBytes(bytes, FourCC("Clxo"), id);
        const bool extended = status == 0;
        if (extended && ReadColorationExtension(bytes.data(), bytes.size(), *coloration, consumed, options) ==
                            kUnknownValueType)
            return kUnknownValueType;
        set.AddColoration(coloration.release(), false);
        if (!extended)
            break;
    }
    // Holds the status of whichever lookup ended the loop, so a 'Clxo' read failing for another
    // reason is reported although its coloration was added.
    return status == kResourceMissing ? 0 : status;
}

} // namespace

int32_t ReadDocumentColorations(NColorations& set, const std::string& rgbProfile,
                                const std::string& cmykProfile, const BinaryReadOptions& options)
{
    // A missing XML resource is an empty one.
    int32_t size = 0;
    int32_t status = TvrkRdWrRsrcCaller::GetResourceSize(&size, FourCC("XCM "), 1);
    if (status != 0 && status != kResourceMissing)
        return status;
    bool fromXML = false;
    if (status == 0 && size > 0) {
        NXML xml;
        try {
            status = TvrkRdWrRsrcCaller::ReadStreamResource(xml, FourCC("XCM "));
        } catch (...) { // Text that is no XML gives no colorations; the binary resources serve.
            status = 0;
            xml = NXML();
        }
        if (status != 0)
            return status;
        fromXML = !xml.GetRootName().empty() &&
                  set.Load(xml, -1, options.finder, options.userData, options.modeFlag) == 0 &&
                  set.GetColorationCount() > 0;
    }
    // A missing XML resource leaves -109 in status, which must not become the answer.
    status = 0;
    if (!fromXML)
        status = ReadBinaryResources(set, options);
    set.SetWorkingProfile(NProfile(NString(rgbProfile, NString::kEncodingUTF8), options.modeFlag, nullptr),
                          1);
    set.SetWorkingProfile(NProfile(NString(cmykProfile, NString::kEncodingUTF8), options.modeFlag, nullptr),
                          4);
    return status;
}

int32_t ReadPreviewColorations(NColorations& set, const std::string& documentFolder,
                               const std::string& rgbProfile, const std::string& cmykProfile)
{
    const int32_t setting = GetColorManagementSetting();
    set.SetSpace(setting);
    set.SetFilePath(NPath(NString(documentFolder, NString::kEncodingUTF8)));
    BinaryReadOptions options;
    options.modeFlag = ColorationsReadModeForSetting(setting);
    return ReadDocumentColorations(set, rgbProfile, cmykProfile, options);
}
