#pragma once
// A preview's rendering through a coloration of the colour library: jovVips hands the
// image tile by tile to the prepared filter (jovColor_DoFilter), which writes 8-bit RGB.

#include "framework/filters/PSChannelInfo.h"
#include "libs/rapport/VRapport.h"
#include "platform/cmm/jovCMM.h"
#include "platform/vips/JovVImage.h"
#include "support/color/jovColorDLL.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The image's 8-bit bands (its channels in the coloration's order) rendered into three
// 8-bit bands carrying the ICC bytes (may be null). 0, the filter's first non-zero
// status, or jovVips' status (result unchanged then); -5 for a null filter.
int32_t RenderPreviewThroughColoration(const JovVImage& image, JovVImage& result, NColorationFilter* filter,
                                       const void* icc, size_t iccSize);

// The image steps of a repeat preview after the document was read at the preview's
// scale: the alpha band kept apart, the colour bands given their profile (the direct
// way, when every colour channel shows and the mode is not multichannel; spot and alpha
// channels then rendered over them) or every band rendered through the preview
// coloration, the alpha joined again, the step and repeat over the scaled final area,
// transparent areas over the grey and white checkerboard, and the monitor profile when
// asked for. 0 and the picture, or the failing step's code: -50 a profile that does not
// load, 'Parm' a mode without a profile rule, -108 a coloration or block that cannot be
// had, jovVips' code.
struct PreviewPipeline
{
    uint32_t mode = 0;
    const std::vector<PSChannelInfo>* channels = nullptr;
    bool transparency = false;
    std::string rgbProfileName;
    std::string cmykProfileName;
    const void* rgbIcc = nullptr; // the working RGB profile's bytes: the renderings' output
    size_t rgbIccSize = 0;
    const void* embeddedIcc = nullptr; // the document's own profile, attached in the direct way
    size_t embeddedIccSize = 0;
    bool orientation = false; // byte 0 of the document's own repeat description
    VRapport scaledRepeat{};  // the repeat at the preview's scale
    bool toMonitor = true;
};
// A profile of the colour-management library, closed when it goes.
struct PreviewProfile
{
    jovCMMProfile handle = nullptr;
    PreviewProfile() = default;
    explicit PreviewProfile(jovCMMProfile profile) : handle(profile) {}
    ~PreviewProfile();
    PreviewProfile(const PreviewProfile&) = delete;
    PreviewProfile& operator=(const PreviewProfile&) = delete;
    // Its bytes as the library holds them (null when there is no profile).
    const void* Bytes(size_t& size) const;
};

int32_t RenderRepeatPreviewImage(const JovVImage& read, const PreviewPipeline& pipeline, JovVImage& out);

// The picture as PNG into the reserved path, whole or not at all (an atomic save); a
// failure throws (JovVipsError for the encoding, std::system_error for the file).
void WriteRepeatPreviewPNG(const JovVImage& picture, const std::string& path);
