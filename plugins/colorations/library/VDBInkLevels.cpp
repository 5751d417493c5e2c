/*
 * Turns ink-level text into a record of one level per ink, and back. Reading normalizes the text,
 * splits it at the separator and matches each name against the short names of the ink table;
 * writing finds each ink by its identifier instead. The separator must be a character that IsKept
 * rejects, or the split would cut inside a pair.
 */
#include "plugins/colorations/library/VDBInkLevels.h"

#include "libs/utilities/NString.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool IsKept(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '=' ||
           c == '*' || c == '.' || c == '%';
}

// Changes ASCII letters alone, whatever the locale, so the bytes of multi-byte UTF-8 characters
// stay as they are.
std::string Upper(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Reads the number at the front and ignores what follows it; text that starts with no number gives
// 0. "50%" is 127.5 and rounds to 128, "12.5" without a percent sign gives 12, and "300" is held
// to 255.
int Level(std::string value)
{
    const size_t percent = value.find('%');
    double level = 0;
    if (percent != std::string::npos) {
        value.erase(percent, 1);
        double p = 0;
        std::from_chars(value.data(), value.data() + value.size(), p);
        level = std::round(p * 255.0 / 100.0);
    } else {
        long long v = 0;
        std::from_chars(value.data(), value.data() + value.size(), v);
        level = static_cast<double>(v);
    }
    return static_cast<int>(std::clamp(level, 0.0, 255.0));
}

} // namespace

std::string NormalizeInkLevelText(const char* text, char separator)
{
    if (text == nullptr)
        return {};
    const std::string utf8 = NString(text).GetUtf8();
    static constexpr const char* kLevelChars = "0123456789.%";
    std::string result;
    size_t pos = 0;
    bool first = true;
    while (pos < utf8.size()) {
        size_t end = utf8.size();
        const size_t equals = utf8.find('=', pos);
        if (equals != std::string::npos) {
            const size_t digits = utf8.find_first_of(kLevelChars, equals);
            if (digits != std::string::npos) {
                // The character after the digits is consumed with the pair: in "C=50%|M=20" the
                // digits start at 2 and "|" is at 5, so the next pair starts at 6.
                const size_t after = utf8.find_first_not_of(kLevelChars, digits);
                if (after != std::string::npos)
                    end = after + 1;
            }
        }
        if (!first)
            result += separator;
        first = false;
        for (size_t i = pos; i < end; ++i)
            if (IsKept(utf8[i]))
                result += utf8[i];
        pos = end;
    }
    return result;
}

void ReadInkLevelText(TInkLevelBlock& record, const InkSchemeTable& table, const char* text, char separator)
{
    record.count = static_cast<uint16_t>(std::max<int16_t>(table.count, 0));
    std::memcpy(record.ids, table.ids, sizeof record.ids);
    std::memset(record.levels, 0, sizeof record.levels);
    const int inks = std::clamp<int>(table.count, 0, InkSchemeTable::kMaxInks);
    const std::string normalized = NormalizeInkLevelText(text, separator);
    size_t pos = 0;
    // The last pair leaves pos at size + 1, which ends the loop. An empty text gets one pass,
    // whose pair has no "=" and is skipped.
    while (pos <= normalized.size()) {
        size_t end = normalized.find(separator, pos);
        if (end == std::string::npos)
            end = normalized.size();
        const std::string pair = normalized.substr(pos, end - pos);
        pos = end + 1;
        const size_t equals = pair.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = Upper(pair.substr(0, equals));
        // The first ink with the name takes the level; a name that occurs twice in the text keeps
        // its last level.
        for (int i = 0; i < inks; ++i) {
            const std::string shortName(table.shortNames[i],
                                        strnlen(table.shortNames[i], sizeof table.shortNames[i]));
            if (Upper(shortName) == name) {
                record.levels[i] = static_cast<uint8_t>(Level(pair.substr(equals + 1)));
                break;
            }
        }
    }
}

std::string FormatInkLevelText(const TInkLevelBlock& record, const InkSchemeTable& table, char separator)
{
    std::string text;
    const int inks = std::clamp<int>(table.count, 0, InkSchemeTable::kMaxInks);
    for (int i = 0; i < record.UsedCount(); ++i) {
        if (record.levels[i] == 0)
            continue;
        // Matched by identifier, not position, so the table may list the inks in another order
        // than the record.
        for (int k = 0; k < inks; ++k) {
            if (table.ids[k] != record.ids[i])
                continue;
            if (!text.empty())
                text += separator;
            text.append(table.shortNames[k], strnlen(table.shortNames[k], sizeof table.shortNames[k]));
            text += '=' + std::to_string(record.levels[i]);
            break;
        }
    }
    return text;
}
