/*
 * Keeps a place, a content height and a scroll position in step with a scroll bar and the content.
 * Scrolling, moving, resizing and showing all end in Place, which reads the height again, holds
 * the position in range, updates the bar and then places the content. The bar's own scrolling
 * comes back through ListenToMessage, and wheel turns come through an application-wide event
 * filter that lives only while a window is set.
 */
#include "framework/panes/ScrollerPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PaneFrames.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/ScrollBarVPane.h"
#include "libs/adm/ADMRecords.h"

#include <algorithm>
#include <cstring>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/window.h>

// Takes the pane's current bounds as the place but does not lay anything out: the content height
// stays 0 and the bar hidden until a call reaches Place. A bar item without a positive width
// leaves the default width of 16.
ScrollerPane::ScrollerPane(wxControl* bar, ItemPane* pane, Content* content, int32_t step)
    : ItemPane(GetGlobalDataController()), m_pane(pane), m_content(content), m_step(std::max(1, step))
{
    if (bar) {
        m_bar = std::make_unique<ScrollBarVPane>(bar, nullptr);
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(bar, &r);
        if (r.right > r.left)
            m_barWidth = r.right - r.left;
        sADMItem.Show(bar, 0);
        m_bar->AddListener(this);
    }
    if (m_pane)
        m_pane->GetBounds(m_place);
}

ScrollerPane::~ScrollerPane()
{
    // Unregisters the filter while the members its events use still exist.
    TakeWheelFrom(nullptr);
    if (m_bar)
        m_bar->RemoveListener(this);
}

int32_t ScrollerPane::GetMaximumPosition() const
{
    // Uses the height read by the last Place: content 500 high in a place 200 high gives 300.
    return std::max(0, m_contentHeight - (m_place.bottom - m_place.top));
}

PaneRect ScrollerPane::GetInnerBounds() const
{
    PaneRect inner = m_place;
    // Computed in 64 bits and held at the left edge, so a place narrower than the bar gives an
    // empty rectangle, not an inverted one.
    if (m_barShown)
        inner.right = PaneSide(std::max<int64_t>(inner.left, int64_t{inner.right} - m_barWidth));
    return inner;
}

int32_t ScrollerPane::ScrollBy(int32_t amount)
{
    const int32_t before = m_position;
    ScrollTo(int32_t(std::clamp<int64_t>(int64_t{m_position} + amount, INT32_MIN, INT32_MAX)));
    return m_position - before;
}

// The position is first held to the height known from the last Place. Content that has just grown
// needs a Refresh before it can be scrolled into its new part.
void ScrollerPane::ScrollTo(int32_t position)
{
    m_position = std::clamp(position, 0, GetMaximumPosition());
    Place();
}

void ScrollerPane::Refresh()
{
    ScrollTo(m_position);
}

void ScrollerPane::Place()
{
    m_contentHeight = m_content ? std::max(0, m_content->GetScrolledHeight()) : 0;
    m_position = std::clamp(m_position, 0, GetMaximumPosition());
    const int32_t height = m_place.bottom - m_place.top;
    // Must be settled before GetInnerBounds is asked below, which narrows the content's rectangle
    // by this flag.
    m_barShown = m_visible && m_bar && height > 0 && m_contentHeight > height;
    if (m_bar) {
        wxControl* item = m_bar->GetItem();
        const _t_ADMRect r{m_place.right - m_barWidth, m_place.top, m_place.right, m_place.bottom};
        sADMItem.SetBoundsRect(item, &r);
        // The range goes to the bar before the value, so that the value is set against the new
        // range. When the content fits, the range is 0..0, which disables the bar.
        int32_t minimum = 0, maximum = GetMaximumPosition(), page = std::max(1, height), step = m_step,
                value = m_position;
        m_bar->ListenToMessage(kPreviewMinimumV, &minimum);
        m_bar->ListenToMessage(kPreviewMaximumV, &maximum);
        m_bar->ListenToMessage(kPreviewPageV, &page);
        m_bar->ListenToMessage(kPreviewStepV, &step);
        m_bar->ListenToMessage(kPreviewScrollV, &value);
        sADMItem.Show(item, m_barShown ? 1 : 0);
    }
    if (m_content)
        m_content->ScrollContentTo(GetInnerBounds(), m_position);
}

