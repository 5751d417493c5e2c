/*
 * Shows an instrument's settings in ADM dialogs and writes each change straight into the dialog
 * object's public fields. Init fills the popups from the values the opener has set and wraps the
 * items in panes that the dialog owns. From then on Notify follows the user through ChangedItem,
 * which also ends the dialog on Ok or Cancel. The fields change while the dialog is open and are
 * not restored on Cancel, so the end code decides whether they count. The panes are freed in
 * OnDestroy or, at the latest, in the destructor.
 */
#include "plugins/colorations/instruments/InstrumentDialogs.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <wx/dialog.h>

#include <cstdlib>
#include <cstring>

namespace {

// The popups store entry indexes, so the order of these strings is part of the settings: string
// 16150 + 6, "D75", is stored as 6.
constexpr int32_t kIlluminantStrings = 16150; // "A" .. "D75"
constexpr int32_t kObserverStrings = 16160;   // "2°", "10°"
constexpr int32_t kPortStrings = 16190;       // "COM1" .. "COM4"
constexpr const char* kSpeeds[] = {"300", "600", "1200", "2400", "4800", "9600", "19200"};
constexpr int32_t kDefaultSpeedEntry = 5; // "9600"

void StyleDialog(wxDialog* dialog, int32_t firstLabel, int32_t secondLabel, int32_t separator)
{
    ApplyDialogLook(dialog, {firstLabel, secondLabel}, separator, kInstrumentSeparatorColor);
}

// Centred on the opener.
void FinishDialog(wxDialog* dialog, const _t_ADMRect& bounds, PushButtonPane*& ok, PushButtonPane*& cancel)
{
    SetDialogButtons(dialog, ok, cancel);
    CenterDialogOnRect(dialog, bounds);
}

// Replaces the popup's entries with count resource strings and selects one. Entry i shows string
// firstString + i, so an entry's index is the value the dialogs store. The caller owns the pane;
// an item the dialog lacks gives null, which DeletePanes can delete as well.
PopupPane* FillPopup(wxDialog* dialog, int32_t id, int32_t firstString, int32_t count, int32_t selected)
{
    wxControl* popup = sADMDialog.GetItem(dialog, id);
    if (popup == nullptr)
        return nullptr;
    ClearPopupEntries(popup);
    for (int32_t i = 0; i < count; ++i)
        InsertPopupEntryFromResource(popup, firstString + i, i, nullptr, 0);
    auto* pane = new PopupPane(popup, selected, nullptr);
    SelectPopupEntry(popup, selected);
    return pane;
}

jovADMEntry* ActiveEntry(wxControl* item)
{
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    return list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
}

// Answers -1 when the item is null, has no list or has no active entry.
int32_t ActiveIndex(wxControl* item)
{
    jovADMEntry* active = ActiveEntry(item);
    return active ? jovADMEntrySuite().GetIndex(active) : -1;
}

// The notified item's id when the user changed it, else 0. "Ok" (1) ends the dialog with
// 1 once the dialog validates, "Cancel" (2) with 2 without validation.
int32_t ChangedItem(wxDialog* dialog, jovADMNotifier* notifier, wxControl*& item)
{
    // item is filled in even when the answer is 0; the callers use it only under one of their own
    // ids, where it cannot be null.
    item = jovADMNotifierSuite2().GetItem(notifier);
    if (item == nullptr || !jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier))
        return 0;
    const int32_t id = sADMItem.GetID(item);
    if (id == 1 || id == 2)
        sADMDialog.EndModal(dialog, id, id == 2 ? 1 : 0);
    // After Ok or Cancel the id is still answered; the callers have no case for 1 or 2, so no
    // field changes.
    return id;
}

} // namespace

Colorationsi1ConfigDialog::~Colorationsi1ConfigDialog()
{
    DeletePanes();
}

void Colorationsi1ConfigDialog::DeletePanes()
{
    delete m_okPane;
    delete m_cancelPane;
    delete m_illuminantPopup;
    delete m_observerPopup;
    delete m_uvFilterBox;
    // OnDestroy and the destructor both come here; with the pointers null the second run deletes
    // nothing.
    m_okPane = m_cancelPane = nullptr;
    m_illuminantPopup = m_observerPopup = nullptr;
    m_uvFilterBox = nullptr;
}

