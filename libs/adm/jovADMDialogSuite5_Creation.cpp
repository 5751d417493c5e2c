// jovADMDialogSuite5: creating, running and destroying dialogs, and their items.
#include "libs/adm/jovADMDialogSuite5.h"

#include "libs/adm/ADMActiveWindow.h"
#include "libs/adm/DataWrapper.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovComboCtrl.h"
#include "libs/adm/jovCustomCtrl.h"
#include "libs/adm/jovDialogWin.h"

#include <cstdio>
#include <cstring>
#include <wx/checkbox.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/scrolbar.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/toplevel.h>
#include <wx/xrc/xmlres.h>

namespace {

const char kHiddenPanelName[] = "jovADM_hidden_panel";

// A parent made by NewActiveWindowProxy: it carries the host window's native
// window but, unlike the host's own window object, was never created and so
// is not among the toolkit's top-level windows.
bool IsHostWindowProxy(wxWindow* window)
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(window);
    if (!top)
        return false;
    // Without a known host window nothing counts as a proxy, so no parent is deleted by mistake.
    WXWidget host = GetCachedActiveWindow();
    // The host's own window object can have the same native handle; its place in the toolkit's
    // top-level list is what sets it apart from a proxy.
    return host && top->GetHandle() == host && !wxTopLevelWindows.Find(top);
}

// Erasing a key that is absent does nothing, so a dialog need not have an entry in each map.
template <typename Map> void Forget(Map& map, wxDialog* dialog)
{
    map.erase(dialog);
}

} // namespace

// Loads a dialog by name, or by its ID when the name is null, and registers it with the suite. The
// dialog comes back hidden unless its resource or the init proc shows it; null means that loading
// failed and nothing was registered.
wxDialog* jovADMDialogSuite5::Create(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t /*style*/,
                                     ADMDialogInitProc initProc, ADMDialogDestroyProc destroyProc,
                                     void* userData, int32_t /*options*/, wxDialog* parent)
{
    char resourceName[256];
    if (name) {
        // Names longer than 255 bytes are cut. strncpy adds no terminator in that case, so the
        // next line sets it.
        std::strncpy(resourceName, name, sizeof resourceName - 1);
        resourceName[sizeof resourceName - 1] = '\0';
    } else {
        // A dialog without a name is looked up by its number written out, so ID 128 loads the
        // resource called "128".
        std::snprintf(resourceName, sizeof resourceName, "%d", static_cast<int>(dialogID));
    }

    // Only constructed here; LoadDialog creates the actual window from the resource.
    auto* dialog = new jovDialogWin();
    wxWindow* parentWindow = parent;
    // Remembers a proxy made here separately from the parent, so that a failed load deletes the
    // proxy and never a parent supplied by the caller.
    wxTopLevelWindow* proxy = nullptr;
    if (!parentWindow)
        parentWindow = proxy = NewActiveWindowProxy();

    // The loader is looked up now: the plug-in shell swaps it for each call.
    if (!wxXmlResource::Get()->LoadDialog(dialog, parentWindow, wxString(resourceName))) {
        wxLogError("Error loading dialog");
        delete dialog;
        // Null when the caller supplied a parent, and then this does nothing.
        delete proxy;
        return nullptr;
    }

    // The tables are filled before the init proc runs, so the proc finds its dialog already
    // registered and what it changes there is not overwritten afterwards.
    m_plugins[dialog] = plugin;
    // The panel has no size and therefore does not show. Being a child of the dialog, it would
    // also go away with it.
    m_hiddenPanels[dialog] =
        new wxPanel(dialog, wxID_ANY, wxPoint(0, 0), wxSize(0, 0), wxBORDER_NONE, kHiddenPanelName);
    m_userData[dialog] = userData;
    m_destroyProcs[dialog] = destroyProc;

    // The init proc runs before any binding exists, so what it sets raises no
    // notifiers.
    if (initProc)
        initProc(dialog);

    // From here on user actions reach the suite's handlers.
    BindDialogEvents(dialog);
    return dialog;
}

