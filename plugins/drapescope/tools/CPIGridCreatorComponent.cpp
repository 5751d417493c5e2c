/*
 * Collects the outline of a new panel from mouse-ups and hands it on by broadcast. Track appends
 * to the list of the current side and moves on to the next side by double click or by count;
 * ObeyCommand takes points back or cancels. Draw joins the stored points and adds a line to the
 * pointer that Track last stored. Points are kept in image coordinates, while the pointer and the
 * last click stay in zoomed ones. The receiver gets pointers to the live lists, so each broadcast
 * made here has to come before the Reset that empties them.
 */
#include "plugins/drapescope/tools/CPIGridCreatorComponent.h"

#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/drapescope/tools/GridDrawing.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr uint16_t kBackspace = 8;
constexpr uint16_t kDelete = 127;
constexpr uint16_t kEscape = 27;

const char* const kSideCursors[4] = {"Cursor_GridCreatorTop", "Cursor_GridCreatorRight",
                                     "Cursor_GridCreatorBottom", "Cursor_GridCreatorLeft"};

} // namespace

CPIGridCreatorComponent::CPIGridCreatorComponent(SPPlugin* plugin, CNewDataController* controller)
    : CCommander(controller), m_plugin(plugin)
{
    // The result borrows the lists that m_lists owns. The pointers are set once and stay valid as
    // long as the component, so a broadcast only has to fill in the status.
    for (int i = 0; i < 4; ++i) {
        m_lists[i] = std::make_unique<CList>(controller, int32_t(sizeof(PointF)));
        m_result.sides[i] = m_lists[i].get();
    }
}

CPIGridCreatorComponent::~CPIGridCreatorComponent() = default;

void CPIGridCreatorComponent::ReplaceMessage(int32_t oldMessage, int32_t newMessage)
{
    if (m_message == oldMessage)
        m_message = newMessage;
}

void CPIGridCreatorComponent::Reset()
{
    m_side = kTop;
    m_result.status = 0;
    for (auto& list : m_lists)
        list->RemoveItems(0, list->GetCount());
    m_hasLast = false;
    m_last = VPoint{-1, -1};
}

void CPIGridCreatorComponent::Append(int32_t side, PointF point)
{
    m_lists[side]->AddItems(&point, 1);
}

// An empty side is left alone, so taking a point back from an outline without points does nothing.
void CPIGridCreatorComponent::RemoveLast(int32_t side)
{
    if (Count(side) > 0)
        m_lists[side]->RemoveItems(Count(side) - 1, 1);
}

void CPIGridCreatorComponent::Broadcast(int16_t status)
{
    m_result.status = status;
    BroadcastQuietly(m_message, &m_result);
}

// Without an owner of the container type the answer is false, and ObeyCommand then leaves the keys
// unhandled.
bool CPIGridCreatorComponent::Enabled() const
{
    const auto* container = dynamic_cast<const CPIPreviewComponentCTNR*>(GetOwner());
    return container && container->IsComponentEnabled(this);
}

bool CPIGridCreatorComponent::Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag,
                                    uint8_t& cursorFlag, jovADMTracker* tracker, void*, void*)
{
    continueFlag = 1;
    jovADMTrackerSuite trackers;
    const uint32_t modifiers = trackers.GetModifiers(tracker);
    // The zoom test also turns away NaN, and it guards the division by zoom further down.
    if ((modifiers & kADMSpaceKeyModifier) || !m_active || !(zoom > 0))
        return false;
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    m_pointer =
        VPoint{int32_t(int64_t(point.v) + scrollOrigin.v), int32_t(int64_t(point.h) + scrollOrigin.h)};
    // The axis with the smaller movement is pinned to the last click. From (v 100, h 100) to (v
    // 104, h 150) the 4 is less than the 50, so v goes back to 100 and the segment is horizontal;
    // a tie pins h.
    if ((modifiers & kADMShiftKeyModifier) && m_hasLast) {
        if (std::llabs(int64_t(m_pointer.v) - m_last.v) < std::llabs(int64_t(m_pointer.h) - m_last.h))
            m_pointer.v = m_last.v;
        else
            m_pointer.h = m_last.h;
    }
    if (m_side < kClosed && SetPaneCursor(kSideCursors[m_side], 1, 1))
        cursorFlag = 1;
    const ADMAction action = trackers.GetAction(tracker);
    bool handled = false;
    if (action == kADMButtonDownAction) {
        m_pressed = true;
    } else if (action == kADMButtonUpAction) {
        m_pressed = false;
        m_last = m_pointer;
        m_hasLast = true;
        // With zoom 2 a pointer at 101 is stored as 50.5; the fraction is kept.
        const PointF added{float(m_pointer.v / zoom), float(m_pointer.h / zoom)};
        if (modifiers & kADMDoubleClickModifier) {
            // The mouse-up after the double click adds the corner as the first point of
            // the next side; on the last two sides a double click adds nothing.
            if (m_side == kTop || m_side == kRight)
                ++m_side;
        } else {
            Append(m_side, added);
            // The point that brings the bottom to the top's count is also the first point of the
            // left side, so it is stored in both lists.
            if (m_side == kBottom && Count(kBottom) == Count(kTop)) {
                Append(kLeft, added);
                m_side = kLeft;
            }
            // This is tested in the same event as the step above. With two points each on top and
            // right, the second bottom point gives the left side its first one, 1 equals 2 - 1,
            // and the outline closes without another click.
            if (m_side == kLeft && Count(kLeft) == Count(kRight) - 1) {
                PointF first{};
                m_lists[kTop]->GetItem(0, &first);
                Append(kLeft, first);
                m_side = kClosed;
            }
        }
        if (m_side == kClosed) {
            RefreshStage(viewId, false);
            trackers.Abort(tracker);
            // While the receivers run, Track returns early and Draw leaves out the line to the
            // pointer, so the finished lists do not change under a receiver that lets events
            // through.
            m_active = false;
            Broadcast(0);
            m_active = true;
            Reset();
        }
        handled = true;
    }
    RefreshStage(viewId, false);
    continueFlag = handled ? 0 : 1;
    return handled;
}

