// jovADMDialogSuite5: the per-dialog tables, window properties, default and
// cancel items, tab order, timers, and the operations that do nothing here.
#include "libs/adm/jovADMDialogSuite5.h"

#include "libs/adm/ADMText.h"
#include "libs/adm/ADMWindowHelpers.h"
#include "libs/adm/jovADMDialogTimer.h"

#include <string>
#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/log.h>

namespace {

// Searches with find rather than operator[], so asking about an unknown dialog adds no entry to
// the table. The answer is then a value-initialized one: null for the pointer tables, an empty
// vector for m_tabOrders.
template <typename Map> typename Map::mapped_type Lookup(const Map& map, wxDialog* dialog)
{
    auto found = map.find(dialog);
    return found == map.end() ? typename Map::mapped_type{} : found->second;
}

// 0 means no item and is kept as the toolkit's "none".
int ToToolkitId(int32_t itemID)
{
    return itemID == 0 ? wxID_NONE : itemID;
}

int32_t FromToolkitId(int id)
{
    // Only wxID_NONE becomes 0. A dialog whose escape id was never set still holds wxID_ANY, so
    // GetCancelItemID answers -1 for it, not 0.
    return id == wxID_NONE ? 0 : id;
}

} // namespace

// The affirmative id does more than choose the Enter button: HandleEvent compares a pressed button
// with it to leave the ending of the dialog to the plug-in, and HandleKeyDownEvent sends it a
// press on Enter in some text items. It is stored even when no item has that id; the default mark
// needs an item that is a wxButton.
void jovADMDialogSuite5::SetDefaultItemID(wxDialog* dialog, int32_t itemID)
{
    if (!dialog)
        return;
    const int id = ToToolkitId(itemID);
    dialog->SetAffirmativeId(id);
    if (id == wxID_NONE)
        return;
    if (auto* button = dynamic_cast<wxButton*>(GetItem(dialog, id)))
        button->SetDefault();
}

int32_t jovADMDialogSuite5::GetDefaultItemID(wxDialog* dialog)
{
    return dialog ? FromToolkitId(dialog->GetAffirmativeId()) : 0;
}

// Item 0 sets wxID_NONE, which stops Escape from closing the dialog; HandleKeyDownEvent then also
// keeps an Escape typed in a text item from the toolkit.
void jovADMDialogSuite5::SetCancelItemID(wxDialog* dialog, int32_t itemID)
{
    if (dialog)
        dialog->SetEscapeId(ToToolkitId(itemID));
}

int32_t jovADMDialogSuite5::GetCancelItemID(wxDialog* dialog)
{
    return dialog ? FromToolkitId(dialog->GetEscapeId()) : 0;
}

// Only records the item; the focus does not move here.
void jovADMDialogSuite5::SetDefaultFocusItem(wxDialog* dialog, wxControl* item)
{
    m_defaultFocusItems[dialog] = item;
}

wxControl* jovADMDialogSuite5::GetDefaultFocusItem(wxDialog* dialog)
{
    return Lookup(m_defaultFocusItems, dialog);
}

void jovADMDialogSuite5::SetTabOrder(wxDialog* dialog, const int32_t* itemIDs, int32_t count)
{
    // A null array or a count of 0 or less leaves an empty order, and HandleNavKeyEvent then falls
    // back to the toolkit's own navigation. Otherwise the ids are copied, so the caller may free
    // its array.
    if (!itemIDs || count <= 0)
        m_tabOrders[dialog].clear();
    else
        m_tabOrders[dialog].assign(itemIDs, itemIDs + count);
}

std::vector<int32_t> jovADMDialogSuite5::GetTabOrder(wxDialog* dialog)
{
    return Lookup(m_tabOrders, dialog);
}

// HandleEvent looks the proc up anew for each event, so a replacement takes effect from the next
// one; null ends the dialog's notifications, while those of its items go on.
void jovADMDialogSuite5::SetNotifyProc(wxDialog* dialog, ADMDialogNotifyProc proc)
{
    m_notifyProcs[dialog] = proc;
}

ADMDialogNotifyProc jovADMDialogSuite5::GetNotifyProc(wxDialog* dialog)
{
    return Lookup(m_notifyProcs, dialog);
}

// HandleKeyDownEvent calls this proc after the item's own track proc, and not at all when that one
// answered 1.
void jovADMDialogSuite5::SetTrackProc(wxDialog* dialog, ADMDialogTrackProc proc)
{
    m_trackProcs[dialog] = proc;
}

ADMDialogTrackProc jovADMDialogSuite5::GetTrackProc(wxDialog* dialog)
{
    return Lookup(m_trackProcs, dialog);
}

void jovADMDialogSuite5::SetDestroyProc(wxDialog* dialog, ADMDialogDestroyProc proc)
{
    m_destroyProcs[dialog] = proc;
}

ADMDialogDestroyProc jovADMDialogSuite5::GetDestroyProc(wxDialog* dialog)
{
    return Lookup(m_destroyProcs, dialog);
}

void jovADMDialogSuite5::SetUserData(wxDialog* dialog, void* userData)
{
    m_userData[dialog] = userData;
}

