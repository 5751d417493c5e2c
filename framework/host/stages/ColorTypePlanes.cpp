/*
 * Answers each colour type from a fixed switch, with one low mask bit per plane: four CMYK planes
 * give 0xF.
 */
#include "framework/host/stages/ColorTypePlanes.h"

#include "framework/cms/ColorType.h"

ColorTypePlanes PlanesOfColorType(int32_t colorType)
{
    switch (colorType) {
    case kColorRGB:
        return {3, 0x7};
    case kColorCMYK:
        return {4, 0xF};
    case kColorLab:
        return {9, 0x7};
    case kColorGray:
        return {1, 0x1};
    default:
        return {-1, 0};
    }
}
