#pragma once
// The command parameters of the repeat plug-in: what a script, a panel, a recorded action
// or another repeat plug-in hands in for one run. Every run starts from the defaults below;
// the "given" flags tell which groups the caller supplied, so that a run changes only those.
//
// Units are the measurement codes of libs/utilities/MeasurementUnits.h. The final-size
// fields may also hold kMeasurePercent (9), which here means "repeats": the dialog's
// repeats entry is stored under that code.

#include "libs/utilities/MeasurementUnits.h"
#include "platform/psapi/PSCodes.h"

#include <array>
#include <cstdint>

// Whether a unit code names a physical length (mm, cm, m, inch, point, pica): the codes
// converted to and from pixels at the document resolution.
constexpr bool IsPhysicalLengthUnit(int32_t unit)
{
    return unit == kMeasureMillimetre || unit == kMeasureCentimetre || unit == kMeasureMetre ||
           unit == kMeasureInch || unit == kMeasurePoint || unit == kMeasurePica;
}

// The colour spaces of the gap colour, in the order of their names ("RGB" .. "XYZ").
enum class DistanceColorSpace : uint16_t {
    kRGB = 0,
    kHSB = 1,
    kCMYK = 2,
    kLab = 3,
    kGray = 4,
    kHSL = 5,
    kXYZ = 6
};

struct OndavelParameters
{
    bool dropGiven = false;
    bool horizontal = false;
    double dropValue = 1.0;       // numerator, or a distance in dropUnit
    double dropDenominator = 1.0; // 0 when the drop is a distance
    int32_t dropUnit = kMeasurePixel;
    bool setOrigin = false;
    bool autoRapportActive = false; // the rapport plug-in's "AutoRapport_Active"

    bool offsetGiven = false;
    double offsetHorizontal = 0.0;
    double offsetVertical = 0.0;
    int32_t offsetHorizontalUnit = kMeasurePixel;
    int32_t offsetVerticalUnit = kMeasurePixel;

    bool finalSizeGiven = false;
    double finalOriginHorizontal = 0.0;
    double finalOriginVertical = 0.0;
    int32_t finalOriginHorizontalUnit = kMeasurePixel;
    int32_t finalOriginVerticalUnit = kMeasurePixel;
    double finalSizeHorizontal = 3.0;
    double finalSizeVertical = 3.0;
    int32_t finalSizeHorizontalUnit = kMeasurePercent; // repeats
    int32_t finalSizeVerticalUnit = kMeasurePercent;
    bool minimumRapport = false;

    bool resolutionGiven = false;
    double repeatResolution = 100.0; // percent of the document resolution
    double previewResolution = 25.0;

    bool previewSizeGiven = false;
    double previewSizeHorizontal = 0.0;
    double previewSizeVertical = 0.0;

    bool distanceGiven = false;
    double distanceHorizontal = 0.0;
    double distanceVertical = 0.0;
    int32_t distanceHorizontalUnit = kMeasurePixel;
    int32_t distanceVerticalUnit = kMeasurePixel;
    bool distanceRelative = true;
    uint32_t distanceMethod = FourCC("Nrml");
    uint32_t distanceDirection = FourCC("DrRD");
    std::array<uint8_t, 4> distanceColor{255, 255, 255, 255};
    uint16_t distanceColorSpace = 0;

    bool makeRepeat = false;
};
