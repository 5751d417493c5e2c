/*
 * Edits the contrast and plain-ink flag of one separation item and applies each finished change
 * straight away. The caller fills the public fields before opening; Init loads the controls from
 * them, and Notify updates them and calls Apply. Apply changes the item and has the target pane
 * announce it. OK and Cancel therefore only close the dialog, and undoing the edits on Cancel is
 * left to the caller.
 */
#include "plugins/kalidor/SeparationContrastDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemPane.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/SliderPane.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/kalidor/SepItemValues.h"

#include <algorithm>

namespace {

constexpr int32_t kRightJustify = 2;
// Used for the ranges in Init and for the clamp in Notify; the two must agree.
constexpr int32_t kContrastMin = 1;
constexpr int32_t kContrastMax = 100;

} // namespace

SeparationContrastDialog::~SeparationContrastDialog()
{
    DeletePanes();
}

void SeparationContrastDialog::DeletePanes()
{
    delete m_okPane;
    delete m_cancelPane;
    delete m_sliderPane;
    delete m_plainInkPane;
    // Cleared so that the destructor can call this again after OnDestroy without deleting a pane
    // twice.
    m_okPane = m_cancelPane = nullptr;
    m_sliderPane = nullptr;
    m_plainInkPane = nullptr;
}

void SeparationContrastDialog::EnableContrast(bool enable)
{
    for (int32_t id : {kSlider, kField})
        if (wxControl* control = sADMDialog.GetItem(m_dialog, id))
            sADMItem.Enable(control, enable);
}

int32_t SeparationContrastDialog::Init()
{
    // The panel colours are read while this holds them.
    const GlobalsADMItem globals;
    ScaleDialogToScreen(m_dialog);
    StyleDialogItems(m_dialog);
    if (wxControl* label = sADMDialog.GetItem(m_dialog, kLabel))
        sADMItem.SetJustify(label, ADMJustify(kRightJustify));
    for (int32_t id : {kField, kSlider}) {
        if (wxControl* control = sADMDialog.GetItem(m_dialog, id)) {
            sADMItem.SetMinIntValue(control, kContrastMin);
            sADMItem.SetMaxIntValue(control, kContrastMax);
            // The caller's contrast goes in unclamped, so it should already lie within 1 to 100.
            sADMItem.SetIntValue(control, contrast);
        }
    }
    if (wxControl* slider = sADMDialog.GetItem(m_dialog, kSlider))
        m_sliderPane = new SliderPane(slider, nullptr);
    if (wxControl* check = sADMDialog.GetItem(m_dialog, kPlainInk))
        m_plainInkPane = new CheckBoxPane(check, plainInk != 0, nullptr);
    // Plain ink makes the contrast controls unavailable, so they are disabled; otherwise the
    // number is selected, ready to be typed over.
    if (plainInk) {
        EnableContrast(false);
    } else if (wxControl* field = sADMDialog.GetItem(m_dialog, kField)) {
        sADMItem.Activate(field, 1);
        sADMItem.SelectAll(field);
    }
    sADMDialog.SetDefaultItemID(m_dialog, kOK);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    if (wxControl* ok = sADMDialog.GetItem(m_dialog, kOK))
        m_okPane = new PushButtonPane(ok, nullptr);
    if (wxControl* cancel = sADMDialog.GetItem(m_dialog, kCancel))
        m_cancelPane = new PushButtonPane(cancel, nullptr);
    RestoreDialogBounds(m_dialog, kPositionKey);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void SeparationContrastDialog::Apply()
{
    // Without an item nothing is changed and nothing is announced. With an item but no target, the
    // item still changes, only silently.
    if (!item)
        return;
    // Both properties are written on each call, so toggling plain ink also sets the contrast
    // again. The field holds per cent, which is converted to a level for the item.
    item->SetContrast(ContrastToLevel(contrast));
    item->SetPlainInk(plainInk != 0);
    if (target) {
        // Listening is switched off during the broadcast so that the target does not react to its
        // own announcement. The former state is put back instead of plain true, because the target
        // may already have been deaf.
        const bool listening = target->listening;
        target->listening = false;
        target->BroadcastMessage(message, item);
        target->listening = listening;
    }
}

void SeparationContrastDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* control = notifiers.GetItem(notifier);
    const bool user = notifiers.IsNotifierType(notifier, kADMUserChangedNotifier);
    // While the slider is dragged only the number in the field follows. The contrast field and the
    // item stay as they are until the final notifier arrives, which spares an Apply for each step
    // of the drag.
    if (control && notifiers.IsNotifierType(notifier, kADMIntermediateChangedNotifier) &&
        sADMItem.GetID(control) == kSlider) {
        if (wxControl* field = sADMDialog.GetItem(m_dialog, kField))
            sADMItem.SetIntValue(field, sADMItem.GetIntValue(control));
    } else if (control && user) {
        switch (const int32_t id = sADMItem.GetID(control)) {
        case kSlider:
        case kField:
            // Field and slider share this path. Typing 250 stores 100, moves the slider to 100 and
            // applies it; typing 0 gives 1.
            contrast = std::clamp(sADMItem.GetIntValue(control), kContrastMin, kContrastMax);
            if (wxControl* other = sADMDialog.GetItem(m_dialog, id == kSlider ? kField : kSlider))
                sADMItem.SetIntValue(other, contrast);
            Apply();
            break;
        case kPlainInk:
            plainInk = sADMItem.GetBooleanValue(control) ? 1 : 0;
            // The contrast value is kept while its controls are disabled, so clearing the box
            // brings the same number back into use.
            EnableContrast(plainInk == 0);
            Apply();
            break;
        case kOK:
            // There is nothing left to write, as the item already has the latest values.
            sADMDialog.EndModal(m_dialog, kOK, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

void SeparationContrastDialog::OnDestroy()
{
    DeletePanes();
    // Stored under the key that RestoreDialogBounds reads in Init.
    SaveDialogBounds(m_dialog, kPositionKey);
}
