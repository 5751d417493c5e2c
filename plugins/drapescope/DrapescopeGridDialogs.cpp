/*
 * Runs the numeric dialogs of the grid tools and applies the confirmed numbers to a grid or a
 * panel. Each Show function makes a dialog object, runs it modally and then reads the object's
 * public fields. Notify keeps those fields up to date while the user edits, so they hold the last
 * values when the dialog ends. MakeGridDialogs passes the four functions to the tools as
 * callbacks.
 */
#include "plugins/drapescope/DrapescopeGridDialogs.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/CFGridSelection.h"
#include "libs/geometric/LengthUnits.h"
#include "plugins/drapescope/DrapescopeAlerts.h"
#include "plugins/drapescope/DrapescopeDialogItems.h"
#include "plugins/drapescope/tools/GridEditing.h"

namespace {

void Buttons(wxDialog* dialog)
{
    sADMDialog.SetDefaultItemID(dialog, 1);
    sADMDialog.SetCancelItemID(dialog, 2);
}

template <class Dialog> bool RunDialog(SPPlugin* plugin, Dialog& dialog)
{
    // Any result other than 1 counts as not confirmed, and the Show functions then change nothing.
    return dialog.Modal(plugin, nullptr, Dialog::kDialogID, 0, 0, nullptr) == 1;
}

} // namespace

int32_t DrapescopeOffsetDialog::Init()
{
    const GlobalsADMItem globals;
    StyleDialogItems(m_dialog, {1, 2, kH, kV, kUnitH, kUnitV, 7, 8, kLine});
    SetUpField(m_dialog, kH, h, -1e7f, 1e7f);
    SetUpField(m_dialog, kV, v, -1e7f, 1e7f);
    for (const auto& [popup, unit] : {std::pair{kUnitH, unitH}, std::pair{kUnitV, unitV}})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, popup)) {
            // The entries must be in the popup before one of them can be selected as the current
            // unit.
            InsertPopupEntriesFromStrings(item, DrapescopeSizeAlert::kFirstUnitString,
                                          DrapescopeSizeAlert::kLastUnitString, -1);
            SelectPopupEntry(item, unit);
        }
    Buttons(m_dialog);
    return BaseADMDialog::Init();
}

void DrapescopeOffsetDialog::ChangeUnit(int32_t field, int32_t popup, double& value, int32_t& unit)
{
    // The ids of the popup's entries serve directly as the unit codes that ConvertUnitValue takes;
    // -1 means that nothing is chosen.
    const int32_t chosen = PopupSelection(sADMDialog.GetItem(m_dialog, popup));
    if (chosen < 0 || chosen == unit)
        return;
    // The conversion needs the old unit, so unit is replaced only afterwards. At a resolution of
    // 300, 2 inches switched to pixels become 600.
    value = ConvertUnitValue(value, m_resolution, 0, unit, chosen);
    unit = chosen;
    if (wxControl* item = sADMDialog.GetItem(m_dialog, field)) {
        // The field gets a float while value stays a double. Activating the field and selecting
        // its text lets the user type over the converted number.
        sADMItem.SetFloatValue(item, float(value));
        sADMItem.Activate(item, 1);
        sADMItem.SelectAll(item);
    }
}

void DrapescopeOffsetDialog::Notify(jovADMNotifier* notifier)
{
    // A changed field has already been stored by the time ChangedValue returns true, so nothing
    // more is done for it. Popups come next, and the buttons are tried last.
    if (!ChangedValue(notifier, kH, h) && !ChangedValue(notifier, kV, v)) {
        wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        if (id == kUnitH && jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier))
            ChangeUnit(kH, kUnitH, h, unitH);
        else if (id == kUnitV && jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier))
            ChangeUnit(kV, kUnitV, v, unitV);
        else
            EndOnButton(m_dialog, notifier);
    }
    // The base class is told of every notification, also of those handled above.
    BaseADMDialog::Notify(notifier);
}

int32_t DrapescopeRotateDialog::Init()
{
    const GlobalsADMItem globals;
    StyleDialogItems(m_dialog, {1, 2, kAngle, 4, 5, kLine});
    SetUpField(m_dialog, kAngle, angle, -360, 360);
    Buttons(m_dialog);
    return BaseADMDialog::Init();
}

void DrapescopeRotateDialog::Notify(jovADMNotifier* notifier)
{
    if (!ChangedValue(notifier, kAngle, angle))
        EndOnButton(m_dialog, notifier);
    BaseADMDialog::Notify(notifier);
}

int32_t DrapescopeScaleDialog::Init()
{
    const GlobalsADMItem globals;
    StyleDialogItems(m_dialog, {1, 2, kH, kV, 5, 6, 7, 8, kLine});
    // The fields show percentages while the members hold factors: 1.5 appears as 150, and the
    // limits of 1 and 10000 stand for factors of 0.01 and 100.
    SetUpField(m_dialog, kH, factorH * 100, 1, 10000);
    SetUpField(m_dialog, kV, factorV * 100, 1, 10000);
    Buttons(m_dialog);
    return BaseADMDialog::Init();
}

void DrapescopeScaleDialog::Notify(jovADMNotifier* notifier)
{
    // One variable serves both fields, since ChangedValue fills it only for the field that
    // changed; 250 is kept as the factor 2.5.
    double percent = 0;
    if (ChangedValue(notifier, kH, percent))
        factorH = percent / 100;
    else if (ChangedValue(notifier, kV, percent))
        factorV = percent / 100;
    else
        EndOnButton(m_dialog, notifier);
    BaseADMDialog::Notify(notifier);
}

bool ShowGridOffsetDialog(SPPlugin* plugin, CFGridSelection& grid, double resolution)
{
    DrapescopeOffsetDialog dialog(resolution);
    if (!RunDialog(plugin, dialog))
        return false;
    // The distances are passed on in the units chosen last, together with the resolution needed to
    // turn them into pixels.
    OffsetGrid(grid, dialog.h, dialog.unitH, dialog.v, dialog.unitV, resolution);
    return true;
}

bool ShowGridRotateDialog(SPPlugin* plugin, CFGridSelection& grid)
{
    // Starts at 0 because the angle is a turn from the grid's present position.
    DrapescopeRotateDialog dialog(0);
    if (!RunDialog(plugin, dialog))
        return false;
    RotateGrid(grid, dialog.angle);
    return true;
}

bool ShowGridScaleDialog(SPPlugin* plugin, CFGridSelection& grid, bool aboutCentre)
{
    DrapescopeScaleDialog dialog;
    if (!RunDialog(plugin, dialog))
        return false;
    ScaleGrid(grid, dialog.factorH, dialog.factorV, aboutCentre);
    return true;
}

bool ShowTextureRotateDialog(SPPlugin* plugin, CDrapescopePanel& panel)
{
    // Starts from the panel's present angle because the confirmed number replaces it and is not
    // added: 30 edited to 45 sets 45.
    DrapescopeRotateDialog dialog(panel.GetAngle());
    if (!RunDialog(plugin, dialog))
        return false;
    panel.SetAngle(dialog.angle);
    return true;
}

DrapescopeGridDialogs MakeGridDialogs()
{
    DrapescopeGridDialogs dialogs;
    dialogs.offset = ShowGridOffsetDialog;
    dialogs.rotate = ShowGridRotateDialog;
    dialogs.scale = ShowGridScaleDialog;
    dialogs.textureRotate = ShowTextureRotateDialog;
    return dialogs;
}
