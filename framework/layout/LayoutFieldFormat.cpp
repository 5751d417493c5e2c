/*
 * Turns field values into text with snprintf, using a format that is first matched against the
 * field type, and strips the format's literal text off again. Each formatter takes the same path:
 * Usable picks the given format or the type's default and lists its conversions, snprintf writes
 * into a zeroed 256-byte buffer, and Finish drops a broken last character. A type from another
 * family is first replaced by 8, 13, 19 or 16, so the conversions fit the arguments passed.
 * UnformatFieldText chooses its format through Usable too, so it looks for the literals a
 * formatter would have printed.
 */
#include "framework/layout/LayoutFieldFormat.h"

#include "platform/base/Utf.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The family fixes what a formatter hands to snprintf: one int or unsigned, one double, one C
// string, or three unsigned values.
enum class Allowed { None, Integer, Floating, Text, Triple };

// Keep this in step with DefaultFieldFormat. Types 6 and 7 are integers here but have no default
// there, so a refused format makes them print an empty text.
Allowed AllowedFor(uint8_t type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 7:
    case 8:
    case 9:
        return Allowed::Integer;
    case 12:
    case 13:
        return Allowed::Floating;
    case 19:
    case 90:
        return Allowed::Text;
    case 16:
    case 17:
        return Allowed::Triple;
    default:
        return Allowed::None;
    }
}

const char* ConversionsOf(Allowed allowed)
{
    switch (allowed) {
    case Allowed::Integer:
        return "diuoxX";
    case Allowed::Floating:
        return "fFeEgGaA";
    case Allowed::Text:
        return "s";
    case Allowed::Triple:
        return "uoxX";
    default:
        return "";
    }
}

// Where one conversion of a format begins (its '%') and ends (after its character).
struct ConversionSpan
{
    size_t begin;
    size_t end;
};

// The conversion characters of the format (and where they stand), or false when it
// holds anything but literal text, "%%" and conversions of the allowed set.
bool Conversions(const std::string& format, Allowed allowed, std::vector<char>& found,
                 std::vector<ConversionSpan>* spans = nullptr)
{
    const char* set = ConversionsOf(allowed);
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%')
            continue;
        const size_t begin = i;
        ++i;
        if (i < format.size() && format[i] == '%')
            continue;
        while (i < format.size() && std::strchr("-+ #0", format[i]) && format[i] != '\0')
            ++i;
        // Gives up on a fourth digit: "%123d" passes, "%1234d" does not. The precision below
        // follows the same rule.
        for (int digits = 0; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++digits, ++i)
            if (digits == 3)
                return false;
        if (i < format.size() && format[i] == '.') {
            ++i;
            for (int digits = 0; i < format.size() && format[i] >= '0' && format[i] <= '9'; ++digits, ++i)
                if (digits == 3)
                    return false;
        }
        // strchr also finds the terminating zero of the set, so a zero byte has to be ruled out
        // separately. A '%' at the very end of the format is refused here as well.
        if (i >= format.size() || format[i] == '\0' || !std::strchr(set, format[i]))
            return false;
        // Appends without clearing, and what was found before a later refusal stays in the vector,
        // so a caller that reuses it must clear it first.
        found.push_back(format[i]);
        if (spans)
            spans->push_back({begin, i + 1});
    }
    return true;
}

// The text a piece of format without conversions prints: "%%" stands for "%".
std::string Literal(const std::string& piece)
{
    std::string text;
    for (size_t i = 0; i < piece.size(); ++i) {
        text += piece[i];
        if (piece[i] == '%' && i + 1 < piece.size() && piece[i + 1] == '%')
            ++i;
    }
    return text;
}

bool Accepted(const std::string& format, uint8_t type, std::vector<char>& found)
{
    const Allowed allowed = AllowedFor(type);
    // snprintf stops at the first zero byte, so conversions counted behind one would not be those
    // it really reads.
    if (allowed == Allowed::None || format.find('\0') != std::string::npos)
        return false;
    if (!Conversions(format, allowed, found))
        return false;
    // The count must match the arguments exactly: "%d of %d" for type 2 would make snprintf read a
    // second argument that nobody passed.
    return found.size() == (allowed == Allowed::Triple ? 3u : 1u);
}

// The format to use for the value: the given one when the type accepts it, else
// the type's default.
std::string Usable(const std::string& format, uint8_t type, std::vector<char>& found)
{
    if (Accepted(format, type, found))
        return format;
    // A refused "%d %d" leaves two entries behind. They must go, because FormatFieldInteger picks
    // signed or unsigned from the conversion of the format actually used.
    found.clear();
    const std::string fallback = DefaultFieldFormat(type);
    Accepted(fallback, type, found);
    return fallback;
}

