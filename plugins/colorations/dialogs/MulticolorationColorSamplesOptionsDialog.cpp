/*
 * Runs a modal dialog that edits a copy of the sheet record's samples block while the sheet
 * follows each change. RunColorSamplesOptions takes the copy, Init fills the controls from it, and
 * Notify writes every accepted change into it and broadcasts it to the listener. The record itself
 * is written here only when the dialog closes with something other than OK, to put the saved block
 * back. An accepted change therefore reaches the record only through a listener that stores the
 * broadcast block.
 */
#include "plugins/colorations/dialogs/MulticolorationColorSamplesOptionsDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <wx/dialog.h>

#include <algorithm>

// Copies field by field. A field added to the block has to be added here and in StoreInto, or it
// is lost on the way through the dialog.
SheetSamplesBlock SheetSamplesBlock::Of(const MulticolorationSheetSettings& s)
{
    SheetSamplesBlock b;
    b.exportSamples = s.exportSamples;
    b.reserved = s.reserved;
    b.scale = s.scale;
    b.position = s.position;
    b.justification = s.justification;
    b.compactSamples = s.compactSamples;
    b.backOutOfSamples = s.backOutOfSamples;
    return b;
}

// Overwrites the seven block fields, reserved bytes included, and leaves the other settings alone.
void SheetSamplesBlock::StoreInto(MulticolorationSheetSettings& s) const
{
    s.exportSamples = exportSamples;
    s.reserved = reserved;
    s.scale = scale;
    s.position = position;
    s.justification = justification;
    s.compactSamples = compactSamples;
    s.backOutOfSamples = backOutOfSamples;
}

MulticolorationColorSamplesOptionsDialog::MulticolorationColorSamplesOptionsDialog()
    : CBroadcaster(GetGlobalDataController())
{
}

MulticolorationColorSamplesOptionsDialog::~MulticolorationColorSamplesOptionsDialog()
{
    DeletePanes();
}

// Runs from OnDestroy and again from the destructor; the nulled pointers make the second call
// delete nothing.
void MulticolorationColorSamplesOptionsDialog::DeletePanes()
{
    delete m_okPane;
    delete m_cancelPane;
    delete m_location;
    delete m_justification;
    delete m_hideInactive;
    delete m_hideBackground;
    m_okPane = m_cancelPane = nullptr;
    m_location = m_justification = nullptr;
    m_hideInactive = m_hideBackground = nullptr;
}

void MulticolorationColorSamplesOptionsDialog::FillJustification()
{
    wxControl* item = sADMDialog.GetItem(m_dialog, kJustification);
    if (!item)
        return;
    // The popup is refilled at each change of location, so the old entries go first or they would
    // pile up.
    ClearPopupEntries(item);
    // Positions count from 1: 1 and 2 (top, bottom) take the across strings, 3 and 4 (left, right)
    // the down strings. Position 3 starts at string 17095.
    const int32_t first = block.position > 2 ? kSamplesDownStrings : kSamplesAcrossStrings;
    InsertPopupEntriesFromStrings(item, first, first + 2, 0);
    SelectPopupEntry(item, block.justification - 1);
}

int32_t MulticolorationColorSamplesOptionsDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    ApplyDialogLook(m_dialog, {kLocationLabel, kJustificationLabel, kFactorLabel}, kSeparator,
                    kDialogSeparatorColor);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kLocation)) {
        InsertPopupEntriesFromStrings(item, kSamplesLocationStrings, kSamplesLocationStrings + 3, 0);
        // Popup entries count from 0 and the block from 1, hence the minus one here and the plus
        // one in Notify: position 3 selects entry 2.
        SelectPopupEntry(item, block.position - 1);
        m_location = new PopupPane(item, block.position - 1, nullptr);
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kJustification)) {
        FillJustification();
        m_justification = new PopupPane(item, block.justification - 1, nullptr);
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kFactor)) {
        sADMItem.ShowUnits(item, 0);
        sADMItem.SetPrecision(item, 2);
        // The field shows percent while the block holds a factor: a scale of 0.5 shows as 50, and
        // the limits keep the factor between 0.05 and 9.95.
        sADMItem.SetMinFloatValue(item, 5);
        sADMItem.SetMaxFloatValue(item, 995);
        sADMItem.SetFloatValue(item, static_cast<float>(block.scale * 100));
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kHideInactive))
        m_hideInactive = new CheckBoxPane(item, block.compactSamples != 0, nullptr);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kHideBackground)) {
        // Only the box is forced on when the background is kept; block.backOutOfSamples keeps its
        // value and goes out unchanged in the broadcasts.
        m_hideBackground = new CheckBoxPane(item, allowBackground ? block.backOutOfSamples != 0 : 1, nullptr);
        if (!allowBackground) {
            sADMItem.SetBooleanValue(item, true);
            sADMItem.Enable(item, false);
        }
    }
    SetDialogButtons(m_dialog, m_okPane, m_cancelPane);
    const int32_t tabs[] = {kFactor, kHiddenEdit};
    sADMDialog.SetTabOrder(m_dialog, tabs, 2);
    RestoreDialogBounds(m_dialog, kColorSamplesOptionsPositionKey);
    return BaseADMDialog::Init();
}

