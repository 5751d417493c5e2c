#include "libs/geometric/CCurveLight.h"

CCurveLight::CCurveLight(CMemoryController* controller) : CCurveBezier(controller) {}

CCurveLight::CCurveLight(const CCurveLight& other) = default;

CCurveLight::~CCurveLight() = default;

void CCurveLight::SetPreset(int32_t preset, const CurvePresetParameters& parameters)
{
    Reset();
    if (preset >= 1 && preset <= 4) {
        AppendToneShape(preset);
    } else if (preset == 5) {
        AppendRange(parameters, true);
    } else if (preset == 6) {
        const int32_t offset = 0;
        AppendFromTable(&offset, 1);
    }
}