// The formatted bytes without a character that the buffer's end cut in two.
std::string Finish(const char* buffer)
{
    std::string text(buffer);
    text.resize(tvrk::base::Utf::Utf8Cut(text, kLayoutFieldTextBytes));
    size_t lead = text.size();
    // Steps back over continuation bytes to the last lead byte and compares the length it
    // announces with what is there. A text ending in E2 82 has a lead asking for 3 bytes but only
    // 2 present, so both are removed.
    while (lead > 0 && (static_cast<uint8_t>(text[lead - 1]) & 0xC0) == 0x80)
        --lead;
    if (lead > 0) {
        const uint8_t first = static_cast<uint8_t>(text[lead - 1]);
        const size_t needed = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
        if (text.size() - (lead - 1) < needed)
            text.resize(lead - 1);
    }
    return text;
}

bool IsSigned(char conversion)
{
    return conversion == 'd' || conversion == 'i';
}

} // namespace

std::string DefaultFieldFormat(uint8_t type)
{
    switch (type) {
    case 2:
    case 3:
    case 4:
    case 8:
        return "%d";
    case 5:
    case 9:
        return "%u";
    case 12:
    case 13:
        return "%f";
    case 16:
        return "%0u/%0u/%0u";
    case 17:
        return "%0u:%0u:%0u";
    case 19:
    case 90:
        return "%s";
    default:
        return {};
    }
}

bool IsFieldFormatAccepted(const std::string& format, uint8_t type)
{
    std::vector<char> found;
    return Accepted(format, type, found);
}

std::string UnformatFieldText(const std::string& format, uint8_t type, const std::string& text)
{
    const Allowed allowed = AllowedFor(type);
    if (allowed == Allowed::None)
        return text;
    std::vector<char> found;
    const std::string usable = Usable(format, type, found);
    found.clear();
    std::vector<ConversionSpan> spans;
    // Without spans there is no first or last conversion to measure from, as with a type 6 whose
    // format was refused, and the text goes back unchanged.
    if (!Conversions(usable, allowed, found, &spans) || spans.empty())
        return text;
    // With "Size: %d mm" the literals are "Size: " and " mm", so "Size: 12 mm" gives "12".
    // Separators between the conversions of a triple stay in the result.
    const std::string before = Literal(usable.substr(0, spans.front().begin));
    const std::string after = Literal(usable.substr(spans.back().end));
    // The length test comes first so that the two literals cannot match the same characters: for
    // "-%d-" and the text "-", the length computed below would otherwise wrap around.
    if (text.size() < before.size() + after.size() || text.compare(0, before.size(), before) != 0 ||
        text.compare(text.size() - after.size(), after.size(), after) != 0)
        return text;
    return text.substr(before.size(), text.size() - before.size() - after.size());
}

// The formats below have been checked to hold exactly the conversions passed.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"

std::string FormatFieldInteger(const std::string& format, uint8_t type, uint32_t bits)
{
    std::vector<char> found;
    const std::string usable = Usable(format, AllowedFor(type) == Allowed::Integer ? type : 8, found);
    char buffer[kLayoutFieldTextBytes + 1] = {};
    // The same bits print differently by conversion: 0xFFFFFFFF is -1 under "%d" and 4294967295
    // under "%u".
    if (found.size() == 1 && IsSigned(found[0]))
        std::snprintf(buffer, sizeof buffer, usable.c_str(), static_cast<int>(static_cast<int32_t>(bits)));
    else
        std::snprintf(buffer, sizeof buffer, usable.c_str(), static_cast<unsigned int>(bits));
    return Finish(buffer);
}

std::string FormatFieldFloat(const std::string& format, uint8_t type, double value)
{
    std::vector<char> found;
    const std::string usable = Usable(format, AllowedFor(type) == Allowed::Floating ? type : 13, found);
    char buffer[kLayoutFieldTextBytes + 1] = {};
    // A wide format such as "%.999f" asks for more than the buffer holds; snprintf then keeps the
    // first 255 bytes.
    std::snprintf(buffer, sizeof buffer, usable.c_str(), value);
    return Finish(buffer);
}

std::string FormatFieldText(const std::string& format, uint8_t type, const std::string& text)
{
    std::vector<char> found;
    const std::string usable = Usable(format, AllowedFor(type) == Allowed::Text ? type : 19, found);
    char buffer[kLayoutFieldTextBytes + 1] = {};
    std::snprintf(buffer, sizeof buffer, usable.c_str(), text.c_str());
    return Finish(buffer);
}

std::string FormatFieldTriple(const std::string& format, uint8_t type, uint32_t a, uint32_t b, uint32_t c)
{
    std::vector<char> found;
    const std::string usable = Usable(format, AllowedFor(type) == Allowed::Triple ? type : 16, found);
    char buffer[kLayoutFieldTextBytes + 1] = {};
    // In the default formats the 0 flag has no width to fill, so 2024, 5, 1 prints as "2024/5/1"
    // for type 16.
    std::snprintf(buffer, sizeof buffer, usable.c_str(), static_cast<unsigned int>(a),
                  static_cast<unsigned int>(b), static_cast<unsigned int>(c));
    return Finish(buffer);
}

#pragma GCC diagnostic pop
