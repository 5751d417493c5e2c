#pragma once
// The earlier form of the editor curve: the same chain, evaluated in Bernstein
// form with each coordinate scaled and clamped before it is rounded; no table,
// mode or flag, and the list's own flattened form.

#include "libs/geometric/CCurve.h"

class CCurveBezier_v1 : public CCurve
{
public:
    explicit CCurveBezier_v1(CMemoryController* controller);
    CCurveBezier_v1(const CCurveBezier_v1& other);
    ~CCurveBezier_v1() override;

    int32_t RasterPoints(CurveSample* out, int32_t capacity, bool positionIsV, const VRect& clip,
                         float scaleV, float scaleH) override;
    int32_t GetPolyline(CurveSample* out, int32_t capacity, int32_t steps, const VRect& clip, float scaleV,
                        float scaleH) override;
    // Empties the curve.
    void SetPreset(int32_t preset, const CurvePresetParameters& parameters) override;
};
