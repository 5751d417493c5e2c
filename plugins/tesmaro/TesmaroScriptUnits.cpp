/*
 * Brings script values to whole pixels in two steps: a unit conversion that may refuse, then a cut
 * to int32. Offsets and distance drops share this pair; a refused unit skips the assignment, so
 * the caller's earlier value stands. The slot check is separate and edits the record in place.
 */
#include "plugins/tesmaro/TesmaroScriptUnits.h"

#include "libs/rapport/VRapport.h"
#include "libs/utilities/MeasurementUnits.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

using tvrk::framework::AutoRapport;

bool ScriptLengthToPixels(double value, int32_t unit, double size, double resolution, double& pixels)
{
    if (unit == kMeasurePixel || unit == kMeasureNoUnit)
        pixels = value;
    else if (unit == kMeasureRepeat)
        pixels = value * size;
    else if (IsPhysicalLengthUnit(unit))
        pixels = std::round(ConvertMeasurement(value, resolution, unit, kMeasurePixel));
    else
        return false;
    return true;
}

int32_t TruncateToInt32(double value)
{
    // NaN has to go first: std::clamp would pass it through, and casting it to an integer is
    // undefined.
    if (std::isnan(value))
        return 0;
    const double t = std::trunc(value);
    return int32_t(std::clamp(t, double(std::numeric_limits<int32_t>::min()),
                              double(std::numeric_limits<int32_t>::max())));
}

void GetScriptOffsets(const OndavelParameters& p, const ScriptDocument& doc, int32_t& vertical,
                      int32_t& horizontal)
{
    double pixels = 0;
    // Half a repeat on a 64-pixel width gives 0.5 x 64 = 32.
    if (ScriptLengthToPixels(p.offsetHorizontal, p.offsetHorizontalUnit, doc.width, doc.resolution, pixels))
        horizontal = TruncateToInt32(pixels);
    if (ScriptLengthToPixels(p.offsetVertical, p.offsetVerticalUnit, doc.height, doc.resolution, pixels))
        vertical = TruncateToInt32(pixels);
}

void ApplyScriptDrop(const OndavelParameters& p, const ScriptDocument& doc, VRapport& repeat)
{
    repeat.tileType = p.horizontal ? 1 : 0;
    // A non-zero denominator selects the ratio, and dropUnit is then not looked at.
    if (p.dropDenominator != 0) {
        repeat.offsetNum = TruncateToInt32(p.dropValue);
        repeat.offsetDen = TruncateToInt32(p.dropDenominator);
        return;
    }
    double pixels = 0;
    if (ScriptLengthToPixels(p.dropValue, p.dropUnit, p.horizontal ? doc.width : doc.height, doc.resolution,
                             pixels))
        repeat.offsetNum = TruncateToInt32(pixels);
    repeat.offsetDen = 0;
}

void FreeUntrustedSlots(AutoRapport& record, const std::vector<int32_t>& layerIds)
{
    for (int32_t slot = 0; slot < AutoRapport::kSlots; ++slot) {
        const int32_t id = record.layerIds[slot];
        if (id == AutoRapport::kFreeSlot)
            continue;
        const bool known = std::find(layerIds.begin(), layerIds.end(), id) != layerIds.end();
        // One NaN or infinity among the values is enough to free the slot, even for a known layer.
        const bool finite = std::all_of(std::begin(record.values[slot]), std::end(record.values[slot]),
                                        [](double v) { return std::isfinite(v); });
        if (known && finite)
            continue;
        // The values are cleared along with the id because HasRecordedMoves looks at the values
        // alone.
        std::memset(record.values[slot], 0, sizeof record.values[slot]);
        record.layerIds[slot] = AutoRapport::kFreeSlot;
    }
}
