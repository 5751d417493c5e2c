/*
 * Runs the grid set-up from a button click to the message that applies it. The button fills a
 * dialog object with the stored grid and the browser's sizes, Init turns those sizes into field
 * limits, and Accept copies the fields back into the same object. The button reads columns and
 * rows from it after the dialog has closed, and only an Ok result reaches the preferences and the
 * panel.
 */
#include "plugins/colorations/browser/ColorLibraryPreferencesDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "plugins/colorations/browser/ColorLibrarySuperViewGroup.h"
#include "plugins/colorations/browser/ColorLibraryTextRules.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <cmath>
#include <wx/dialog.h>

namespace {

// Both keys are read and written together by the button's Broadcast; the dialog itself does not
// touch them.
constexpr char kRowsKey[] = "ColorLib.Library.Organize.rows";
constexpr char kColumnsKey[] = "ColorLib.Library.Organize.columns";

// Makes a field take whole numbers from 1 to most. The range is set before the value, and a field
// the dialog does not have is passed over.
void SetWholeNumbers(wxControl* field, int32_t most, int32_t value)
{
    if (!field)
        return;
    sADMItem.ShowUnits(field, 0);
    sADMItem.SetPrecision(field, 0);
    sADMItem.SetMinFloatValue(field, 1);
    sADMItem.SetMaxFloatValue(field, float(most));
    sADMItem.SetIntValue(field, value);
}

} // namespace

// The sizes and the grid must be in the members before the dialog runs, because the limits are
// computed here once.
int32_t ColorLibraryPreferencesDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    InitLook({kColumnsLabel, kRowsLabel}, kLine);
    if (wxControl* line = sADMDialog.GetItem(m_dialog, 9))
        sADMItem.SetItemBackgroundColour(line, *GetPanelColor(kDialogSeparatorColor));
    SetWholeNumbers(sADMDialog.GetItem(m_dialog, kColumnsField),
                    LibraryGridLimit(availableWidth, horizontalGap, minViewWidth), columns);
    SetWholeNumbers(sADMDialog.GetItem(m_dialog, kRowsField),
                    LibraryGridLimit(availableHeight, verticalGap, minViewHeight), rows);
    RestoreDialogBounds(m_dialog, kLibrarySetupPositionKey);
    return BaseADMDialog::Init();
}

bool ColorLibraryPreferencesDialog::Accept()
{
    // A field's value is rounded to the nearest whole number, so 2.6 counts as 3; a missing field
    // counts as 1, the smallest grid.
    const auto held = [this](int32_t id) {
        wxControl* field = sADMDialog.GetItem(m_dialog, id);
        return field ? int32_t(std::lround(HeldFloatValue(field))) : 1;
    };
    columns = held(kColumnsField);
    rows = held(kRowsField);
    return true;
}

void ColorLibraryPreferencesDialog::BeforeDestroy()
{
    // Stored under the key that Init restores from, and only for a dialog that has its panes.
    if (HasPanes())
        SaveDialogBounds(m_dialog, kLibrarySetupPositionKey);
}

ColorLibraryPreferencesBtnPane::ColorLibraryPreferencesBtnPane(wxControl* item, int32_t normalPicture,
                                                               int32_t pressedPicture,
                                                               int32_t disabledPicture,
                                                               ColorLibrarySuperViewGroup* browser)
    : PicturePushButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, false),
      m_browser(browser)
{
    // Broadcast sends whatever stands here, so this decides which message the panel receives.
    m_clickedMessage = kSetGrid;
}

ItemPane* ColorLibraryPreferencesBtnPane::Clone()
{
    auto* pane = new ColorLibraryPreferencesBtnPane(CloneADMItem(), m_normalPicture, m_pressedPicture,
                                                    m_disabledPicture, m_browser);
    pane->CopyValues(this);
    // The runner is handed on explicitly, so a clone answers its click in the same way; the
    // browser pointer is shared, not owned.
    pane->m_runner = m_runner;
    return pane;
}

void ColorLibraryPreferencesBtnPane::Broadcast()
{
    ColorLibraryPreferencesDialog dialog;
    int32_t rows = 0, columns = 0;
    // The stored grid is used only when both numbers can be read; otherwise the dialog keeps its
    // own 1 by 1 rather than mixing a stored value with a default.
    if (PrefGetLong(kRowsKey, &rows) && PrefGetLong(kColumnsKey, &columns)) {
        dialog.rows = rows;
        dialog.columns = columns;
    }
    if (m_browser) {
        dialog.minViewWidth = m_browser->GetWidestLibraryWidth();
        dialog.horizontalGap = m_browser->GetColumnGap();
        dialog.verticalGap = m_browser->GetRowGap();
        dialog.minViewHeight = m_browser->GetMinimumRowHeight();
        dialog.availableWidth = m_browser->GetAvailableWidth();
        dialog.availableHeight = m_browser->GetAvailableHeight();
    }
    const int32_t result =
        m_runner ? m_runner(dialog)
                 : dialog.Modal(sADMItem.GetPluginRef(m_item), nullptr, kLibrarySetupDialogID, 0, 0, nullptr);
    if (result != OneLineDialog::kOk)
        return;
    // The preferences are written before the message goes out, so a listener that reads them finds
    // the new grid.
    PrefSetULong(kRowsKey, uint32_t(dialog.rows));
    PrefSetULong(kColumnsKey, uint32_t(dialog.columns));
    // Three columns and two rows become 3 * 65536 + 2 = 196610. The listener gets the address of
    // this local, which is valid only during the call.
    int32_t packed = PackLibraryGrid(dialog.columns, dialog.rows);
    BroadcastQuietly(m_clickedMessage, &packed);
}
