#pragma once
// The dialogs' unit menus list their units in another order than the measurement codes the
// command parameters store; both the repeat and the rapport dialog hand their choice over
// through this one table.

#include "libs/utilities/MeasurementUnits.h"

#include <cstdint>

// Dialog unit index -> parameter unit code: pixels, points, inches, millimetres,
// centimetres, picas, repeats (stored as 9, which the host-form writer writes as repeats),
// metres; any other index is pixels.
constexpr int32_t ToParameterUnitCode(int32_t index)
{
    constexpr int32_t kCodes[] = {kMeasurePixel,      kMeasurePoint, kMeasureInch,    kMeasureMillimetre,
                                  kMeasureCentimetre, kMeasurePica,  kMeasurePercent, kMeasureMetre};
    return index >= 0 && index < int32_t(sizeof kCodes / sizeof kCodes[0]) ? kCodes[index] : kMeasurePixel;
}
