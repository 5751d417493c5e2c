// jovADMDialogSuite5: the handlers that turn toolkit events into notifiers and
// trackers for the plug-in's procs, and the Tab navigation along the stored
// tab order.
#include "libs/adm/jovADMDialogSuite5.h"

#include "libs/adm/ADMKeyCodes.h"
#include "libs/adm/ADMTabOrder.h"
#include "libs/adm/ADMWindowHelpers.h"
#include "libs/adm/DataWrapper.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMItemSuite.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovCustomCtrl.h"

#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {

// The kind of client data a window holds; asking a window for the wrong kind
// is reported as a failed check by the toolkit.
struct ClientDataKind : wxEvtHandler
{
    static wxClientDataType Of(const wxEvtHandler& handler)
    {
        return handler.*(&ClientDataKind::m_clientDataType);
    }
};

wxDialog* DialogOf(const wxEvent& event)
{
    auto* wrapper = dynamic_cast<DataWrapper*>(event.GetEventUserData());
    return wrapper ? wrapper->m_dialog : nullptr;
}

// A mouse record holding the current mouse and keyboard state.
void FillCurrentState(wxMouseEvent& record)
{
    static_cast<wxMouseState&>(record) = wxGetMouseState();
}

bool IsTextOrUserItem(wxWindow* window)
{
    return dynamic_cast<wxTextCtrl*>(window) || IsUserItem(window);
}

// A separator entry of a choice list, or a control whose list is a pop-up
// menu: their command events are not the plug-in's business.
bool IsIgnoredCommand(wxControl* item, const wxEvent& event)
{
    if (auto* choice = dynamic_cast<wxChoice*>(item)) {
        const int selection = static_cast<const wxCommandEvent&>(event).GetSelection();
        if (selection >= 0 && static_cast<unsigned>(selection) < choice->GetCount() &&
            choice->HasClientObjectData()) {
            auto* entry =
                dynamic_cast<jovADMEntry*>(choice->GetClientObject(static_cast<unsigned>(selection)));
            if (entry && entry->IsSeparator())
                return true;
        }
    }
    if (item && ClientDataKind::Of(*item) == wxClientData_Object &&
        dynamic_cast<jovADMListMenu*>(item->GetClientObject()))
        return true;
    return false;
}

} // namespace

jovADMItemSuite* jovADMDialogSuite5::ItemSuiteOf(wxDialog* dialog)
{
    // The item suite that last handled an event in the dialog marks it with
    // itself; else the suite's own link.
    if (dialog && ClientDataKind::Of(*dialog) == wxClientData_Void && dialog->GetClientData())
        return static_cast<jovADMItemSuite*>(dialog->GetClientData());
    return m_itemSuite;
}

void jovADMDialogSuite5::QueueFocusHiddenPanel(wxDialog* dialog, wxWindow* queueOn)
{
    // Runs after the current event has been handled completely; a control
    // destroyed before then drops the call with its pending events.
    queueOn->CallAfter([this, dialog] { FocusHiddenPanel(dialog); });
}

