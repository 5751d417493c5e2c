/*
 * Turns a record's drop into dialog text and typed text back into pixels. Both directions take the
 * image height and the vertical resolution from the record, which they leave unchanged.
 */
#include "plugins/storkcommon/StorkDropText.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace tvrk::stork {

std::string DropText(const CSTK_SEP_Header& record)
{
    const int32_t drop = record.Drop();
    const int32_t height = record.SizeY();
    if (drop == 0 || drop == height)
        return "1/1";
    // Integer division decides, so a height of 1001 and a drop of 500 show "1/2". In very small
    // images several fractions can match, and the largest wins.
    for (int32_t n = 2; n <= 4; ++n)
        if (drop == height / n)
            return "1/" + std::to_string(n);
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", double(drop) / double(record.ResolutionY()));
    return text;
}

std::optional<int32_t> DropFromText(std::string_view text, const CSTK_SEP_Header& record)
{
    double pixels;
    if (text.find('/') != std::string_view::npos) {
        const uint32_t fraction = ParseFractionText(text);
        const uint32_t numerator = fraction >> 16;
        const uint32_t denominator = fraction & 0xFFFF;
        if (denominator == 0)
            return std::nullopt;
        pixels = double(record.SizeY()) * numerator / denominator;
    } else {
        // from_chars accepts just '.' as the decimal sign and does not skip leading spaces, hence
        // the preparation. It stops at the first character that does not fit, so "12,5 mm" reads
        // as 12.5.
        std::string number(text.substr(0, 255));
        for (char& c : number)
            if (c == ',')
                c = '.';
        const size_t start = number.find_first_not_of(' ');
        if (start == std::string::npos)
            return std::nullopt;
        double mm = 0;
        const auto [end, error] = std::from_chars(number.data() + start, number.data() + number.size(), mm);
        if (error != std::errc() || end == number.data() + start)
            return std::nullopt;
        pixels = mm * double(record.ResolutionY());
    }
    // The result is limited to int32_t, not to the image height.
    return int32_t(std::clamp<int64_t>(TruncateToInteger(pixels), INT32_MIN, INT32_MAX));
}

} // namespace tvrk::stork
