/*
 * Translates between four-character mode codes and the host's numeric image modes. The two
 * switches are not exact inverses: several codes can share one image mode, and the way back yields
 * a single enumeration value, so kModeClassRGB becomes kImageModeRGB and then kModeRGB. The
 * document variant filters out some codes and leaves the rest to the general mapping.
 */
#include "platform/psapi/ImageModes.h"

namespace psapi {

int16_t ImageModeOfModeCode(FourCharCode code, int32_t depth)
{
    // Only exactly 16 selects the deep modes; a depth of 8, 1 or 32 gives the plain ones. Codes
    // that already name a 16-bit mode ignore depth, as do bitmap, indexed, HSL, HSB, multichannel
    // and duotone.
    const bool deep = depth == 16;
    switch (code) {
    case kModeBitmap:
        return kImageModeBitmap;
    // kModeClassGrayscale has the same value as kModeGrayscale, so a case of its own would be a
    // duplicate label and not compile.
    case kModeGrayscale:
    case kModeGrayscaleAlt:
        return deep ? kImageModeGray16 : kImageModeGrayscale;
    case kModeIndexed:
        return kImageModeIndexed;
    case kModeRGB:
    case kModeClassRGB:
        return deep ? kImageModeRGB16 : kImageModeRGB;
    case kModeCMYK:
    case kModeClassCMYK:
        return deep ? kImageModeCMYK16 : kImageModeCMYK;
    case kModeHSL:
        return kImageModeHSL;
    case kModeHSB:
        return kImageModeHSB;
    case kModeMultichannel:
    case kModeClassMultichannel:
        return kImageModeMultichannel;
    case kModeDuotone:
        return kImageModeDuotone;
    case kModeLab:
    case kModeClassLab:
        return deep ? kImageModeLab16 : kImageModeLab;
    case kModeGray16:
        return kImageModeGray16;
    case kModeRGB16:
        return kImageModeRGB16;
    case kModeLab16:
        return kImageModeLab16;
    case kModeCMYK16:
        return kImageModeCMYK16;
    default:
        return kImageModeNone;
    }
}

DescriptorEnumID ModeCodeOfImageMode(int16_t imageMode)
{
    switch (imageMode) {
    case kImageModeBitmap:
        return kModeBitmap;
    case kImageModeGrayscale:
        return kModeGrayscale;
    case kImageModeIndexed:
        return kModeIndexed;
    case kImageModeRGB:
        return kModeRGB;
    case kImageModeCMYK:
        return kModeCMYK;
    case kImageModeHSL:
        return kModeHSL;
    case kImageModeHSB:
        return kModeHSB;
    case kImageModeMultichannel:
        return kModeMultichannel;
    case kImageModeDuotone:
        return kModeDuotone;
    case kImageModeLab:
        return kModeLab;
    case kImageModeGray16:
        return kModeGray16;
    case kImageModeRGB16:
        return kModeRGB16;
    case kImageModeLab16:
        return kModeLab16;
    case kImageModeCMYK16:
        return kModeCMYK16;
    default:
        return 0;
    }
}

int16_t ImageModeOfDocumentMode(FourCharCode mode)
{
    // The mode values alone: a class is not a document's mode, and duotone is left out.
    switch (mode) {
    case kModeClassRGB:
    case kModeClassCMYK:
    case kModeClassLab:
    case kModeClassMultichannel:
    case kModeDuotone:
        return kImageModeNone;
    default:
        // Depth stays at its default of 8, so kModeRGB gives kImageModeRGB here, and only a code
        // such as kModeRGB16 gives a 16-bit mode.
        return ImageModeOfModeCode(mode);
    }
}

} // namespace psapi
