/*
 * Turns tracked button events into a drag from one pane to another. TrackDrag notes the press,
 * calls BeginDrag once the pointer has moved far enough, DragStep for later moves and EndDrag at
 * button up. HitTest keeps m_dropTarget current along the way, and EndDrag delivers to the target
 * it last found. Panes find each other through the registry and share one counted frame pane per
 * dialog. Hooks may destroy panes, so pointers are checked against the registry again after hooks
 * have run.
 */
#include "framework/panes/DragAndDropADMPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DragCursorSource.h"
#include "framework/panes/DragRegistry.h"
#include "framework/panes/FramePaneDD.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CDataContainer.h"

#include <algorithm>
#include <cairo.h>
#include <vector>
#include <wx/control.h>
#include <wx/dialog.h>

namespace {

// The drag frame pane of one dialog and the panes holding a reference to it.
struct FramePaneUse
{
    wxDialog* dialog;
    FramePaneDD* pane;
    int32_t users;
};

std::vector<FramePaneUse>& FramePanes()
{
    static std::vector<FramePaneUse> uses;
    return uses;
}

int32_t PackPanePoint(const wxPoint& p)
{
    return ::PackPanePoint(p.x, p.y);
}

// Right and bottom lie outside, so of two panes meeting at x = 100 only the right one holds a
// cursor at 100.
bool Contains(const PaneRect& r, const wxPoint& p)
{
    return r.left <= p.x && p.x < r.right && r.top <= p.y && p.y < r.bottom;
}

// A copy of the registry: a hook may create or destroy panes while the copy is
// walked, so each pane is checked to be still registered before it is called.
std::vector<DragAndDropADMPane*> RegisteredPanes()
{
    std::vector<DragAndDropADMPane*> panes(static_cast<size_t>(CountDragPanes()));
    panes.resize(static_cast<size_t>(CopyDragPanes(panes.data(), static_cast<int32_t>(panes.size()))));
    return panes;
}

constexpr int32_t kMaxShownItems = 3;
// A move of 3 pixels still counts as a click; 4 on either axis starts a drag.
constexpr int32_t kThreshold = 3;

} // namespace

// Each successful call is to be matched by one ReleaseFramePane, as the count keeps the shared
// pane alive.
FramePaneDD* AcquireDragFramePane(wxDialog* dialog)
{
    auto& uses = FramePanes();
    for (FramePaneUse& use : uses)
        if (use.dialog == dialog && use.pane) {
            ++use.users;
            return use.pane;
        }
    wxControl* item = dialog ? sADMDialog.GetItem(dialog, 0) : nullptr;
    if (!item)
        return nullptr;
    auto* pane = new FramePaneDD(item, nullptr);
    pane->SetGoneHook(&DragAndDropADMPane::ForgetFramePane);
    uses.push_back(FramePaneUse{dialog, pane, 1});
    return pane;
}

DragAndDropADMPane::DragAndDropADMPane(wxControl* item, void* userData) : ItemADMPane(item, userData)
{
    RegisterDragPane(this);
    sADMItem.SetMask(m_item, -1);
    // DragStep casts this pointer back from the item, so the custom data must stay a
    // DragAndDropADMPane pointer.
    sADMItem.SetCustomData(m_item, this);
    sADMItem.Activate(m_item, 1);
}

DragAndDropADMPane::~DragAndDropADMPane()
{
    EndDrag();
    ReleaseSnapshot();
    UnregisterDragPane(this);
    // A source whose drop target goes away forgets it.
    for (DragAndDropADMPane* pane : RegisteredPanes())
        if (pane->m_dropTarget == this)
            pane->m_dropTarget = nullptr;
    ReleaseFramePane();
}

ItemPane* DragAndDropADMPane::Clone()
{
    auto* pane = new DragAndDropADMPane(CloneADMItem(), nullptr);
    pane->CopyFrom(this);
    return pane;
}

