// Item suite: the plug-in's draw, track and notify procs and the toolkit
// events that drive them, arrow-key increments, item timers, focus,
// visibility, geometry and fonts.
//
// Handlers are bound to a control when a callback or a numeric property is
// set, so a control without callbacks behaves as a plain toolkit control.
// Marking a dialog makes this suite its toolkit client data: the dialog's
// event routing then hands the item events it receives to this suite.
#include "libs/adm/jovADMItemSuite.h"

#include "libs/adm/ADMFontTable.h"
#include "libs/adm/ADMWindowHelpers.h"
#include "libs/adm/FloatingPointValidator.h"
#include "libs/adm/IntegerValidator.h"
#include "libs/adm/ItemNumbers.h"
#include "libs/adm/MenuItem.h"
#include "libs/adm/jovADMItemTimer.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMMenuEntry.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovComboCtrl.h"
#include "libs/adm/jovTabCtrl.h"
#include "libs/utilities/gui/NDrawer.h"

#include <memory>
#include <vector>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dialog.h>
#include <wx/font.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/scrolbar.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>

namespace {

// Paint flags an NDrawer of a paint carries.
constexpr uint32_t kPaintDefaultFlag = 1; // the control's own painting follows
constexpr uint32_t kPaintAgainFlag = 2;   // throw the picture away and paint again

constexpr uint32_t kDoubleClickModifier = 0x0800;
constexpr uint32_t kTripleClickModifier = 0x2000;

// The event handler of the item that received the last ordinary left
// release, one for the whole library: the trailing release of a double click
// that began on another window is not passed to the item under the mouse.
wxEvtHandler* g_rememberedHandler = nullptr;

// Gives null when the event came from something other than a control, which callers must allow
// for.
wxControl* ControlOf(wxEvent& event)
{
    return dynamic_cast<wxControl*>(event.GetEventObject());
}

// Reads which kind of client data a handler holds: asking a handler that
// holds plain client data (items made with user data) for its client object
// is an assertion failure.
struct ClientDataKind : wxEvtHandler
{
    // The field is protected in the toolkit class. Naming it through this derived type yields a
    // member pointer that can be applied to a plain handler without casting it.
    static wxClientDataType Of(const wxEvtHandler& handler)
    {
        return handler.*(&ClientDataKind::m_clientDataType);
    }
};

// Null means the item is not a pop-up with a menu list: it has no client object, plain client
// data, or an object of another type. The item itself must not be null.
jovADMListMenu* MenuListOf(wxControl* item)
{
    if (ClientDataKind::Of(*item) != wxClientData_Object)
        return nullptr;
    return dynamic_cast<jovADMListMenu*>(item->GetClientObject());
}

// A press is a positive code and its release the same code negated: 3 and -3 for the middle
// button. Motion gives 1 while a button is held and 0 otherwise. A left double click shares -2
// with the left release, and the double-click modifier set by HandleMouseEvent tells them apart.
int32_t MouseAction(const wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_MOTION)
        return event.LeftIsDown() || event.MiddleIsDown() || event.RightIsDown() || event.Aux1IsDown() ||
                       event.Aux2IsDown()
                   ? 1
                   : 0;
    if (type == wxEVT_ENTER_WINDOW)
        return 11;
    if (type == wxEVT_LEAVE_WINDOW)
        return -11;
    if (type == wxEVT_LEFT_DOWN)
        return 2;
    if (type == wxEVT_LEFT_UP || type == wxEVT_LEFT_DCLICK)
        return -2;
    if (type == wxEVT_MIDDLE_DOWN)
        return 3;
    if (type == wxEVT_MIDDLE_UP)
        return -3;
    if (type == wxEVT_RIGHT_DOWN)
        return 4;
    if (type == wxEVT_RIGHT_UP)
        return -4;
    return 0x7FFFFFFF;
}

// Read when binding, not at load: the toolkit makes its event types at its own start-up.
std::vector<wxEventTypeTag<wxMouseEvent>> MouseEvents()
{
    // Every type listed here has its own branch in MouseAction. A type added to this list needs
    // one there too, or the track proc receives 0x7FFFFFFF.
    return {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_MIDDLE_DOWN,  wxEVT_MIDDLE_UP,    wxEVT_RIGHT_DOWN,
            wxEVT_RIGHT_UP,  wxEVT_MOTION,  wxEVT_ENTER_WINDOW, wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DCLICK};
}

