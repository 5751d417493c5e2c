#pragma once
// The raster and polyline walks shared by the editor curves. The current curve
// evaluates its pieces in single-precision power form and rounds before it
// clamps; the earlier form evaluates in Bernstein form and clamps the scaled
// value before it rounds (CurveForm).

#include "libs/geometric/CCurve.h"

#include <functional>

enum class CurveForm { kPower, kBernstein };

// See CCurve::RasterPoints. table (257 entries) may be null.
int32_t RasterCurve(const CCurve& curve, CurveForm form, CurveSample* out, int32_t capacity, bool positionIsV,
                    const VRect& clip, float scaleV, float scaleH, uint8_t* table);
// See CCurve::GetPolyline.
int32_t PolylineCurve(const CCurve& curve, CurveForm form, CurveSample* out, int32_t capacity, int32_t steps,
                      const VRect& clip, float scaleV, float scaleH);
// The walk behind PolylineCurve, for callers that take the points as they come:
// for each piece, from s = 0 by the piece's step while s <= 1.001, visit (piece
// index, step index, point); the first point of a piece coincides with the last
// of the one before. A false answer ends the walk. The list is locked meanwhile.
void WalkCurvePieces(const CCurve& curve, CurveForm form, int32_t steps, const VRect& clip, float scaleV,
                     float scaleH, const std::function<bool(int32_t, int64_t, const CurveSample&)>& visit);
// 255 - round(clamp(h, 0, 100) · 255 / 100).
uint8_t CurveTableByte(int32_t h);
