/*
 * Assigns a profile or ink set to a coloration, or converts it to sRGB, working on the live
 * coloration so that the preview shows the result. A snapshot taken at construction is the base:
 * each Apply method restores it first, then makes its one change. Init reads the mode and profile,
 * picks and applies a starting method and fills the popup. Notify applies later choices, refreshes
 * the preview and, on OK, records the change. Whether an ink set is in use is settled in Init and
 * steers the later steps.
 */
#include "plugins/colorations/dialogs/ColorationAssignProfileDialog.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/dialogs/ColorationProfileChange.h"
#include "plugins/colorations/dialogs/InksetProfilePopup.h"

#include <wx/dialog.h>

namespace {

constexpr int32_t kNameFont = 5;
// Only shown in the kTarget text; the conversion goes through ConvertToSRGB, which does not take
// this name.
constexpr const char* kSRGBName = "Generic sRGB Profile";

std::string Utf8(const NString& text)
{
    return text.GetStdString(NString::kEncodingUTF8);
}

std::string Value(const NColorBaseXML& record, const char* key)
{
    // A missing key reads as empty text, so callers need to test only for empty.
    NString text;
    return record.GetString(key, text) ? Utf8(text) : std::string();
}

} // namespace

// Holds a reference to the coloration, which must outlive the dialog, and copies it before
// anything is changed.
ColorationAssignProfileDialog::ColorationAssignProfileDialog(NColoration& coloration,
                                                             const std::string& message)
    : m_coloration(coloration), m_snapshot(std::make_unique<NColoration>(coloration)), m_message(message)
{
}

ColorationAssignProfileDialog::~ColorationAssignProfileDialog() = default;

int32_t ColorationAssignProfileDialog::Modal(SPPlugin* plugin, const char* name, int32_t dialogID,
                                             int32_t style, int32_t options, wxDialog* parent)
{
    // Set before the base call, since Init and FillProfileList fetch their texts through it.
    m_plugin = plugin;
    return BaseADMDialog::Modal(plugin, name, dialogID, style, options, parent);
}

std::string ColorationAssignProfileDialog::GenericInkset() const
{
    return GenericInksetName(m_mode);
}

void ColorationAssignProfileDialog::Restore()
{
    m_coloration.CopyFrom(*m_snapshot);
}

void ColorationAssignProfileDialog::ApplyConvert()
{
    // Without this, a profile tried earlier would be the source of the conversion and successive
    // choices would add up.
    Restore();
    m_coloration.ConvertToSRGB();
}

void ColorationAssignProfileDialog::ApplyProfile(const NString& name)
{
    Restore();
    if (Utf8(name).empty()) {
        // No name: an unnamed record of the space, its working profile.
        NProfile working(static_cast<unsigned>(ColorModeToSpace(m_mode)), 0, nullptr);
        m_coloration.ConvertToProfile(working, true, working.GetSpace(), 0, false);
        return;
    }
    // Copied after Restore, so it begins as the coloration's original profile before the named one
    // is loaded into it.
    NProfile profile(m_coloration.GetProfile());
    profile.Load(name, NPath());
    m_coloration.ConvertToProfile(profile, true, profile.GetSpace(), 0, false);
}

// An unknown name, or no ink set folder, leaves the coloration as the snapshot had it.
void ColorationAssignProfileDialog::ApplyInkSet(const NString& name)
{
    Restore();
    if (NInkSchemeFolder* folder = NInkSchemeFolder::GetGlobal())
        if (NInkScheme* scheme = folder->FindByName(name))
            m_coloration.ApplyInkScheme(scheme, true, 0);
}

void ColorationAssignProfileDialog::FillProfileList()
{
    std::string profileName;
    // Read again because the method just applied can have changed the mode and profile; m_mode
    // then serves both the popup and the fallback below.
    GetColorationProfileMode(m_coloration, m_mode, profileName);
    const bool inkSet = m_coloration.GetInkSetting().HasName();
    wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile);
    if (inkSet) {
        const NString name(Value(m_coloration.GetInkSetting(), "Name"));
        FillInksetOrProfilePopup(popup, m_plugin, kInksetSpaceFlag | m_mode, name);
        return;
    }
    if (FillInksetOrProfilePopup(popup, m_plugin, m_mode, NString(profileName, NString::kEncodingUTF8)) ==
        0) {
        // A profile the list does not know: the working profile of the space instead.
        NProfile working(static_cast<unsigned>(ColorModeToSpace(m_mode)), 0, nullptr);
        m_coloration.ConvertToProfile(working, true, working.GetSpace(), 0, false);
    }
}

