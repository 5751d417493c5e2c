#pragma once
// Strokes a tone curve: each piece between two consecutive records is the cubic
// from the first's anchor through its out control and the second's in control to
// the second's anchor, walked in steps (steps 0: one per curve unit of the piece's
// larger extent) and drawn as 1-pixel lines between its points, scaled to pixels,
// rounded and clamped to strokeRect. Curves in a mode other than 0 (points) or 1
// (free hand) are not stroked.

#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <functional>

class CCurveBezier;
class NDrawer;

// The lines StrokeCurve draws, as (h0, v0, h1, v1) in pixels; each piece begins
// with a line of no length at its start.
void CurveStrokeLines(const CCurveBezier* curve, int32_t steps, const VRect& strokeRect, double xScale,
                      double yScale, const std::function<void(int32_t, int32_t, int32_t, int32_t)>& line);

void StrokeCurve(const CCurveBezier* curve, NDrawer* drawer, int32_t steps, const VRect& strokeRect,
                 double xScale, double yScale);

// The dots of a curve, 7 x 7 ellipses on the records' out controls in the drawer's
// colour; none for a free-hand curve.
void PaintCurveDots(const CCurveBezier* curve, NDrawer* drawer, double xScale, double yScale);

// A scaled position truncated to an int, held inside the int range.
int32_t TruncatedPixel(double value);
