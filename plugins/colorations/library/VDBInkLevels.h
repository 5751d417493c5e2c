#pragma once
// Ink-level text: pairs of an ink's short name, "=" and a level (0 to 255, or a
// percentage with "%"), joined by a separator ("C=50%|M=20%|Y=255"), read against an ink
// table into an ink-level record.

#include "framework/colorfilters/TInkLevelBlock.h"
#include "libs/color/InkSchemeTable.h"

#include <string>

// Keeps, of each pair, its letters, digits, "=", "*", "." and "%", pairs joined by the
// separator. A pair ends just after the first character that follows the digits of its
// level, so a blank inside a level moves the rest to the next pair: "C = 50 %|M=20"
// becomes "C=50|%M=20" (stored and searched texts go through the same rule, so they
// still meet). The text follows the byte-order-mark rules of NString.
std::string NormalizeInkLevelText(const char* text, char separator);

// The record's ink count and IDs from the table, its levels from the text: a pair whose
// name (ignoring case) is an ink's short name sets that ink's level; a percentage is
// round(p x 255 / 100). Levels are kept within 0 to 255; unknown names are skipped.
void ReadInkLevelText(TInkLevelBlock& record, const InkSchemeTable& table, const char* text, char separator);

// The reverse: for each ink of the record (at most 32) with a level above 0 whose
// identifier is in the table, its short name, "=" and the level, joined by the separator
// ("C=128|M=255"); unknown identifiers are skipped.
std::string FormatInkLevelText(const TInkLevelBlock& record, const InkSchemeTable& table, char separator);
