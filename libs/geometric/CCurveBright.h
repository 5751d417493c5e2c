#pragma once
// The brightness curve. Presets 1 to 4 (any mode) are fixed five-point shapes; preset 5 (mode 1 only)
// rebuilds the curve from its table.

#include "libs/geometric/CCurveBezier.h"

class CCurveBright : public CCurveBezier
{
public:
    explicit CCurveBright(CMemoryController* controller);
    CCurveBright(const CCurveBright& other);
    ~CCurveBright() override;

    void SetPreset(int32_t preset, const CurvePresetParameters& parameters) override;
};