bool DragAndDropADMPane::TrackDrag(jovADMTracker* tracker)
{
    if (!m_dragEnabled)
        return false;
    jovADMTrackerSuite trackers;
    m_modifiers = static_cast<int32_t>(trackers.GetModifiers(tracker));
    const ADMAction action = trackers.GetAction(tracker);
    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    bool handled = false;
    if (action == kADMButtonDownAction) {
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(m_item, &bounds);
        // Kept in item coordinates for the threshold and, below, in dialog coordinates for the
        // drag: h 5 in an item at left 40 becomes 45.
        m_pressPoint = wxPoint(point.h, point.v);
        m_pressSeen = true;
        m_thresholdPassed = false;
        m_pressPointInDialog = wxPoint(point.h + bounds.left, point.v + bounds.top);
    } else if (action == kADMMouseMovedDownAction && m_pressSeen) {
        // Once passed, it stays passed until the next press, so coming back near the press point
        // does not stop the drag.
        if (!m_thresholdPassed)
            m_thresholdPassed = std::abs(point.h - m_pressPoint.x) > kThreshold ||
                                std::abs(point.v - m_pressPoint.y) > kThreshold;
        if (m_thresholdPassed) {
            // BeginDrag may refuse and leave m_dragging at 0; the next move then tries again.
            if (!m_dragging)
                BeginDrag();
            else
                DragStep(m_item);
            handled = true;
        }
    } else if (action == kADMButtonUpAction) {
        if (m_dragging) {
            EndDrag();
            handled = true;
        }
        m_pressSeen = false;
    }
    return handled;
}

void DragAndDropADMPane::BeginDrag()
{
    EndDrag();
    m_dropTarget = nullptr;
    m_dragSource = this;
    m_lastModifiers = m_modifiers;

    m_window = sADMItem.GetDialog(m_item);
    m_windowOrigin = GetDragCursorSource()->ClientToScreen(m_window, wxPoint(0, 0));
    // Starts at the press point, not the present cursor, so the first DragStep shifts the frame by
    // the whole way moved since the press.
    m_lastCursor =
        wxPoint(static_cast<int16_t>(m_pressPointInDialog.x), static_cast<int16_t>(m_pressPointInDialog.y));
    PaneRect bounds{};
    GetBounds(bounds);
    const int32_t point = PackPanePoint(wxPoint(m_lastCursor.x - bounds.left, m_lastCursor.y - bounds.top));

    CDataContainer* dragData = GetDragData();
    if (!dragData)
        return;
    // EndDrag leaves the items in the container, so those of the drag before are deleted here.
    ClearDragData(dragData);
    if (!PrepareDrag(m_dragFrame, dragData, static_cast<int16_t>(m_modifiers), point))
        return;
    // Limits only what the frame pane is told: 5 dragged items show as 3, and all 5 stay in the
    // data.
    m_shownItemCount = std::min(dragData->CountRecords(kDragItemType, 0), kMaxShownItems);

    if (!m_framePane)
        m_framePane = AcquireDragFramePane(m_window);
    ReleaseSnapshot();
    m_snapshot = CaptureWindowBitmap(m_window);
    if (m_framePane) {
        _t_ADMRect client{};
        if (m_window) {
            const wxSize size = m_window->GetClientSize();
            client.right = size.GetWidth();
            client.bottom = size.GetHeight();
        }
        m_framePane->SetSourcePane(this);
        m_framePane->ShowSnapshot(m_snapshot, &client);
        m_framePane->SetDragFrame(m_dragFrame, m_shownItemCount);
    }
    m_dragging = 1;
}

void DragAndDropADMPane::EndDrag()
{
    if (!m_dragging)
        return;
    // Cleared before the hooks below run, so an EndDrag called from one of them returns at once.
    m_dragging = 0;
    ParkFeedback();
    if (DragAndDropADMPane* target = m_dropTarget) {
        const int32_t point = PackPanePoint(m_lastCursor);
        target->DragLeave();
        // DragLeave may have destroyed the target, so it is looked up before it is called again.
        if (IsDragPaneRegistered(target))
            target->ReceiveDrop(this, GetDragData(), m_modifiers, point);
    }
}

// The frame pane is told to show no snapshot before ReleaseSnapshot gives the surface up, so it is
// not left with a destroyed image. The frame pane itself is kept for the next drag.
void DragAndDropADMPane::ParkFeedback()
{
    if (m_framePane) {
        m_framePane->SetSourcePane(nullptr);
        m_framePane->ShowSnapshot(nullptr, nullptr);
        m_framePane->SetDropMarker(PaneRect{});
    }
    ReleaseSnapshot();
}

wxPoint DragAndDropADMPane::CursorIn(wxDialog* window)
{
    DragCursorSource* source = GetDragCursorSource();
    const wxPoint origin =
        window == m_window ? m_windowOrigin : source->ClientToScreen(window, wxPoint(0, 0));
    const wxPoint screen = source->GetCursorPosition();
    return wxPoint(static_cast<int16_t>(screen.x - origin.x), static_cast<int16_t>(screen.y - origin.y));
}