int32_t Colorationsi1ConfigDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    StyleDialog(m_dialog, kIlluminantLabel, kObserverLabel, kSeparator);
    m_illuminantPopup = FillPopup(m_dialog, kIlluminant, kIlluminantStrings, 7, illuminant);
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kIlluminant)) {
        jovADMList* list = sADMItem.GetList(popup);
        // Entries the instrument lacks are disabled, not left out, so the later ones keep their
        // index: with entry 1 disabled the third entry is still stored as 2.
        for (int32_t i = 0; list && i < 7; ++i)
            if (!OffersIlluminant(i))
                if (jovADMEntry* entry = jovADMListSuite().IndexEntry(list, i))
                    jovADMEntrySuite().Enable(entry, 0);
    }
    m_observerPopup = FillPopup(m_dialog, kObserver, kObserverStrings, 2, observer);
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kUVFilter))
        m_uvFilterBox = new CheckBoxPane(box, uvFilter, nullptr);
    FinishDialog(m_dialog, bounds, m_okPane, m_cancelPane);
    return BaseADMDialog::Init();
}

void Colorationsi1ConfigDialog::Notify(jovADMNotifier* notifier)
{
    wxControl* item = nullptr;
    switch (ChangedItem(m_dialog, notifier, item)) {
    case kIlluminant:
        illuminant = ActiveIndex(item);
        break;
    case kObserver:
        observer = ActiveIndex(item);
        break;
    case kUVFilter:
        uvFilter = sADMItem.GetBooleanValue(item) != 0 ? 1 : 0;
        break;
    default:
        break;
    }
    BaseADMDialog::Notify(notifier);
}

void Colorationsi1ConfigDialog::OnDestroy()
{
    DeletePanes();
}

ColorationsXRiteConfigDialog::~ColorationsXRiteConfigDialog()
{
    DeletePanes();
}

void ColorationsXRiteConfigDialog::DeletePanes()
{
    delete m_okPane;
    delete m_cancelPane;
    delete m_portPopup;
    delete m_speedPopup;
    m_okPane = m_cancelPane = nullptr;
    m_portPopup = m_speedPopup = nullptr;
}

int32_t ColorationsXRiteConfigDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    StyleDialog(m_dialog, kPortLabel, kSpeedLabel, kSeparator);
    m_portPopup = FillPopup(m_dialog, kPort, kPortStrings, 4, port);
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kSpeed)) {
        ClearPopupEntries(popup);
        // Stands when speed equals none of the seven rates: for 14400 the popup shows "9600",
        // while speed itself changes only when the user picks an entry.
        int32_t selected = kDefaultSpeedEntry;
        for (int32_t i = 0; i < 7; ++i) {
            AppendPopupEntryText(popup, kSpeeds[i], i, nullptr, 0);
            // Unlike port, speed holds the rate and not an index, so its entry has to be searched
            // for: 4800 selects entry 4.
            if (std::atoi(kSpeeds[i]) == speed)
                selected = i;
        }
        m_speedPopup = new PopupPane(popup, selected, nullptr);
        SelectPopupEntry(popup, selected);
    }
    FinishDialog(m_dialog, bounds, m_okPane, m_cancelPane);
    return BaseADMDialog::Init();
}

void ColorationsXRiteConfigDialog::Notify(jovADMNotifier* notifier)
{
    wxControl* item = nullptr;
    switch (ChangedItem(m_dialog, notifier, item)) {
    case kPort:
        port = ActiveIndex(item);
        break;
    case kSpeed:
        // Without an active entry speed keeps its former value.
        if (jovADMEntry* active = ActiveEntry(item)) {
            // At most 32 characters after the UTF-8 mark entry texts carry.
            char text[3 + 32 + 1] = {};
            jovADMEntrySuite().GetText(active, text, sizeof text);
            text[sizeof text - 1] = '\0';
            // strtol would stop at the mark and give 0, so the digits are read from behind it: the
            // mark followed by "19200" gives 19200.
            const char* digits = std::strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? text + 3 : text;
            speed = static_cast<int32_t>(std::strtol(digits, nullptr, 10));
        }
        break;
    default:
        break;
    }
    BaseADMDialog::Notify(notifier);
}

void ColorationsXRiteConfigDialog::OnDestroy()
{
    DeletePanes();
}
