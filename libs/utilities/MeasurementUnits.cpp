/*
 * Turns typed lengths such as "12.5 mm" into points or pixels, and points back into text, with
 * points as the common step between physical units. Parsing goes over the text twice: the number
 * is what stands before the first unit word found, while the unit is what remains after the number
 * characters. One word table serves both passes and the lookups by code, so a change to its rows
 * or their order affects all of them. The NString and C-string overloads forward to the
 * std::string forms.
 */
#include "libs/utilities/MeasurementUnits.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <limits>

namespace {

// One spelling and its unit code. Several rows may share a code, and the lookups by code depend on
// which of them comes first.
struct UnitWord
{
    const char* word;
    int32_t code;
};

// Order matters: the first word found anywhere in a text decides.
constexpr UnitWord kWords[] = {
    {"pixels", 5},     {"px", 5},   {"point", 6},      {"points", 6}, {"pt", 6},
    {"millimeter", 0}, {"mm", 0},   {"centimeter", 1}, {"cm", 1},     {"meter", 2},
    {"m", 2},          {"inch", 3}, {"in", 3},         {"pica", 7},   {"pc", 7},
    {"repeat", 8},     {"rep", 8},  {"r", 8},          {"rp", 8},     {"%", 9},
};

// This is 72 / 25.4 and the next constant is 25.4 / 72; they must stay reciprocal for ToPoints and
// FromPoints to undo each other.
constexpr double kPointsPerMM = 2.834645669291339;
constexpr double kMMPerPoint = 0.35277777777777775;
constexpr double kPointsPerPica = 12;

// The first test takes zero and tiny magnitudes, the second the rest below 1e51. NaN and infinity
// fail both.
bool InRange(double v)
{
    const double m = std::fabs(v);
    return m <= 1e-7 || (m > 1e-49 && m < 1e51);
}

// Codes without a case, the negative ones included, pass the value through, so a pixel or repeat
// count stays a count; MeasurementToPixels relies on that.
double ToPoints(double value, int32_t unit)
{
    switch (unit) {
    case 0:
        return value * kPointsPerMM;
    case 1:
        return value * (kPointsPerMM * 10);
    case 2:
        return value * (100 * kPointsPerMM * 10);
    case 3:
        return value * 72;
    case 4:
        return value * 864;
    case 7:
        return value * kPointsPerPica;
    default:
        return value;
    }
}

double FromPoints(double points, int32_t unit)
{
    switch (unit) {
    case 0:
        return points * kMMPerPoint;
    case 1:
        return points * kMMPerPoint / 10;
    case 2:
        return points * kMMPerPoint / 10 / 100;
    case 3:
        return points / 72;
    case 4:
        return points / 864;
    case 7:
        return points / kPointsPerPica;
    default:
        return points;
    }
}

double RoundHalfAway(double v)
{
    return v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5);
}

std::string Lower(const std::string& text)
{
    NString s(text, 0);
    s.MakeLower();
    return s.GetStdString();
}

// The lower-cased text before the first unit word, or the whole lower-cased
// text when no word occurs; found tells which.
std::string BeforeUnitWord(const std::string& text, bool& found)
{
    const std::string lower = Lower(text);
    found = false;
    // This is a substring search, so a longer word must come before the words it contains: with
    // "m" ahead of "cm", "2 cm" would be cut to "2 c".
    for (const UnitWord& w : kWords) {
        const size_t at = lower.find(w.word);
        if (at != std::string::npos) {
            found = true;
            return lower.substr(0, at);
        }
    }
    return lower;
}

