#pragma once
// Small rules of the library views' toolbars and search bar.

#include <cstdint>
#include <string>
#include <string_view>

// The distance label of the colour search swatch: the colour-difference formula's prefix
// (0 "dE", 1 "CMC1", 2 "CMC2", 3 "CIEa", 4 "CIEt"; "dE" for any other), a blank, the
// difference with two decimals and a trailing blank.
std::string ColorDistanceLabel(int32_t formula, double difference);
// The name a copy or clone of a library is proposed under: the file name without its
// last extension, then " (", the copy word and ")"; empty without a file name.
std::string ProposeLibraryCopyName(std::string_view fileName, std::string_view copyWord);
// The grid as the setup button sends it (17450): rows in the low 16 bits, columns in the
// high 16 bits.
int32_t PackLibraryGrid(int32_t columns, int32_t rows);
// The most columns (or rows) of library views the setup dialog allows: how many views of
// the size, each with its gap, fit the available length, at most 8 and at least 1 (an
// area smaller than one view still shows one).
int32_t LibraryGridLimit(int32_t available, int32_t gap, int32_t viewSize);
