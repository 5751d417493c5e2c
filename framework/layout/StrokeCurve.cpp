/*
 * Turns a curve into line segments and dots in pixels. The segment walk hands its lines to a
 * callback, so the same geometry can be drawn or collected; StrokeCurve is the form that draws.
 * Dots are made from the curve's own points instead of the walk's samples.
 */
#include "framework/layout/StrokeCurve.h"

#include "framework/layout/CPIDrawerGW.h"
#include "framework/layout/CurveAxes.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/geometric/CCurveBezier.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/CurveRaster.h"
#include "libs/utilities/CListIterator.h"

#include <limits>

void CurveStrokeLines(const CCurveBezier* curve, int32_t steps, const VRect& strokeRect, double xScale,
                      double yScale, const std::function<void(int32_t, int32_t, int32_t, int32_t)>& line)
{
    // Modes other than 0 and 1 produce no lines.
    if (!curve || (curve->GetMode() != 0 && curve->GetMode() != 1))
        return;
    // The record's v fields run across and its h fields down (CurveAxes.h), so the
    // walk gets the rectangle and the scales with the axes exchanged.
    const VRect clip{strokeRect.left, strokeRect.top, strokeRect.right, strokeRect.bottom};
    int32_t h = 0;
    int32_t v = 0;
    WalkCurvePieces(*curve, CurveForm::kPower, steps, clip, static_cast<float>(xScale),
                    static_cast<float>(yScale), [&](int32_t, int64_t k, const CurveSample& sample) {
                        // The first sample of a piece becomes its own starting point, giving a
                        // line of no length, so that a piece is not joined to the end of the one
                        // before.
                        if (k == 0) {
                            h = sample.v;
                            v = sample.h;
                        }
                        line(h, v, sample.v, sample.h);
                        h = sample.v;
                        v = sample.h;
                        return true;
                    });
}

void StrokeCurve(const CCurveBezier* curve, NDrawer* drawer, int32_t steps, const VRect& strokeRect,
                 double xScale, double yScale)
{
    CurveStrokeLines(
        curve, steps, strokeRect, xScale, yScale,
        [drawer](int32_t h0, int32_t v0, int32_t h1, int32_t v1) { PainterLine(drawer, h0, v0, h1, v1); });
}

int32_t TruncatedPixel(double value)
{
    // Both tests are negated, so a NaN ends here with the smallest integer. Clamping must precede
    // the cast, which is undefined outside the range: 3e9 gives 2147483647, while -7.9 simply
    // gives -7.
    if (!(value > std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    if (!(value < std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(value);
}

void PaintCurveDots(const CCurveBezier* curve, NDrawer* drawer, double xScale, double yScale)
{
    // Mode 1 curves are stroked above but get no dots.
    if (!curve || curve->GetMode() == 1)
        return;
    jovADMDrawerSuite5 drawers;
    CListIterator points(*curve, -1);
    BezierPoint p{};
    while (points.Next(&p)) {
        // A coordinate out of the checked range stays as it is.
        int32_t h = DotH(p);
        int32_t v = DotV(p);
        ScaleLongChecked(&h, xScale);
        ScaleLongChecked(&v, yScale);
        // Seven pixels each way around the point: one at 10, 20 fills 7 to 14 across and 17 to 24
        // down. The size is fixed, whatever the scales are.
        const _t_ADMRect dot{h - 3, v - 3, h + 4, v + 4};
        drawers.FillOval(drawer, &dot);
    }
}
