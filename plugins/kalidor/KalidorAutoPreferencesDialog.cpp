/*
 * Lets the user edit three preferences on private copies and stores them together on OK. Init
 * loads the copies from kalidor_prefs, fills the popups and wraps the controls in panes. Notify
 * then changes the copies as the user picks entries or a curve file, and writes them back only for
 * OK. The panes belong to the dialog and are deleted in OnDestroy, with the destructor as a second
 * chance.
 */
#include "plugins/kalidor/KalidorAutoPreferencesDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/kalidor/KalidorPreferences.h"

#include <wx/dialog.h>

#include <cstring>

namespace {

// Gives -1 when the item is null, has no list or has no active entry, so callers get an index in
// every case.
int32_t SelectedIndex(wxControl* item)
{
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    return active ? jovADMEntrySuite().GetIndex(active) : -1;
}

} // namespace

KalidorAutoPreferencesDialog::~KalidorAutoPreferencesDialog()
{
    DeletePanes();
}

// Clearing the pointers makes a second call harmless, which matters because both OnDestroy and the
// destructor come through here.
void KalidorAutoPreferencesDialog::DeletePanes()
{
    delete m_okPane;
    delete m_cancelPane;
    delete m_changePane;
    delete m_pickerPopup;
    delete m_filterPopup;
    m_okPane = m_cancelPane = m_changePane = nullptr;
    m_pickerPopup = m_filterPopup = nullptr;
}

int32_t KalidorAutoPreferencesDialog::Init()
{
    // Kept alive for the whole of Init, so that it spans the styling calls and the creation of the
    // panes.
    const GlobalsADMItem globals;
    m_pickerType = kalidor_prefs::GetPickerType();
    m_defaultFilter = kalidor_prefs::GetDefaultFilter();
    m_curvePath = kalidor_prefs::GetProductionCurvePath();

    ScaleDialogToScreen(m_dialog);
    StyleDialogItems(m_dialog);
    for (int32_t id : {kPickerLabel, kFilterLabel, kCurveLabel})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetJustify(item, ADMJustify(2));
    for (int32_t id : {kColorRule, kProductionRule, kButtonRule})
        StyleSeparatorLine(sADMDialog.GetItem(m_dialog, id));
    FitItemToTextAndAlignNext(sADMDialog.GetItem(m_dialog, kColorTitle),
                              sADMDialog.GetItem(m_dialog, kColorRule));
    FitItemToTextAndAlignNext(sADMDialog.GetItem(m_dialog, kProductionTitle),
                              sADMDialog.GetItem(m_dialog, kProductionRule));

    if (wxControl* picker = sADMDialog.GetItem(m_dialog, kPickerPopup)) {
        InsertPopupEntryFromResource(picker, kPickerOwnKey, 0, nullptr, 0);
        InsertPopupEntryFromResource(picker, kPickerHostKey, 1, nullptr, 0);
        // The stored picker type is itself the entry index, 0 for kPickerOwnKey and 1 for
        // kPickerHostKey, so it needs no conversion. Reordering the entries would change the
        // meaning of stored preferences.
        m_pickerPopup = new PopupPane(picker, m_pickerType, nullptr);
        SelectPopupEntry(picker, m_pickerType);
    }
    if (wxControl* filter = sADMDialog.GetItem(m_dialog, kFilterPopup)) {
        InsertPopupEntryFromResource(filter, kFilterNoneKey, 0, nullptr, 0);
        InsertPopupSeparator(filter, 1);
        // Entry 0 is the "none" text and entry 1 the separator, so the nine filter keys occupy
        // entries 2 to 10: key 16045 lands at 2 and key 16044 at 10.
        int32_t index = 2;
        for (int32_t key : kFilterKeys)
            InsertPopupEntryFromResource(filter, key, index++, nullptr, 0);
        // A filter kind is not a popup index, so it is converted here and converted back by
        // FilterKindOfPopupIndex in Notify. Both conversions must agree with the entry order built
        // above.
        const int32_t selected = kalidor_prefs::FilterPopupIndex(m_defaultFilter);
        m_filterPopup = new PopupPane(filter, selected, nullptr);
        SelectPopupEntry(filter, selected);
    }
    if (wxControl* change = sADMDialog.GetItem(m_dialog, kChange))
        m_changePane = new PushButtonPane(change, nullptr);
    ShowCurvePath();
    sADMDialog.SetDefaultItemID(m_dialog, kOK);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    if (wxControl* ok = sADMDialog.GetItem(m_dialog, kOK))
        m_okPane = new PushButtonPane(ok, nullptr);
    if (wxControl* cancel = sADMDialog.GetItem(m_dialog, kCancel))
        m_cancelPane = new PushButtonPane(cancel, nullptr);
    RestoreDialogBounds(m_dialog, kalidor_prefs::kPreferencesPosition);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

// Only the displayed text is shortened. The full path stays in m_curvePath, which is what OK
// stores, so the path must never be read back from the item.
void KalidorAutoPreferencesDialog::ShowCurvePath()
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kCurvePath))
        SetItemTextEllipsized(item, m_curvePath.c_str());
}

// Returns true only when the file dialog reports 0. The caller's path goes in as well as out, and
// the two filters offer "amp" files and all files.
bool KalidorAutoPreferencesDialog::ChooseCurveFile(std::string& path)
{
    FileDialogFilter filters[2] = {};
    std::strcpy(filters[0].description, "amp");
    std::strcpy(filters[0].extension, "amp");
    std::strcpy(filters[1].description, "*.*");
    std::strcpy(filters[1].extension, "*");
    return RunOpenFileDialog(m_dialog, nullptr, path, filters, 2, 1, nullptr) == 0;
}

void KalidorAutoPreferencesDialog::Notify(jovADMNotifier* notifier)
{
    wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
    if (item && jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOK:
            // The preferences are written only in this branch and before the modal loop is ended,
            // so Cancel leaves the stored values as they were.
            PrefSetULong(kalidor_prefs::kPickerType, uint32_t(m_pickerType));
            PrefSetULong(kalidor_prefs::kDefaultFilter, uint32_t(m_defaultFilter));
            PrefSetText(kalidor_prefs::kProductionCurvePath, m_curvePath.c_str());
            sADMDialog.EndModal(m_dialog, kOK, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 0);
            break;
        case kChange: {
            // The file dialog works on a copy, so giving up the choice leaves m_curvePath and its
            // display untouched.
            std::string path = m_curvePath;
            if (ChooseCurveFile(path)) {
                // Searching backwards from position 0 can match only at the start, so this is a
                // prefix test. The UTF-8 byte-order mark is three bytes long, hence the erase of
                // 3: an 11-byte marked path becomes 8 bytes.
                if (path.rfind("\xEF\xBB\xBF", 0) == 0)
                    path.erase(0, 3);
                m_curvePath = path;
                ShowCurvePath();
            }
            break;
        }
        case kPickerPopup:
            // The index is kept as the picker type directly, matching how Init selects the entry.
            m_pickerType = SelectedIndex(item);
            break;
        case kFilterPopup:
            m_defaultFilter = kalidor_prefs::FilterKindOfPopupIndex(SelectedIndex(item));
            break;
        default:
            break;
        }
    }
    // The base class sees every notification, including those handled above and those that have
    // just ended the dialog.
    BaseADMDialog::Notify(notifier);
}

void KalidorAutoPreferencesDialog::OnDestroy()
{
    DeletePanes();
    // Runs however the dialog was closed, so the position is kept after Cancel too, under the key
    // that Init restores from.
    SaveDialogBounds(m_dialog, kalidor_prefs::kPreferencesPosition);
}