// Read when binding, not at load: the toolkit makes its event types at its own start-up.
std::vector<wxEventTypeTag<wxScrollEvent>> ScrollEvents()
{
    return {wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP,    wxEVT_SCROLL_PAGEDOWN,
            wxEVT_SCROLL_TOP,    wxEVT_SCROLL_BOTTOM,   wxEVT_SCROLL_THUMBTRACK};
}

// Read when binding, not at load: the toolkit makes its event types at its own start-up.
std::vector<wxEventTypeTag<wxCommandEvent>> CommandEvents()
{
    // These are the events that HandleCmdEvent uses to mark the dialog. They are bound when a
    // first notify proc is set.
    return {wxEVT_BUTTON, wxEVT_CHECKBOX, wxEVT_RADIOBUTTON, wxEVT_COMBOBOX,
            wxEVT_CHOICE, wxEVT_SLIDER,   wxEVT_TEXT};
}

// Returning without Skip marks the event as handled, which is the whole purpose. As a free
// function it can be unbound without knowing which suite bound it.
void IgnoreEvent(wxEvent&) {}

} // namespace

// --- Marking and the current item --------------------------------------------

void jovADMItemSuite::MarkDialog(wxControl* item)
{
    if (!item)
        return;
    // The dialog stores a bare pointer, and a later mark by another suite replaces it. An item
    // whose top-level window is not a dialog leaves everything unmarked.
    if (wxDialog* dialog = dynamic_cast<wxDialog*>(wxGetTopLevelParent(item)))
        dialog->SetClientData(this);
}

void jovADMItemSuite::SetDialogItem(wxDialog* dialog, wxControl* item)
{
    m_currentItems[dialog] = item;
}

wxControl* jovADMItemSuite::GetDialogItem(wxDialog* dialog)
{
    // Looking up with find keeps a query from adding an empty entry, as indexing the map would.
    // The proc getters below do the same.
    const auto found = m_currentItems.find(dialog);
    return found == m_currentItems.end() ? nullptr : found->second;
}

// --- Draw procs ----------------------------------------------------------------

void jovADMItemSuite::SetDrawProc(wxControl* item, ADMItemDrawProc proc)
{
    // A text control gets its table entry but no paint handler, so it goes on painting itself.
    // Setting a null proc leaves earlier bindings in place, and HandlePaintEvent then passes the
    // event on.
    if (proc && !dynamic_cast<wxTextCtrl*>(item)) {
        // Unbinding first keeps a repeated call from binding the handler twice, which would run
        // the proc twice per paint. Unbinding something that was not bound does no harm.
        item->Unbind(wxEVT_PAINT, &jovADMItemSuite::HandlePaintEvent, this);
        item->Bind(wxEVT_PAINT, &jovADMItemSuite::HandlePaintEvent, this);
        if (!dynamic_cast<jovComboCtrl*>(item)) {
            // The paint handler fills the background itself, so the toolkit's separate erase is
            // turned off. Erasing first would show as flicker.
            item->SetBackgroundStyle(wxBG_STYLE_PAINT);
            item->Unbind(wxEVT_ERASE_BACKGROUND, &IgnoreEvent);
            item->Bind(wxEVT_ERASE_BACKGROUND, &IgnoreEvent);
        }
    }
    Entry(m_drawProcs, item) = proc;
}

ADMItemDrawProc jovADMItemSuite::GetDrawProc(wxControl* item)
{
    const auto found = m_drawProcs.find(item);
    return found == m_drawProcs.end() ? nullptr : found->second;
}

void jovADMItemSuite::DefaultDraw(wxControl*, NDrawer* drawer)
{
    // Nothing is painted here: the request is a bit in the flags that HandlePaintEvent lent to the
    // drawer and reads once the proc returns. A drawer without such flags ignores the request.
    if (drawer && drawer->GetFlagsPtr())
        *drawer->GetFlagsPtr() |= kPaintDefaultFlag;
}

