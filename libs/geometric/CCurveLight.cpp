/*
 * Hands every preset to the shared range family with lightRules on, which changes only the range
 * preset 5.
 */
#include "libs/geometric/CCurveLight.h"

CCurveLight::CCurveLight(CMemoryController* controller) : CCurveBezier(controller) {}

CCurveLight::CCurveLight(const CCurveLight& other) = default;

CCurveLight::~CCurveLight() = default;

void CCurveLight::SetPreset(int32_t preset, const CurvePresetParameters& parameters)
{
    ApplyRangeFamily(preset, parameters, true);
}
