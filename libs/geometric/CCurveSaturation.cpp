/*
 * Hands every preset to the shared range family with lightRules off, so edges at position 0 are
 * left out.
 */
#include "libs/geometric/CCurveSaturation.h"

CCurveSaturation::CCurveSaturation(CMemoryController* controller) : CCurveBezier(controller) {}

CCurveSaturation::CCurveSaturation(const CCurveSaturation& other) = default;

CCurveSaturation::~CCurveSaturation() = default;

void CCurveSaturation::SetPreset(int32_t preset, const CurvePresetParameters& parameters)
{
    ApplyRangeFamily(preset, parameters, false);
}
