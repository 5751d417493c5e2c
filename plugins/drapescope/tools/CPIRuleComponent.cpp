/*
 * Lets the user draw, grab and drag a two-ended line over the image and broadcasts its ends while
 * it is long enough. Track turns each tracker event into an image position, moves one end through
 * PlaceRulePoint, asks for a redraw and then sends the message of that stage. A button-down
 * decides which end is dragged, and the moves and the button-up that follow rely on that choice.
 * The ends are kept in image pixels, while hit-testing and drawing scale them by the zoom.
 */
#include "plugins/drapescope/tools/CPIRuleComponent.h"

#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/GridAlgorithms.h"
#include "plugins/drapescope/tools/GridDrawing.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr int32_t kNoPoint = -30000;
constexpr double kLongest = 5.0;

// A coordinate as the 16-bit value the end boxes are computed in.
int32_t Box16(int64_t value)
{
    return int16_t(uint16_t(uint64_t(value) & 0xFFFF));
}

// The stored end is scaled to the view, not the pointer to the image, so the grab distance stays 4
// screen pixels at whatever zoom. An end at h 101 with zoom 0.5 lands on 51 and is caught by a
// pointer h from 47 to 55.
bool Near(VPoint pointer, VPoint end, double zoom)
{
    const int64_t h = grid::To32(double(end.h) * zoom), v = grid::To32(double(end.v) * zoom);
    // The pointer's box from p - 4 to p + 4 on both axes, in 16 bits.
    return Box16(int64_t(pointer.h) - 4) <= h && h <= Box16(int64_t(pointer.h) + 4) &&
           Box16(int64_t(pointer.v) - 4) <= v && v <= Box16(int64_t(pointer.v) + 4);
}

// Divides by the zoom, so the zoom must be positive; Track returns early otherwise.
VPoint ToImage(VPoint pointer, double zoom)
{
    return VPoint{grid::To32(pointer.v / zoom), grid::To32(pointer.h / zoom)};
}

// Measured in image pixels, so the threshold for broadcasting does not depend on the zoom.
float Length(const DrapescopeRule& rule)
{
    const float dv = float(rule.end.v - rule.start.v), dh = float(rule.end.h - rule.start.h);
    return std::sqrt(dv * dv + dh * dh);
}

} // namespace

bool IsRuleSet(const DrapescopeRule& rule)
{
    // All four coordinates must hold the marker for the rule to count as unset; a rule with a
    // single coordinate at -30000 is still drawn and hit.
    return !(rule.start.v == kNoPoint && rule.start.h == kNoPoint && rule.end.v == kNoPoint &&
             rule.end.h == kNoPoint);
}

int32_t HitRulePoint(const DrapescopeRule& rule, VPoint pointer, double zoom)
{
    // The start is tested first, so it wins when both ends lie under the pointer.
    if (Near(pointer, rule.start, zoom))
        return 1;
    if (Near(pointer, rule.end, zoom))
        return 2;
    return 0;
}

void PlaceRulePoint(DrapescopeRule& rule, bool start, VPoint position, bool constrain)
{
    VPoint& moved = start ? rule.start : rule.end;
    const VPoint& other = start ? rule.end : rule.start;
    moved = position;
    if (!constrain)
        return;
    // With the other end at v 100, h 100, a position of v 130, h 110 is 30 away vertically and 10
    // horizontally, so h becomes 100 and the rule vertical. A tie also gives a vertical rule. The
    // differences are taken in 64 bits so that distant points cannot overflow.
    if (std::llabs(int64_t(moved.v) - other.v) >= std::llabs(int64_t(moved.h) - other.h))
        moved.h = other.h;
    else
        moved.v = other.v;
}

CPIRuleComponent::CPIRuleComponent(SPPlugin* plugin) : m_plugin(plugin) {}

CPIRuleComponent::~CPIRuleComponent() = default;

void CPIRuleComponent::SetRulePoints(VPoint start, VPoint end)
{
    // Stores the ends without a redraw or a broadcast; passing the marker point for both clears
    // the rule.
    m_rule.start = start;
    m_rule.end = end;
}

void CPIRuleComponent::ReplaceMessage(int32_t oldMessage, int32_t newMessage)
{
    // With the default messages, replacing 18034 changes both the button-down and the drag
    // message, as they share that value.
    for (int32_t& message : m_messages)
        if (message == oldMessage)
            message = newMessage;
}

