/*
 * Runs a modal dialog in which the user picks one profile or ink set name for a colour space that
 * stays fixed. Init builds the controls and lets FillProfilePopup reconcile currentName with the
 * list. After that, Notify turns each choice in the popup into a new currentName, and ReportChange
 * broadcasts it. The panes around the controls live from Init to OnDestroy, while the chosen name
 * stays in the object after the dialog has ended.
 */
#include "plugins/colorations/dialogs/ColorLibraryAssingProfileDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/dialogs/InksetProfilePopup.h"

#include <wx/dialog.h>

std::string ProfileDialogSpaceName(SPPlugin* plugin, int32_t space)
{
    // The code is matched with its flag bit still on, so stripping kInksetSpaceFlag first would
    // turn text 16236 into 16101. Lab has no ink set form here: the flag combined with 3 ends in
    // the empty text.
    switch (space) {
    case 0:
        return GetPluginString(plugin, 16100);
    case 2:
        return GetPluginString(plugin, 16101);
    case 3:
        return GetPluginString(plugin, 16102);
    case kInksetSpaceFlag:
        return GetPluginString(plugin, 16235);
    case kInksetSpaceFlag | 2:
        return GetPluginString(plugin, 16236);
    default:
        return {};
    }
}

ColorLibraryAssingProfileDialog::ColorLibraryAssingProfileDialog(int16_t space, const NString& initialName,
                                                                 int32_t cancelAllowed)
    : CBroadcaster(GetGlobalDataController()), space(space), initialName(initialName),
      currentName(initialName), cancelAllowed(cancelAllowed)
{
}

ColorLibraryAssingProfileDialog::~ColorLibraryAssingProfileDialog() = default;

int32_t ColorLibraryAssingProfileDialog::Modal(SPPlugin* plugin, const char* name, int32_t dialogID,
                                               int32_t style, int32_t options, wxDialog* parent)
{
    // Stored before the base class takes over, because Init and FillProfilePopup need m_plugin to
    // look up their texts.
    m_plugin = plugin;
    return BaseADMDialog::Modal(plugin, name, dialogID, style, options, parent);
}

int32_t ColorLibraryAssingProfileDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    ApplyDialogLook(m_dialog, {kSpaceLabel, kProfileLabel}, kLine, kDialogSeparatorColor);
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kSpaceName))
        sADMItem.SetText(text, ProfileDialogSpaceName(m_plugin, space).c_str());
    // Without this popup FillProfilePopup does not run, and currentName keeps the initial name
    // even if no list contains it.
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile)) {
        m_panes.push_back(std::make_unique<PopupPane>(popup, 0, nullptr));
        m_panes.back()->Init();
        FillProfilePopup();
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kShow)) {
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, show ? 1 : 0, nullptr));
        // The box gets its pane and value but is hidden, so show normally keeps the value it had
        // before the dialog opened.
        sADMItem.Show(box, 0);
    }
    PushButtonPane* ok = nullptr;
    PushButtonPane* cancel = nullptr;
    SetDialogButtons(m_dialog, ok, cancel);
    // SetDialogButtons hands both panes back through the pointers, and m_panes takes ownership of
    // them here, so nothing else may delete them.
    m_panes.emplace_back(ok);
    m_panes.emplace_back(cancel);
    if (cancelAllowed == 0)
        if (wxControl* button = sADMDialog.GetItem(m_dialog, kCancel))
            sADMItem.Show(button, 0);
    RestoreDialogBounds(m_dialog, ColorationsKeys::kPlaceAssignProfile);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void ColorLibraryAssingProfileDialog::FillProfilePopup()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile);
    // Entry 0 is stored as the empty name, the same form Notify uses for it. An initial name that
    // is not listed is therefore dropped here, and "Ok" then counts as a change even if the user
    // touched nothing.
    if (FillInksetOrProfilePopup(popup, m_plugin, space, currentName) == 0)
        currentName = NString();
}

void ColorLibraryAssingProfileDialog::ReportChange()
{
    if (changeMessage == 0)
        return;
    // The one change object is refilled for each report and passed by pointer, so a listener that
    // needs the values later has to copy them.
    change.SetColorSpace(space);
    change.SetName(currentName);
    BroadcastMessage(changeMessage, &change);
}

void ColorLibraryAssingProfileDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    if (item != nullptr && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOk: {
            // Only the final names count: starting from "A", choosing "B" and then "A" again is
            // unchanged.
            const bool unchanged = currentName.GetStdString(NString::kEncodingUTF8) ==
                                   initialName.GetStdString(NString::kEncodingUTF8);
            sADMDialog.EndModal(m_dialog, unchanged && cancelAllowed != 0 ? kCancel : kOk, 0);
            break;
        }
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kProfile: {
            const int32_t entry = ChosenPopupEntry(item);
            // Entry 0 must not be stored by its text, since the empty name is what stands for it.
            // A negative entry leaves the name alone, though the report below still goes out.
            if (entry == 0)
                currentName = NString();
            else if (entry > 0)
                currentName = NString(PopupEntryTextAt(item, entry), NString::kEncodingUTF8);
            ReportChange();
            break;
        }
        case kShow:
            show = sADMItem.GetBooleanValue(item) != 0;
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

void ColorLibraryAssingProfileDialog::OnDestroy()
{
    // The panes go first, while the dialog they belong to is still there. SaveDialogBounds also
    // needs m_dialog, and its key must stay the one Init restores from.
    m_panes.clear();
    SaveDialogBounds(m_dialog, ColorationsKeys::kPlaceAssignProfile);
}