void jovADMItemSuite::HandlePaintEvent(wxPaintEvent& event)
{
    wxControl* const item = ControlOf(event);
    const ADMItemDrawProc proc = item ? GetDrawProc(item) : nullptr;
    // Skipping hands the paint to the control's own code, as for an item whose proc was set back
    // to null.
    if (!proc) {
        event.Skip();
        return;
    }
    std::unique_ptr<wxDC> dc;
    // Combo and tab controls are drawn straight onto the window. Other items go through a buffer
    // that is first filled with their background colour, so the proc starts from a clean area.
    if (dynamic_cast<jovComboCtrl*>(item) || dynamic_cast<jovTabCtrl*>(item)) {
        dc = std::make_unique<wxPaintDC>(item);
    } else {
        auto buffered = std::make_unique<wxBufferedPaintDC>(item);
        buffered->SetBackground(wxBrush(item->GetBackgroundColour()));
        buffered->Clear();
        dc = std::move(buffered);
    }
    // This cast relies on a toolkit port whose device context handle is a cairo context, as with
    // GTK.
    cairo_t* const context = static_cast<cairo_t*>(dc->GetHandle());
    if (!context)
        return; // nothing to draw on
    uint32_t flags = 0;
    {
        // The inner scope ends the drawer while the device context it draws on still exists. The
        // flags are declared outside it because they are read afterwards. The size is narrowed to
        // 16 bits, so it holds for items up to 32767 pixels a side.
        const wxSize size = item->GetSize();
        NDrawer drawer(context, static_cast<int16_t>(size.GetWidth()),
                       static_cast<int16_t>(size.GetHeight()));
        drawer.SetFlagsPtr(&flags);
        proc(item, &drawer);
    }
    // Skip only marks the event. The control's own painting runs after this handler returns, when
    // the device context is gone and the proc's picture has been delivered.
    if (flags & kPaintDefaultFlag)
        event.Skip();
    // A buffered context copies its picture to the window when it is destroyed. Destroying it
    // between Freeze and Thaw makes that happen while the window is frozen, instead of at the end
    // of the method.
    if (flags & kPaintAgainFlag) {
        item->Freeze();
        dc.reset();
        item->Thaw();
    }
}

// --- Track procs and mouse ---------------------------------------------------------

void jovADMItemSuite::SetTrackProc(wxControl* item, ADMItemTrackProc proc)
{
    // The toolkit asserts when a window loses the mouse capture without handling this event, and
    // HandleMouseEvent does capture the mouse. The bindings are made for a null proc as well, so
    // focus and capture still work without one.
    item->Unbind(wxEVT_MOUSE_CAPTURE_LOST, &IgnoreEvent);
    item->Bind(wxEVT_MOUSE_CAPTURE_LOST, &IgnoreEvent);
    for (const auto& type : MouseEvents()) {
        item->Unbind(type, &jovADMItemSuite::HandleMouseEvent, this);
        item->Bind(type, &jovADMItemSuite::HandleMouseEvent, this);
    }
    item->Unbind(wxEVT_MOUSEWHEEL, &jovADMItemSuite::HandleMouseWheelEvent, this);
    item->Bind(wxEVT_MOUSEWHEEL, &jovADMItemSuite::HandleMouseWheelEvent, this);
    item->Unbind(wxEVT_KEY_DOWN, &jovADMItemSuite::HandleKeyDownEvent, this);
    item->Bind(wxEVT_KEY_DOWN, &jovADMItemSuite::HandleKeyDownEvent, this);
    item->Unbind(wxEVT_KEY_UP, &jovADMItemSuite::HandleKeyUpEvent, this);
    item->Bind(wxEVT_KEY_UP, &jovADMItemSuite::HandleKeyUpEvent, this);
    // Scrollbar movement arrives as scroll events rather than mouse events, so it needs its own
    // handler to reach the track proc.
    if (dynamic_cast<wxScrollBar*>(item)) {
        for (const auto& type : ScrollEvents()) {
            item->Unbind(type, &jovADMItemSuite::HandleScrollBarEvent, this);
            item->Bind(type, &jovADMItemSuite::HandleScrollBarEvent, this);
        }
    }
    Entry(m_trackProcs, item) = proc;
}

ADMItemTrackProc jovADMItemSuite::GetTrackProc(wxControl* item)
{
    const auto found = m_trackProcs.find(item);
    return found == m_trackProcs.end() ? nullptr : found->second;
}

