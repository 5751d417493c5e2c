/*
 * Runs two modal alerts and hands them out as callbacks. The size alert shows the caller's answer
 * and writes each user change straight back into it, so there is no final step that collects the
 * fields. Edits therefore remain in the answer after No too, and the caller has to look at the
 * result before using them.
 */
#include "plugins/drapescope/DrapescopeAlerts.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/drapescope/DrapescopeDialogItems.h"

int32_t kDrapescopeResolutionAlert::Init()
{
    const GlobalsADMItem globals;
    StyleDialogItems(m_dialog, {kYes, kNo, kLine, 3});
    // Yes is the default button and No the cancel button, matching the two results the alert can
    // end with.
    sADMDialog.SetDefaultItemID(m_dialog, kYes);
    sADMDialog.SetCancelItemID(m_dialog, kNo);
    return BaseADMDialog::Init();
}

void kDrapescopeResolutionAlert::Notify(jovADMNotifier* notifier)
{
    EndOnButton(m_dialog, notifier);
    BaseADMDialog::Notify(notifier);
}

// The answer is held by reference and written while the dialog runs, so it must outlive the alert.
DrapescopeSizeAlert::DrapescopeSizeAlert(DrapescopeSizeAnswer& answer, double resolution)
    : m_answer(answer), m_resolution(resolution)
{
}

int32_t DrapescopeSizeAlert::Init()
{
    const GlobalsADMItem globals;
    StyleDialogItems(
        m_dialog, {kYes, kNo, kScale, kMove, kOffsetH, kOffsetV, kUnitH, kUnitV, kLabelH, kLabelV, kLine, 3});
    for (const auto& [field, value] :
         {std::pair{kOffsetH, m_answer.offsetH}, std::pair{kOffsetV, m_answer.offsetV}})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, field)) {
            sADMItem.SetPrecision(item, 3);
            // Only the display is narrowed to a float with three decimals; the answer keeps its
            // full double until the user edits the field.
            sADMItem.SetFloatValue(item, float(value));
        }
    for (const auto& [popup, unit] : {std::pair{kUnitH, m_answer.unitH}, std::pair{kUnitV, m_answer.unitV}})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, popup)) {
            // The entries have to be in the popup before one can be selected. String ids 17001 to
            // 17006 give six of them.
            InsertPopupEntriesFromStrings(item, kFirstUnitString, kLastUnitString, -1);
            SelectPopupEntry(item, unit);
        }
    sADMDialog.SetDefaultItemID(m_dialog, kYes);
    sADMDialog.SetCancelItemID(m_dialog, kNo);
    // Runs after the fields are filled, because in move mode it selects the text of the horizontal
    // offset.
    ApplyMode();
    return BaseADMDialog::Init();
}

void DrapescopeSizeAlert::ApplyMode()
{
    // Mode 1 is move and any other value is treated as scale. The two choice items are always set
    // to opposite states here, and the offsets and units can be used only for a move.
    const bool move = m_answer.mode == 1;
    if (wxControl* scale = sADMDialog.GetItem(m_dialog, kScale))
        sADMItem.SetBooleanValue(scale, !move);
    if (wxControl* moveItem = sADMDialog.GetItem(m_dialog, kMove))
        sADMItem.SetBooleanValue(moveItem, move);
    for (int32_t id : {kOffsetH, kOffsetV, kUnitH, kUnitV})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.Enable(item, move);
    if (move)
        if (wxControl* field = sADMDialog.GetItem(m_dialog, kOffsetH)) {
            sADMItem.Activate(field, 1);
            sADMItem.SelectAll(field);
        }
}

// Converts the stored value and not the text shown, so display rounding does not creep in: an
// initial 1.23456 appears as 1.235 but is converted from 1.23456. The references point into
// m_answer, so value and unit change together there.
void DrapescopeSizeAlert::ChangeUnit(int32_t field, int32_t popup, double& value, int32_t& unit)
{
    const int32_t chosen = PopupSelection(sADMDialog.GetItem(m_dialog, popup));
    // A negative selection means no entry is chosen. Choosing the current unit again leaves the
    // value and the focus alone.
    if (chosen < 0 || chosen == unit)
        return;
    // Must come before the unit is overwritten, since the conversion starts from the old one.
    value = ConvertSizeAlertValue(value, unit, chosen, m_resolution);
    unit = chosen;
    if (wxControl* item = sADMDialog.GetItem(m_dialog, field)) {
        sADMItem.SetFloatValue(item, float(value));
        sADMItem.Activate(item, 1);
        sADMItem.SelectAll(item);
    }
}

void DrapescopeSizeAlert::Notify(jovADMNotifier* notifier)
{
    wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
    // Only changes made by the user are written to the answer; other notifications go straight to
    // the base class below.
    if (item && jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kYes:
        case kNo:
            // The item ids double as the result codes, 1 for Yes and 2 for No.
            m_answer.result = sADMItem.GetID(item);
            EndOnButton(m_dialog, notifier);
            break;
        case kScale:
            m_answer.mode = 0;
            // Brings both choice items and the enabled state of the fields in line with the mode
            // just stored.
            ApplyMode();
            break;
        case kMove:
            m_answer.mode = 1;
            ApplyMode();
            break;
        case kOffsetH:
            m_answer.offsetH = sADMItem.GetFloatValue(item);
            break;
        case kOffsetV:
            m_answer.offsetV = sADMItem.GetFloatValue(item);
            break;
        case kUnitH:
            ChangeUnit(kOffsetH, kUnitH, m_answer.offsetH, m_answer.unitH);
            break;
        case kUnitV:
            ChangeUnit(kOffsetV, kUnitV, m_answer.offsetV, m_answer.unitV);
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

ModelCheckDialogs MakeModelCheckDialogs(SPPlugin* plugin, double resolution)
{
    ModelCheckDialogs dialogs;
    // Both callbacks capture by value, so they may be called after this function has returned, as
    // long as the plug-in pointer is still valid. Each call builds a new alert.
    dialogs.resolution = [plugin] {
        kDrapescopeResolutionAlert alert;
        return alert.Modal(plugin, nullptr, kDrapescopeResolutionAlert::kDialogID, 0, 0, nullptr);
    };
    dialogs.size = [plugin, resolution](DrapescopeSizeAnswer& answer) {
        DrapescopeSizeAlert alert(answer, resolution);
        const int32_t result = alert.Modal(plugin, nullptr, DrapescopeSizeAlert::kDialogID, 0, 0, nullptr);
        // A dialog ended by its host, not its buttons, answers with its item.
        answer.result = result;
    };
    return dialogs;
}
