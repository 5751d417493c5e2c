/*
 * Turns tracker events over a card into selection messages and shows a frame around the chosen
 * element. Track finds the element under the pointer, maps the event to a selector code, updates
 * the frame through SetSelected and broadcasts. ListenToMessage takes the same codes from
 * elsewhere, moves the frame and passes them on. m_shown is the framed element, while m_selection
 * is the one last set by Track, and messages change only the first.
 */
#include "plugins/colorations/core/CPICardSelectorComponent.h"

#include "libs/adm/ADMRecords.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/core/CardCalls.h"

namespace {

// These values index m_selectorCodes, so their order must match that table.
enum SelectorCode { kSelect, kDeselect, kDoubleClicked, kRightClicked };

// A selector limits nothing: the whole 32-bit range.
constexpr TrackerRect kNoLimits{-2147483647, -2147483647, 2147483647, 2147483647};

// Clears the flag on every way out.
class BusyScope
{
public:
    explicit BusyScope(bool& busy) : m_busy(busy) { m_busy = true; }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;
    ~BusyScope() { m_busy = false; }

private:
    bool& m_busy;
};

} // namespace

CPICardSelectorComponent::CPICardSelectorComponent() : CPIRectComponent(TrackerRect{}, kNoLimits, 1.0) {}

CPICardSelectorComponent::~CPICardSelectorComponent() = default;

// Looked up from the stage on each call, and null when the stage is not a CPILayerCard, so callers
// have to test it.
CardCalls* CPICardSelectorComponent::Card() const
{
    auto* layer = dynamic_cast<CPILayerCard*>(GetStage());
    return layer ? layer->GetCard() : nullptr;
}

void CPICardSelectorComponent::SetSelected(void* element, int32_t viewId)
{
    // The element already framed: nothing to draw again.
    if (element == m_shown)
        return;
    // With a null element the old rectangle stays, but Draw paints nothing while m_shown is null;
    // the refresh below then clears the frame.
    m_shown = element;
    VRect bounds{};
    if (CardCalls* card = Card(); element && card && card->ElementBounds(element, bounds))
        SetRect(TrackerRect{bounds.top, bounds.left, bounds.bottom, bounds.right});
    RefreshHost(viewId, false);
}

int16_t CPICardSelectorComponent::Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer,
                                       void* extra1, void* extra2)
{
    return m_shown ? CPIRectComponent::Draw(visible, zoom, viewId, drawer, extra1, extra2) : 0;
}

bool CPICardSelectorComponent::Track(VPoint scrollOrigin, double, int32_t viewId, uint8_t& continueFlag,
                                     uint8_t& cursorFlag, jovADMTracker* tracker, void*, void*)
{
    continueFlag = 1;
    cursorFlag = 0;
    // A broadcast can lead back here before the first call has ended; the flag turns such a nested
    // call away.
    if (m_busy)
        return false;
    const BusyScope busy(m_busy);
    jovADMTrackerSuite trackers;
    const uint32_t modifiers = trackers.GetModifiers(tracker);
    if (modifiers & kSpaceKey)
        return false;
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    const int32_t x = point.h + scrollOrigin.h;
    const int32_t y = point.v + scrollOrigin.v;
    CardCalls* card = Card();
    void* element = card ? card->ElementAt(x, y) : nullptr;

    const int32_t action = trackers.GetAction(tracker);
    const bool doubleClick = (modifiers & kDoubleClick) != 0;
    int32_t code = -1;
    if (!element) {
        // Pressing on an empty spot is reported only when Track has a selection to drop, so
        // repeated clicks there send one message.
        if (m_selection && (doubleClick || action == kADMButtonDownAction))
            code = kDeselect;
    } else if (doubleClick) {
        // Tested before the action, so a double click that arrives as a button press is not
        // reported as a plain select.
        code = kDoubleClicked;
    } else if (action == kADMRightButtonUpAction) {
        code = kRightClicked;
    } else if (action == kADMButtonDownAction) {
        code = kSelect;
    }
    if (code < 0)
        return true;
    // The frame and m_selection are updated before the broadcast, so listeners that look back find
    // the new state.
    SetSelected(element, viewId);
    m_selection = element;
    if (code == kDoubleClicked)
        trackers.Abort(tracker);
    BroadcastQuietly(m_selectorCodes[code], code == kDeselect ? nullptr : element);
    return true;
}

void CPICardSelectorComponent::ReplaceMessage(int32_t oldCode, int32_t newCode)
{
    // Both Track and ListenToMessage read this table, so a replaced code changes what is sent and
    // what is recognised together.
    for (int32_t& code : m_selectorCodes)
        if (code == oldCode)
            code = newCode;
}

void CPICardSelectorComponent::ListenToMessage(int32_t message, void* parameter)
{
    if (message == m_selectorCodes[kSelect]) {
        SetSelected(parameter, -1);
        // Passed on even if the element was already framed, as SetSelected's early return skips
        // only the redraw.
        BroadcastQuietly(message, parameter);
    } else if (message == m_selectorCodes[kDeselect]) {
        SetSelected(nullptr, -1);
        BroadcastQuietly(message, nullptr);
    } else {
        CPIRectComponent::ListenToMessage(message, parameter);
    }
}
