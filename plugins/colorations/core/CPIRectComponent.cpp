/*
 * Shows a rectangle over a preview as four lines through its edges, lets the pointer drag it and
 * takes commands for it by message. The rectangle is kept in document units; drawing and hit
 * testing scale it to view pixels, and pointer positions are divided back before they change it. A
 * drag lives across calls of Track in the zone, the last document point and the limits taken at
 * button down. Only a drag sends the report code; changes made by message just refresh the host.
 */
#include "plugins/colorations/core/CPIRectComponent.h"

#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "libs/adm/ADMRecords.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/utilities/gui/NDrawer.h"

#include <algorithm>

namespace {

// The values are slot numbers in m_codes, so this order has to match the order of the codes there.
enum CodeIndex { kReport, kSetRect, kMoveTo, kMoveBy, kResize, kSetScale, kSetColor, kToggle };

// A document point in view pixels (or back); a point that would not fit stays as it is.
Point32 ToView(int32_t v, int32_t h, double zoom)
{
    Point32 point{v, h};
    ScalePointChecked(point, zoom);
    return point;
}

Point32 ToDocument(int64_t v, int64_t h, double zoom)
{
    // Clamped before narrowing, because pointer plus scroll origin is a 64-bit sum that may lie
    // outside 32 bits.
    Point32 point{static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)),
                  static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX))};
    DividePointChecked(point, zoom);
    return point;
}

int32_t ClampedSum(int32_t a, int32_t b)
{
    return int32_t(std::clamp<int64_t>(int64_t(a) + b, INT32_MIN, INT32_MAX));
}

TrackerRect RectToView(const TrackerRect& rect, double zoom)
{
    const Point32 topLeft = ToView(rect.top, rect.left, zoom);
    const Point32 bottomRight = ToView(rect.bottom, rect.right, zoom);
    return TrackerRect{topLeft.v, topLeft.h, bottomRight.v, bottomRight.h};
}

} // namespace

CPIRectComponent::CPIRectComponent(const TrackerRect& rect, const TrackerRect& limits, double scale)
    : m_rect(rect), m_limits(limits), m_scale(scale)
{
}

CPIRectComponent::~CPIRectComponent() = default;

int16_t CPIRectComponent::Draw(const VRect& visible, double zoom, int32_t, NDrawer* drawer, void*, void*)
{
    if (!drawer)
        return 0;
    const TrackerRect view = RectToView(m_rect, zoom);
    const int64_t width = int64_t(visible.right) - visible.left;
    const int64_t height = int64_t(visible.bottom) - visible.top;
    // View pixels become positions inside the visible area: a left edge at 100 with zoom 2 is 200,
    // and with visible.left at 150 the line is drawn at 50. NDrawerPoint takes the vertical value
    // first.
    const auto x = [&](int32_t at) {
        return int32_t(std::clamp<int64_t>(int64_t(at) - visible.left, INT32_MIN, INT32_MAX));
    };
    const auto y = [&](int32_t at) {
        return int32_t(std::clamp<int64_t>(int64_t(at) - visible.top, INT32_MIN, INT32_MAX));
    };
    const auto w = int32_t(std::min<int64_t>(width, INT32_MAX));
    const auto h = int32_t(std::min<int64_t>(height, INT32_MAX));
    drawer->SetForeColor(m_color);
    drawer->DrawLine(NDrawerPoint{0, x(view.left)}, NDrawerPoint{h, x(view.left)}, 1);
    drawer->DrawLine(NDrawerPoint{y(view.top), 0}, NDrawerPoint{y(view.top), w}, 1);
    drawer->DrawLine(NDrawerPoint{0, x(view.right)}, NDrawerPoint{h, x(view.right)}, 1);
    drawer->DrawLine(NDrawerPoint{y(view.bottom), 0}, NDrawerPoint{y(view.bottom), w}, 1);
    return 0;
}

