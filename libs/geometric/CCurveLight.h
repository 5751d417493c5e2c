#pragma once
// The lightness curve: the saturation curve's presets, with its own rules for the range preset 5.

#include "libs/geometric/CCurveBezier.h"

class CCurveLight : public CCurveBezier
{
public:
    explicit CCurveLight(CMemoryController* controller);
    CCurveLight(const CCurveLight& other);
    ~CCurveLight() override;

    void SetPreset(int32_t preset, const CurvePresetParameters& parameters) override;
};
