/*
 * Finds entries in a recipe text, cuts their values into fields and reads numbers from the fields.
 * The entry readers in the header chain the steps: FindValue copies a value out, IsActive checks
 * for a disabling star, Split cuts the copy in place, and a nonzero status from the callback goes
 * to LogRefusedEntry. No state is kept between calls, and searches stay within the bytes
 * TextLength admits.
 */
#include "framework/recipe/CChromuxParser.h"

#include <algorithm>

#include "libs/utilities/NString.h"

#include <cctype>
#include <cstring>
#include <limits>
#include <string_view>

CChromuxParser::~CChromuxParser() = default;

int32_t CChromuxParser::TextLength(const char* text, int32_t length)
{
    if (text == nullptr || length <= 0)
        return 0;
    return static_cast<int32_t>(strnlen(text, static_cast<size_t>(length)));
}

bool CChromuxParser::FindValue(const char* text, int32_t length, const char* key, std::string& value) const
{
    // Cleared before the search, so `text` must not point into `value` itself.
    value.clear();
    if (key == nullptr || *key == '\0')
        return false;
    const std::string_view all(text == nullptr ? "" : text, static_cast<size_t>(TextLength(text, length)));
    const std::string_view k(key);
    const size_t at = all.find(k);
    if (at == std::string_view::npos)
        return false;
    // For "K=1,2;" the key "K=" gives "1,2", while the key "K" gives "K=1,2". The empty-key test
    // above keeps back() valid.
    const size_t start = k.back() == '=' ? at + k.size() : at + k.size() - 1;
    size_t end = all.find(';', start);
    if (end == std::string_view::npos)
        end = all.size();
    value.assign(all.substr(start, end - start));
    return true;
}

std::string CChromuxParser::PlaceOf(const char* text, int32_t length, const char* section, const char* key)
{
    std::string name(key == nullptr ? "" : key);
    const std::string_view all(text == nullptr ? "" : text, static_cast<size_t>(TextLength(text, length)));
    // Searched with the "=" still on, so that it finds the same place as FindValue; the "=" is
    // dropped afterwards, for the message alone.
    const size_t at = name.empty() ? std::string_view::npos : all.find(name);
    if (!name.empty() && name.back() == '=')
        name.pop_back();
    std::string place = std::string("section ") + (section == nullptr ? "" : section) + ", key " + name;
    if (at != std::string_view::npos) {
        const auto lines = std::count(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(at), '\n');
        place += ", line " + std::to_string(lines + 1);
    }
    return place;
}

void CChromuxParser::LogRefusedEntry(const char* text, int32_t length, const char* section, const char* key,
                                     int32_t count)
{
    // A lone entry passes its key as the section too, hence the "=" to strip. `key` goes on
    // unstripped because PlaceOf searches with it.
    std::string name(section == nullptr ? "" : section);
    if (!name.empty() && name.back() == '=')
        name.pop_back();
    tvrk::LogBoundaryReason(PlaceOf(text, length, name.c_str(), key) + ": the entry is refused with " +
                            std::to_string(count) + (count == 1 ? " field" : " fields"));
}

bool CChromuxParser::IsActive(const char* text, int32_t length, const char* key)
{
    if (key == nullptr)
        return true;
    const std::string_view all(text == nullptr ? "" : text, static_cast<size_t>(TextLength(text, length)));
    // One starred copy disables the key for the whole text: in "*K00=1;K00=2;" the second entry is
    // inactive as well.
    const std::string disabled = std::string("*") + key;
    return all.find(disabled) == std::string_view::npos;
}

int32_t CChromuxParser::Split(char* buffer, char** fields, int32_t length, char separator) const
{
    if (length <= 0 || fields == nullptr || buffer == nullptr)
        return 0;
    // Slots past the returned count stay null.
    for (int32_t i = 0; i < kMaxFields; ++i)
        fields[i] = nullptr;
    int32_t pos = 0;
    while (pos < length && static_cast<signed char>(buffer[pos]) <= 32)
        ++pos;
    // An empty value arrives as a lone CR, which the loop above skips, so it yields 0 fields
    // rather than one empty field.
    if (pos >= length)
        return 0;
    int32_t count = 0;
    int32_t start = pos;
    // "1,2" and a CR give two fields; without the CR the "2" would be lost. The recorded starts
    // point into `buffer` and live only as long as it does.
    for (; pos < length && count < kMaxFields; ++pos) {
        if (buffer[pos] == separator || buffer[pos] == '\r') {
            buffer[pos] = '\0';
            fields[count++] = buffer + start;
            start = pos + 1;
        }
    }
    return count;
}

int32_t CChromuxParser::ReadDecimal(const char* field)
{
    if (field == nullptr)
        return 0;
    // Read as unsigned because isspace is undefined for negative values other than EOF.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(field);
    while (*p != '\0' && std::isspace(*p))
        ++p;
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = *p == '-';
        ++p;
    }
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        // Digits stop counting once the value passes 2^31, so the int64 cannot overflow however
        // long the field is. "99999999999" stops at 9999999999 and saturates below, while
        // "-2147483648" still comes out exact.
        if (value <= int64_t(std::numeric_limits<int32_t>::max()) + 1)
            value = value * 10 + (*p - '0');
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t CChromuxParser::ToInt(const std::string& field)
{
    // The bytes as they stand: no byte-order mark is looked for in a field.
    return NString(field, NString::kEncodingUTF8).ToInt();
}

int32_t CChromuxParser::ToInt(const char* field)
{
    // Null is answered here because a std::string must not be built from a null pointer.
    return field == nullptr ? 0 : ToInt(std::string(field));
}
