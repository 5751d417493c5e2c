#pragma once
// The raster and polyline walks shared by the editor curves. The current curve
// evaluates its pieces in single-precision power form and rounds before it
// clamps; the earlier form evaluates in Bernstein form and clamps the scaled
// value before it rounds (CurveForm).

#include "libs/geometric/CCurve.h"

enum class CurveForm { kPower, kBernstein };

// See CCurve::RasterPoints. table (257 entries) may be null.
int32_t RasterCurve(const CCurve& curve, CurveForm form, CurveSample* out, int32_t capacity, bool positionIsV,
                    const VRect& clip, float scaleV, float scaleH, uint8_t* table);
// See CCurve::GetPolyline.
int32_t PolylineCurve(const CCurve& curve, CurveForm form, CurveSample* out, int32_t capacity, int32_t steps,
                      const VRect& clip, float scaleV, float scaleH);
// 255 - round(clamp(h, 0, 100) · 255 / 100).
uint8_t CurveTableByte(int32_t h);
