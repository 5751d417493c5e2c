/*
 * Converts lengths between units by way of pixels, with resolution as pixels per inch and
 * reference as the pixel length of one repeat. Two small helpers go directly between points and
 * pixels, and a shared table translates between the two sets of unit codes.
 */
#include "libs/geometric/LengthUnits.h"

#include "libs/utilities/MeasurementUnits.h"
#include "libs/utilities/NLine.h"

#include <iterator>

double ConvertUnitValue(double value, double resolution, double reference, int32_t fromUnit, int32_t toUnit)
{
    // Returning here also spares a pixel value from rounding when both units are pixels.
    if (fromUnit == toUnit)
        return value;
    double p = 0;
    switch (fromUnit) {
    case kLengthPixels:
        p = value;
        break;
    case kLengthPoints:
        p = value * resolution / 72;
        break;
    case kLengthInches:
        p = value * resolution;
        break;
    case kLengthMillimetres:
        p = value * resolution / 25.4;
        break;
    case kLengthCentimetres:
        p = value * resolution / 2.54;
        break;
    case kLengthPicas:
        p = value * kInchesPerPica * resolution;
        break;
    case kLengthRepeats:
        p = value * reference;
        break;
    case kLengthMetres:
        p = value * resolution / 0.0254;
        break;
    // An unknown source unit counts as zero length, whereas an unknown target unit hands back the
    // input value.
    default:
        p = 0;
        break;
    }
    switch (toUnit) {
    case kLengthPixels:
        return RoundToInt(p);
    case kLengthPoints:
        return p * 72 / resolution;
    case kLengthInches:
        return p / resolution;
    case kLengthMillimetres:
        return p * 2.54 * 10 / resolution;
    case kLengthCentimetres:
        return p * 2.54 / resolution;
    case kLengthPicas:
        return p / resolution / kInchesPerPica;
    case kLengthRepeats:
        return p / reference;
    case kLengthMetres:
        return p * 2.54 / 100 / resolution;
    default:
        return value;
    }
}

double PointsToPixels(double value, double resolution)
{
    return RoundToInt(value / 72 * resolution);
}

double PixelsToPoints(double value, double resolution)
{
    return value / resolution * 72;
}

double ConvertFromPoints(double value, double resolution, double reference, int32_t toUnit)
{
    // The rounding to whole pixels affects every target unit: 10 points at resolution 100 are
    // 13.89 pixels, rounded to 14, which gives 0.14 inches, or 10.08 when converted back to
    // points.
    const double pixels = PointsToPixels(value, resolution);
    if (toUnit == kLengthPixels)
        return pixels;
    return ConvertUnitValue(pixels, resolution, reference, kLengthPixels, toUnit);
}

double PointsToPixelsInUnit(double value, double resolution, double reference, int32_t unit)
{
    const double x = PixelsToPoints(value, resolution);
    if (unit == kLengthPixels)
        return x;
    return ConvertUnitValue(x, resolution, reference, unit, kLengthPixels);
}

// System 0 is metric and 1 imperial, in centimetres and inches: 5.08 becomes 2. Equal or other
// codes leave the value unchanged.
double ConvertMetricImperial(double value, int32_t fromSystem, int32_t toImperial)
{
    if (fromSystem == 0 && toImperial == 1)
        return value / 2.54;
    if (fromSystem == 1 && toImperial == 0)
        return value * 2.54;
    return value;
}

namespace {
struct UnitPair
{
    LengthUnit length;
    MeasurementUnit measurement;
};

// Both lookups below read this table, one in each direction, so a unit needs a single row here; a
// code without one yields -1.
constexpr UnitPair kSameUnit[] = {
    {kLengthPixels, kMeasurePixel},
    {kLengthPoints, kMeasurePoint},
    {kLengthInches, kMeasureInch},
    {kLengthMillimetres, kMeasureMillimetre},
    {kLengthCentimetres, kMeasureCentimetre},
    {kLengthPicas, kMeasurePica},
    {kLengthRepeats, kMeasureRepeat},
    {kLengthMetres, kMeasureMetre},
};
} // namespace

int32_t MeasurementUnitFromLengthUnit(int32_t unit)
{
    for (const UnitPair& pair : kSameUnit)
        if (pair.length == unit)
            return pair.measurement;
    return -1;
}

int32_t LengthUnitFromMeasurementUnit(int32_t unit)
{
    for (const UnitPair& pair : kSameUnit)
        if (pair.measurement == unit)
            return pair.length;
    return -1;
}