void MulticolorationColorSamplesOptionsDialog::BroadcastOptions()
{
    BroadcastMessage(kColorSamplesOptionsMessage, &block);
}

void MulticolorationColorSamplesOptionsDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    const int32_t id = item ? sADMItem.GetID(item) : 0;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        if (wxControl* factor = sADMDialog.GetItem(m_dialog, kFactor)) {
            sADMItem.Activate(factor, 1);
            sADMItem.SelectAll(factor);
        }
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (id) {
        case kOk:
            sADMDialog.EndModal(m_dialog, kOk, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kLocation:
            // A negative entry is ignored, so position cannot fall below 1 here; the same holds
            // for the justification.
            if (const int32_t entry = ChosenPopupEntry(item); entry >= 0) {
                block.position = static_cast<int16_t>(entry + 1);
                // The same number stays chosen; what it means follows the new side.
                FillJustification();
                BroadcastOptions();
            }
            break;
        case kJustification:
            if (const int32_t entry = ChosenPopupEntry(item); entry >= 0) {
                block.justification = static_cast<int16_t>(entry + 1);
                BroadcastOptions();
            }
            break;
        case kFactor:
            // Only a changed factor is broadcast, because the page set-up dialog lays out the
            // whole sheet again for each message. A field value of 75 gives 0.75.
            if (const double scale = HeldFloatValue(item) / 100; scale != block.scale) {
                block.scale = scale;
                BroadcastOptions();
            }
            break;
        case kHideInactive:
            block.compactSamples = sADMItem.GetBooleanValue(item) ? 1 : 0;
            BroadcastOptions();
            break;
        case kHideBackground:
            // The colorations keep their background: the box cannot say otherwise.
            if (allowBackground) {
                block.backOutOfSamples = sADMItem.GetBooleanValue(item) ? 1 : 0;
                BroadcastOptions();
            }
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

void MulticolorationColorSamplesOptionsDialog::OnDestroy()
{
    // m_okPane is null when the buttons were never set up, and the bounds are then not saved. The
    // test has to come before DeletePanes, which nulls the pointer.
    if (m_dialog && m_okPane)
        SaveDialogBounds(m_dialog, kColorSamplesOptionsPositionKey);
    DeletePanes();
}

int32_t RunColorSamplesOptions(SPPlugin* plugin, MulticolorationSheetSettings& record, bool allowBackground,
                               CListener* listener, const std::function<void()>& refresh)
{
    MulticolorationColorSamplesOptionsDialog dialog;
    dialog.block = SheetSamplesBlock::Of(record);
    // Kept apart from dialog.block, which the user's changes overwrite.
    const SheetSamplesBlock saved = dialog.block;
    dialog.allowBackground = allowBackground;
    if (listener)
        dialog.AddListener(listener);
    const int32_t result = dialog.Modal(plugin, nullptr, kColorSamplesOptionsDialogID, 0, 0, nullptr);
    if (result != MulticolorationColorSamplesOptionsDialog::kOk) {
        // The listener may already have stored broadcast changes in the record, so a cancel has to
        // undo them before refresh draws from it.
        saved.StoreInto(record);
        if (refresh)
            refresh();
    }
    return result;
}
