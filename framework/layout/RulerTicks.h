#pragma once
// Where a ruler puts its ticks and which values it labels, along its length in
// pixels from the first one; both rulers draw from this.

#include "framework/layout/PainterParams.h"

#include <cstddef>
#include <string>
#include <vector>

struct RulerTicks
{
    struct Major
    {
        int32_t position;
        double label; // drawn without its sign
    };
    struct Minor
    {
        int32_t position;
        bool isLong;
        size_t major; // index of the labelled tick it follows
    };
    std::vector<Major> majors;
    std::vector<Minor> minors;
};

// Empty when the spacings are 0 or less, the label step is below 1 or the value at
// the first pixel is no number (a zoom of 0): the ruler is then background only.
RulerTicks PlanRulerTicks(const RulerPainterParams& params, int32_t length);
// The text of a label: its magnitude without decimals, at most 31 bytes.
std::string FormatRulerLabel(double label);

class NDrawer;
struct VRect;
// Background, ticks and labels of a horizontal ruler, or with the axes swapped.
void DrawRuler(const VRect& rect, NDrawer* drawer, const RulerPainterParams& params, bool vertical);