int32_t jovADMItemSuite::DefaultTrack(wxControl*, jovADMTracker*)
{
    return 0;
}

// The event is not skipped, so the toolkit counts the wheel as handled for an item that has been
// through SetTrackProc.
void jovADMItemSuite::HandleMouseWheelEvent(wxMouseEvent&) {}

void jovADMItemSuite::HandleMouseEvent(wxMouseEvent& event)
{
    // Skipping at the start keeps the control's normal mouse behaviour on every return path. Only
    // an item that opens a menu takes this back, in HandleButtonMouseDownEvent.
    event.Skip();
    wxControl* const item = ControlOf(event);
    if (!item || !item->IsEnabled())
        return;
    // Dragging over an item gives it the focus, so that key presses during the drag reach it.
    if (event.GetEventType() == wxEVT_MOTION && event.ButtonIsDown(wxMOUSE_BTN_ANY))
        item->SetFocus();

    int32_t mouseState = 0;
    // Only user items without a menu list capture the mouse, so they still hear a release outside
    // their bounds. The state is 1 for the press that took the capture, 2 for the release that
    // gave it up and 0 for all else, such as a second button pressed meanwhile. This runs before
    // the proc is looked up, so capture and release stay balanced without one.
    const bool userItem = IsUserItem(item) && !MenuListOf(item);
    if (userItem) {
        if (event.ButtonDown() && !item->HasCapture()) {
            item->CaptureMouse();
            mouseState = 1;
        } else if (event.ButtonUp() && item->HasCapture()) {
            item->ReleaseMouse();
            mouseState = 2;
        }
    }

    const ADMItemTrackProc proc = GetTrackProc(item);
    if (!proc)
        return;

    const wxEventType type = event.GetEventType();
    uint32_t modifiers = GetModifiersFromMouseState(event);
    if (type == wxEVT_LEFT_DCLICK)
        modifiers |= kDoubleClickModifier;

    wxEvtHandler* const handler = item->GetEventHandler();
    // A plain left release records its handler. One that carries a click modifier reaches the proc
    // only if the same handler is still remembered. The capture has already been released above,
    // so returning here does not leave the mouse held.
    if (type == wxEVT_LEFT_UP) {
        if (!(modifiers & (kDoubleClickModifier | kTripleClickModifier))) {
            g_rememberedHandler = handler;
            wxLogDebug("jovADM saving evtHandler = %p", static_cast<void*>(handler));
        } else if (handler != g_rememberedHandler) {
            wxLogDebug("jovADM ignoring: %p", static_cast<void*>(handler));
            return;
        }
    }

    jovADMTracker tracker;
    InitTracker(&tracker, handler, &event);
    tracker.time = static_cast<uint32_t>(event.GetTimestamp());
    tracker.action = MouseAction(event);
    tracker.mouseState = mouseState;
    tracker.modifiers = modifiers;
    const auto key = m_lastKeys.find(item);
    // The last key pressed on this item goes along with the mouse data. It stays recorded after
    // the key is released, until another key replaces it. With no key yet, the fields keep what
    // InitTracker gave them.
    if (key != m_lastKeys.end()) {
        tracker.virtualKey = static_cast<uint16_t>(key->second.first);
        tracker.character = static_cast<uint16_t>(key->second.second);
    }
    // The item is used again below, so the proc must leave it alive.
    proc(item, &tracker);

    if (type == wxEVT_LEFT_DOWN) {
        item->SetFocus();
        // True means the user picked a menu entry. The item is then recorded as the dialog's
        // current one before the dialog hears of it, so that GetDialogItem already answers with
        // it.
        if (HandleButtonMouseDownEvent(event)) {
            wxDialog* const dialog = GetDialog(item);
            MarkDialog(item);
            SetDialogItem(dialog, item);
            if (dialog) {
                // The press is cloned and turned into a release for the dialog. QueueEvent takes
                // ownership of the clone and delivers it later, after this handler has returned.
                auto* release = static_cast<wxMouseEvent*>(event.Clone());
                release->SetEventType(wxEVT_LEFT_UP);
                release->SetEventObject(item);
                dialog->GetEventHandler()->QueueEvent(release);
            }
        }
    } else if (type == wxEVT_LEFT_UP && userItem) {
        // Because of the capture, a release outside the item arrives here too, and only one inside
        // counts as a click. Mouse events do not normally climb to parent windows, so propagation
        // is switched on to let this one reach the dialog.
        if (item->HitTest(event.GetPosition()) == wxHT_WINDOW_INSIDE) {
            MarkDialog(item);
            SetDialogItem(GetDialog(item), item);
            event.ResumePropagation(wxEVENT_PROPAGATE_MAX);
        }
    }
}