bool CPIRectComponent::Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag,
                             uint8_t& cursorFlag, jovADMTracker* tracker, void*, void*)
{
    continueFlag = 1;
    jovADMTrackerSuite trackers;
    if (trackers.GetModifiers(tracker) & kSpaceKey)
        return false;
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    const int64_t x = int64_t(point.h) + scrollOrigin.h;
    const int64_t y = int64_t(point.v) + scrollOrigin.v;
    const TrackerRect view = RectToView(m_rect, zoom);
    // During a drag the zone picked at button down stays, even when the pointer leaves that part
    // of the rectangle.
    const int32_t zone = m_dragging ? m_zone : RectTrackerZone(x, y, view);
    if (const char* cursor = RectTrackerCursor(zone)) {
        SetPaneCursor(cursor, kCursorHotSpot, kCursorHotSpot);
        cursorFlag = 1;
    }

    const int32_t action = trackers.GetAction(tracker);
    if (action == kADMButtonDownAction && zone != 0) {
        m_zone = zone;
        m_dragging = true;
        m_last = ToDocument(y, x, zoom);
        m_dragLimits = RectTrackerDragLimits(zone, x, y, view, RectToView(m_limits, zoom));
        return false;
    }
    if (!m_dragging || (action != kADMMouseMovedDownAction && action != kADMButtonUpAction))
        return false;
    if (action == kADMButtonUpAction) {
        // The drag ends before the step: with no zone left the release moves nothing.
        m_zone = 0;
        m_dragging = false;
        NormaliseTrackerRect(m_rect);
        return false;
    }
    // std::clamp is undefined when the lower bound exceeds the upper; std::max prevents that, so
    // limits of 50 and 40 pin the pointer to 50.
    const int64_t cx =
        std::clamp<int64_t>(x, m_dragLimits.left, std::max(m_dragLimits.left, m_dragLimits.right));
    const int64_t cy =
        std::clamp<int64_t>(y, m_dragLimits.top, std::max(m_dragLimits.top, m_dragLimits.bottom));
    const Point32 at = ToDocument(cy, cx, zoom);
    // 32-bit differences: at the smallest zoom one step covers more than 32767 pixels.
    const int64_t dx = int64_t(at.h) - m_last.h;
    const int64_t dy = int64_t(at.v) - m_last.v;
    if (dx != 0 || dy != 0) {
        const TrackerRect before = m_rect;
        RectTrackerStep(m_rect, m_zone, dx, dy);
        // Steps that leave the rectangle as it was send nothing. The report is a local, so a
        // listener must copy what it wants to keep.
        if (!(m_rect == before)) {
            VRect report{m_rect.top, m_rect.left, m_rect.bottom, m_rect.right};
            BroadcastQuietly(m_codes[kReport], &report);
            RefreshHost(viewId, false);
        }
    }
    // The converted position is stored, not a sum of steps, so rounding does not add up: at zoom 4
    // a move from 400 to 404 in single pixels gives differences that total 1.
    m_last = at;
    return false;
}

void CPIRectComponent::ReplaceMessage(int32_t oldCode, int32_t newCode)
{
    // Every slot with the old code is changed. Keep the codes distinct, since the lookup in
    // ListenToMessage stops at the first match.
    for (int32_t& code : m_codes)
        if (code == oldCode)
            code = newCode;
}

void CPIRectComponent::ListenToMessage(int32_t message, void* parameter)
{
    const auto found = std::find(m_codes.begin(), m_codes.end(), message);
    if (found == m_codes.end()) {
        CPIPreviewComponent::ListenToMessage(message, parameter);
        return;
    }
    const auto index = found - m_codes.begin();
    // The report code is what this component says, not something it is told.
    if (index == kReport || (!parameter && index != kToggle))
        return;
    bool dirty = false;
    int32_t move = 1;
    switch (index) {
    case kSetRect: {
        const auto* r = static_cast<const VRect*>(parameter);
        m_rect = TrackerRect{r->top, r->left, r->bottom, r->right};
        dirty = true;
        break;
    }
    case kMoveTo: {
        const auto* p = static_cast<const VPoint*>(parameter);
        // Moving to a point is a shift by the distance from the present top left corner: left 10
        // and a target of 50 give 40.
        RectTrackerStep(m_rect, move, int64_t(p->h) - m_rect.left, int64_t(p->v) - m_rect.top);
        break;
    }
    case kMoveBy: {
        const auto* p = static_cast<const VPoint*>(parameter);
        RectTrackerStep(m_rect, move, p->h, p->v);
        break;
    }
    case kResize: {
        const auto* p = static_cast<const VPoint*>(parameter);
        // The top left corner stays and the parameter holds height and width: top 20 with v = 30
        // gives bottom 50.
        m_rect.bottom = ClampedSum(m_rect.top, p->v);
        m_rect.right = ClampedSum(m_rect.left, p->h);
        break;
    }
    case kSetScale:
        m_scale = *static_cast<const double*>(parameter);
        break;
    case kSetColor: {
        const auto* c = static_cast<const _t_ADMRGBColor*>(parameter);
        m_color = NRGBColor{c->red, c->green, c->blue};
        break;
    }
    case kToggle:
        // Reads no parameter, hence the exception in the null check above; without such a
        // container as owner nothing is toggled.
        if (auto* container = dynamic_cast<CPIPreviewComponentCTNR*>(GetOwner()))
            container->SetComponentEnabled(this, !container->IsComponentEnabled(this));
        break;
    default:
        break;
    }
    RefreshHost(-1, dirty);
}
