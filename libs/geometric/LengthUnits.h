#pragma once
// Lengths of dialogs, rulers and layout items, converted through pixels at a
// resolution (pixels per inch) and, for repeats, a reference length (one
// repeat in pixels).
//
// These codes are not those of the measurement texts (MeasurementUnits.h, 0 mm
// ... 9 percent): LengthUnitFromMeasurementUnit and MeasurementUnitFromLengthUnit
// map one onto the other by name. A pica here is 0.1656 inch, not 1/6 inch.

#include <cstdint>

// Inches in one pica: the suite's lengths and rulers count a pica as 0.1656 inch,
// a little less than the sixth of an inch of the points' pica.
constexpr double kInchesPerPica = 0.1656;

enum LengthUnit : int32_t {
    kLengthPixels = 0,
    kLengthPoints = 1,
    kLengthInches = 2,
    kLengthMillimetres = 3,
    kLengthCentimetres = 4,
    kLengthPicas = 5,
    kLengthRepeats = 6,
    kLengthMetres = 7,
};

// value in unit `from` to unit `to`: the value itself when both are the same
// code; to pixels rounded to a whole number, halves away from zero. An unknown
// `from` gives 0, an unknown `to` the value as given.
double ConvertUnitValue(double value, double resolution, double reference, int32_t fromUnit, int32_t toUnit);
// value / 72 × resolution, rounded to a whole number, halves away from zero.
double PointsToPixels(double value, double resolution);
// value / resolution × 72.
double PixelsToPoints(double value, double resolution);
// Points to whole pixels, then (for any unit but pixels) to toUnit.
double ConvertFromPoints(double value, double resolution, double reference, int32_t toUnit);
// PixelsToPoints of the value; for any unit but pixels that number is taken as
// a length in the unit and converted to pixels.
double PointsToPixelsInUnit(double value, double resolution, double reference, int32_t unit);
// Centimetres (0) to inches with toImperial 1, inches (1) to centimetres with
// toImperial 0; every other combination returns the value.
double ConvertMetricImperial(double value, int32_t fromSystem, int32_t toImperial);

// The measurement-text unit of the same name; -1 for none.
int32_t MeasurementUnitFromLengthUnit(int32_t unit);
// The length unit of the same name; -1 for a measurement unit without one (the
// twelve-inch unit, percent, no unit or an unknown code).
int32_t LengthUnitFromMeasurementUnit(int32_t unit);
