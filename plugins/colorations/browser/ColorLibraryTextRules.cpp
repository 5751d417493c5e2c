/*
 * Pure helpers that build label and name text and do the arithmetic of the view grid; they share
 * no state and can be called in any order.
 */
#include "plugins/colorations/browser/ColorLibraryTextRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

std::string ColorDistanceLabel(int32_t formula, double difference)
{
    static const char* const kPrefixes[] = {"dE", "CMC1", "CMC2", "CIEa", "CIEt"};
    const char* prefix = formula >= 0 && formula < 5 ? kPrefixes[formula] : kPrefixes[0];
    // A difference that is no number has no digits to show.
    if (!std::isfinite(difference))
        return std::string(prefix) + " - ";
    char text[64];
    std::snprintf(text, sizeof text, "%s %.2f ", prefix, difference);
    return text;
}

std::string ProposeLibraryCopyName(std::string_view fileName, std::string_view copyWord)
{
    if (fileName.empty())
        return std::string();
    const size_t dot = fileName.find_last_of('.');
    const std::string_view stem =
        dot != std::string_view::npos && dot > 0 ? fileName.substr(0, dot) : fileName;
    return std::string(stem) + " (" + std::string(copyWord) + ")";
}

int32_t PackLibraryGrid(int32_t columns, int32_t rows)
{
    // Masking both counts keeps a negative or oversized one out of the other half: 3 columns and 2
    // rows give 0x00030002.
    const auto packed = (uint32_t(columns) & 0xFFFFu) << 16 | (uint32_t(rows) & 0xFFFFu);
    return int32_t(packed);
}

int32_t LibraryGridLimit(int32_t available, int32_t gap, int32_t viewSize)
{
    // Summed in 64 bits so that it cannot overflow: 500 available, gap 10 and view 110 give 500 /
    // 120 = 4. A step of 0 or less would break the division and counts as 8.
    const int64_t step = int64_t{gap} + viewSize;
    const int64_t fits = step > 0 ? int64_t{available} / step : 8;
    return int32_t(std::clamp<int64_t>(fits, 1, 8));
}