bool DragAndDropADMPane::DragStep(wxControl* item)
{
    auto* pane = item ? static_cast<DragAndDropADMPane*>(sADMItem.GetCustomData(item)) : nullptr;
    if (!pane)
        return false;
    // A hook that lets events through can lead back here; the inner call changes nothing and
    // reports the drag as going on.
    if (pane->m_stepping)
        return true;
    pane->m_stepping = true;

    const wxPoint cursor = pane->CursorIn(pane->m_window);
    // A changed modifier counts as well, with dh and dv at 0, so the target hears of a new key
    // state even when the cursor is where it was.
    if (cursor != pane->m_lastCursor || pane->m_modifiers != pane->m_lastModifiers) {
        // Shifting by the difference keeps the grip: going from (45, 60) to (52, 58) moves the
        // frame 7 right and 2 up.
        const int32_t dh = cursor.x - pane->m_lastCursor.x, dv = cursor.y - pane->m_lastCursor.y;
        PaneRect& frame = pane->m_dragFrame;
        frame.top = static_cast<int16_t>(frame.top + dv);
        frame.bottom = static_cast<int16_t>(frame.bottom + dv);
        frame.left = static_cast<int16_t>(frame.left + dh);
        frame.right = static_cast<int16_t>(frame.right + dh);
        if (pane->m_framePane)
            pane->m_framePane->SetDragFrame(frame, pane->m_shownItemCount);
        pane->m_lastCursor = cursor;
        pane->m_lastModifiers = pane->m_modifiers;
        // Caught here so that m_stepping is cleared below; otherwise later steps would all return
        // at the guard.
        try {
            pane->HitTest(cursor);
        } catch (...) {
            tvrk::TellCurrentFailure("DragAndDropADMPane::DragStep");
            // The step ends with the target as far as it was reached.
        }
    }
    pane->m_stepping = false;

    DragCursorSource* source = GetDragCursorSource();
    wxWindow* active = source->GetActiveWindow();
    if (active && (active == pane->m_window || active == source->GetParent(pane->m_window)))
        return true;
    // Another window became active: the drag is abandoned without a drop, and
    // the snapshot goes at once rather than covering the dialog and eating clicks.
    if (DragAndDropADMPane* target = pane->m_dropTarget) {
        // Cleared before the hook runs, so an EndDrag called from it cannot drop on this target.
        pane->m_dropTarget = nullptr;
        target->DragLeave();
    }
    pane->m_dragging = 0;
    pane->ParkFeedback();
    return false;
}

// The first registered pane found under the cursor settles the step: if it refuses, the panes
// after it are not asked and there is no target. A new target is entered before the old one is
// left.
void DragAndDropADMPane::HitTest(const wxPoint& cursor)
{
    DragAndDropADMPane* old = m_dropTarget;
    DragAndDropADMPane* found = nullptr;
    CDataContainer* dragData = GetDragData();
    for (DragAndDropADMPane* candidate : RegisteredPanes()) {
        // The registry check has to come first, since the other tests call into the pane.
        if (!IsDragPaneRegistered(candidate) || !candidate->IsVisible() || !candidate->IsDropEnabled())
            continue;
        // Each pane's bounds are in its own window's client coordinates.
        wxDialog* window = sADMItem.GetDialog(candidate->GetItem());
        const wxPoint at = window == m_window ? cursor : CursorIn(window);
        PaneRect bounds{};
        candidate->GetBounds(bounds);
        if (!Contains(bounds, at))
            continue;
        const int32_t point = PackPanePoint(wxPoint(at.x - bounds.left, at.y - bounds.top));
        if (candidate->CanAcceptDrag(this, dragData, m_modifiers, point)) {
            found = candidate;
            m_dropTarget = found; // as far as reached, should a later hook throw
            if (found != old)
                found->DragEnter(this, dragData, m_modifiers, point);
            else
                found->DragWithin(this, dragData, m_modifiers, point);
        }
        break;
    }
    if (old && old != found && IsDragPaneRegistered(old))
        old->DragLeave();
    // A hook may have destroyed the pane found: its destructor forgot it as a target
    // already, and it must not come back here.
    m_dropTarget = found && IsDragPaneRegistered(found) ? found : nullptr;
}

// The record holds the pointer, not the container's contents, so the nested container lives on its
// own until ClearDragData deletes it. When storing fails it is deleted here, before it reaches the
// item registry.
CDataContainer* DragAndDropADMPane::NewDragItem(CDataContainer* dragData)
{
    if (!dragData)
        return nullptr;
    auto* item = new CDataContainer(dragData->GetController(), kDragDataName);
    if (dragData->AddRecord(kDragItemType, 0, kDragDataName, &item, sizeof item) != 0) {
        delete item;
        return nullptr;
    }
    RegisterDragItem(item);
    return item;
}

void DragAndDropADMPane::ClearDragData(CDataContainer* dragData)
{
    DeleteDragItems(dragData);
}

