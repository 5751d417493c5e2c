/*
 * Checks the conversion of measurement text to points and pixels, the reverse formatting, and
 * conversion between units, mostly from tables of cases. Text is split into a number part and a
 * unit word; the word gives a unit number, and a caller's default steps in when there is none.
 * Units are plain integers from 0 to 9, whose words are listed in the last test, and points serve
 * as the common measure. The parsing and pixel tables run through both the plain string and the
 * NString form, which must agree.
 */
#include "libs/utilities/MeasurementUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

TEST(Measurement, ParseToPoints)
{
    struct Case
    {
        const char* text;
        // Used only when the text has no unit word: "3" gives 216 with unit 3 (3 * 72), while "10
        // mm" gives the same result with 3 and with -1.
        int32_t defaultUnit;
        double points;
    };
    // With a recognised unit word a comma is a decimal sign, so "2,5 cm" is 2.5 / 2.54 * 72 =
    // 70.866 points. The sign of a mixed fraction covers the whole of it: "-1 1/2 in" is -1.5 * 72
    // = -108, not -36. Malformed fractions and a zero denominator give 0.
    const Case cases[] = {
        {"10 mm", 3, 28.34645669291339},
        {"10 mm", -1, 28.34645669291339},
        {"1 in", 0, 72},
        {"2,5 cm", 0, 70.86614173228347},
        {"3", 3, 216},
        {"3", 7, 36}, // a pica is 12 points
        {"1.5 pc", 0, 18},
        {"3", 4, 2592},
        {"1 m", 0, 2834.645669291339},
        {"12 pt", 0, 12},
        {"12 PX", 3, 12}, // pixels pass unconverted
        {"2 rep", 3, 2},
        {"50 %", 3, 50},
        {"12 furlongs", 3, 0}, // "r" is found first: the number part is "12fu"
        {"", 3, 0},
        {"  7.5   mm ", 6, 7.5 * 2.834645669291339},
        {"-1 inch", 0, -72},
        {"2,5", 6, 25}, // no unit word: ',' stays a thousands separator
        {"1 1/2 in", 0, 108},
        {"3/4 in", 0, 54},
        {"1 1/2", 3, 108},
        {"-1 1/2 in", 0, -108},
        {"1 / 4 in", 0, 18},
        {"1/0 in", 0, 0},
        {"1 1/2/3 in", 0, 0},
        {"a 1/2 in", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_DOUBLE_EQ(ParseMeasurement(c.text, c.defaultUnit), c.points);
        EXPECT_DOUBLE_EQ(ParseMeasurement(NString(c.text), c.defaultUnit), c.points);
    }
}

TEST(Measurement, UnitAndNumberParts)
{
    struct Case
    {
        const char* text;
        // -1 means the text has no unit word, -2 that the word is not recognised.
        int32_t unit;
        const char* number;
    };
    // A recognised unit drops the inner spaces, so "1 1/2 in" gives "11/2"; an unknown one keeps
    // them, as in "1 1/2 x". The number text alone therefore cannot tell one and a half from
    // eleven halves, and ParseMeasurement must not be replaced by reading it as a plain fraction.
    const Case cases[] = {
        {"12 PX", 5, "12"},
        {"12", -1, "12"},
        {"12 furlongs", -2, "12fu"},
        {"", -1, ""},
        {"  2,5 cm  ", 1, "2.5"},
        {"-3 Inch", 3, "-3"},
        {"7 r", 8, "7"},
        {"7 rp", 8, "7"},
        {"10%", 9, "10"},
        {"1.5 meter", 2, "1.5"},
        {"4 points", 6, "4"},
        {"4 point", 6, "4"},
        {"+4 pc", 7, "+4"},
        {"9 mmm", -2, "9"},
        {"ABC", -2, "abc"},
        {"1 1/2 in", 3, "11/2"},
        {"3/4", -1, "3/4"},
        {"1 1/2 x", -2, "1 1/2 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseMeasurementUnit(c.text), c.unit);
        EXPECT_EQ(ParseMeasurementNumber(c.text), c.number);
    }
    // The NString form answers in the argument's encoding.
    const NString utf16(std::string("1\0 \0m\0m\0", 8), 5);
    // The text is four 16-bit units, low byte first: "1", a space and "mm". Its length of 8 is
    // given explicitly because the zero bytes would end a C string early.
    EXPECT_EQ(ParseMeasurementUnit(utf16), 0);
    const NString number = ParseMeasurementNumber(utf16);
    EXPECT_EQ(number.GetEncoding(), 5);
    EXPECT_EQ(number.GetStdString(), std::string("1\0", 2));
}

TEST(Measurement, ToPixels)
{
    struct Case
    {
        const char* text;
        // The size of one repeat in pixels: "2 rep" with 512 is 1024, whatever the resolution.
        int32_t repeat;
        double resolution;
        int32_t pixels;
    };
    // Halves round away from zero: 0.5 * 3 = 1.5 becomes 2 and -0.5 becomes -1. Physical units go
    // through inches, so 6 pc is 72 points, one inch, and 300 pixels at 300. A result beyond the
    // 32-bit range comes back as the smallest int32_t.
    const Case cases[] = {
        {"1 in", 0, 300, 300},    {"2 rep", 512, 72, 1024},
        {"0.5 rep", 3, 72, 2},    {"-0.5 px", 0, 300, -1},
        {"0.5 px", 0, 300, 1},    {"-1.5 px", 0, 300, -2},
        {"72", 0, 150, 150}, // no unit: points
        {"25.4 mm", 0, 100, 100}, {"1 inch", 0, 1e12, std::numeric_limits<int32_t>::min()},
        {"6 pc", 0, 300, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(MeasurementToPixels(c.text, c.repeat, c.resolution), c.pixels);
        EXPECT_EQ(MeasurementToPixels(NString(c.text), c.repeat, c.resolution), c.pixels);
    }
}

TEST(Measurement, Format)
{
    struct Case
    {
        double points;
        int32_t unit;
        // When false, neither the unit name nor the space before it is written.
        bool word;
        const char* text;
    };
    // The unit sets the decimals: three for inches and unit 4, two for centimeters, meters and
    // picas, one for millimeters, none for the rest. Units without a name still get the space,
    // hence "1.000 " for 864 points in unit 4. Huge values and NaN give the fixed infinity texts.
    const Case cases[] = {
        {72, 3, true, "1.000 inch"},
        {72, 6, false, "72"},
        {72, 6, true, "72 point"},
        {28.34645669291339, 0, true, "10.0 millimeter"},
        {28.34645669291339, 1, false, "1.00"},
        {2834.645669291339, 2, true, "1.00 meter"},
        {864, 4, true, "1.000 "},
        {10.4, -1, true, "10 "},
        {10.6, 8, true, "11 repeat"},
        {12, 9, true, "12 %"},
        {18, 7, true, "1.50 pica"},
        {1e60, 3, false, "#1.INF"},
        {-1e60, 0, true, "-#1.INF millimeter"},
        {std::nan(""), 6, false, "-#1.INF"},
        {1e-60, 6, false, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FormatMeasurement(c.points, c.unit, c.word), c.text);
    }
}

TEST(Measurement, Convert)
{
    // The arguments are the value, the pixels per inch, the source unit and the target unit. The
    // second one matters only when pixels are involved, so the other calls can pass 0.
    EXPECT_NEAR(ConvertMeasurement(300, 300, 5, 0), 25.4, 1e-12);
    EXPECT_DOUBLE_EQ(ConvertMeasurement(1, 0, 3, 6), 72);
    EXPECT_DOUBLE_EQ(ConvertMeasurement(1, 300, 3, 5), 300);
    EXPECT_DOUBLE_EQ(ConvertMeasurement(0.5, 3, 6, 5), 0) << "0.02 px rounds to 0";
    EXPECT_DOUBLE_EQ(ConvertMeasurement(-12, 3, 6, 5), -1) << "-0.5 px rounds away from zero";
    // A pica is 12 points, both ways and through pixels.
    EXPECT_DOUBLE_EQ(ConvertMeasurement(7, 0, 7, 6), 84);
    EXPECT_DOUBLE_EQ(ConvertMeasurement(84, 0, 6, 7), 7);
    EXPECT_DOUBLE_EQ(ConvertMeasurement(6, 0, 7, 3), 1);
    EXPECT_DOUBLE_EQ(ConvertMeasurement(1, 0, 3, 7), 6);
    EXPECT_NEAR(ConvertMeasurement(7, 0, 7, 0), 84 * 0.35277777777777775, 1e-12);
    EXPECT_DOUBLE_EQ(ConvertMeasurement(1, 300, 7, 5), 50);
    EXPECT_DOUBLE_EQ(ConvertMeasurement(300, 300, 5, 7), 6);
    EXPECT_DOUBLE_EQ(ConvertMeasurement(1e60, 0, 3, 0), 1e60) << "out of range: unchanged";
    struct RoundTrip
    {
        int32_t unit;
        double value;
    };
    // Units 5, 8 and 9 are absent: pixels would need a resolution and round to whole numbers, and
    // repeats and percentages pass unconverted.
    for (const RoundTrip& r : {RoundTrip{0, 12.5}, RoundTrip{1, 3.25}, RoundTrip{2, 1.5}, RoundTrip{3, 2.75},
                               RoundTrip{4, 0.5}, RoundTrip{6, 33}, RoundTrip{7, 2.25}}) {
        SCOPED_TRACE(r.unit);
        const double points = ConvertMeasurement(r.value, 0, r.unit, 6);
        EXPECT_NEAR(ConvertMeasurement(points, 0, 6, r.unit), r.value, 1e-12);
        // The values fit the decimals that are printed. 12.54 mm would print as 12.5 and come back
        // about 0.11 points off, beyond the tolerance. Unit 4 prints no word, so its parse relies
        // on the default unit.
        EXPECT_NEAR(ParseMeasurement(FormatMeasurement(points, r.unit, true), r.unit), points, 0.06);
    }
}

TEST(Measurement, UnitWords)
{
    const char* names[] = {"millimeter", "centimeter", "meter", "inch",   "",
                           "pixels",     "point",      "pica",  "repeat", "%"};
    const char* abbreviations[] = {"mm", "cm", "m", "in", "", "px", "pt", "pc", "rep", "%"};
    // The unit number is the index into both tables, so their order is part of the check. Unit 4
    // has no words, and numbers outside the range give empty text.
    for (int32_t unit = 0; unit <= 9; ++unit) {
        EXPECT_EQ(UnitName(unit), names[unit]) << unit;
        EXPECT_EQ(UnitAbbreviation(unit), abbreviations[unit]) << unit;
    }
    EXPECT_EQ(UnitName(-1), "");
    EXPECT_EQ(UnitAbbreviation(-1), "");
    EXPECT_EQ(UnitName(42), "");
}

} // namespace
