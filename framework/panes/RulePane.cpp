/*
 * Converts ruler units to pixels and picks label and tick steps wide enough to read at the current
 * zoom. ComputeSteps feeds the pane's fields to ComputeStepsFor and keeps the result in m_steps. A
 * zoom or resolution message with a new value triggers this and a redraw, while SetUnit only
 * stores the unit.
 */
#include "framework/panes/RulePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PreviewMessages.h"
#include "libs/geometric/LengthUnits.h"

#include <cstring>
#include <iterator>

namespace {

// Must stay ascending: the search takes the first step that is wide enough.
constexpr double kLabelSteps[] = {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
constexpr double kMinorSteps[] = {0.1, 0.2, 0.5, 1,    2,    5,    10,    20,    50,
                                  100, 200, 500, 1000, 2000, 5000, 10000, 20000, 50000};
// The long tick that goes with each minor step.
constexpr double kLongTicks[] = {0.5, 1,    1,    5,    10,    10,    50,    100,    100,
                                 500, 1000, 1000, 5000, 10000, 10000, 50000, 100000, 100000};
// The two tables are read with the same index, so an entry added to one needs its partner in the
// other.
static_assert(std::size(kMinorSteps) == std::size(kLongTicks));

constexpr double kMinLabelSpacing = 32;
constexpr double kMinMinorSpacing = 5;

} // namespace

RulePane::RulePane(wxControl* item, double documentLength, double resolution, int32_t unit, void* userData)
    : ItemADMPane(item, userData), m_documentLength(documentLength), m_resolution(resolution), m_unit(unit)
{
}

RulePane::~RulePane() = default;

ItemPane* RulePane::Clone()
{
    return new RulePane(CloneADMItem(), m_documentLength, m_resolution, m_unit, nullptr);
}

double RulePane::UnitsToPixels(double value, double resolution, double documentLength, int32_t unit)
{
    switch (unit) {
    case 1:
        return value * resolution / 72.0;
    case 2:
        return value * resolution;
    case 3:
        return value * resolution / 25.4;
    case 4:
        return value * resolution / 2.54;
    case 5:
        return value * kInchesPerPica * resolution;
    case 6:
        // The value is a share of the document length, so resolution plays no part: 0.5 of 800
        // gives 400.
        return value * documentLength;
    case 7:
        return value * resolution / 0.0254;
    default:
        return value;
    }
}

RulerSteps RulePane::ComputeStepsFor(double zoom, double resolution, double documentLength, int32_t unit)
{
    RulerSteps steps;
    // In unit 2 at resolution 72 and zoom 0.25, step 1 is 18 pixels wide and step 2 is 36, so
    // labels go at every 2. If no step reaches the minimum, the last one stays, since the fields
    // are set before the test.
    for (const double step : kLabelSteps) {
        steps.labelStep = step;
        steps.labelSpacing = UnitsToPixels(step * zoom, resolution, documentLength, unit);
        if (steps.labelSpacing >= kMinLabelSpacing)
            break;
    }
    // In the same case 0.1 and 0.2 give 1.8 and 3.6 pixels and 0.5 gives 9, so the minor step is
    // 0.5 with a long tick at 1.
    for (size_t i = 0; i < std::size(kMinorSteps); ++i) {
        steps.minorStep = kMinorSteps[i];
        steps.longTickValue = kLongTicks[i];
        steps.minorSpacing = UnitsToPixels(steps.minorStep * zoom, resolution, documentLength, unit);
        if (steps.minorSpacing >= kMinMinorSpacing)
            break;
    }
    return steps;
}

double RulePane::ComputeSteps()
{
    m_steps = ComputeStepsFor(m_zoom, m_resolution, m_documentLength, m_unit);
    return m_steps.minorSpacing;
}

int32_t RulePane::GetUnit()
{
    return m_unit;
}

void RulePane::SetUnit(int32_t unit)
{
    m_unit = unit;
}

void RulePane::ListenToMessage(int32_t message, void* parameter)
{
    // The parameter must point to a double. With a null parameter even these two messages go on to
    // the base class.
    if ((message == kPreviewZoom || message == kPreviewResolution) && parameter) {
        double value = 0;
        std::memcpy(&value, parameter, sizeof value);
        double& field = message == kPreviewZoom ? m_zoom : m_resolution;
        // An unchanged value costs neither a new computation nor a redraw.
        if (value == field)
            return;
        field = value;
        ComputeSteps();
        sADMItem.Invalidate(m_item);
        return;
    }
    ItemPane::ListenToMessage(message, parameter);
}