// Returns true only when an entry was chosen. An item without a menu and a menu closed without a
// choice both give false, and the caller then leaves the dialog alone.
bool jovADMItemSuite::HandleButtonMouseDownEvent(wxMouseEvent& event)
{
    wxControl* const item = ControlOf(event);
    jovADMListMenu* const list = item ? MenuListOf(item) : nullptr;
    if (!list || !list->GetMenu())
        return false;
    // The menu call below blocks until the menu closes, so the item is repainted now. Skip(false)
    // withdraws the caller's Skip, which keeps the control's own press handling from running as
    // well.
    item->Refresh();
    item->Update();
    event.Skip(false);

    // The menu opens at the control's top-right corner.
    const wxRect client = item->GetClientRect();
    const int chosen =
        item->GetPopupMenuSelectionFromUser(*list->GetMenu(), wxPoint(client.width - client.x, -client.y));

    // Release the button at once, so that it does not stay pressed.
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetEventObject(item);
    // ProcessEvent runs at once, so HandleMouseEvent is entered again from within the press and
    // the track proc can see a left release before the chosen entry becomes active. The release is
    // sent before the test for a choice, so a dismissed menu gets it too.
    item->GetEventHandler()->ProcessEvent(release);

    if (chosen == wxID_NONE)
        return false;
    // A chosen menu item without an entry object clears the active entry, and still counts as a
    // choice.
    auto* const menuItem = dynamic_cast<MenuItem*>(list->GetMenu()->FindItem(chosen));
    list->SetActiveEntry(menuItem ? dynamic_cast<jovADMMenuEntry*>(menuItem->GetClientObject()) : nullptr);
    return true;
}

// --- Keys --------------------------------------------------------------------------

void jovADMItemSuite::SetupKeyDownHandler(wxControl* item)
{
    // SetTrackProc binds this same handler, so with the unbind first the two may be called in
    // either order and leave a single binding.
    item->Unbind(wxEVT_KEY_DOWN, &jovADMItemSuite::HandleKeyDownEvent, this);
    item->Bind(wxEVT_KEY_DOWN, &jovADMItemSuite::HandleKeyDownEvent, this);
}

void jovADMItemSuite::HandleKeyDownEvent(wxKeyEvent& event)
{
    wxControl* const item = ControlOf(event);
    event.Skip();
    if (!item)
        return;
    const int code = event.GetKeyCode();
    // The second number is the character, kept only for codes 32 to 127: key code 65 is stored as
    // (65, 65), an arrow key with character 0. The tracker reads this pair in later mouse and
    // scroll events.
    Entry(m_lastKeys, item) = std::pair<int32_t, int32_t>(code, code >= 32 && code <= 127 ? code : 0);
    // A validator is required because ApplyIncrement takes the number's type and range from it.
    // Shift selects the large increment. Other keys pass through to the control untouched.
    if ((code == WXK_UP || code == WXK_DOWN) &&
        (dynamic_cast<wxTextCtrl*>(item) || dynamic_cast<wxComboBox*>(item)) && item->GetValidator()) {
        ApplyIncrement(item, code == WXK_UP, event.ShiftDown());
        event.Skip(false); // the caret stays where it is
    }
    MarkDialog(item);
}

void jovADMItemSuite::HandleKeyUpEvent(wxKeyEvent& event)
{
    event.Skip();
    wxControl* const item = ControlOf(event);
    if (!item)
        return;
    // The track proc sees a key release as a motion with the new modifiers.
    auto* motion = new wxMouseEvent(wxEVT_MOTION);
    // The toolkit reports the pointer in screen coordinates, while a mouse event carries them
    // relative to its window. The event is allocated with new because QueueEvent takes ownership.
    // It comes back through HandleMouseEvent as action 1 if a button is held, otherwise 0.
    wxMouseState state = wxGetMouseState();
    state.SetPosition(item->ScreenToClient(state.GetPosition()));
    motion->SetState(state);
    motion->SetEventObject(item);
    item->GetEventHandler()->QueueEvent(motion);
}

