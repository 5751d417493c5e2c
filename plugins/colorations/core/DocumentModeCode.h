#pragma once
// The document mode code a run keeps in the helper's record, from the document's mode
// class ('Md  ' value): 'Btmp' 0 bitmap, 'Grys' and 'Gryc' 1 grayscale, 'Indl' 2 indexed,
// 'RGBC' 3 RGB, 'ECMY' 4 CMYK, 'HSLC' 5 HSL, 'HSBl' 6 HSB, 'Mlth' 7 multichannel, 'LbCl'
// 9 Lab. The 16-bit and float classes 'CMSF', 'GryX', 'LbCF' and 'RGBF' are refused (the
// run fails with 'Parm'); any other class keeps the helper's own code.

#include <cstdint>

inline constexpr int32_t kRefusedModeClass = -1;

// The code, or kRefusedModeClass.
int32_t DocumentModeCode(int32_t modeClass, int32_t helperCode);
