#pragma once
// The image mode and composite planes a stage asks its source for to read pixels of a
// framework colour type (framework/cms/ColorType.h): RGB mode 3 and three planes, CMYK
// mode 4 and four, Lab mode 9 and three, grey mode 1 and one; any other type mode -1 and
// no plane.

#include <cstdint>

struct ColorTypePlanes
{
    int32_t mode;
    uint64_t compositeMask;
};

ColorTypePlanes PlanesOfColorType(int32_t colorType);
