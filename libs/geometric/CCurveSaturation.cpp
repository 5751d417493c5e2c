#include "libs/geometric/CCurveSaturation.h"

CCurveSaturation::CCurveSaturation(CMemoryController* controller) : CCurveBezier(controller) {}

CCurveSaturation::CCurveSaturation(const CCurveSaturation& other) = default;

CCurveSaturation::~CCurveSaturation() = default;

void CCurveSaturation::SetPreset(int32_t preset, const CurvePresetParameters& parameters)
{
    Reset();
    if (preset >= 1 && preset <= 4) {
        AppendToneShape(preset);
    } else if (preset == 5) {
        AppendRange(parameters, false);
    } else if (preset == 6) {
        const int32_t offset = 0;
        AppendFromTable(&offset, 1);
    }
}