void* jovADMDialogSuite5::GetUserData(wxDialog* dialog)
{
    return Lookup(m_userData, dialog);
}

SPPlugin* jovADMDialogSuite5::GetPluginRef(wxDialog* dialog)
{
    return Lookup(m_plugins, dialog);
}

int32_t jovADMDialogSuite5::GetID(wxDialog* dialog)
{
    return dialog ? dialog->GetId() : 0;
}

void* jovADMDialogSuite5::GetWindowRef(wxDialog* dialog)
{
    return dialog ? static_cast<void*>(dialog->GetHandle()) : nullptr;
}

const char* jovADMDialogSuite5::GetDialogName(wxDialog* dialog)
{
    // Valid until the next call of this operation.
    static std::string name;
    // The string is shared by all dialogs and keeps its old content between calls; clearing it
    // first makes a null dialog or a failed conversion answer "" instead of the previous name.
    name.clear();
    if (dialog) {
        const wxCharBuffer narrow = dialog->GetName().mb_str(*wxConvCurrent);
        // A std::string must not be assigned from a null pointer, which a failed conversion can
        // give.
        if (narrow.data())
            name = narrow.data();
    }
    return name.c_str();
}

void jovADMDialogSuite5::SetText(wxDialog* dialog, const char* text)
{
    if (dialog)
        dialog->SetTitle(DecodeADMText(text));
}

void jovADMDialogSuite5::GetText(wxDialog* dialog, char* buffer, int32_t length)
{
    if (dialog)
        EncodeADMText(dialog->GetTitle(), buffer, length);
    else if (buffer && length > 0)
        buffer[0] = '\0';
}

int32_t jovADMDialogSuite5::GetTextLength(wxDialog* dialog)
{
    return dialog ? static_cast<int32_t>(dialog->GetTitle().length()) : 0;
}

void jovADMDialogSuite5::GetBoundsRect(wxDialog* dialog, _t_ADMRect* rect)
{
    if (rect)
        GetWindowBoundsRect(dialog, *rect);
}

void jovADMDialogSuite5::SetBoundsRect(wxDialog* dialog, const _t_ADMRect* rect)
{
    if (rect)
        SetWindowBoundsRect(dialog, *rect);
}

void jovADMDialogSuite5::GetLocalRect(wxDialog* dialog, _t_ADMRect* rect)
{
    if (rect)
        GetClientLocalRect(dialog, *rect);
}

void jovADMDialogSuite5::SetLocalRect(wxDialog* dialog, const _t_ADMRect* rect)
{
    // Only the size of the rect counts, its position is dropped: left 10, top 20, right 210,
    // bottom 120 gives a client area of 200 by 100.
    if (dialog && rect)
        dialog->SetClientSize(rect->right - rect->left, rect->bottom - rect->top);
}

void jovADMDialogSuite5::Move(wxDialog* dialog, int32_t h, int32_t v)
{
    SetWindowPosition(dialog, h, v);
}

void jovADMDialogSuite5::Size(wxDialog* dialog, int32_t width, int32_t height)
{
    ResizeWindow(dialog, width, height);
}

void jovADMDialogSuite5::SetMinWidth(wxDialog* dialog, int32_t width)
{
    // The toolkit sets both limits at once, so the other one is read back and passed on. From (-1,
    // -1), meaning no limits, a width of 300 gives (300, -1), and a later SetMinHeight of 200
    // gives (300, 200). The three setters below work the same way.
    if (dialog)
        dialog->SetMinSize(wxSize(width, dialog->GetMinSize().GetHeight()));
}

void jovADMDialogSuite5::SetMinHeight(wxDialog* dialog, int32_t height)
{
    if (dialog)
        dialog->SetMinSize(wxSize(dialog->GetMinSize().GetWidth(), height));
}

void jovADMDialogSuite5::SetMaxWidth(wxDialog* dialog, int32_t width)
{
    if (dialog)
        dialog->SetMaxSize(wxSize(width, dialog->GetMaxSize().GetHeight()));
}

void jovADMDialogSuite5::SetMaxHeight(wxDialog* dialog, int32_t height)
{
    if (dialog)
        dialog->SetMaxSize(wxSize(dialog->GetMaxSize().GetWidth(), height));
}

int32_t jovADMDialogSuite5::GetMinWidth(wxDialog* dialog)
{
    // For a null dialog the answer is -1, the same value the toolkit uses for no limit.
    return dialog ? dialog->GetMinSize().GetWidth() : -1;
}

int32_t jovADMDialogSuite5::GetMinHeight(wxDialog* dialog)
{
    return dialog ? dialog->GetMinSize().GetHeight() : -1;
}

int32_t jovADMDialogSuite5::GetMaxWidth(wxDialog* dialog)
{
    return dialog ? dialog->GetMaxSize().GetWidth() : -1;
}

int32_t jovADMDialogSuite5::GetMaxHeight(wxDialog* dialog)
{
    return dialog ? dialog->GetMaxSize().GetHeight() : -1;
}

int32_t jovADMDialogSuite5::GetDialogStyle(wxDialog* dialog)
{
    return dialog ? static_cast<int32_t>(dialog->GetWindowStyleFlag()) : 0;
}

