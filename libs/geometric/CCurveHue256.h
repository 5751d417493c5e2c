#pragma once
// The hue curve on a 256-step circle. Its presets repeat their pattern over
// positions -255 to about 765 so that the circle wraps. Presets 1 to 4 only in
// mode 0: 1 and 2 flat at 0 and 100, 3 a notch at the hue p0, 4 a band from p1
// to p2 with outer edges p3 and p4; preset 5 only in mode 1: rebuilt from the
// table.

#include "libs/geometric/CCurveBezier.h"

class CCurveHue256 : public CCurveBezier
{
public:
    explicit CCurveHue256(CMemoryController* controller);
    CCurveHue256(const CCurveHue256& other);
    ~CCurveHue256() override;

    void SetPreset(int32_t preset, const CurvePresetParameters& parameters) override;

private:
    void AppendFlat(int32_t h);
    void AppendNotch(int32_t centre);
    void AppendBand(const CurvePresetParameters& parameters);
};
