#pragma once
// Ratio texts of a drop: two integers with a slash, "1/2" being half a tile. The main
// dialogs and the rapport plug-in's recorded parameters read and write drops this way.

#include <cstdint>
#include <string>

// Reads "numerator/denominator" with the document repeat's fraction reader. Both outputs
// are written only when both parts read as integers (a zero denominator included); a text
// without "/", or with a part that is no number or lies outside 32 bits, leaves them as
// they were, and nothing is thrown.
void ParseRatioText(const char* text, int32_t* numerator, int32_t* denominator);

// "numerator/denominator" in decimal.
std::string FormatRatioText(int32_t numerator, int32_t denominator);
