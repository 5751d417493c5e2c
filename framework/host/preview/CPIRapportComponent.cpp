/*
 * Turns tracker events over the repeat tile into moves of the description's origin. Track tests
 * the mouse against the tile in preview coordinates but measures the drag in document pixels from
 * m_anchor, which a button down sets and later drag events renew. m_dragging carries the drag from
 * one call to the next, so moves still count after the mouse has left the tile.
 */
#include "framework/host/preview/CPIRapportComponent.h"

#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/CheckedScaling.h"

#include <cstdint>

namespace {

// The mouse position in document pixels: each coordinate divided by the zoom factor, halves
// rounded toward zero; a coordinate the division cannot hold stays as it is.
VPoint InDocument(VPoint mouse, double zoom)
{
    DivideLongChecked(mouse.v, zoom);
    DivideLongChecked(mouse.h, zoom);
    return mouse;
}

// value + step, held to the 32-bit range.
int32_t Moved(int32_t value, int64_t step)
{
    // The difference of two 32-bit coordinates can exceed 32 bits, hence the 64-bit step and sum;
    // 2147483647 + 3 stays at 2147483647.
    const int64_t sum = int64_t(value) + step;
    return int32_t(sum < INT32_MIN ? INT32_MIN : sum > INT32_MAX ? INT32_MAX : sum);
}

} // namespace

CPIRapportComponent::CPIRapportComponent(const VRapport& description)
    : CPIRepeatTileComponent(description, kTilePosition)
{
}

CPIRapportComponent::~CPIRapportComponent() = default;

bool CPIRapportComponent::Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag,
                                uint8_t& cursorFlag, jovADMTracker* tracker, void*, void*)
{
    continueFlag = 1;
    jovADMTrackerSuite trackers;
    if (trackers.GetModifiers(tracker) & kSpaceKey)
        return false;
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    const VPoint mouse{point.v + scrollOrigin.v, point.h + scrollOrigin.h};
    const ADMAction action = trackers.GetAction(tracker);

    const VPoint position = Position();
    const VPoint far = FarCorner();
    VRect tile{position.v, position.h, far.v, far.h};
    bool handled = false;
    // The scaling changes tile in place, so it must come before the comparisons; when it fails,
    // nothing counts as hit.
    if (ScaleRectChecked(tile, zoom) && mouse.h >= tile.left && mouse.h < tile.right && mouse.v >= tile.top &&
        mouse.v < tile.bottom) {
        SetPaneCursor("Cursor_Offset", 8, 8);
        cursorFlag = 1;
        handled = true;
        if (action == kADMButtonDownAction) {
            m_anchor = InDocument(mouse, zoom);
            m_dragging = true;
        }
    }

    bool send = false;
    if (m_dragging && (action == kADMMouseMovedDownAction || action == kADMButtonUpAction)) {
        handled = true;
        send = true;
        if (action == kADMButtonUpAction)
            m_dragging = false;
    }
    if (send) {
        // At zoom 2.0 a press at 100 anchors at 50. A move to 106 gives 53 and shifts the origin
        // by 3; a further move to 107 also rounds to 53 and sends nothing.
        const VPoint now = InDocument(mouse, zoom);
        if (now.v != m_anchor.v || now.h != m_anchor.h) {
            VRapport& description = Description();
            description.originV = Moved(description.originV, int64_t(now.v) - m_anchor.v);
            description.originH = Moved(description.originH, int64_t(now.h) - m_anchor.h);
            VPoint moved{description.originV, description.originH};
            BroadcastQuietly(GetMessageCode(), &moved);
            RefreshStage(viewId, false);
        }
        m_anchor = now;
    }
    // A 0 ends the container's backward walk, so components added earlier do not get this event.
    continueFlag = handled ? 0 : 1;
    return handled;
}

void CPIRapportComponent::ListenToMessage(int32_t message, void* parameter)
{
    // Compares with the constant, not GetMessageCode(): ReplaceMessageCode changes what Track
    // broadcasts, not what is heard here.
    if (message == kTilePosition) {
        if (!parameter)
            return;
        const auto* origin = static_cast<const int32_t*>(parameter);
        Description().originV = origin[0];
        Description().originH = origin[1];
        RefreshStage(-1, false);
    } else {
        CPIRepeatTileComponent::ListenToMessage(message, parameter);
    }
}