// Reads a fraction at the start of text: optional spaces, an optional '-',
// then "W N/D" or "N/D" with non-negative integers (spaces allowed around the
// '/'). end receives the position after the denominator. False when the text
// does not start with that form; a zero denominator gives the value 0.
bool ParseFraction(const std::string& text, size_t& end, double& value)
{
    size_t i = 0;
    auto skipSpaces = [&] {
        while (i < text.size() && text[i] == ' ')
            ++i;
    };
    // Digits add up in a double, so a long run cannot overflow an integer. Answers false when no
    // digit was read.
    auto readInt = [&](double& out) {
        const size_t start = i;
        out = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9')
            out = out * 10 + (text[i++] - '0');
        return i > start;
    };
    skipSpaces();
    double sign = 1;
    if (i < text.size() && text[i] == '-') {
        sign = -1;
        ++i;
    }
    double first = 0;
    double second = 0;
    double third = 0;
    if (!readInt(first))
        return false;
    skipSpaces();
    // After the first integer, anything but '/' makes it the whole part: "1 1/2" fills first,
    // second and third with 1, 1 and 2, while "3/4" puts 3 in first and 4 in second.
    const bool whole = i < text.size() && text[i] != '/';
    if (whole) {
        if (!readInt(second))
            return false;
        skipSpaces();
    }
    if (i >= text.size() || text[i] != '/')
        return false;
    ++i;
    skipSpaces();
    if (!readInt(whole ? third : second))
        return false;
    end = i;
    const double numerator = whole ? second : first;
    const double denominator = whole ? third : second;
    // The sign covers the whole sum, so "-1 1/2" is -1.5 and not -0.5.
    value = denominator == 0 ? 0 : sign * ((whole ? first : 0.0) + numerator / denominator);
    return true;
}

// The value of a number part that holds a '/': a fraction followed by nothing
// but spaces, else 0.
double ReadFraction(const std::string& text)
{
    size_t end = 0;
    double value = 0;
    if (!ParseFraction(text, end, value))
        return 0;
    for (; end < text.size(); ++end)
        if (text[end] != ' ')
            return 0;
    return value;
}

