/*
 * Translates the framework's colour types to the library's space codes and back, and looks up
 * channel counts and pixel formats. Those two lookups take a space code, not a colour type: gray
 * is type 4 but space 1, while 4 as a space is CMYK. Unknown input yields -1 or 0.
 */
#include "framework/cms/CMMSpaces.h"

#include <cstring>

int32_t ColorTypeToCMMSpace(int32_t colorType)
{
    static const int32_t kSpaces[] = {0, 9, 4, 2, 1, 10, 11};
    return colorType >= 0 && colorType <= 6 ? kSpaces[colorType] : -1;
}

int16_t ColorTypeFromCMMSpace(int32_t space)
{
    // Not a full inverse: space 3 gives type 0, which maps back to space 0.
    switch (space) {
    case 0:
    case 3:
        return 0;
    case 1:
        return 4;
    case 2:
        return 3;
    case 4:
        return 2;
    case 9:
        return 1;
    case 10:
        return 5;
    case 11:
        return 6;
    default:
        return -1;
    }
}

int32_t CMMChannelCount(int32_t space)
{
    switch (space) {
    case 1:
        return 1;
    case 4:
        return 4;
    case 0:
    case 2:
    case 3:
    case 9:
    case 10:
    case 11:
        return 3;
    default:
        return 0;
    }
}

int32_t CMMPixelFormat(int32_t space, int32_t bits)
{
    // Formats of 8-bit, 16-bit and float pixels per space.
    struct Formats
    {
        int32_t m_8, m_16, m_float;
    };
    Formats f{};
    switch (space) {
    case 0:
    case 3:
        f = {8, 39, 7};
        break;
    case 1:
        f = {2, 3, 1};
        break;
    case 2:
        f = {26, 41, 25};
        break;
    case 4:
        f = {11, 40, 10};
        break;
    case 9:
        f = {31, 32, 30};
        break;
    case 10:
        f = {34, 35, 33};
        break;
    case 11:
        // One code serves every depth here, so bits has no effect.
        f = {38, 38, 38};
        break;
    default:
        return 0;
    }
    return bits == 8 ? f.m_8 : bits == 16 ? f.m_16 : f.m_float;
}

int32_t StandardProfileIndexForAlias(const char* alias)
{
    // Index 0 is a valid answer, so callers must test for a negative result.
    if (!alias)
        return -1;
    if (std::strcmp(alias, "@sRGB") == 0)
        return 2;
    if (std::strcmp(alias, "@CIELAB") == 0)
        return 0;
    if (std::strcmp(alias, "@ProPhotoRGB") == 0)
        return 4;
    return -1;
}