void jovADMItemSuite::ApplyIncrement(wxControl* item, bool up, bool large)
{
    // Text controls and combo boxes both offer this interface, so one path serves the two. Other
    // items are ignored.
    wxTextEntry* const entry = dynamic_cast<wxTextEntry*>(item);
    if (!entry)
        return;
    // Both branches below add the step, so the direction has to come in its sign.
    const float step =
        ItemNumbers::IncrementStep(up, large, GetSmallIncrement(item), GetLargeIncrement(item));
    wxValidator* const validator = item->GetValidator();
    if (auto* floating = dynamic_cast<FloatingPointValidator<float>*>(validator)) {
        double value = 0;
        // Text that does not parse as a number is left as the user typed it.
        if (!floating->ParseValue(entry->GetValue(), value))
            return;
        value += step;
        // A result out of range is dropped and the old text stays: with a maximum of 10, stepping
        // 9.5 by 1 gives 10.5, so 9.5 remains. SetValue also raises a text event, so handlers for
        // that event hear of the step.
        if (floating->ValueInRange(value))
            entry->SetValue(floating->FormatValue(value));
    } else if (auto* integer = dynamic_cast<IntegerValidator<int>*>(validator)) {
        long value = 0;
        if (!integer->ParseValue(entry->GetValue(), value))
            return;
        // The increments are floats even for whole-number items, so the addition goes through a
        // helper that yields an integer.
        value = ItemNumbers::IntegerIncrement(value, step);
        if (integer->ValueInRange(value))
            entry->SetValue(integer->FormatValue(value));
    }
}

// --- Scrollbars and command events ---------------------------------------------------

void jovADMItemSuite::HandleScrollBarEvent(wxScrollEvent& event)
{
    wxControl* const item = ControlOf(event);
    if (!item)
        return;
    item->SetFocus();
    const ADMItemTrackProc proc = GetTrackProc(item);
    if (!proc)
        return;
    // A scroll event carries no mouse data, so the tracker is set up from a default state with no
    // button down.
    const wxMouseState noMouse;
    jovADMTracker tracker;
    InitTracker(&tracker, item->GetEventHandler(), &noMouse);
    tracker.time = static_cast<uint32_t>(event.GetTimestamp());
    // This is the code that MouseAction gives for a drag, so a track proc sees scrolling as
    // dragging.
    tracker.action = 1;
    tracker.mouseState = 0;
    tracker.modifiers = 0;
    const auto key = m_lastKeys.find(item);
    if (key != m_lastKeys.end()) {
        tracker.virtualKey = static_cast<uint16_t>(key->second.first);
        tracker.character = static_cast<uint16_t>(key->second.second);
    }
    proc(item, &tracker);
}

void jovADMItemSuite::SetNotifyProc(wxControl* item, ADMItemNotifyProc proc)
{
    // The test reads the old proc, so it must come before the store below. Replacing one proc with
    // another keeps the existing bindings rather than adding more.
    if (proc && !GetNotifyProc(item)) {
        for (const auto& type : CommandEvents())
            item->Bind(type, &jovADMItemSuite::HandleCmdEvent, this);
    }
    Entry(m_notifyProcs, item) = proc;
}

ADMItemNotifyProc jovADMItemSuite::GetNotifyProc(wxControl* item)
{
    const auto found = m_notifyProcs.find(item);
    return found == m_notifyProcs.end() ? nullptr : found->second;
}

void jovADMItemSuite::DefaultNotify(wxControl*, jovADMNotifier*) {}

void jovADMItemSuite::SendNotify(wxControl* item, const char* notifierType)
{
    const ADMItemNotifyProc proc = GetNotifyProc(item);
    if (!proc)
        return;
    wxDialog* const dlg = GetDialog(item);
    wxASSERT(dlg);
    if (!dlg)
        return; // a notify proc is only ever called with the item's dialog
    // The notifier lives on the stack for this one call, so a proc must not keep its address.
    jovADMNotifier notifier;
    notifier.item = item;
    notifier.dialog = dlg;
    notifier.type = notifierType;
    proc(item, &notifier);
}

