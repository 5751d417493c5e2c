#pragma once
// The level curve: values 0 .. 255. Presets (any mode): 1 the identity ramp, 2 a ramp from the black point p0
// to the white point p1.

#include "libs/geometric/CCurveBezier.h"

class CCurveLevel : public CCurveBezier
{
public:
    explicit CCurveLevel(CMemoryController* controller);
    CCurveLevel(const CCurveLevel& other);
    ~CCurveLevel() override;

    void SetPreset(int32_t preset, const CurvePresetParameters& parameters) override;
};