int32_t ColorationAssignProfileDialog::Init()
{
    const GlobalsADMItem globals;
    std::string profileName;
    GetColorationProfileMode(m_coloration, m_mode, profileName);
    m_usesInkSet = m_coloration.GetInkSetting().HasName();
    applyToAll = false;
    // Only a first choice: the profile search and the limits further down can still turn convert
    // into assign.
    method = m_usesInkSet ? kProfileMethodAssign : kProfileMethodConvert;

    ApplyDialogLook(m_dialog, {kSpaceLabel, kProfileLabel}, kTitleLine, kDialogSeparatorColor);
    if (wxControl* line = sADMDialog.GetItem(m_dialog, kButtonsLine))
        StyleSeparatorLine(line);
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kTitle))
        FitItemToTextAndAlignNext(title, sADMDialog.GetItem(m_dialog, kTitleLine));
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kMessage))
        sADMItem.SetText(text, m_message.c_str());
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kName)) {
        sADMItem.SetFont(name, ADMFont(kNameFont));
        SetItemTextEllipsized(name, Value(m_coloration, "Name").c_str());
    }
    if (preview)
        m_preview.Make(m_dialog, kPreview, *preview, m_coloration);

    std::string space;
    // Ink sets have a text only over modes 0 and 2, plain spaces for 0, 2 and 3; any other mode
    // leaves the field empty.
    if (m_usesInkSet && (m_mode == 0 || m_mode == 2))
        space = GetPluginString(m_plugin, m_mode == 0 ? 16235 : 16236);
    else if (!m_usesInkSet && (m_mode == 0 || m_mode == 2 || m_mode == 3))
        space = GetPluginString(m_plugin, m_mode == 0 ? 16100 : m_mode == 2 ? 16101 : 16102);
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kSpace))
        sADMItem.SetText(text, space.c_str());

    std::string current = m_usesInkSet ? Value(m_coloration.GetInkSetting(), "Name") : profileName;
    // A coloration without a profile name shows the one it falls back on: first the working
    // profile of its owner, which may be null, then the one from the colour settings.
    if (!m_usesInkSet && current.empty()) {
        NProfile working;
        NColorations* set = m_coloration.GetOwner();
        // Mode 0 asks with 1 and mode 2 with 4. A record found without a ProfileName leaves
        // current empty, so the next step still runs.
        if (set && (m_mode == 0 || m_mode == 2) && set->FindWorkingProfile(working, m_mode == 0 ? 1 : 4))
            current = Value(working, "ProfileName");
        if (current.empty()) {
            NString name;
            // Modes other than 0 and 2 ask for the working profile of mode 3.
            GetWorkingProfileName(m_mode == 0 || m_mode == 2 ? m_mode : 3, name);
            current = Utf8(name);
        }
        TProfileEntry entry;
        // A fallback profile that the list knows makes assign the starting method: an RGB
        // coloration without a profile name starts on assign if its working profile is found,
        // while one with its own name starts on convert.
        if (!current.empty() &&
            FindProfileInfo(NString(current, NString::kEncodingUTF8), entry, false, kProfileListAll))
            method = kProfileMethodAssign;
    }
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kCurrent))
        SetItemTextEllipsized(text, current.c_str());
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kTarget))
        sADMItem.SetText(text, kSRGBName);

    if (wxControl* box = sADMDialog.GetItem(m_dialog, kApplyAll))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, 0, nullptr));
    for (const int32_t id : {int32_t(kAssign), int32_t(kConvert)})
        if (wxControl* radio = sADMDialog.GetItem(m_dialog, id))
            m_panes.push_back(std::make_unique<RadioButtonPane>(radio, 0, nullptr));
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile)) {
        m_panes.push_back(std::make_unique<PopupPane>(popup, 0, nullptr));
        m_panes.back()->Init();
    }
    // Placed after the choices above so that it overrides them: with an ink set, or when
    // conversion is not allowed, only assign remains.
    if (!conversionAllowed || m_usesInkSet)
        method = kProfileMethodAssign;
    ShowMethod(method == kProfileMethodAssign);
    // The starting method is applied while the dialog opens, so the coloration has changed before
    // the user touches anything. An ink set starts with the generic one of its mode.
    if (method == kProfileMethodAssign) {
        if (m_usesInkSet)
            ApplyInkSet(NString(GenericInkset()));
        else
            ApplyProfile(NString(current, NString::kEncodingUTF8));
    } else {
        ApplyConvert();
    }
    if (!conversionAllowed || m_usesInkSet)
        if (wxControl* radio = sADMDialog.GetItem(m_dialog, kConvert))
            sADMItem.Enable(radio, 0);
    // Follows the applied method, so that the popup is filled from what the coloration now holds.
    FillProfileList();
    sADMDialog.SetDefaultItemID(m_dialog, kOk);
    if (wxControl* ok = sADMDialog.GetItem(m_dialog, kOk))
        m_panes.push_back(std::make_unique<PushButtonPane>(ok, nullptr));
    CenterDialogOnWorkspace(m_dialog);
    SetPanelBackground(m_dialog);
    // The preview was made before the starting method was applied and has to catch up.
    m_preview.Refresh();
    return BaseADMDialog::Init();
}