// Connects the dialog's events to the suite's handlers. Each binding carries a DataWrapper naming
// the dialog, because one suite serves many dialogs and the handlers must know which one an event
// belongs to.
void jovADMDialogSuite5::BindDialogEvents(wxDialog* dialog)
{
    // Accepts any source ID, so command events that climb from child controls are caught at the
    // dialog. The toolkit owns the user data of a binding and deletes it with that binding, hence
    // a new wrapper for each one.
    auto bindAny = [&](auto type, auto handler) {
        dialog->Bind(type, handler, this, wxID_ANY, wxID_ANY, new DataWrapper(dialog));
    };
    // Accepts only events that carry the dialog's own ID, so the same kinds of event from other
    // windows are left out.
    auto bindOwn = [&](auto type) {
        dialog->Bind(type, &jovADMDialogSuite5::HandleEvent, this, dialog->GetId(), wxID_ANY,
                     new DataWrapper(dialog));
    };
    // The character hook reaches the dialog before the focused control sees the key, so the suite
    // can act on it first.
    bindAny(wxEVT_CHAR_HOOK, &jovADMDialogSuite5::HandleKeyDownEvent);
    bindAny(wxEVT_NAVIGATION_KEY, &jovADMDialogSuite5::HandleNavKeyEvent);

    bindAny(wxEVT_LEFT_UP, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_BUTTON, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_CHECKBOX, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_RADIOBUTTON, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_COMBOBOX, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_CHOICE, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_SLIDER, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_TEXT, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_TEXT_ENTER, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_SCROLL_THUMBTRACK, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_SCROLL_THUMBRELEASE, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_SCROLL_CHANGED, &jovADMDialogSuite5::HandleEvent);

    bindOwn(wxEVT_SIZE);
    bindOwn(wxEVT_MOVE);
    bindOwn(wxEVT_ACTIVATE);
    bindOwn(wxEVT_SHOW);

    // Clipboard and child focus events are command events and climb to the dialog, so one binding
    // covers the controls inside it.
    bindAny(wxEVT_TEXT_COPY, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_TEXT_CUT, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_TEXT_PASTE, &jovADMDialogSuite5::HandleEvent);
    bindAny(wxEVT_CHILD_FOCUS, &jovADMDialogSuite5::HandleEvent);

    // Losing focus is not a command event and stays with the control, so each text control among
    // the direct children is bound by itself.
    for (wxWindow* child : dialog->GetChildren())
        if (dynamic_cast<wxTextCtrl*>(child))
            BindFocusLost(dialog, child);
}

// Bound on the control, while the wrapper still names the dialog, so the handler can find the
// right tables.
void jovADMDialogSuite5::BindFocusLost(wxDialog* dialog, wxWindow* text)
{
    text->Bind(wxEVT_KILL_FOCUS, &jovADMDialogSuite5::HandleEvent, this, wxID_ANY, wxID_ANY,
               new DataWrapper(dialog));
}

// Creates a dialog, runs it until it is ended, destroys it and answers the ID it ended with. The
// parent is disabled for the length of the run and is enabled and raised afterwards.
int32_t jovADMDialogSuite5::Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                                  ADMDialogInitProc initProc, ADMDialogDestroyProc destroyProc,
                                  void* userData, int32_t options, wxDialog* parent)
{
    // Without an explicit parent, a dialog started from within a modal run is placed over the one
    // running now.
    if (!parent && !m_modalStack.empty())
        parent = m_modalStack.back();
    wxDialog* dialog =
        Create(plugin, name, dialogID, style, initProc, destroyProc, userData, options, parent);
    if (!dialog)
        return 0; // nothing shown; stack and parent untouched

    // Pushed before ShowModal, because handlers that run inside it may start another modal dialog,
    // which looks for its parent here.
    m_modalStack.push_back(dialog);
    if (parent)
        parent->Enable(false);

    int32_t result = dialog->ShowModal();
    // A cancelled run reports the dialog's own escape ID when there is one: with an escape ID of
    // 2, pressing Escape makes Modal answer 2 and not wxID_CANCEL.
    if (result == wxID_CANCEL && dialog->GetEscapeId() != wxID_NONE)
        result = dialog->GetEscapeId();

    // The result has been read by now; the dialog must not be used after this call.
    Destroy(dialog);
    if (!m_modalStack.empty())
        m_modalStack.pop_back();
    if (parent) {
        parent->Enable(true);
        parent->Raise();
    }
    return result;
}

