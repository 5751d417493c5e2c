#pragma once
// The 3D preview's persistent settings of the test squares and the grids, read from and
// written to the open preferences file (the process-wide CStPrefFileXML; null: none, the
// readers answer false with the defaults and the writers do nothing):
//   "Simulation.Square.Size.Value" (double) and "Simulation.Square.Size.Units" (a unit
//     word): 10 "cm" when either is missing;
//   "Simulation.Square.Color1.FilterColor" and ".Color2.FilterColor", sub-keys "Comp0"
//     to "Comp3" (0-255) and "Space" (a space name): yellow and white in "RGB" when any of
//     the five is missing;
//   "Simulation.Grid.Color", sub-keys "red", "green", "blue" (16-bit): mid blue
//     (0x0000, 0x8000, 0xFFFF) when any is missing.

#include <cstdint>
#include <string>

class CStPrefFileXML;

// Unit codes of ConvertUnitValue: 0 pixels, 1 points, 2 inches, 3 mm, 4 cm, 5 picas,
// 6 repeats, 7 metres.
// The stored word of a unit ("pix" for any code outside 0 to 7).
std::string SquareUnitWord(int32_t unit);
// The unit of a stored word: lower-cased, compared in full with the 20 aliases, first
// match; pixels for no match or a text of 256 bytes or more.
int32_t SquareUnitFromWord(const std::string& word);
// "RGB", "HSB", "CMYK", "LAB", "GRAY", "HSL", "XYZ" for codes 0 to 6; "RGB" otherwise.
std::string ColorSpaceName(int32_t space);
// The code of an upper-cased name of under 256 bytes; 0 for no match.
int16_t ColorSpaceCodeFromName(const std::string& name);

bool ReadSquareSize(CStPrefFileXML* file, double& value, int32_t& unit);
void WriteSquareSize(CStPrefFileXML* file, double value, int32_t unit);
bool ReadSquareColor1(CStPrefFileXML* file, uint8_t components[4], int16_t& space);
bool ReadSquareColor2(CStPrefFileXML* file, uint8_t components[4], int16_t& space);
void WriteSquareColor1(CStPrefFileXML* file, const uint8_t components[4], int16_t space);
void WriteSquareColor2(CStPrefFileXML* file, const uint8_t components[4], int16_t space);
bool ReadSelectionColor(CStPrefFileXML* file, uint16_t rgb[3]);
void WriteSelectionColor(CStPrefFileXML* file, const uint16_t rgb[3]);
