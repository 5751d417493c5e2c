#pragma once
// Colour-space codes of the colour records and the helpers between them and the
// other code families: the colour-management library's profile classes and pixel
// formats, and the colour modes. Each family is its own set of numbers: convert
// with these functions, never by a cast.
#include <cstdint>
#include <string>

enum ColorSpaceCode : int32_t {
    kSpaceRGB = 1,
    kSpaceGray = 2,
    kSpaceLab = 3,
    kSpaceCMYK = 4,
    kSpaceHSL = 5,
    kSpaceHSB = 6,
    kSpaceXYZ = 7,
    kSpaceLCH = 8,
    kSpaceMultichannel = 9,
    kSpaceNCHA5 = 10,
    kSpaceNCHA12 = 17,
    kSpaceNone = 0xFFFF
};

// Components of a space; 0 for the multichannel space and unknown codes.
int32_t ChannelCountOfSpace(int32_t space);
// "RGB", "GRAY", ... "NCHA12"; empty for the multichannel space and unknown codes.
std::string SpaceName(int32_t space);
// Space of a word (letter case ignored), with the precision suffixes 16 and 32;
// kSpaceNone for anything else ("HSL", "HSB" and "LCH" included).
int32_t SpaceFromName(const std::string& name);
// The library's pixel format of a space for 8, 16 or 32 bits; 0 when there is none.
int32_t FormatOfSpace(int32_t space, int32_t bits);
int32_t BitsOfFormat(int32_t format);
int32_t SpaceOfFormat(int32_t format);
// The library's profile class of a space, and back; kSpaceNone / 0xFFFF when none.
int32_t SpaceToProfileClass(int32_t space);
int32_t SpaceFromProfileClass(int32_t profileClass);
// Colour modes: RGB 0, CMYK 2, LAB 3, GRAY 4, HSL 5, XYZ 6.
int32_t SpaceToColorMode(int32_t space);
int32_t ColorModeToSpace(int32_t mode);
