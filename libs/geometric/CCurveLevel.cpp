/*
 * Builds ramps whose value h falls from 255 to 0 as the position v rises. The sloping piece has
 * both its controls on its end anchor, which makes it a straight line: identity passes through
 * equal shares of both axes, and black 20 with white 200 stays at 255 up to 20 and reaches 0 at
 * 200.
 */
#include "libs/geometric/CCurveLevel.h"

CCurveLevel::CCurveLevel(CMemoryController* controller) : CCurveBezier(controller) {}

CCurveLevel::CCurveLevel(const CCurveLevel& other) = default;

CCurveLevel::~CCurveLevel() = default;

void CCurveLevel::SetPreset(int32_t preset, const CurvePresetParameters& parameters)
{
    Reset();
    if (preset == 1) {
        AppendPoint({255, 0, 255, 0, 255, 0});
        AppendPoint({255, 0, 255, 0, 0, 255});
        AppendPoint({0, 255, 0, 255, 0, 510});
        AppendPoint({0, 255, 0, 510, 0, 510});
    } else if (preset == 2) {
        const int32_t black = parameters.p0;
        const int32_t white = parameters.p1;
        AppendPoint({255, 0, 255, 0, 255, 0});
        AppendPoint({255, black, 255, black, 255, black});
        AppendPoint({255, black, 255, black, 0, white});
        AppendPoint({0, white, 0, white, 0, 510});
        AppendPoint({0, 255, 0, 510, 0, 510});
    }
}