int16_t CPIRuleComponent::Draw(const VRect& visible, double zoom, int32_t, NDrawer* drawer, void*, void*)
{
    if (!drawer || !IsRuleSet(m_rule))
        return 0;
    jovADMDrawerSuite5 drawers;
    drawers.SetRGBColor(drawer, &m_color);
    _t_ADMPoint ends[2];
    for (int i = 0; i < 2; ++i) {
        const VPoint& p = i == 0 ? m_rule.start : m_rule.end;
        ends[i] = _t_ADMPoint{grid::To32(double(p.h) * zoom) - visible.left,
                              grid::To32(double(p.v) * zoom) - visible.top};
        // The arms are added after scaling, so the cross at each end keeps its size on screen.
        const _t_ADMPoint a{ends[i].h - 5, ends[i].v}, b{ends[i].h + 5, ends[i].v};
        const _t_ADMPoint c{ends[i].h, ends[i].v - 5}, d{ends[i].h, ends[i].v + 5};
        drawers.DrawLine(drawer, &a, &b, 1, 0);
        drawers.DrawLine(drawer, &c, &d, 1, 0);
    }
    drawers.DrawLine(drawer, &ends[0], &ends[1], 1, 0);
    return 0;
}

bool CPIRuleComponent::Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag,
                             uint8_t& cursorFlag, jovADMTracker* tracker, void*, void*)
{
    continueFlag = 1;
    jovADMTrackerSuite trackers;
    const uint32_t modifiers = trackers.GetModifiers(tracker);
    // Leaves before any member changes, so a drag in progress keeps its grabbed end when the space
    // key is down.
    if ((modifiers & kADMSpaceKeyModifier) || !(zoom > 0))
        return false;
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    // Adding the scroll origin gives zoomed image coordinates, the space HitRulePoint compares in.
    const VPoint pointer{int32_t(int64_t(point.v) + scrollOrigin.v),
                         int32_t(int64_t(point.h) + scrollOrigin.h)};
    if (SetPaneCursor("Cursor_GridRule", 1, 1))
        cursorFlag = 1;
    const ADMAction action = trackers.GetAction(tracker);
    const VPoint position = ToImage(pointer, zoom);
    const bool shift = (modifiers & kADMShiftKeyModifier) != 0;
    bool handled = false;
    int32_t message = 0;
    bool taken = false;
    if (action == kADMButtonDownAction) {
        m_tracking = true;
        const int32_t hit = IsRuleSet(m_rule) ? HitRulePoint(m_rule, pointer, zoom) : 0;
        // A miss leaves this false, which makes the later moves drag the end of the new rule.
        m_startGrabbed = hit == 1;
        m_endGrabbed = hit == 2;
        if (hit != 0) {
            PlaceRulePoint(m_rule, m_startGrabbed, position, false);
        } else {
            // A new rule: both ends at the pointer, the end dragged.
            m_rule.start = position;
            m_rule.end = position;
        }
        message = m_messages[0];
        taken = true;
        handled = true;
    } else if (m_tracking && (action == kADMMouseMovedDownAction || action == kADMButtonUpAction)) {
        // Needs a button-down seen earlier by this tool; moves and releases without one are left
        // unhandled.
        PlaceRulePoint(m_rule, m_startGrabbed, position, shift);
        const bool up = action == kADMButtonUpAction;
        message = m_messages[up ? 2 : 1];
        taken = true;
        handled = true;
        if (up) {
            // Cleared after the last placement, which still needs to know the grabbed end.
            m_tracking = false;
            m_startGrabbed = false;
            m_endGrabbed = false;
        }
    }
    if (handled)
        RefreshStage(viewId, false);
    // A new rule has length 0 at button-down, so its first message comes from a later event. The
    // comparison is strict: ends 3 and 4 pixels apart on the two axes give exactly 5 and send
    // nothing.
    if (taken && Length(m_rule) > kLongest) {
        trackers.Abort(tracker);
        // Listeners get the address of a local copy: writing to it leaves the rule alone, and the
        // pointer must not be kept after the call.
        DrapescopeRule ends = m_rule;
        BroadcastQuietly(message, &ends);
    }
    continueFlag = handled ? 0 : 1;
    return handled;
}

void CPIRuleComponent::ListenToMessage(int32_t message, void* parameter)
{
    // The colour message stops here even when it carries no colour; the base class gets the
    // others.
    if (message == kColorMessage) {
        if (TakeGridColor(message, parameter, m_color))
            RefreshStage(-1, false);
        return;
    }
    CPIPreviewComponent::ListenToMessage(message, parameter);
}