int32_t jovADMDialogSuite5::PopupModal(SPPlugin*, const char*, int32_t, ADMDialogInitProc,
                                       ADMDialogDestroyProc, void*, int32_t)
{
    return 0;
}

// For a dialog that the caller already holds: the caller must still destroy it, and no parent is
// disabled by the suite.
int32_t jovADMDialogSuite5::DisplayAsModal(wxDialog* dialog)
{
    return dialog ? dialog->ShowModal() : 0;
}

int32_t jovADMDialogSuite5::EndModal(wxDialog* dialog, int32_t itemID, int32_t force)
{
    if (!dialog)
        return 0;
    // A refused validation leaves the dialog open and answers 0, so the user can correct the
    // input.
    if (force == 0 && !dialog->Validate())
        return 0;
    // The item ID becomes the result of ShowModal, so ending with 7 makes Modal answer 7.
    dialog->EndModal(itemID);
    return 1;
}

// Takes a dialog apart in a fixed order: destroy proc, proxy parent, hidden panel, table entries
// and finally the window. The proc runs first so that it still finds the dialog's items and user
// data in place.
void jovADMDialogSuite5::Destroy(wxDialog* dialog)
{
    if (!dialog)
        return;
    if (ADMDialogDestroyProc proc = GetDestroyProc(dialog))
        proc(dialog);

    // Only a proxy is deleted with its dialog; a parent supplied by the caller is left as it is.
    wxWindow* parent = dialog->GetParent();
    if (IsHostWindowProxy(parent)) {
        // The proxy destroys its children and lets go of the host's window;
        // the dialog is destroyed below on its own.
        parent->RemoveChild(dialog);
        dialog->SetParent(nullptr);
        delete parent;
    }

    // Has to come before ForgetDialog, which drops the entry that leads to the panel.
    if (wxPanel* panel = GetHiddenPanel(dialog))
        panel->Destroy();
    ForgetDialog(dialog);
    // The toolkit deletes a top-level window later, once pending events are done, so a dialog can
    // be destroyed from its own handler.
    dialog->Destroy();
}

// Every entry of the dialog goes: a later dialog allocated at the same address
// must not inherit this one's procs, tab order or default focus item.
void jovADMDialogSuite5::ForgetDialog(wxDialog* dialog)
{
    Forget(m_notifyProcs, dialog);
    Forget(m_destroyProcs, dialog);
    Forget(m_userData, dialog);
    Forget(m_trackProcs, dialog);
    Forget(m_plugins, dialog);
    Forget(m_tabOrders, dialog);
    Forget(m_defaultFocusItems, dialog);
    Forget(m_hiddenPanels, dialog);
}

void jovADMDialogSuite5::Show(wxDialog* dialog, int32_t show)
{
    if (!dialog)
        return;
    if (show) {
        // Disables the other top-level windows while the dialog is being shown. They are enabled
        // again when the block ends, so the dialog stays modeless.
        wxWindowDisabler disabler(dialog);
        dialog->Show(true);
        dialog->Refresh();
    } else {
        dialog->Show(false);
        dialog->Refresh();
    }
}

void jovADMDialogSuite5::BringToFront(wxDialog* dialog)
{
    if (dialog)
        dialog->Raise();
}

// Lets code raise a notification without a toolkit event behind it.
void jovADMDialogSuite5::SendNotify(wxDialog* dialog, const char* notifierType)
{
    ADMDialogNotifyProc proc = GetNotifyProc(dialog);
    if (!proc)
        return;
    // Lives on the stack, so the proc must not keep the pointer after it returns.
    jovADMNotifier notifier;
    notifier.dialog = dialog;
    notifier.type = notifierType;
    proc(dialog, &notifier);
}