void jovADMDialogSuite5::HandleEvent(wxEvent& event)
{
    event.Skip();
    wxDialog* dialog = DialogOf(event);
    if (!dialog)
        return;
    wxControl* item = dynamic_cast<wxControl*>(event.GetEventObject());
    const wxEventType type = event.GetEventType();

    jovADMItemSuite* itemSuite = ItemSuiteOf(dialog);
    if (itemSuite) {
        if (!item) {
            item = itemSuite->GetDialogItem(dialog);
            itemSuite->SetDialogItem(dialog, nullptr);
        } else if (type == wxEVT_LEFT_UP && item == itemSuite->GetDialogItem(dialog)) {
            itemSuite->SetDialogItem(dialog, nullptr);
        }
    }

    if (item && !item->IsEnabled())
        return;
    if (event.IsCommandEvent() && IsIgnoredCommand(item, event))
        return;

    ADMItemNotifyProc itemProc = itemSuite && item ? itemSuite->GetNotifyProc(item) : nullptr;
    ADMDialogNotifyProc dialogProc = GetNotifyProc(dialog);
    if (!itemProc && !dialogProc)
        return;

    jovADMNotifier notifier;
    FillCurrentState(notifier.event);
    const uint32_t modifiers = GetModifiersFromMouseState(notifier.event);

    const char* notifierType = kADMUserChangedNotifier;
    bool button = false;
    if (type == wxEVT_BUTTON) {
        button = true;
        if (auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus())) {
            // A text item being edited commits its change before the press.
            text->SetFocus();
            wxSafeYield(nullptr, true);
        }
        if (item && item->GetId() == dialog->GetAffirmativeId())
            event.Skip(false); // the plug-in decides whether the dialog ends
    } else if (type == wxEVT_SCROLL_THUMBRELEASE || type == wxEVT_SCROLL_CHANGED) {
        if (auto* slider = dynamic_cast<wxSlider*>(item))
            slider->Refresh();
    } else if (type == wxEVT_SCROLL_THUMBTRACK) {
        notifierType = kADMIntermediateChangedNotifier;
        if (auto* slider = dynamic_cast<wxSlider*>(item))
            slider->Refresh();
    } else if (type == wxEVT_SLIDER) {
        // The scroll events notify; the slider's own change does not.
        if (item)
            item->Refresh();
        return;
    } else if (type == wxEVT_TEXT) {
        if (!(wxGetKeyState(WXK_UP) || wxGetKeyState(WXK_DOWN)))
            notifierType = kADMIntermediateChangedNotifier;
    } else if (type == wxEVT_SIZE) {
        notifierType = kADMBoundsChangedNotifier;
    } else if (type == wxEVT_MOVE) {
        notifierType = kADMWindowMovedByDragNotifier;
    } else if (type == wxEVT_ACTIVATE) {
        const bool active = static_cast<wxActivateEvent&>(event).GetActive();
        notifierType = active ? kADMActivateWindowNotifier : kADMDeactivateWindowNotifier;
        // Only a dialog that becomes active moves its focus: giving the focus to a window
        // of one that has just lost it makes it active again and raises it, over the window
        // that took the focus; two modeless dialogs took it from each other, and from any
        // box shown over them, without end.
        if (active) {
            if (!IsTextOrUserItem(wxWindow::FindFocus()))
                FocusHiddenPanel(dialog);
            dialog->SetFocus();
        }
    } else if (type == wxEVT_SHOW) {
        const bool shown = static_cast<wxShowEvent&>(event).IsShown();
        notifierType = shown ? kADMShowWindowNotifier : kADMHideWindowNotifier;
        if (shown) {
            dialog->SetFocus();
            if (!IsTextOrUserItem(wxWindow::FindFocus()))
                FocusHiddenPanel(dialog);
        }
    } else if (type == wxEVT_TEXT_COPY) {
        notifierType = kADMPostClipboardCopyNotifier;
    } else if (type == wxEVT_TEXT_CUT) {
        notifierType = kADMPostClipboardCutNotifier;
    } else if (type == wxEVT_TEXT_PASTE) {
        notifierType = kADMPostClipboardPasteNotifier;
    } else if (type == wxEVT_CHILD_FOCUS) {
        auto* text = dynamic_cast<wxTextCtrl*>(wxWindow::FindFocus());
        if (!text)
            return;
        item = text;
        itemProc = itemSuite ? itemSuite->GetNotifyProc(item) : nullptr;
        notifierType = kADMPreSelectionChangeNotifier;
        if (wxGetKeyState(WXK_TAB))
            text->SelectAll();
    } else if (type == wxEVT_KILL_FOCUS || (type == wxEVT_TEXT_ENTER && modifiers == 0)) {
        if (auto* text = dynamic_cast<wxTextCtrl*>(item)) {
            if (text->IsModified())
                text->DiscardEdits();
            if (type == wxEVT_TEXT_ENTER)
                QueueFocusHiddenPanel(dialog, text);
        }
    }

    notifier.item = item;
    notifier.dialog = dialog;
    notifier.type = notifierType;
    if (dialogProc)
        dialogProc(dialog, &notifier);
    if (itemProc)
        itemProc(item, &notifier);

    if (button && item) {
        item->Refresh();
        FocusHiddenPanel(dialog);
    }
}

