#pragma once
// The saturation curve. Presets 1 to 4 are fixed five-point shapes, 5 the range p1 .. p2 with outer edges p3
// and p4, 6 the curve rebuilt from its table (any mode).

#include "libs/geometric/CCurveBezier.h"

class CCurveSaturation : public CCurveBezier
{
public:
    explicit CCurveSaturation(CMemoryController* controller);
    CCurveSaturation(const CCurveSaturation& other);
    ~CCurveSaturation() override;

    void SetPreset(int32_t preset, const CurvePresetParameters& parameters) override;
};
