// ICC profiles come from files, documents and plug-ins: loading one must answer any
// bytes with a profile or null, and a profile that loads must answer every information
// item and convert pixels of its space to and from sRGB, or refuse the transform.
#include "platform/cmm/jovCMM.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// A pixel format of each colour-space code (jovCMM.h), or 0 for none.
int FormatOf(int32_t space)
{
    switch (space) {
    case 0:
    case 3:
        return 8; // RGB 8
    case 1:
        return 2; // grey 8
    case 2:
        return 26; // Lab 8
    case 4:
        return 11; // CMYK 8
    case 9:
        return 31; // HSB 8
    case 10:
        return 34; // HSL 8
    case 11:
        return 38; // XYZ float
    case 12:
        return 37; // LCh 8
    default:
        if (space >= 5 && space <= 8)
            return 14 + 3 * (space - 5); // five to eight channels, 8 bits
        if (space >= 13 && space <= 16)
            return 44 + 3 * (space - 13); // nine to twelve channels, 8 bits
        return 0;
    }
}

void Convert(jovCMMProfile first, jovCMMProfile last, int firstFormat, int lastFormat, const uint8_t* data,
             size_t size)
{
    const jovCMMProfile chain[2] = {first, last};
    const int intent = size > 0 ? data[0] % 5 : 0;
    jovCMMTransform t = jovCMM_CreateProfileColorTrans(chain, &intent, 2, 0, 0, nullptr);
    if (t == nullptr)
        return;
    // Eight pixels of up to twelve channels of up to four bytes, from the profile's bytes.
    constexpr int kPixels = 8;
    std::vector<uint8_t> source(kPixels * 12 * 4, 0);
    std::memcpy(source.data(), data, size < source.size() ? size : source.size());
    for (size_t i = 0; i + 4 <= source.size(); i += 4) { // no NaN or infinity in float formats
        float f = static_cast<float>(source[i]) / 255.0f;
        std::memcpy(&source[i], &f, 4);
    }
    std::vector<uint8_t> destination(kPixels * 12 * 4, 0);
    (void)jovCMM_ConvertColors(t, source.data(), firstFormat, destination.data(), lastFormat, kPixels,
                               nullptr);
    jovCMM_CloseTransform(&t, nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    jovCMMProfile p = jovCMM_LoadProfileFromBuffer(data, static_cast<uint32_t>(size));
    if (p == nullptr)
        return 0;
    int32_t space = -1;
    (void)jovCMM_GetProfileInformation(p, kJovCMMInfoSpace, &space, 4);
    uint32_t number = 0;
    (void)jovCMM_GetProfileInformation(p, kJovCMMInfoClass, &number, 4);
    float white[3] = {};
    (void)jovCMM_GetProfileInformation(p, kJovCMMInfoMediaWhite, white, sizeof white);
    (void)jovCMM_GetProfileInformation(p, kJovCMMInfoXYZWhite, white, sizeof white);
    char text[64] = {};
    (void)jovCMM_GetProfileInformation(p, kJovCMMInfoDescription, text, sizeof text);
    (void)jovCMM_ChecksumProfile(p);
    (void)jovCMM_GetStandardProfileIndex(p);
    const int format = FormatOf(space);
    if (format != 0) {
        jovCMMProfile srgb = jovCMM_LoadStandardProfile(2);
        Convert(p, srgb, format, 8, data, size);
        Convert(srgb, p, 8, format, data, size);
        jovCMM_CloseProfile(&srgb);
    }
    jovCMM_CloseProfile(&p);
    return 0;
}
