#pragma once
// The field type codes of colour-library tables and the small helpers around them.
// Codes 2 to 23 are the database kit's own types; 92 marks ink-level text; 100 to 141
// are colour kinds: colour = 100 + s + 14k, gradient = 107 + s + 14k, with s the
// space index (0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 Gray, 5 HSL, 6 XYZ) and k = 0, 1, 2 for
// 8, 16 and 32 bits per component. A colour or ink-level field carries its code in its
// name: the base name, "|" and a five-character kind code ("Color|RGB16").

#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kFieldTypeInkLevels = 92;
constexpr int32_t kFieldTypeFirstColor = 100;
constexpr int32_t kFieldTypeLastColor = 141;

// 8, 16 or 32 for the codes 100 to 141, -1 for any other.
int32_t ColorFieldTypeBitDepth(int32_t type);
// The space index of a colour code (100-106, 114-120, 128-134), else -1.
int32_t ColorTypeSpaceIndex(int32_t type);
// The space index of a gradient code (107-113, 121-127, 135-141), else -1.
int32_t GradientTypeSpaceIndex(int32_t type);
// The space index of a colour or gradient code, else -1.
int32_t VDBFieldSpaceIndex(int32_t type);
// The code of a colour or gradient of a space at a depth; 0 for a depth other than
// 8, 16 and 32 or a space outside 0 to 6.
int32_t ColorTypeCode(int32_t spaceIndex, int32_t depth);
int32_t GradientTypeCode(int32_t spaceIndex, int32_t depth);
// code - 7 for a gradient code, code + 7 for a colour code; 0 otherwise.
int32_t GradientToColorType(int32_t type);
int32_t ColorToGradientType(int32_t type);
// 1504, 2528 or 4576 bytes for a gradient code, -1 otherwise.
int32_t GradientValueSize(int32_t type);

// The five-character kind code of 92 and 100 to 141 ("InkL ", "RGB  ", "gCMY1"), or
// an empty view for any other code.
std::string_view FieldKindCode(int32_t type);
// The code whose kind code a field name ends with after a "|", or 0 when the name has
// no "|" or ends in no kind code.
int32_t FieldTypeFromName(std::string_view name);

// The 8-bit white of a space packed with the first component in the lowest byte;
// *white is left untouched for a space outside 0 to 6.
void SpaceWhite8(int32_t spaceIndex, uint32_t* white);
// The white of a space (the light end of an ink ramp, and the colour of a new record)
// in the buffer form of a colour field of that depth: four bytes, four 16-bit values or
// four floats, CMYK as no ink. HSB and HSL at 16 bits are hue 0, saturation 0 and full
// brightness or lightness, as at 8 and 32 bits. False (out untouched) outside 0 to 6 or
// for a depth other than 8, 16 and 32.
bool SpaceWhite(int32_t spaceIndex, int32_t depth, void* out);

// "Y/M/D" and "h:m:s" into out: 0, or 148 when the text and its NUL do not fit in size.
int16_t FormatDateText(int32_t year, int32_t month, int32_t day, char* out, int32_t size);
int16_t FormatTimeText(int32_t hour, int32_t minute, int32_t second, char* out, int32_t size);
// Three decimal integers split at the first two separators ("/" or ":"); false (and
// zeros) when the text has fewer than two separators.
bool ParseDateText(const char* text, int32_t& year, int32_t& month, int32_t& day);
bool ParseTimeText(const char* text, int32_t& hour, int32_t& minute, int32_t& second);
// The packed forms of the field buffers.
uint32_t PackDate(int32_t year, int32_t month, int32_t day);
uint32_t PackTime(int32_t hour, int32_t minute, int32_t second);
void UnpackDate(uint32_t packed, int32_t& year, int32_t& month, int32_t& day);
void UnpackTime(uint32_t packed, int32_t& hour, int32_t& minute, int32_t& second);

// On length-prefixed names: the first "Color" becomes "Gradient", or else the first
// "Gradient" becomes "Color"; false when neither word occurs (out is then untouched).
// out has room for 256 bytes; a result past 255 bytes is cut.
bool SwapColorGradientName(const unsigned char* in, unsigned char* out);
