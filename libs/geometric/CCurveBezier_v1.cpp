/*
 * Evaluates the chain in Bernstein form through the same raster and polyline routines that
 * CCurveBezier calls in power form. The null table argument means rastering has no byte table to
 * fill, and the defaulted copy carries only what the base copies, as there are no fields of its
 * own.
 */
#include "libs/geometric/CCurveBezier_v1.h"

#include "libs/geometric/CurveRaster.h"

CCurveBezier_v1::CCurveBezier_v1(CMemoryController* controller) : CCurve(controller) {}

CCurveBezier_v1::CCurveBezier_v1(const CCurveBezier_v1& other) = default;

CCurveBezier_v1::~CCurveBezier_v1() = default;

int32_t CCurveBezier_v1::RasterPoints(CurveSample* out, int32_t capacity, bool positionIsV, const VRect& clip,
                                      float scaleV, float scaleH)
{
    return RasterCurve(*this, CurveForm::kBernstein, out, capacity, positionIsV, clip, scaleV, scaleH,
                       nullptr);
}

int32_t CCurveBezier_v1::GetPolyline(CurveSample* out, int32_t capacity, int32_t steps, const VRect& clip,
                                     float scaleV, float scaleH)
{
    return PolylineCurve(*this, CurveForm::kBernstein, out, capacity, steps, clip, scaleV, scaleH);
}

void CCurveBezier_v1::SetPreset(int32_t, const CurvePresetParameters&)
{
    Reset();
}