// Sets both radio buttons, since a choice in the popup switches to assign without a click on
// either.
void ColorationAssignProfileDialog::ShowMethod(bool assign)
{
    if (wxControl* radio = sADMDialog.GetItem(m_dialog, kAssign))
        sADMItem.SetBooleanValue(radio, assign ? 1 : 0);
    if (wxControl* radio = sADMDialog.GetItem(m_dialog, kConvert))
        sADMItem.SetBooleanValue(radio, assign ? 0 : 1);
}

void ColorationAssignProfileDialog::ChoiceMade()
{
    m_preview.Refresh();
}

void ColorationAssignProfileDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier))
        FocusItemSelected(m_dialog, kFocusHolder);
    wxControl* item = notifiers.GetItem(notifier);
    if (item != nullptr && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOk:
            // The state before has to come from the snapshot, because the coloration already holds
            // the result. Both records are made before the dialog ends.
            RecordProfileChangeBefore(m_coloration, *m_snapshot);
            RecordProfileChangeAfter(m_coloration, method);
            sADMDialog.EndModal(m_dialog, kOk, 0);
            break;
        // Picking a profile implies assign, and clicking assign applies the popup's current entry,
        // so both share these steps.
        case kAssign:
        case kProfile: {
            method = kProfileMethodAssign;
            ShowMethod(true);
            wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile);
            const int32_t entry = ChosenPopupEntry(popup);
            // Entry 0 or no choice gives an empty name, which leads to the generic ink set when
            // one is in use and to the working profile otherwise. Entry 3 would pass its own text.
            std::string name = entry > 0 ? PopupEntryTextAt(popup, entry) : std::string();
            if (m_usesInkSet) {
                if (name.empty())
                    name = GenericInkset();
                ApplyInkSet(NString(name, NString::kEncodingUTF8));
            } else {
                ApplyProfile(NString(name, NString::kEncodingUTF8));
            }
            ChoiceMade();
            break;
        }
        // The popup keeps its entry, so going back to assign applies that entry again.
        case kConvert:
            method = kProfileMethodConvert;
            ShowMethod(false);
            ApplyConvert();
            ChoiceMade();
            break;
        case kApplyAll:
            // Only noted here; the coloration and the preview stay as they are.
            applyToAll = sADMItem.GetBooleanValue(item) != 0;
            break;
        default:
            break;
        }
    }
    // Reached in every case, so the base class also sees the notifiers handled above.
    BaseADMDialog::Notify(notifier);
}

void ColorationAssignProfileDialog::OnDestroy()
{
    // The panes refer to items of the dialog, so they are dropped while it is being destroyed and
    // not later with this object.
    m_panes.clear();
    m_preview.Release();
}
