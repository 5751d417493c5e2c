/*
 * Keeps the table that ties layers to recorded moves and sums a slot's moves into one pixel
 * offset. A failed search gives -1, which the moves test accepts as "no moves", so the two can be
 * chained. Each part of a sum is cut to a whole number before the adding.
 */
#include "plugins/tesmaro/TesmaroSlots.h"

#include "libs/geometric/LengthUnits.h"

#include <algorithm>
#include <cmath>

using tvrk::framework::AutoRapport;

namespace {

// A recorded value as a whole number of pixels: non-finite values and those far beyond
// any document count as 0 and the largest 32-bit values, never wrap.
int64_t Whole(double value)
{
    if (!std::isfinite(value))
        return 0;
    // The bound lies below the int64 limit of about 9.2e18, so the cast is defined; 4e18 + 4e16 +
    // 4e18 still fits.
    return static_cast<int64_t>(std::trunc(std::clamp(value, -4.0e18, 4.0e18)));
}

int32_t Clamp32(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t Offset(double pixels, double points, double percent, double reference, double resolution)
{
    const int64_t fromPoints = Whole(PointsToPixels(points, resolution));
    // The division comes last and drops the remainder: 33 percent of 64 is 2112, then 21.
    const int64_t fromPercent =
        Whole(ConvertUnitValue(percent, resolution, reference, kLengthRepeats, kLengthPixels)) / 100;
    // Each part is bounded by the clamp above, so the sum cannot overflow 64 bits.
    return Clamp32(fromPoints + fromPercent + Whole(pixels));
}

} // namespace

void ResetAutoRapportSlots(AutoRapport& record, const int32_t* layerIds, size_t count)
{
    for (int32_t s = 0; s < AutoRapport::kSlots; ++s) {
        std::fill(std::begin(record.values[s]), std::end(record.values[s]), 0.0);
        record.layerIds[s] = AutoRapport::kFreeSlot;
    }
    // A null layerIds leaves all slots free, whatever the count.
    const size_t n = std::min(count, size_t(AutoRapport::kSlots));
    for (size_t i = 0; i < n && layerIds; ++i)
        record.layerIds[i] = layerIds[i];
}

int32_t FindAutoRapportSlot(const AutoRapport& record, int32_t layerId)
{
    // With duplicate ids the lowest slot wins; searching for -1 finds the first free slot.
    for (int32_t s = 0; s < AutoRapport::kSlots; ++s)
        if (record.layerIds[s] == layerId)
            return s;
    return -1;
}

bool HasRecordedMoves(const AutoRapport& record, int32_t slot)
{
    if (slot < 0 || slot >= AutoRapport::kSlots)
        return false;
    // Opposite moves that cancel out still count as recorded, and so does NaN.
    return std::any_of(std::begin(record.values[slot]), std::end(record.values[slot]),
                       [](double v) { return v != 0.0; });
}

SlotOffset SlotOffsetFromMoves(const double (&values)[AutoRapport::kValuesPerSlot], double width,
                               double height, double resolution)
{
    SlotOffset offset;
    // Even entries are vertical, odd ones horizontal: 10 pixels and 50 percent of a 64-pixel width
    // give h = 42.
    offset.v = Offset(values[0], values[2], values[4], height, resolution);
    offset.h = Offset(values[1], values[3], values[5], width, resolution);
    return offset;
}