void jovADMItemSuite::HandleCmdEvent(wxCommandEvent& event)
{
    // The notify proc is not called here. Marking the dialog and then skipping lets the event
    // travel up to it, where its routing finds this suite.
    MarkDialog(ControlOf(event));
    event.Skip();
}

// --- Timers --------------------------------------------------------------------------

wxTimer* jovADMItemSuite::CreateTimer(wxControl* item, uint32_t milliseconds, uint32_t abortMask,
                                      ADMItemTimerProc timerProc, ADMItemTimerAbortProc abortProc)
{
    auto* timer = new jovADMItemTimer(item, abortMask, timerProc, abortProc);
    // A delay of 0 is raised to 1 millisecond. The timer repeats until its proc answers 0 or
    // AbortTimer ends it.
    timer->Start(milliseconds == 0 ? 1 : static_cast<int>(milliseconds), wxTIMER_CONTINUOUS);
    return timer;
}

void jovADMItemSuite::AbortTimer(wxControl*, wxTimer* timer)
{
    if (!timer)
        return;
    // Only the suite's own timer type has an abort step, and other timers are merely stopped. Both
    // kinds are deleted here, so the caller's pointer is dead afterwards. A timer that already
    // ended itself must not be passed in.
    if (auto* itemTimer = dynamic_cast<jovADMItemTimer*>(timer))
        itemTimer->Abort();
    else
        timer->Stop();
    delete timer;
}

// --- Focus, visibility and state ---------------------------------------------------

void jovADMItemSuite::Activate(wxControl* item, int32_t activate)
{
    // A zero value does nothing: the focus is not taken away from the item.
    if (activate)
        item->SetFocus();
}

int32_t jovADMItemSuite::IsActive(wxControl* item)
{
    // The null test matters, because FindFocus returns null when no window of the program has the
    // focus, and that would match a null item. Focus in a child window of the item does not count.
    return item && wxWindow::FindFocus() == item ? 1 : 0;
}

void jovADMItemSuite::Enable(wxControl* item, int32_t enable)
{
    EnableWindowAndRefresh(item, enable);
}

int32_t jovADMItemSuite::IsEnabled(wxControl* item)
{
    // This reads the item's own setting, so an enabled item in a disabled dialog still gives 1.
    // HandleMouseEvent uses IsEnabled on the control instead, which takes the parents into
    // account.
    return item->IsThisEnabled() ? 1 : 0;
}

void jovADMItemSuite::Show(wxControl* item, int32_t show)
{
    ShowWindowAndRefresh(item, show);
}

int32_t jovADMItemSuite::IsVisible(wxControl* item)
{
    // Parents are not considered here either: a shown item on a hidden dialog gives 1.
    return item->IsShown() ? 1 : 0;
}

void jovADMItemSuite::Invalidate(wxControl* item)
{
    // This only asks for a repaint, background included, which the toolkit performs later.
    item->Refresh(true);
}

void jovADMItemSuite::InvalidateRect(wxControl* item, const _t_ADMRect* invalRect)
{
    InvalidateWindowRect(item, *invalRect);
}

void jovADMItemSuite::Update(wxControl* item, bool yield)
{
    UpdateWindowAndYield(item, yield ? 1 : 0);
}

WXWidget jovADMItemSuite::GetWindowRef(wxControl* item)
{
    return item->GetHandle();
}

void jovADMItemSuite::Destroy(wxControl* item)
{
    if (!item)
        return;
    // The toolkit asserts when a window is destroyed while it holds the mouse capture. The item's
    // table entries need no work here, since its destruction event leads to ForgetItem if it is
    // watched.
    if (item->HasCapture())
        item->ReleaseMouse();
    item->Destroy();
}

// --- Geometry --------------------------------------------------------------------------

void jovADMItemSuite::GetBoundsRect(wxControl* item, _t_ADMRect* boundsRect)
{
    GetWindowBoundsRect(item, *boundsRect);
}

void jovADMItemSuite::SetBoundsRect(wxControl* item, const _t_ADMRect* boundsRect)
{
    SetWindowBoundsRect(item, *boundsRect);
}