void DragAndDropADMPane::CopyFrom(DragAndDropADMPane* other)
{
    ItemADMPane::CopyFrom(other);
    m_dragEnabled = other->m_dragEnabled;
    m_dropEnabled = other->m_dropEnabled;
}

void DragAndDropADMPane::SetDragEnabled(bool enabled)
{
    m_dragEnabled = enabled;
}

bool DragAndDropADMPane::IsDragEnabled()
{
    return m_dragEnabled;
}

void DragAndDropADMPane::SetDropEnabled(bool enabled)
{
    m_dropEnabled = enabled;
}

bool DragAndDropADMPane::IsDropEnabled()
{
    return m_dropEnabled;
}

// By default a drag carries one item and takes the pane's own bounds as its frame. AddItemData
// returns 0 for success; after another value no drag starts, and the item stays in the data until
// the next ClearDragData.
bool DragAndDropADMPane::PrepareDrag(PaneRect& dragFrame, CDataContainer* dragData, int16_t modifiers,
                                     int32_t point)
{
    GetBounds(dragFrame);
    CDataContainer* item = NewDragItem(dragData);
    if (!item)
        return false;
    return AddItemData(item, modifiers, point, nullptr, 0, 0) == 0;
}

void DragAndDropADMPane::DragEnter(DragAndDropADMPane*, CDataContainer*, int32_t, int32_t)
{
    if (m_framePane) {
        PaneRect bounds{};
        GetBounds(bounds);
        m_framePane->SetDropMarker(bounds);
    }
}

void DragAndDropADMPane::DragWithin(DragAndDropADMPane*, CDataContainer*, int32_t, int32_t)
{
    if (m_framePane)
        m_framePane->SetDropMarker(PaneRect{});
}

// Called before a drop as well as when the cursor moves off, so an override cannot take it as a
// refusal.
void DragAndDropADMPane::DragLeave() {}

// Asks only about the item at index 1, so a subclass that takes several items has to override this
// and ReceiveDrop.
bool DragAndDropADMPane::CanAcceptDrag(DragAndDropADMPane* source, CDataContainer* dragData,
                                       int32_t modifiers, int32_t point)
{
    CDataContainer* item = GetDragItem(dragData, 1);
    return item && CanAcceptItem(source, item, modifiers, point);
}

bool DragAndDropADMPane::ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                                     int32_t point)
{
    CDataContainer* item = GetDragItem(dragData, 1);
    return item && ReceiveItem(source, item, modifiers, point) != 0;
}

// Zero is success here, so by default the drag starts with an empty item.
int16_t DragAndDropADMPane::AddItemData(CDataContainer*, int32_t, int32_t, void*, int32_t, int32_t)
{
    return 0;
}

// Refuses by default, so a pane becomes a target only once a subclass overrides this or
// CanAcceptDrag.
bool DragAndDropADMPane::CanAcceptItem(DragAndDropADMPane*, CDataContainer*, int32_t, int32_t)
{
    return false;
}

// Here 0 means nothing was taken, the reverse of AddItemData; ReceiveDrop turns it into false.
int16_t DragAndDropADMPane::ReceiveItem(DragAndDropADMPane*, CDataContainer*, int32_t, int32_t)
{
    return 0;
}

void DragAndDropADMPane::ReleaseSnapshot()
{
    if (m_snapshot) {
        cairo_surface_destroy(m_snapshot);
        m_snapshot = nullptr;
    }
}

void DragAndDropADMPane::ReleaseFramePane()
{
    FramePaneDD* pane = m_framePane;
    m_framePane = nullptr;
    if (!pane)
        return;
    auto& uses = FramePanes();
    for (auto use = uses.begin(); use != uses.end(); ++use)
        if (use->pane == pane) {
            if (--use->users <= 0) {
                // The entry goes before the pane, so a gone hook run by the delete finds nothing
                // left to clear. The erase also ends the use of this iterator, hence the return
                // right after.
                uses.erase(use);
                delete pane;
            }
            return;
        }
}

// Needed when the frame pane is destroyed other than through ReleaseFramePane: the list and the
// panes would otherwise keep a dangling pointer and delete it again.
void DragAndDropADMPane::ForgetFramePane(FramePaneDD* pane)
{
    auto& uses = FramePanes();
    uses.erase(
        std::remove_if(uses.begin(), uses.end(), [&](const FramePaneUse& use) { return use.pane == pane; }),
        uses.end());
    for (DragAndDropADMPane* p : RegisteredPanes())
        if (p->m_framePane == pane)
            p->m_framePane = nullptr;
}