// Creates a control of the type named by the plug-in, runs its init proc and attaches its user
// data. An unknown type, a missing type or having neither parent nor dialog raises an assertion
// and answers null.
wxControl* jovADMDialogSuite5::CreateItem(wxDialog* dialog, int32_t itemID, const char* itemType,
                                          const _t_ADMRect* bounds, ADMItemInitProc initProc, void* userData,
                                          int32_t style, wxControl* parent)
{
    // A given parent control takes precedence; otherwise the item is placed directly on the
    // dialog.
    wxWindow* parentWindow = parent ? static_cast<wxWindow*>(parent) : dialog;
    if (!parentWindow || !itemType) {
        wxFAIL_MSG("Unknown item type");
        return nullptr;
    }
    wxPoint pos = wxDefaultPosition;
    wxSize size = wxDefaultSize;
    if (bounds) {
        // The bounds hold edges, not a size: left 10 and right 110 give a width of 100. Without
        // bounds the toolkit chooses position and size.
        pos = wxPoint(bounds->left, bounds->top);
        size = wxSize(bounds->right - bounds->left, bounds->bottom - bounds->top);
    }
    const std::string type(itemType);
    wxControl* item = nullptr;
    if (type == "ADM User Type") {
        auto* custom = new jovCustomCtrl();
        // Style 0 means no border here, whereas the other types get their style unchanged.
        custom->Create(parentWindow, itemID, pos, size, style ? style : wxBORDER_NONE);
        item = custom;
    } else if (type == "ADM Text Static Type" || type == "ADM Picture Push Button Type") {
        item = new wxStaticText(parentWindow, itemID, wxEmptyString, pos, size, style);
    } else if (type == "ADM Text Edit Type") {
        item = new wxTextCtrl(parentWindow, itemID, wxEmptyString, pos, size, style);
        // The pass over the children in BindDialogEvents misses controls added later, so a text
        // control gets its focus binding here.
        if (dialog)
            BindFocusLost(dialog, item);
    } else if (type == "ADM Text Check Box Type") {
        item = new wxCheckBox(parentWindow, itemID, wxEmptyString, pos, size, style);
    } else if (type == "ADM Scrollbar Type") {
        item = new wxScrollBar(parentWindow, itemID, pos, size, style);
    } else if (type == "ADM Slider Type") {
        // Starts at 0 with a range of 0 to 100; an init proc can change both.
        item = new wxSlider(parentWindow, itemID, 0, 0, 100, pos, size, style | wxSL_HORIZONTAL);
    } else if (type == "ADM Popup Menu Type") {
        // Made in two steps like the custom control, and the popup is set up only once the window
        // exists.
        auto* combo = new jovComboCtrl();
        combo->Create(parentWindow, itemID, wxEmptyString, pos, size, style);
        EnsureComboPopup(combo);
        item = combo;
    } else {
        wxFAIL_MSG("Unknown item type");
        return nullptr;
    }
    // The name is the ID in decimal, so item 12 is named "12", the form GetItem uses for its
    // lookup.
    item->SetName(wxString::Format("%d", static_cast<int>(itemID)));
    if (initProc)
        initProc(item);
    // Attached after the init proc, so it replaces client data the proc may have set; a null
    // pointer leaves that data in place.
    if (userData)
        item->SetClientData(userData);
    return item;
}

// A child window is deleted at once, so the caller's pointer is invalid afterwards.
void jovADMDialogSuite5::DestroyItem(wxDialog*, wxControl* item)
{
    if (item)
        item->Destroy();
}

wxControl* jovADMDialogSuite5::GetItem(wxDialog* dialog, int32_t itemID)
{
    if (!dialog)
        return nullptr;
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(itemID));
    // The resource system takes a name made only of digits as the ID itself, so "12" gives 12.
    // That finds items from the XML resource as well as those that CreateItem made with the plain
    // number.
    const int id = wxXmlResource::DoGetXRCID(text, wxID_NONE);
    wxWindow* found = dialog->FindWindow(id);
    // A window that is not a control is handed back as it is.
    return reinterpret_cast<wxControl*>(found);
}

// Siblings follow the order in which they were added to their parent. The step does not skip over
// windows that are not controls; such a neighbour gives null.
wxControl* jovADMDialogSuite5::GetNextItem(wxDialog*, wxControl* item)
{
    return item ? dynamic_cast<wxControl*>(item->GetNextSibling()) : nullptr;
}

// The mirror of GetNextItem, with null before the first sibling or when the neighbour is not a
// control.
wxControl* jovADMDialogSuite5::GetPreviousItem(wxDialog*, wxControl* item)
{
    return item ? dynamic_cast<wxControl*>(item->GetPrevSibling()) : nullptr;
}