int32_t ToInt32OrMin(double v)
{
    // The negated range also catches NaN, which fails every comparison; casting it or an
    // out-of-range double would be undefined. The bounds lie beyond the integer limits because the
    // cast truncates: 2147483647.9 still fits.
    if (!(v > -2147483649.0 && v < 2147483648.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

} // namespace

std::string FormatMeasurement(double points, int32_t unit, bool withWord)
{
    // Also serves as the flag for conversion: a unit that leaves it at 0 prints the points
    // themselves. 72 points in unit 3 become 1 and print as "1.000".
    int decimals = 0;
    double value = points;
    switch (unit) {
    case 0:
        decimals = 1;
        break;
    case 1:
    case 2:
    case 7:
        decimals = 2;
        break;
    case 3:
    case 4:
        decimals = 3;
        break;
    default:
        break;
    }
    if (decimals > 0)
        value = FromPoints(points, unit);
    // The range check applies to the converted value. NaN is not above 0, so it takes the negative
    // form.
    std::string text =
        InRange(value) ? FormatString("%.*f", decimals, value) : (value > 0 ? "#1.INF" : "-#1.INF");
    if (withWord)
        text += ' ' + UnitName(unit);
    return text;
}

std::string ParseMeasurementNumber(const std::string& text)
{
    bool found = false;
    std::string number = BeforeUnitWord(text, found);
    // Without a unit word the lower-cased text goes back as it is, with its commas and spaces.
    if (!found)
        return number;
    const size_t comma = number.find(',');
    if (comma != std::string::npos)
        number[comma] = '.';
    std::string result;
    for (char c : number)
        if (c != ' ')
            result += c;
    return result;
}

NString ParseMeasurementNumber(const NString& text)
{
    NString result(ParseMeasurementNumber(text.GetStdString(0)), 0);
    // The std::string form works in encoding 0, so the result is brought back to the encoding of
    // the argument.
    result.ConvertTo(text.GetEncoding());
    return result;
}

int32_t ParseMeasurementUnit(const std::string& text)
{
    if (text.empty())
        return -1;
    NString s(text, 0);
    s.TrimLeft(' ');
    s.TrimRight(' ');
    std::string t = s.GetStdString();
    // The count below knows '.' but not ','. Unchanged, "1,5 mm" would count 2 characters and
    // leave "5 mm", which matches no word.
    const size_t comma = t.find(',');
    if (comma != std::string::npos)
        t[comma] = '.';
    // The number characters: a leading sign, then every digit and '.' of the
    // rest; for a fraction the characters of the fraction.
    size_t n = 0;
    double fraction = 0;
    // Only the end position matters here; the fraction's value is dropped. For "1 1/2 in" n
    // becomes 5, leaving " in".
    if (t.find('/') == std::string::npos || !ParseFraction(t, n, fraction)) {
        n = 0;
        size_t i = 0;
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
            ++n;
            ++i;
        }
        for (; i < t.size(); ++i)
            if ((t[i] >= '0' && t[i] <= '9') || t[i] == '.')
                ++n;
    }
    // n is a count used as an offset, which fits when the number characters lead the text without
    // gaps: "12.5 mm" gives 4 and leaves " mm".
    NString unitText(n < t.size() ? t.substr(n) : std::string(), 0);
    unitText.TrimLeft(' ');
    if (unitText.IsEmpty())
        return -1;
    // The whole remainder must equal a word, unlike the search in BeforeUnitWord, so "3 mmm" gives
    // -2.
    for (const UnitWord& w : kWords)
        if (unitText.CompareNoCase(std::string(w.word), 0) == 0)
            return w.code;
    return -2;
}

int32_t ParseMeasurementUnit(const NString& text)
{
    return ParseMeasurementUnit(text.GetStdString(0));
}

double ParseMeasurement(const std::string& text, int32_t defaultUnit)
{
    if (text.empty())
        return 0;
    double value = 0;
    if (text.find('/') == std::string::npos) {
        value = NString(ParseMeasurementNumber(text), 0).ToDouble();
    } else {
        bool found = false;
        value = ReadFraction(BeforeUnitWord(text, found));
    }
    int32_t unit = ParseMeasurementUnit(text);
    // Only a missing unit takes the default. An unrecognised word keeps -2, and ToPoints then
    // returns the bare number.
    if (unit == -1)
        unit = defaultUnit;
    return ToPoints(value, unit);
}

double ParseMeasurement(const NString& text, int32_t defaultUnit)
{
    return ParseMeasurement(text.GetStdString(0), defaultUnit);
}

int32_t MeasurementToPixels(const std::string& text, int32_t repeatSize, double resolution)
{
    // The unit is needed first because it decides how the parsed value scales: "2 rep" with a
    // repeatSize of 640 gives 1280, and "1 in" at resolution 96 gives 72 / 72 * 96 = 96.
    const int32_t unit = ParseMeasurementUnit(text);
    double value;
    if (unit == 8)
        value = repeatSize * ParseMeasurement(text, 8);
    else if (unit == 5)
        value = ParseMeasurement(text, 5);
    else
        value = ParseMeasurement(text, unit) / 72 * resolution;
    // Adding half away from zero before truncating rounds -2.5 to -3 and 2.5 to 3.
    value = value < 0 ? value - 0.5 : value + 0.5;
    return ToInt32OrMin(std::trunc(value));
}

int32_t MeasurementToPixels(const NString& text, int32_t repeatSize, double resolution)
{
    return MeasurementToPixels(text.GetStdString(0), repeatSize, resolution);
}

double ConvertMeasurement(double value, double resolution, int32_t from, int32_t to)
{
    if (!InRange(value))
        return value;
    // ToPoints has no resolution and would pass pixels through, so they are scaled here: 150
    // pixels at 300 are 36 points, or 0.5 inch. Pixels to pixels still get rounded.
    const double points = from == 5 ? value / resolution * 72 : ToPoints(value, from);
    if (to == 5)
        return RoundHalfAway(points / 72 * resolution);
    return FromPoints(points, to);
}

std::string UnitName(int32_t unit)
{
    for (const UnitWord& w : kWords)
        if (w.code == unit)
            return w.word;
    return std::string();
}

std::string UnitAbbreviation(int32_t unit)
{
    if (unit == 6)
        return "pt";
    if (unit == 9)
        return "%";
    // Takes the row after the first one with the code, so each long name must be followed directly
    // by its short form. Points, followed by "points", and the single "%" row are answered above.
    // The loop stops one row early to keep i + 1 inside the table.
    for (size_t i = 0; i + 1 < std::size(kWords); ++i)
        if (kWords[i].code == unit)
            return kWords[i + 1].word;
    return std::string();
}

std::string ParseMeasurementNumber(const char* text)
{
    // A std::string must not be built from null, so null counts as an empty text.
    return ParseMeasurementNumber(std::string(text != nullptr ? text : ""));
}

int32_t ParseMeasurementUnit(const char* text)
{
    return ParseMeasurementUnit(std::string(text != nullptr ? text : ""));
}

double ParseMeasurement(const char* text, int32_t defaultUnit)
{
    return ParseMeasurement(std::string(text != nullptr ? text : ""), defaultUnit);
}

int32_t MeasurementToPixels(const char* text, int32_t repeatSize, double resolution)
{
    return MeasurementToPixels(std::string(text != nullptr ? text : ""), repeatSize, resolution);
}