void jovADMDialogSuite5::HandleKeyDownEvent(wxKeyEvent& event)
{
    wxDialog* dialog = DialogOf(event);
    if (!dialog) {
        event.Skip();
        return;
    }

    // The current mouse state; the keyboard part is the event's own, which is
    // the state of the keys when this key went down.
    wxMouseEvent mouse;
    FillCurrentState(mouse);
    mouse.SetShiftDown(event.ShiftDown());
    mouse.SetControlDown(event.ControlDown());
    mouse.SetAltDown(event.AltDown());
    mouse.SetMetaDown(event.MetaDown());
    uint32_t modifiers = GetModifiersFromMouseState(mouse);

    if (modifiers != 0) {
        // With a modifier held over a custom item while another custom item has
        // the focus, the item under the pointer hears of the new modifiers and
        // takes the focus.
        const wxPoint pointer = wxGetMousePosition();
        auto* under = dynamic_cast<jovCustomCtrl*>(wxFindWindowAtPoint(pointer));
        if (under && dynamic_cast<jovCustomCtrl*>(wxWindow::FindFocus())) {
            wxMouseEvent motion(mouse);
            motion.SetEventType(wxEVT_MOTION);
            motion.SetEventObject(under);
            const wxPoint local = under->ScreenToClient(pointer);
            motion.m_x = local.x;
            motion.m_y = local.y;
            under->GetEventHandler()->ProcessEvent(motion);
            under->SetFocusFromKbd();
        }
    }

    wxControl* item = dynamic_cast<wxControl*>(event.GetEventObject());
    ADMDialogTrackProc dialogTrack = GetTrackProc(dialog);

    const int key = event.GetKeyCode();
    const ADMTrackerKey translated = ADMTranslateTrackerKey(key, event.GetRawKeyCode(), modifiers);
    const int32_t code = translated.code;
    modifiers = translated.modifiers;
    if (code < 0) {
        event.Skip();
        return;
    }
    const bool enter = code == WXK_RETURN || code == 3;
    const bool plainEnter = enter && modifiers == 0;
    if (code == WXK_ESCAPE || plainEnter)
        event.Skip(); // the toolkit's own Escape and default-button handling also run

    if (auto* text = dynamic_cast<wxTextCtrl*>(event.GetEventObject())) {
        event.Skip();
        // Typing belongs to the text control.
        if (modifiers == 0 && (key == WXK_DELETE || key == WXK_NUMPAD_DELETE || (key >= 32 && key <= 127)))
            return;
        if (text->HasFlag(wxTE_MULTILINE)) {
            if (enter) {
                event.Skip(false);
                text->AppendText("\n");
                return;
            }
            if (code == WXK_TAB) {
                event.Skip(false);
                text->AppendText("\t");
                return;
            }
        }
        if (plainEnter || code == WXK_ESCAPE) {
            if (plainEnter) {
                if (text->HasFlag(wxTE_PROCESS_ENTER)) {
                    event.Skip(false);
                    if (dialog->GetAffirmativeId() != wxID_NONE) {
                        wxCommandEvent press(wxEVT_BUTTON, dialog->GetAffirmativeId());
                        wxWindow* target = dialog->FindWindow(dialog->GetAffirmativeId());
                        press.SetEventObject(target ? target : dialog);
                        dialog->GetEventHandler()->ProcessEvent(press);
                    }
                }
            } else if (dialog->GetEscapeId() == wxID_NONE) {
                event.Skip(false);
            }
            QueueFocusHiddenPanel(dialog, text);
        }
        const uint32_t withoutCaps = modifiers & ~static_cast<uint32_t>(kADMCapsLockOnModifier);
        if (code != WXK_TAB && event.IsKeyInCategory(WXK_CATEGORY_CUT | WXK_CATEGORY_NAVIGATION) &&
            (withoutCaps == 0 || withoutCaps == kADMShiftKeyModifier ||
             withoutCaps == kADMControlKeyModifier || withoutCaps == kADMAltKeyModifier))
            return; // the text control moves its caret or deletes
    }

    jovADMTracker tracker;
    InitTracker(&tracker, nullptr, &mouse);
    tracker.time = static_cast<uint32_t>(event.GetTimestamp());
    tracker.action = kADMKeyDownAction;
    tracker.mouseState = kADMMouseNormal;
    tracker.modifiers = modifiers;
    tracker.virtualKey = tracker.character = static_cast<uint16_t>(code);

    if (item && item->IsEnabled()) {
        tracker.handler = item->GetEventHandler();
        bool handled = false;
        jovADMItemSuite* itemSuite = ItemSuiteOf(dialog);
        if (ADMItemTrackProc itemTrack = itemSuite ? itemSuite->GetTrackProc(item) : nullptr)
            handled = itemTrack(item, &tracker) == 1;
        if (!item->IsShown() || !item->IsEnabled())
            event.Skip(false);
        if (handled)
            return;
    }

    tracker.handler = dialog->GetEventHandler();
    if (dialogTrack)
        dialogTrack(dialog, &tracker);

    if (dialog->GetAffirmativeId() != wxID_NONE)
        return;
    if (item && (!item->IsShown() || !item->IsEnabled()))
        event.Skip(false);
    if (enter)
        event.Skip(false);
}

void jovADMDialogSuite5::HandleNavKeyEvent(wxNavigationKeyEvent& event)
{
    wxDialog* dialog = DialogOf(event);
    const std::vector<int32_t> order = GetTabOrder(dialog);
    if (order.empty()) {
        event.Skip(); // the toolkit's own navigation
        return;
    }
    // The toolkit sets the direction from Shift for a Tab key; it also covers
    // navigation asked for by code.
    const bool backward = !event.GetDirection();
    std::optional<int32_t> focusedId;
    if (wxWindow* focused = wxWindow::FindFocus())
        focusedId = focused->GetId();
    const size_t start = ADMTabStartPosition(order, focusedId, backward);
    if (wxControl* next = FindFirstEnabledItem(dialog, start, order))
        next->SetFocus();
}

wxControl* jovADMDialogSuite5::FindFirstEnabledItem(wxDialog* dialog, size_t start,
                                                    const std::vector<int32_t>& tabOrder)
{
    const int pos = ADMFirstUsableTabPosition(tabOrder, start, [&](int32_t id) {
        wxControl* item = GetItem(dialog, id);
        return item && item->IsEnabled();
    });
    return pos < 0 ? nullptr : GetItem(dialog, tabOrder[static_cast<size_t>(pos)]);
}

void jovADMDialogSuite5::FocusHiddenPanel(wxDialog* dialog)
{
    if (wxPanel* panel = GetHiddenPanel(dialog))
        panel->SetFocus();
}

wxPanel* jovADMDialogSuite5::GetHiddenPanel(wxDialog* dialog)
{
    auto found = m_hiddenPanels.find(dialog);
    return found == m_hiddenPanels.end() ? nullptr : found->second;
}
