// What a host image mode holds: its colour channels, the document's channel limit, and
// the image mode the plug-ins read from a document's 'Md  ' value. One table for the
// host and every plug-in, so that no two of them count a mode differently.
#pragma once

#include "platform/psapi/PSCodes.h"

namespace psapi {

// Host image modes past 16-bit CMYK that deep images report (file readers, vips images).
constexpr int16_t kImageModeMultichannel16 = 14;
constexpr int16_t kImageModeDuotone16 = 15;
constexpr int16_t kImageModeRGB32 = 16;

// Class of a new bitmap document; 'Btmp' names it as well.
constexpr DescriptorClassID kModeClassBitmap = FourCC("BtmM");

// A document holds at most this many channels, colour channels included: the channel
// selection maps that many positions and a mask's bits name no more.
constexpr int32_t kMaxDocumentChannels = 56;

// Colour channels in front of a document's alpha and spot channels: 1 for bitmap, grey
// and indexed (8 and 16 bits), 3 for RGB, HSL, HSB and Lab (every depth), 4 for CMYK
// (every depth), 0 for multichannel and duotone (every depth) and any other number.
// Header-only, for the components that speak the interface without its objects.
constexpr int32_t ColorChannelCount(int32_t imageMode)
{
    switch (imageMode) {
    case kImageModeBitmap:
    case kImageModeGrayscale:
    case kImageModeIndexed:
    case kImageModeGray16:
        return 1;
    case kImageModeRGB:
    case kImageModeHSL:
    case kImageModeHSB:
    case kImageModeLab:
    case kImageModeRGB16:
    case kImageModeLab16:
    case kImageModeRGB32:
        return 3;
    case kImageModeCMYK:
    case kImageModeCMYK16:
        return 4;
    default:
        return 0;
    }
}
// The composite mask of those channels: bits 0 to ColorChannelCount - 1.
constexpr uint64_t ColorChannelMask(int32_t imageMode)
{
    return (uint64_t{1} << ColorChannelCount(imageMode)) - 1;
}
// 16 or 32 bits a channel: the modes from 16-bit grey to 32-bit RGB.
constexpr bool IsDeepImageMode(int32_t imageMode)
{
    return imageMode >= kImageModeGray16 && imageMode <= kImageModeRGB32;
}

// The image mode a plug-in reads from a document's 'Md  ' value: every mode value from
// bitmap to 16-bit CMYK, 'Gryc' as grey; kImageModeNone for duotone (no plug-in takes
// it: a duotone document keeps whatever the caller held), for the mode classes and for
// any other code. The depth does not enter: the 16-bit modes have values of their own.
int16_t ImageModeOfDocumentMode(FourCharCode mode);

} // namespace psapi
