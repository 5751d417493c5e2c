#pragma once
// Lengths typed by users and stored in settings: a number followed by a unit
// word ("12.5 mm", "3 in", "2 rep"), converted to and from points (1/72 inch).
//
// Unit codes: 0 mm, 1 cm, 2 m, 3 inch, 4 a twelve-inch unit (no word),
// 5 pixel, 6 point, 7 pica (12 points), 8 repeat, 9 percent (8 and 9 pass
// unconverted);
// -1 no unit given, -2 unit word not recognised.
//
// Fractions: a text that holds a '/' and starts with "W N/D" (W + N/D, e.g.
// "1 1/2 in") or "N/D" (e.g. "3/4 in") -- non-negative integers, spaces
// allowed around the '/', an optional leading '-' for the whole value -- has
// that value, and its unit is the text after the fraction. Any other text with
// a '/' (a zero denominator, a missing part, other characters before the unit)
// has the value 0.
//
// The NString forms take the text's bytes in encoding 0; the C-string forms
// are the std::string forms.

#include "libs/utilities/NString.h"

#include <cstdint>
#include <string>

// The unit codes by name.
enum MeasurementUnit : int32_t {
    kMeasureUnknownWord = -2,
    kMeasureNoUnit = -1,
    kMeasureMillimetre = 0,
    kMeasureCentimetre = 1,
    kMeasureMetre = 2,
    kMeasureInch = 3,
    kMeasureTwelveInches = 4,
    kMeasurePixel = 5,
    kMeasurePoint = 6,
    kMeasurePica = 7,
    kMeasureRepeat = 8,
    kMeasurePercent = 9,
};

// The length in the unit ("%.*f": mm 1 decimal, cm 2, m 2, inch 3, unit 4 3,
// pica 2;
// other codes print the points with 0 decimals); "#1.INF" or "-#1.INF" when
// out of range. With word: a space and the unit's first word (only the space
// for -1, 4 and codes without a word).
std::string FormatMeasurement(double points, int32_t unit, bool withWord);

// The number part of a measurement text (lower-cased; the text before the first
// unit word found in table order, first ',' made '.', spaces removed).
std::string ParseMeasurementNumber(const std::string& text);
NString ParseMeasurementNumber(const NString& text);
std::string ParseMeasurementNumber(const char* text);

// The unit named after the number.
int32_t ParseMeasurementUnit(const std::string& text);
int32_t ParseMeasurementUnit(const NString& text);
int32_t ParseMeasurementUnit(const char* text);

// The length in points; the text's unit, else defaultUnit; 0 for an empty text.
double ParseMeasurement(const std::string& text, int32_t defaultUnit);
double ParseMeasurement(const NString& text, int32_t defaultUnit);
double ParseMeasurement(const char* text, int32_t defaultUnit);

// A whole number of pixels: repeats times repeatSize, pixels as they are,
// everything else (no unit: points) through the resolution; halves rounded
// away from zero. Out of the 32-bit range (and NaN) gives INT32_MIN.
int32_t MeasurementToPixels(const std::string& text, int32_t repeatSize, double resolution);
int32_t MeasurementToPixels(const NString& text, int32_t repeatSize, double resolution);
int32_t MeasurementToPixels(const char* text, int32_t repeatSize, double resolution);

// value in unit `from` to unit `to` through points; pixels through the
// resolution (to pixels rounded to a whole number). Out of range: unchanged.
double ConvertMeasurement(double value, double resolution, int32_t from, int32_t to);

// "pixels", "point", "millimeter", "centimeter", "meter", "inch", "pica",
// "repeat", "%"; empty for -1 and codes without a word.
std::string UnitName(int32_t unit);
// "px", "pt", "mm", "cm", "m", "in", "pc", "rep", "%"; empty otherwise.
std::string UnitAbbreviation(int32_t unit);
