/*
 * Empties the curve and then appends either a fixed tone shape or one copy of the table's points
 * at positions 0 to 255. Because the reset comes first, preset 5 outside mode 1 leaves an empty
 * curve.
 */
#include "libs/geometric/CCurveBright.h"

CCurveBright::CCurveBright(CMemoryController* controller) : CCurveBezier(controller) {}

CCurveBright::CCurveBright(const CCurveBright& other) = default;

CCurveBright::~CCurveBright() = default;

void CCurveBright::SetPreset(int32_t preset, const CurvePresetParameters& parameters)
{
    Reset();
    if (preset >= 1 && preset <= 4) {
        AppendToneShape(preset);
    } else if (preset == 5 && GetMode() == 1) {
        const int32_t offset = 0;
        AppendFromTable(&offset, 1);
    }
    (void)parameters;
}