void jovADMDialogSuite5::SetDialogStyle(wxDialog* dialog, int32_t style)
{
    // Replaces the whole set of toolkit flags; to change one flag, start from the value of
    // GetDialogStyle.
    if (dialog)
        dialog->SetWindowStyleFlag(style);
}

_t_ADMRGBColor jovADMDialogSuite5::GetDialogBackgroundColour(wxDialog* dialog)
{
    _t_ADMRGBColor colour{0, 0, 0};
    if (!dialog)
        return colour;
    const wxColour c = dialog->GetBackgroundColour();
    // Multiplying by 257 spreads 0 to 255 over the full 0 to 65535: 255 gives 65535 and 128 gives
    // 32896. The setter's shift by 8 undoes it exactly, as 32896 >> 8 is 128.
    colour.red = static_cast<uint16_t>(c.Red() * 257);
    colour.green = static_cast<uint16_t>(c.Green() * 257);
    colour.blue = static_cast<uint16_t>(c.Blue() * 257);
    return colour;
}

void jovADMDialogSuite5::SetDialogBackgroundColour(wxDialog* dialog, _t_ADMRGBColor colour)
{
    if (!dialog)
        return;
    dialog->SetBackgroundColour(
        wxColour(colour.red >> 8, colour.green >> 8, colour.blue >> 8, wxALPHA_OPAQUE));
    dialog->ClearBackground();
}

void jovADMDialogSuite5::Enable(wxDialog* dialog, int32_t enable)
{
    EnableWindowAndRefresh(dialog, enable);
}

int32_t jovADMDialogSuite5::IsEnabled(wxDialog* dialog)
{
    // Asks for the dialog's own flag, so a disabled parent does not make the answer 0.
    return dialog && dialog->IsThisEnabled() ? 1 : 0;
}

int32_t jovADMDialogSuite5::IsVisible(wxDialog* dialog)
{
    return dialog && dialog->IsShown() ? 1 : 0;
}

void jovADMDialogSuite5::Invalidate(wxDialog* dialog)
{
    if (dialog)
        dialog->Refresh(true);
}

void jovADMDialogSuite5::InvalidateRect(wxDialog* dialog, const _t_ADMRect* rect)
{
    if (rect)
        InvalidateWindowRect(dialog, *rect);
}

void jovADMDialogSuite5::Update(wxDialog* dialog, bool yield)
{
    UpdateWindowAndYield(dialog, yield ? 1 : 0);
}

float jovADMDialogSuite5::GetDisplayScale(wxDialog*)
{
    return 1.0f;
}

wxTimer* jovADMDialogSuite5::CreateTimer(wxDialog* dialog, uint32_t milliseconds, uint32_t actionMask,
                                         ADMDialogTimerProc timerProc, ADMDialogTimerAbortProc abortProc,
                                         int32_t options)
{
    auto* timer = new jovADMDialogTimer(dialog, actionMask, timerProc, abortProc, options);
    // Keeps the period between 1 and INT32_MAX: 0 becomes 1, and 3000000000 becomes 2147483647.
    // Without the upper limit 4294967295 would turn into -1, which tells wxTimer to reuse its
    // earlier interval.
    const int period = milliseconds == 0 ? 1 : static_cast<int>(std::min<uint32_t>(milliseconds, INT32_MAX));
    // A failed start is only logged; the caller still gets the timer and can end it through
    // AbortTimer.
    if (!timer->Start(period, wxTIMER_CONTINUOUS))
        wxLogError("Can't start time");
    return timer;
}

void jovADMDialogSuite5::AbortTimer(wxDialog*, wxTimer* timer)
{
    // A null timer or one of another class is ignored. Abort deletes the timer, so the caller's
    // pointer is dead afterwards and must not be passed again.
    if (auto* dialogTimer = dynamic_cast<jovADMDialogTimer*>(timer))
        dialogTimer->Abort();
}

void jovADMDialogSuite5::DefaultDraw(wxDialog*, NDrawer*) {}
void jovADMDialogSuite5::DefaultNotify(wxDialog*, jovADMNotifier*) {}
int32_t jovADMDialogSuite5::DefaultTrack(wxDialog*, jovADMTracker*)
{
    return 0;
}
// The setters from here on store nothing, so their getters answer a fixed null or 0 whatever was
// set before.
void jovADMDialogSuite5::SetDrawProc(wxDialog*, ADMDialogDrawProc) {}
ADMDialogDrawProc jovADMDialogSuite5::GetDrawProc(wxDialog*)
{
    return nullptr;
}
void jovADMDialogSuite5::SetFont(wxDialog*, int32_t) {}
int32_t jovADMDialogSuite5::GetFont(wxDialog*)
{
    return 0;
}
void jovADMDialogSuite5::SetMask(wxDialog*, int32_t) {}
int32_t jovADMDialogSuite5::GetMask(wxDialog*)
{
    return 0;
}
void jovADMDialogSuite5::SetNotifierData(wxDialog*, void*) {}
void* jovADMDialogSuite5::GetNotifierData(wxDialog*)
{
    return nullptr;
}
