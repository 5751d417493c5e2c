/*
 * Carries out the colour library's conversion, field, bit-depth and profile commands, and reports
 * through a boolean whether each went through. The commands with a dialog look up the library's
 * current profile name, open the dialog on it and touch the database only when it returns 1. A
 * profile that cannot be installed raises an alert but does not stop the command or change its
 * result.
 */
#include "plugins/colorations/dialogs/LibraryProfileCommands.h"

#include "framework/panes/AlertFunctions.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/dialogs/ColorLibraryAssingProfileDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryConvertToProfileDialog.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/LibraryColorManagement.h"

#include <wx/dialog.h>

namespace {

constexpr int32_t kInstallFailed = 16948;

std::string Utf8(const NString& text)
{
    return text.GetStdString(NString::kEncodingUTF8);
}

// Gives null for a null window and for one that is not a wxDialog, so the dialogs can be opened
// from any kind of window.
wxDialog* DialogParent(wxWindow* parent)
{
    return dynamic_cast<wxDialog*>(parent);
}

} // namespace

bool RunLibrarySpaceConversion(const VDBDatabaseRef& database, const VDBTableRef& table, int16_t space)
{
    // Ink-set spaces are refused here.
    if ((space & kLibraryInksetFlag) != 0 || !database || !table)
        return false;
    // Stays empty when the database has no colour management record, and the conversion still
    // runs.
    std::string source;
    if (CVDBColorManagementInfo* record = VDBGetForeignPluginObject(database)) {
        NString name;
        record->GetProfileInfo()->GetName(name);
        source = Utf8(name);
    }
    ConvertLibraryColors(database, table, space, source, "", -1, -1);
    return true;
}

bool RunLibraryFieldToggle(const VDBTableRef& table, bool toGradients)
{
    if (!table)
        return false;
    ToggleLibraryFields(table, toGradients);
    return true;
}

bool RunLibraryBitDepth(const VDBTableRef& table, int16_t bits)
{
    bool changed = false;
    ChangeLibraryBitDepth(table, bits, &changed);
    return changed;
}

bool InstallLibraryProfileWithAlert(SPPlugin* plugin, const std::string& name, wxWindow* parent)
{
    const int status = InstallLibraryProfile(name);
    if (status == 0)
        return true;
    ShowErrorAlertResourceNumber(plugin, kInstallFailed, status, parent);
    return false;
}

bool RunLibraryAssignProfile(SPPlugin* plugin, const VDBDatabaseRef& database, int16_t currentSpace,
                             wxWindow* parent)
{
    if (!database)
        return false;
    const std::string current = LibraryCurrentProfileName(database, currentSpace);
    ColorLibraryAssingProfileDialog dialog(currentSpace, NString(current, NString::kEncodingUTF8), 1);
    if (dialog.Modal(plugin, nullptr, kAssignProfileDialogID, 0, 0, DialogParent(parent)) != 1)
        return false;
    const std::string chosen = Utf8(dialog.currentName);
    // Only profiles are installed, not ink sets. The result is ignored on purpose of flow: after
    // the alert the chosen name is still assigned.
    if ((currentSpace & kLibraryInksetFlag) == 0)
        InstallLibraryProfileWithAlert(plugin, chosen, parent);
    return AssignLibraryProfile(database, currentSpace, chosen) == 0;
}

bool RunLibraryConvertToProfile(SPPlugin* plugin, const VDBDatabaseRef& database, const VDBTableRef& table,
                                int32_t spaces, wxWindow* parent)
{
    if (!database || !table)
        return false;
    // The two spaces share one integer, target in the high half and current in the low: 0x00020000
    // means from 0 (RGB) to 2 (CMYK).
    const auto target = static_cast<int16_t>((spaces >> 16) & 0xFFFF);
    const auto current = static_cast<int16_t>(spaces & 0xFFFF);
    const NString name(LibraryCurrentProfileName(database, current), NString::kEncodingUTF8);
    // Another space starts on its default; the same space on the current choice.
    ColorLibraryConvertToProfileDialog dialog(current, name, target, target == current ? name : NString());
    if (dialog.Modal(plugin, nullptr, kConvertToProfileDialogID, 0, 0, DialogParent(parent)) != 1)
        return false;
    const std::string chosen = Utf8(dialog.destinationName);
    // The destination space comes from the dialog, not from the target it was opened with. A black
    // point of 255 is passed on as -1.
    ConvertLibraryColors(database, table, dialog.destinationSpace, Utf8(name), chosen, dialog.intent,
                         dialog.blackPoint == 255 ? -1 : dialog.blackPoint);
    InstallLibraryProfileWithAlert(plugin, chosen, parent);
    return true;
}