void ScrollerPane::Wheel(int32_t rotation, int32_t delta)
{
    if (delta <= 0 || rotation == 0)
        return;
    // A turn away from the user shows the content above.
    const int64_t notches = -int64_t{rotation} / delta;
    ScrollBy(int32_t(std::clamp<int64_t>(notches * m_step, INT32_MIN, INT32_MAX)));
}

// The toolkit's filter sees every event before any handler: the items' own wheel handlers
// take the events of the mouse over them and pass none to their window.
class ScrollerPane::WheelFilter : public wxEventFilter
{
public:
    explicit WheelFilter(ScrollerPane& scroller) : m_scroller(scroller) { wxEvtHandler::AddFilter(this); }
    ~WheelFilter() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_MOUSEWHEEL)
            return Event_Skip;
        // The cast relies on the type test above. Event_Processed ends the event here, so the item
        // under the mouse does not see it.
        return m_scroller.TakeWheel(static_cast<wxMouseEvent&>(event)) ? Event_Processed : Event_Skip;
    }

private:
    ScrollerPane& m_scroller;
};

void ScrollerPane::TakeWheelFrom(wxWindow* window)
{
    // The old filter goes first, so the scroller never has two registered at once. The window is
    // not owned; pass null to stop listening before it is destroyed.
    m_wheelFilter.reset();
    m_wheelWindow = window;
    if (m_wheelWindow)
        m_wheelFilter = std::make_unique<WheelFilter>(*this);
}

bool ScrollerPane::TakeWheel(wxMouseEvent& event)
{
    auto* source = wxDynamicCast(event.GetEventObject(), wxWindow);
    // Only the window itself and its direct children count; events from deeper descendants pass
    // on.
    if (!source || !m_wheelWindow || (source != m_wheelWindow && source->GetParent() != m_wheelWindow))
        return false;
    // An item's event position is relative to that item, so it goes by way of the screen into the
    // window's coordinates, in which the place is compared.
    const wxPoint at = source == m_wheelWindow
                           ? event.GetPosition()
                           : m_wheelWindow->ScreenToClient(source->ClientToScreen(event.GetPosition()));
    const bool over = m_visible && at.x >= m_place.left && at.x < m_place.right && at.y >= m_place.top &&
                      at.y < m_place.bottom;
    if (!over || event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL || GetMaximumPosition() == 0)
        return false;
    Wheel(event.GetWheelRotation(), event.GetWheelDelta());
    return true;
}

void ScrollerPane::GetBounds(PaneRect& bounds)
{
    bounds = m_place;
}

void ScrollerPane::FitWidth(int32_t& width, int32_t& height, int32_t availableWidth, int32_t availableHeight)
{
    if (!m_pane)
        return;
    // The pane is asked without the bar and the bar is added back. With a width of 216 and a bar
    // of 16 it is offered 200; if it takes 180 the answer is 196.
    const int32_t bar = m_barShown ? m_barWidth : 0;
    int32_t inner = width - bar;
    m_pane->FitWidth(inner, height, availableWidth - bar, availableHeight);
    // A content that takes no width hides the scroller with it.
    width = inner > 0 ? inner + bar : 0;
}

void ScrollerPane::SetPlace(const PaneRect& place)
{
    m_place = place;
    Place();
}

void ScrollerPane::MoveBy(int32_t dh, int32_t dv)
{
    SetPlace(PaneFrameMovedBy(m_place, dh, dv));
}

void ScrollerPane::ResizeBy(int32_t dw, int32_t dh)
{
    SetPlace(PaneFrameResizedBy(m_place, dw, dh));
}

void ScrollerPane::MoveTo(int32_t h, int32_t v)
{
    MoveBy(h - m_place.left, v - m_place.top);
}

void ScrollerPane::SizeTo(int32_t width, int32_t height)
{
    SetPlace(PaneFrameSizedTo(m_place, width, height));
}

// Place comes last because it reads the visibility to decide on the bar. It also places the
// content while the scroller is hidden.
void ScrollerPane::Show(bool show)
{
    m_visible = show;
    if (m_pane)
        m_pane->Show(show);
    Place();
}

void ScrollerPane::Hide()
{
    Show(false);
}

bool ScrollerPane::IsVisible()
{
    return m_visible;
}

void ScrollerPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kPreviewScrollV && parameter) {
        int32_t value = 0;
        std::memcpy(&value, parameter, sizeof value);
        ScrollTo(value);
        return;
    }
    ItemPane::ListenToMessage(message, parameter);
}
