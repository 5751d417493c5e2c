#pragma once
// The framework's colour types against the colour-management library's space codes
// (profile information item 1) and pixel formats.
//
//   colour type        0 RGB  1 HSB  2 CMYK  3 Lab  4 gray  5 HSL  6 XYZ
//   library space code 0      9      4       2      1       10     11
//
// Back from a space code: 0 and 3 give RGB; codes without a colour type give -1.

#include <cstdint>

// -1 for a type without a space code.
int32_t ColorTypeToCMMSpace(int32_t colorType);
int16_t ColorTypeFromCMMSpace(int32_t space);
// 1 for gray, 4 for CMYK, 3 for RGB, Lab, HSB, HSL and XYZ, 0 otherwise.
int32_t CMMChannelCount(int32_t space);
// The pixel format of a space at 8 or 16 bits, float for any other depth; 0 for none.
int32_t CMMPixelFormat(int32_t space, int32_t bits);
// The standard-profile index of a built-in alias: "@sRGB" 2, "@CIELAB" 0,
// "@ProPhotoRGB" 4, any other -1.
int32_t StandardProfileIndexForAlias(const char* alias);
