/*
 * Applies a signed byte table to a curve, working on a local copy of the curve's table.
 */
#include "framework/separation/SepCurveDeltas.h"

#include "libs/geometric/CCurveBezier.h"

#include <algorithm>

bool AddCurveDelta(CCurveBezier* curve, const uint8_t* delta, int32_t count, int32_t sign, int32_t preset)
{
    if (!curve)
        return false;
    if (curve->GetMode() != 1 || !delta)
        return true;
    uint8_t table[CCurveBezier::kTableSize];
    std::copy_n(curve->GetTable(), CCurveBezier::kTableSize, table);
    // Bytes from n on keep their values. With sign 1, 200 and 100 give 255; with -1, 30 and 50
    // give 0.
    const int32_t n = std::clamp(count, 0, 256);
    for (int32_t j = 0; j < n; ++j)
        table[j] = static_cast<uint8_t>(std::clamp(table[j] + sign * delta[j], 0, 255));
    curve->SetTableBytes(table, CCurveBezier::kTableSize);
    curve->SetPreset(preset, CurvePresetParameters{});
    return true;
}
