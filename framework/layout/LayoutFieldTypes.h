#pragma once
// The colour and gradient field types: 100 + space for 8-bit colours, 107 + space
// for 8-bit gradients, 114 / 121 for 16-bit and 128 / 135 for float ones. Spaces
// count 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 grey, 5 HSL, 6 XYZ.

#include <cstdint>

bool IsColorFieldType(int32_t type);
bool IsGradientFieldType(int32_t type);
// 8, 16 or 32 for the colour and gradient types, else -1.
int32_t FieldTypeDepth(int32_t type);
// (type - 100) mod 7 for 100 to 141, else -1.
int32_t FieldTypeSpaceIndex(int32_t type);
// The space of a colour type, -1 for every other type.
int32_t ColorFieldTypeSpaceIndex(int32_t type);