void jovADMItemSuite::GetLocalRect(wxControl* item, _t_ADMRect* localRect)
{
    GetWindowLocalRect(item, *localRect);
}

void jovADMItemSuite::SetLocalRect(wxControl* item, const _t_ADMRect* localRect)
{
    // Only the size is taken from the rectangle, and the item does not move: left 10, top 10,
    // right 110, bottom 30 makes it 100 by 20 where it stands.
    item->SetSize(localRect->right - localRect->left, localRect->bottom - localRect->top);
}

void jovADMItemSuite::Move(wxControl* item, int32_t hPosition, int32_t vPosition)
{
    SetWindowPosition(item, hPosition, vPosition);
}

void jovADMItemSuite::Size(wxControl* item, int32_t width, int32_t height)
{
    ResizeWindow(item, width, height);
}

void jovADMItemSuite::LocalToScreenPoint(wxControl* item, _t_ADMPoint* point)
{
    // The point is converted in place, so the caller's local coordinates are overwritten.
    const wxPoint screen = item->ClientToScreen(wxPoint(point->h, point->v));
    point->h = screen.x;
    point->v = screen.y;
}

void jovADMItemSuite::ScreenToLocalPoint(wxControl* item, _t_ADMPoint* point)
{
    const wxPoint local = item->ScreenToClient(wxPoint(point->h, point->v));
    point->h = local.x;
    point->v = local.y;
}

void jovADMItemSuite::LocalToScreenRect(wxControl* item, _t_ADMRect* rect)
{
    ClientToScreenRect(item, *rect);
}

void jovADMItemSuite::ScreenToLocalRect(wxControl* item, _t_ADMRect* rect)
{
    ScreenToClientRect(item, *rect);
}

// --- Fonts -----------------------------------------------------------------------------

void jovADMItemSuite::SetFont(wxControl* item, ADMFont font)
{
    if (!item || dynamic_cast<wxScrollBar*>(item))
        return;
    wxFont* const tableFont = ADMFontTable::Get(static_cast<int32_t>(font));
    if (!tableFont)
        return;
    // Changing the variant or the font can make a control resize itself, so the size is saved here
    // and put back last.
    const wxSize size = item->GetSize();
    // The variant has to be set before the font, because the toolkit adjusts the control's font
    // when the variant changes and would otherwise alter the table font.
    if (ADMFontTable::IsSmall(static_cast<int32_t>(font)))
        item->SetWindowVariant(wxWINDOW_VARIANT_MINI);
    item->SetFont(*tableFont);
    item->SetSize(size);
}

ADMFont jovADMItemSuite::GetFont(wxControl* item)
{
    const wxFont font = item->GetFont();
    for (int32_t i = 0; i < ADMFontTable::kCount; ++i) {
        // The lowest matching index wins when several table fonts are equal. Each index below
        // kCount must have a font, as the result is dereferenced, while SetFont tests for null
        // because its index comes from the caller.
        if (*ADMFontTable::Get(i) == font)
            return static_cast<ADMFont>(i);
    }
    return static_cast<ADMFont>(0);
}

int32_t jovADMItemSuite::GetFontPointSize(wxControl* item)
{
    return item->GetFont().GetPointSize();
}

int32_t jovADMItemSuite::GetFontInfo(jovADMFontInfo::Type type)
{
    return ItemNumbers::FontInfo(static_cast<int32_t>(type), m_fontSizeSmall, m_fontSizeNormal,
                                 m_fontSizeLarge);
}

void jovADMItemSuite::SetFontSizes(int32_t sizeSmall, int32_t sizeNormal, int32_t sizeLarge)
{
    // The sizes are static, so a change applies to every suite object.
    m_fontSizeSmall = sizeSmall;
    m_fontSizeNormal = sizeNormal;
    m_fontSizeLarge = sizeLarge;
    // The table takes only the small and normal sizes. The large one is kept for GetFontInfo.
    ADMFontTable::SetSizes(sizeSmall, sizeNormal);
}

void jovADMItemSuite::UpdateFontSizesFromPS()
{
    // Puts back the same three sizes the library starts with, for GetFontInfo to report. The font
    // table is not called here.
    m_fontSizeSmall = 7;
    m_fontSizeNormal = 10;
    m_fontSizeLarge = 12;
}