bool CPIGridCreatorComponent::ObeyCommand(uint32_t command, void*)
{
    if (!Enabled())
        return false;
    const uint16_t key = uint16_t(command >> 16);
    if (key == kBackspace || key == kDelete) {
        // Read before anything is removed, because the removal changes the count. kClosed is not a
        // list index, hence the fallback to the left side.
        const bool single = Count(m_side < kClosed ? m_side : kLeft) == 1;
        if (m_side < kClosed) {
            RemoveLast(m_side);
            // The first point of a side is the corner it shares with the side before.
            if (single && m_side > kTop) {
                // With one point on the right side, a single key press removes it together with
                // the top's last point, and drawing goes on along the top.
                --m_side;
                RemoveLast(m_side);
            }
        }
        RefreshStage(-1, false);
        return true;
    }
    if (key == kEscape) {
        Broadcast(psapi::kPSUserCanceledErr);
        Reset();
        return true;
    }
    return false;
}

void CPIGridCreatorComponent::ListenToMessage(int32_t message, void* parameter)
{
    if (message == m_message) {
        Reset();
        return;
    }
    if (message == kColorMessage) {
        if (TakeGridColor(message, parameter, m_color))
            RefreshStage(-1, false);
        return;
    }
    CPIPreviewComponent::ListenToMessage(message, parameter);
}

int16_t CPIGridCreatorComponent::Draw(const VRect& visible, double zoom, int32_t, NDrawer* drawer, void*,
                                      void*)
{
    if (!drawer)
        return 0;
    jovADMDrawerSuite5 drawers;
    // Image to view coordinates: with zoom 2 and the visible area starting at 20, an h of 50.5
    // lands at 81. Fractions are cut towards zero.
    const auto place = [&](PointF p) {
        return _t_ADMPoint{int32_t(std::trunc(double(p.h) * zoom - visible.left)),
                           int32_t(std::trunc(double(p.v) * zoom - visible.top))};
    };
    _t_ADMPoint previous{};
    bool any = false;
    // The previous point is carried over from side to side, so the outline is drawn as one
    // connected line; a segment has the colour of the side it leads to.
    for (int32_t side = 0; side < 4; ++side) {
        const _t_ADMRGBColor color = side == m_side ? m_color : LightenedTwoThirds(m_color);
        for (int32_t i = 0; i < Count(side); ++i) {
            PointF node{};
            m_lists[side]->GetItem(i, &node);
            const _t_ADMPoint p = place(node);
            drawers.SetRGBColor(drawer, &color);
            if (any)
                drawers.DrawLine(drawer, &previous, &p, 1, 0);
            DrawGridHandle(drawer, p, color, false);
            previous = p;
            any = true;
        }
    }
    if (!any || !m_active)
        return 0;
    drawers.SetRGBColor(drawer, &m_color);
    // The pointer is already zoomed, so only the visible origin is taken off.
    const _t_ADMPoint pointer{m_pointer.h - visible.left, m_pointer.v - visible.top};
    drawers.DrawLine(drawer, &previous, &pointer, 1, 0);
    // The point of the opposite side the next point will face.
    int32_t facing = -1, index = -1;
    // Opposite sides run in opposite directions, so the index counts down. With four points on top
    // and one on the bottom it is 4 - 1 - 1 = 2, the top's third point, which the second bottom
    // point will face.
    if (m_side == kBottom)
        facing = kTop, index = Count(kTop) - Count(kBottom) - 1;
    else if (m_side == kLeft)
        facing = kRight, index = Count(kRight) - Count(kLeft) - 1;
    PointF target{};
    if (facing >= 0 && index >= 0 && m_lists[facing]->GetItem(index, &target)) {
        const _t_ADMPoint p = place(target);
        drawers.DrawLine(drawer, &pointer, &p, 1, 0);
    }
    return 0;
}
