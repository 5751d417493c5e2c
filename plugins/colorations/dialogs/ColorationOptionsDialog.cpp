/*
 * Edits one coloration live in a modal dialog: the controls write straight into it and announce
 * the change. Init takes snapshots first; Cancel copies the coloration back from them, while Ok
 * checks the name, carries out the locks and keeps what is already there. Notify routes each
 * control's event to a method, and ListenToMessage takes the padlock's clicks and the choices made
 * in the profile dialogs. Applying a setup, a profile or a proofing change ends in a refresh of
 * the fields that depend on it. OnDestroy drops the panes and snapshots, so the methods that use
 * them belong between Init and OnDestroy.
 */
#include "plugins/colorations/dialogs/ColorationOptionsDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/IconPushButtonPane.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/SliderPane.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "libs/color/NProofing.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "plugins/colorations/core/ColorationUndo.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/dialogs/ColorLibraryAssingProfileDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryConvertToProfileDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryLockDialog.h"
#include "plugins/colorations/dialogs/ColorLibraryUnlockDialog.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/dialogs/ColorationNames.h"
#include "plugins/colorations/dialogs/ColorationNewSettingsDialog.h"
#include "plugins/colorations/dialogs/ColorationOptionsSettings.h"
#include "plugins/colorations/dialogs/ColorationOptionsTexts.h"
#include "plugins/colorations/dialogs/DialogText.h"
#include "plugins/colorations/dialogs/InksetProfilePopup.h"
#include "plugins/colorations/dialogs/ProofingSettingsDialog.h"
#include "plugins/colorations/panes/IconPushToggleButtonPane.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/Utf.h"
#include "platform/cmm/jovCMM.h"

#include <wx/dialog.h>

#include <filesystem>

#include <array>
#include <cctype>

namespace {

constexpr int32_t kNewSettingText = 16120;
constexpr int32_t kOwnSettingsText = 16122;
constexpr int32_t kDefaultSettingsText = 16123;
constexpr int32_t kFirstLocationText = 16230;
constexpr int32_t kFirstSimulationText = 16290;
constexpr int32_t kSaveSettingsQuestion = 16910;
constexpr int32_t kSetDefaultQuestion = 16911;
// Fixed places in the setups popup: 0 is the defaults, 1 a separator, 2 the coloration's own
// settings as they were at opening.
constexpr int32_t kDefaultEntry = 0;
constexpr int32_t kOwnEntry = 2;
constexpr int32_t kPadlockOff = 16211, kPadlockOn = 16210, kInstallPicture = 16220, kDarkPictures = 1000;
constexpr size_t kNameBytes = 255;

// The index here is also the entry number in the simulation popup, and entries 0 and 3 are tested
// by number below, so a new order has to be carried into those tests and into the popup's texts.
constexpr std::array<const char*, 4> kSimulations = {"Methods", "Production", "ProductionDarken",
                                                     "ProductionPigment"};
// The index is the popup entry here too. These spellings are both written to "Location" and
// compared with what is stored there.
constexpr std::array<const char*, 3> kLocations = {"Embeded", "Local", "Remote"};
// Indexed by the intent number 0 to 3 that NProfile turns into text; EditProofing goes one way by
// index and back by searching.
constexpr std::array<uint32_t, 4> kIntentCodes = {kIntentCodePerceptual, kIntentCodeSaturation,
                                                  kIntentCodeRelative, kIntentCodeAbsolute};

std::string Utf8(const NString& text)
{
    return text.GetStdString(NString::kEncodingUTF8);
}

// A missing key and an empty value both come out as an empty string; a caller that must tell them
// apart has to ask GetString itself.
std::string Value(const NColorBaseXML& record, const char* key)
{
    NString text;
    return record.GetString(key, text) ? Utf8(text) : std::string();
}

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The casts keep bytes above 127 from reaching tolower as negative numbers, for which its
    // behaviour is undefined.
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

int32_t IndexOfNoCase(const std::string& text, std::span<const char* const> words)
{
    for (size_t i = 0; i < words.size(); ++i)
        if (SameNoCase(text, words[i]))
            return static_cast<int32_t>(i);
    return -1;
}

// "LockEdit": absent (-1), "N" or another no (0), "Y" (1).
int32_t LockState(const NColoration& coloration)
{
    bool locked = false;
    if (!coloration.GetBool("LockEdit", locked))
        return -1;
    return locked ? 1 : 0;
}

int32_t StoredToShown(const NColoration& coloration, const char* key)
{
    int value = 0;
    if (!coloration.GetInt(key, value))
        value = 0;
    return StoredValueToPercent(value);
}

// A missing key counts as set; only the exact text "N" clears the flag.
bool FlagSet(const NColorBaseXML& record, const char* key)
{
    NString text;
    return !record.GetString(key, text) || Utf8(text) != "N";
}

// The profiles folder a profile is installed into (never one that needs privileges); 0 or
// the engine's error.
int32_t InstallFolder(std::string& folder)
{
    // A call that succeeds but names no folder is turned into -43, so 0 promises the callers a
    // path that is not empty.
    char buffer[4096] = {};
    const int status = jovCMM_GetSystemProfilesFolder(buffer, sizeof buffer, kJovCMMFolderInstall, 0);
    if (status != 0)
        return status;
    folder = buffer;
    return folder.empty() ? -43 : 0;
}

// Falls back to the file name when the profile has no name. The result can still be empty if no
// usable character is left, and both callers test for that.
std::string InstalledName(NProfile& profile)
{
    NString name;
    profile.GetProfileName(name);
    std::string text = Utf8(name);
    if (text.empty()) {
        NPath derived;
        profile.GetFileName(derived);
        text = derived.GetUtf8();
    }
    return SafeProfileFileName(text);
}

// A record copied from an empty one keeps what it has (an XML copy of a document without
// a root changes nothing), so a record that was empty at opening loses its attributes one
// by one and reads as it did then.
void EmptyLike(NColorBaseXML& live, const NColorBaseXML& saved)
{
    if (!saved.IsEmpty() || live.IsEmpty())
        return;
    const NXML xml = live.GetXML();
    // The names are collected before the first removal, so no key is removed while the attribute
    // list is being walked.
    std::vector<std::string> names;
    if (const NAttributeList* attributes = xml.GetRootAttributes())
        for (const auto& [name, value] : *attributes)
            names.push_back(name);
    for (const std::string& name : names)
        live.RemoveKey(name);
}

} // namespace

// Makes one path component out of a profile's name. Separators and NUL are dropped first, then
// leading dots, then an ending is added where none is: "../a" becomes "..a", then "a", then
// "a.icc". An empty result means that nothing usable was left.
std::string SafeProfileFileName(const std::string& name)
{
    std::string kept;
    for (const char c : name)
        if (c != '/' && c != '\\' && c != '\0')
            kept += c;
    const size_t first = kept.find_first_not_of('.');
    kept = first == std::string::npos ? std::string() : kept.substr(first);
    if (kept.empty())
        return kept;
    const auto hasExtension = [](const std::string& text) {
        if (text.size() < 4)
            return false;
        const std::string tail = text.substr(text.size() - 4);
        return SameNoCase(tail, ".icc") || SameNoCase(tail, ".icm");
    };
    constexpr size_t kLimit = 200;
    // The cut can take the ending off, so it is tested again. A name of 210 bytes ending in ".icc"
    // is cut to 200, loses its ending, is cut to 196 and gets ".icc" back, at most 200 bytes in
    // all. A long name that ended in ".icm" comes out with ".icc" as well.
    if (hasExtension(kept)) {
        kept.resize(tvrk::base::Utf::Utf8Cut(kept, kLimit));
        if (!hasExtension(kept))
            kept.resize(tvrk::base::Utf::Utf8Cut(kept, kLimit - 4)), kept += ".icc";
        return kept;
    }
    // Four bytes are kept free for the ending, so the whole stays within the limit.
    kept.resize(tvrk::base::Utf::Utf8Cut(kept, kLimit - 4));
    return kept + ".icc";
}

void ApplySettingsToColoration(const NColorationSettings& settings, NColoration& coloration)
{
    // A key the settings lack is removed from the coloration, so that no value of the earlier
    // setup survives the change.
    for (const char* key : {"ForePredominance", "BackPredominance", "DarkPredominance", "DarkMode", "MaxInk",
                            "SupportDensity", "SimulationType", "Location"}) {
        NString value;
        if (settings.GetString(key, value))
            coloration.SetString(key, value);
        else
            coloration.RemoveKey(key);
    }
    // The cast is there to reach the getters of the parts; the settings serve only as the source
    // of the copies.
    auto& source = const_cast<NColorationSettings&>(settings);
    coloration.GetProfile().CopyRetagged(source.GetProfile(), "ProfileInfo");
    coloration.SetProofing(source.GetProofing());
    coloration.SetInkSetting(source.GetInkSetting());
}

ColorationOptionsDialog::ColorationOptionsDialog()
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController())
{
}

ColorationOptionsDialog::~ColorationOptionsDialog() = default;

std::string ColorationOptionsDialog::Text(int32_t number) const
{
    return GetPluginString(m_plugin, number);
}

// An id without an item is passed over silently, here and in Check, and Checked answers false for
// it, so callers need not test.
void ColorationOptionsDialog::Enable(int32_t id, bool enabled)
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
        sADMItem.Enable(item, enabled ? 1 : 0);
}

void ColorationOptionsDialog::Check(int32_t id, bool on)
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
        sADMItem.SetBooleanValue(item, on ? 1 : 0);
}

bool ColorationOptionsDialog::Checked(int32_t id)
{
    wxControl* item = sADMDialog.GetItem(m_dialog, id);
    return item && sADMItem.GetBooleanValue(item) != 0;
}

bool ColorationOptionsDialog::HybridCapable() const
{
    constexpr std::array<uint32_t, 5> kModes = {0x52474243 /*'RGBC'*/, 0x45434D59 /*'ECMY'*/,
                                                0x4C62436C /*'LbCl'*/, 0x4853426C /*'HSBl'*/,
                                                0x48534C43 /*'HSLC'*/};
    for (uint32_t mode : kModes)
        if (documentColorMode == mode)
            return true;
    return false;
}

// Needs the set's "UseCompositeChannels", read once in Init, as well as a capable document mode.
// The rule for the pigment simulation asks HybridCapable instead and so does not depend on the
// set.
bool ColorationOptionsDialog::Hybrid() const
{
    return m_compositeChannels && HybridCapable();
}

void ColorationOptionsDialog::Announce()
{
    AnnounceMessage(changeMessage);
}

// The receiver gets the live coloration, so a caller has to finish its change before it announces.
// Without a callback the message is dropped.
void ColorationOptionsDialog::AnnounceMessage(int32_t message)
{
    if (announce)
        announce(message, coloration);
}

// The order matters: the snapshots come before anything that may write to the coloration, the
// popups are filled before UpdateFromColoration selects in them, and the ranges are set before the
// values. Without a coloration the answer is -1 and no snapshot is made.
int32_t ColorationOptionsDialog::Init()
{
    const GlobalsADMItem globals;
    m_plugin = sADMDialog.GetPluginRef(m_dialog);
    if (!coloration)
        return -1;
    // 1-2: the snapshots Cancel restores from, and the settings at opening.
    m_snapshot = std::make_unique<NColoration>(*coloration);
    // A second copy, with "CopySource" set to "N", serves RestoreChannelItems as the source of the
    // profile and the channels; the first copy stays exact for Cancel.
    m_itemSnapshot = std::make_unique<NColoration>(*coloration);
    m_itemSnapshot->SetCString("CopySource", "N");
    // Made from the snapshot, so choosing entry 2 later brings back the settings at opening, not
    // those of the moment.
    m_ownSettings = std::make_unique<NColorationSettings>(coloration->GetSpace());
    m_ownSettings->CopyFromColoration(*m_snapshot);
    // Borrowed from the folder and never deleted here. It is null without a folder, and then the
    // defaults entry and the button that sets the defaults do nothing.
    m_defaultSettings = settingsFolder ? settingsFolder->GetHeldColoration() : nullptr;
    m_chosenSettings = nullptr;
    // 3-4: the locks.
    m_lock = LockState(*coloration) == 1;
    m_lockAll = false;
    bool composite = false;
    m_compositeChannels = coloration->GetOwner() &&
                          coloration->GetOwner()->GetBool("UseCompositeChannels", composite) && composite;
    // Forced settings count as locked whatever the stored preference says.
    m_settingsLocked = forcedSettings || ColorationsPrefs::IsSettingsLocked();

    // 5-6: the look, the name focused.
    ApplyDialogLook(m_dialog, {14, 15, 16, 17, 18, 19, 22, 32, 36, 37, 46, 47, 48, 55, 60}, kButtonsLine,
                    kDialogSeparatorColor);
    for (const auto& [title, line] : {std::pair{38, 39}, std::pair{40, 41}, std::pair{42, 43}}) {
        wxControl* rule = sADMDialog.GetItem(m_dialog, line);
        if (rule)
            StyleSeparatorLine(rule);
        if (wxControl* text = sADMDialog.GetItem(m_dialog, title))
            FitItemToTextAndAlignNext(text, rule);
    }
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kName))
        SetItemTextUTF8(name, Value(*coloration, "Name"));
    FocusItemSelected(m_dialog, kName);

    // 7: the lock boxes.
    for (const auto& [id, on] : {std::pair{int32_t(kLock), m_lock}, std::pair{int32_t(kLockAll), m_lockAll}})
        if (wxControl* box = sADMDialog.GetItem(m_dialog, id))
            m_panes.push_back(std::make_unique<CheckBoxPane>(box, on ? 1 : 0, nullptr));
    // 8: the setups.
    FillSetups();
    // 9: the padlock; hidden in forced-settings mode.
    if (wxControl* padlock = sADMDialog.GetItem(m_dialog, kPadlock)) {
        const int32_t brightness = GetPanelBrightness();
        // Brightness 2 and 3 use pictures numbered 1000 higher: 16211 becomes 17211.
        const int32_t base = brightness == 2 || brightness == 3 ? kDarkPictures : 0;
        m_padlock = new IconPushToggleButtonPane(padlock, base + kPadlockOff, base + kPadlockOff,
                                                 base + kPadlockOff, base + kPadlockOn, base + kPadlockOn,
                                                 base + kPadlockOn, nullptr, true);
        // The vector owns the pane; m_padlock only points at it and would dangle once the vector
        // is cleared.
        m_panes.emplace_back(m_padlock);
        m_padlock->SetState(m_settingsLocked ? 1 : 0);
        // Added after the first SetState, so that setting the opening state cannot come back to
        // this dialog as a click.
        m_padlock->AddListener(this);
        if (forcedSettings)
            sADMItem.Show(padlock, 0);
    }
    // 10-11: the storage place and the simulation.
    FillLocations();
    FillSimulations();
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kHybrid))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, 0, nullptr));
    // 12: the ranges.
    const struct
    {
        int32_t id;
        float low, high;
        bool enabled;
    } ranges[] = {
        {kBackground, 0, 100, false},    {kInk, 0, 100, false},          {kPredominance, -100, 100, false},
        {kDensityText, 0, 100, true},    {kDensitySlider, 0, 100, true}, {kDarknessText, 0, 100, true},
        {kDarknessSlider, 0, 100, true}, {kMaxInkText, 0, 900, true},    {kMaxInkSlider, 0, 900, true}};
    // The limits have to stand before UpdateFromColoration puts the values in. The three items
    // marked false stay disabled for as long as the dialog is open, since EnableEditing turns them
    // off again each time.
    for (const auto& r : ranges)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, r.id)) {
            sADMItem.SetUnits(item, ADMUnits(0));
            sADMItem.SetPrecision(item, 0);
            sADMItem.SetMinFloatValue(item, r.low);
            sADMItem.SetMaxFloatValue(item, r.high);
            if (r.id == kPredominance || r.id == kDensitySlider || r.id == kDarknessSlider ||
                r.id == kMaxInkSlider)
                m_panes.push_back(std::make_unique<SliderPane>(item, nullptr));
            if (!r.enabled)
                sADMItem.Enable(item, 0);
        }
    // 13: the proofing boxes.
    for (const int32_t id : {int32_t(kPreserveColors), int32_t(kUseColorationProfile), int32_t(kShowProof)})
        if (wxControl* box = sADMDialog.GetItem(m_dialog, id))
            m_panes.push_back(std::make_unique<CheckBoxPane>(box, 0, nullptr));
    // 14: the values.
    UpdateFromColoration();
    // Relies on m_newSettingEntry, which FillSetups has set, to bar the entry for a new setting
    // while the settings are locked.
    EnableEditing(!m_settingsLocked);
    // 15: place, buttons, background.
    RestoreDialogBounds(m_dialog, ColorationsKeys::kPlaceColorationOptions);
    PushButtonPane* ok = nullptr;
    PushButtonPane* cancel = nullptr;
    SetDialogButtons(m_dialog, ok, cancel);
    m_panes.emplace_back(ok);
    m_panes.emplace_back(cancel);
    for (const int32_t id :
         {int32_t(kSetAsDefault), int32_t(kProoferEdit), int32_t(kConvertProfile), int32_t(kAssignProfile)})
        if (wxControl* button = sADMDialog.GetItem(m_dialog, id))
            m_panes.push_back(std::make_unique<PushButtonPane>(button, nullptr));
    if (wxControl* install = sADMDialog.GetItem(m_dialog, kInstallProfile)) {
        const int32_t brightness = GetPanelBrightness();
        const int32_t picture = (brightness == 2 || brightness == 3 ? kDarkPictures : 0) + kInstallPicture;
        m_panes.push_back(
            std::make_unique<IconPushButtonPane>(install, picture, picture, picture, nullptr, true, false));
    }
    // UpdateFromColoration ran before the button had its pane, so its visibility is settled once
    // more here.
    UpdateInstallProfileButton();
    SetPanelBackground(m_dialog);
    // The result is held back so that the popup can still be disabled after the base class has
    // done its part.
    const int32_t result = BaseADMDialog::Init();
    // The forced settings are not for this dialog to change.
    if (forcedSettings)
        Enable(kSetups, false);
    return result;
}

// The popup reads: 0 defaults, 1 separator, 2 own settings, 3 separator, then the saved settings
// from 4 on, a separator and last the entry for a new one. With two saved settings these are 4 and
// 5, and the new setting is 7; with none the second group is left out and the new setting is 4.
void ColorationOptionsDialog::FillSetups()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kSetups);
    if (!popup)
        return;
    ClearPopupEntries(popup);
    InsertPopupEntryFromResource(popup, kDefaultSettingsText, -1, nullptr, 0);
    InsertPopupSeparator(popup, -1);
    InsertPopupEntryFromResource(popup, kOwnSettingsText, -1, nullptr, 0);
    const int32_t saved = settingsFolder ? settingsFolder->GetCount() : 0;
    m_firstSettingsEntry = FirstSavedSettingsEntry(saved);
    if (saved > 0) {
        InsertPopupSeparator(popup, -1);
        for (int32_t i = 0; i < saved; ++i)
            AppendPopupEntryText(popup, Value(*settingsFolder->GetAt(i), "Name").c_str(), -1, nullptr, 0);
    }
    InsertPopupSeparator(popup, -1);
    InsertPopupEntryFromResource(popup, kNewSettingText, -1, nullptr, 0);
    m_newSettingEntry = GetPopupEntryCount(popup) - 1;
    m_selectedEntry = FindSettingsIndex();
    // Settings that the coloration equals at opening become the chosen ones, so a later change to
    // the coloration makes AskToSaveChosenSettings offer to store it in them.
    if (m_selectedEntry >= m_firstSettingsEntry && settingsFolder)
        m_chosenSettings = settingsFolder->GetAt(m_selectedEntry - m_firstSettingsEntry);
    // Forced settings are not for this dialog to change: the popup gets no pane (a pane
    // enables its popup whenever it selects).
    if (!forcedSettings)
        m_panes.push_back(std::make_unique<PopupPane>(popup, m_selectedEntry, nullptr));
    SelectPopupEntry(popup, m_selectedEntry);
}

void ColorationOptionsDialog::FillLocations()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kLocation);
    if (!popup)
        return;
    ClearPopupEntries(popup);
    for (int32_t i = 0; i < 3; ++i) {
        std::string text = Text(kFirstLocationText + i);
        const std::string& folder = i == 1 ? localFolder : remoteFolder;
        if (i > 0 && !folder.empty())
            text += ": " + folder;
        AppendPopupEntryText(popup, text.c_str(), -1, nullptr, 0);
    }
    // The local place can be picked only when bit 1 of storageFlags is set, the remote one never
    // by hand. UpdateFromColoration can still select the remote entry for a coloration that is
    // stored there.
    if (jovADMList* list = sADMItem.GetList(popup)) {
        if (jovADMEntry* local = list->IndexEntry(1))
            local->Enable((storageFlags & 1) != 0 ? 1 : 0);
        if (jovADMEntry* remote = list->IndexEntry(2))
            remote->Enable(0);
    }
    m_panes.push_back(std::make_unique<PopupPane>(popup, 0, nullptr));
}

void ColorationOptionsDialog::FillSimulations()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kSimulation);
    if (!popup)
        return;
    ClearPopupEntries(popup);
    for (int32_t i = 0; i < 4; ++i)
        InsertPopupEntryFromResource(popup, kFirstSimulationText + i, -1, nullptr, 0);
    m_panes.push_back(std::make_unique<PopupPane>(popup, 0, nullptr));
}

// Brings the controls in line with the coloration, at opening and after a setup is applied. It can
// also write: a pigment simulation that the document does not allow is reset in the coloration
// itself, so the snapshots have to exist before the first call.
void ColorationOptionsDialog::UpdateFromColoration()
{
    // The location rule: the entry follows "Location" and the configured folders; the
    // popup itself stays enabled.
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kLocation)) {
        const int32_t location = IndexOfNoCase(Value(*coloration, "Location"), kLocations);
        int32_t entry = 0;
        // A place whose storage bit is not set is shown as entry 0, but "Location" keeps its text
        // until the user picks an entry.
        if (location == 1 && (storageFlags & 1) != 0)
            entry = 1;
        else if (location == 2 && (storageFlags & 2) != 0)
            entry = 2;
        SelectPopupEntry(popup, entry);
    }
    // Has to come before the simulation popup, which reads this box to decide whether the pigment
    // entry is allowed.
    Check(kHybrid, Hybrid() && SameNoCase(Value(*coloration, "CopySource"), "Y"));
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kSimulation)) {
        int32_t entry = IndexOfNoCase(Value(*coloration, "SimulationType"), kSimulations);
        if (entry < 0)
            entry = 0;
        // Documents without hybrid support can always use the pigment entry; those with it only
        // while the hybrid box is ticked.
        const bool pigmentAllowed = !HybridCapable() || Checked(kHybrid);
        if (jovADMList* list = sADMItem.GetList(popup))
            if (jovADMEntry* pigment = list->IndexEntry(3))
                pigment->Enable(pigmentAllowed ? 1 : 0);
        if (!pigmentAllowed && entry == 3) {
            entry = 0;
            coloration->SetCString("SimulationType", kSimulations[0]);
        }
        SelectPopupEntry(popup, entry);
    }
    EnableSimulation(!m_settingsLocked);
    // These three show fixed numbers that are not read from the coloration, and EnableEditing
    // keeps them disabled.
    for (const auto& [id, value] : {std::pair{int32_t(kBackground), 100}, std::pair{int32_t(kInk), 100},
                                    std::pair{int32_t(kPredominance), 0}})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetIntValue(item, value);
    const struct
    {
        int32_t slider, text;
        const char* key;
    } values[] = {{kDensitySlider, kDensityText, "SupportDensity"},
                  {kDarknessSlider, kDarknessText, "DarkPredominance"},
                  {kMaxInkSlider, kMaxInkText, "MaxInk"}};
    // Slider and text field have to start out equal, because ChangeValue later sets only the one
    // the user did not touch.
    for (const auto& v : values) {
        const int32_t shown = StoredToShown(*coloration, v.key);
        for (const int32_t id : {v.slider, v.text})
            if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
                sADMItem.SetIntValue(item, shown);
    }
    Check(kLock, m_lock);
    Check(kLockAll, m_lockAll);
    Check(kShowProof, coloration->GetProofing().IsActive());
    UpdateSpaceAndProfile();
    if (!m_panes.empty())
        UpdateInstallProfileButton();
    int preserve = 0;
    Check(kPreserveColors, coloration->GetProfile().GetInt("PreserveColors", preserve) && preserve != 0);
    UpdateProofingTexts();
}

// The darkness pair is enabled from entry 1 upward. A missing or unknown type gives -1 and is
// treated like entry 0, with the pair disabled.
void ColorationOptionsDialog::EnableSimulation(bool enabled)
{
    Enable(kSimulation, enabled);
    const int32_t type = IndexOfNoCase(Value(*coloration, "SimulationType"), kSimulations);
    const bool production = enabled && type >= 1;
    Enable(kDarknessSlider, production);
    Enable(kDarknessText, production);
}

// Follows the settings lock. The name, the storage place, the lock boxes and the profile buttons
// are not touched here, so they stay usable while the settings are locked.
void ColorationOptionsDialog::EnableEditing(bool enabled)
{
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kSetups))
        if (jovADMList* list = sADMItem.GetList(popup))
            if (jovADMEntry* entry = list->IndexEntry(m_newSettingEntry))
                entry->Enable(enabled ? 1 : 0);
    EnableSimulation(enabled);
    // The hybrid box needs all three: unlocked settings, a document and set that support it, and
    // an image mode other than 9.
    Enable(kHybrid, enabled && Hybrid() && documentImageMode != 9);
    for (const int32_t id :
         {int32_t(kDensityText), int32_t(kDensitySlider), int32_t(kMaxInkText), int32_t(kMaxInkSlider),
          int32_t(kPreserveColors), int32_t(kUseColorationProfile), int32_t(kProoferEdit)})
        Enable(id, enabled);
    for (const int32_t id : {int32_t(kPredominance), int32_t(kBackground), int32_t(kInk)})
        Enable(id, false);
}

void ColorationOptionsDialog::UpdateSpaceAndProfile()
{
    const ColorationSpaceTexts texts = MakeColorationSpaceTexts(m_plugin, *coloration);
    if (wxControl* space = sADMDialog.GetItem(m_dialog, kSpace))
        SetItemTextUTF8(space, texts.space);
    if (wxControl* profile = sADMDialog.GetItem(m_dialog, kProfile))
        SetItemTextUTF8(profile, texts.name);
}

void ColorationOptionsDialog::UpdateProofingTexts()
{
    const ColorationProofingTexts texts = MakeColorationProofingTexts(m_plugin, *coloration);
    const std::pair<int32_t, const std::string*> shown[] = {{kProoferProfile, &texts.profile},
                                                            {kProoferIntent, &texts.intent},
                                                            {kProoferSimulation, &texts.simulation}};
    for (const auto& [id, text] : shown)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            SetItemTextUTF8(item, *text);
    // The tick follows what the texts were computed from, not the last click, so it is put right
    // after every proofing change.
    Check(kUseColorationProfile, texts.sameAsColoration);
}

void ColorationOptionsDialog::UpdateInstallProfileButton()
{
    wxControl* install = sADMDialog.GetItem(m_dialog, kInstallProfile);
    if (!install)
        return;
    bool show = false;
    NProfile& profile = coloration->GetProfile();
    std::string folder;
    // The button is meant for a profile that the coloration carries and the system lacks, and not
    // for ink sets. The folder is asked for last, so the engine is called only when the other
    // conditions hold.
    if (!coloration->GetInkSetting().HasName() && !profile.IsEmpty() && !profile.IsAvailable() &&
        InstallFolder(folder) == 0) {
        const std::string name = InstalledName(profile);
        std::error_code error;
        // The overload with an error code is used, so a failed look into the folder throws
        // nothing.
        show = !name.empty() && !std::filesystem::exists(std::filesystem::path(folder) / name, error);
    }
    sADMItem.Show(install, show ? 1 : 0);
}

void ColorationOptionsDialog::InstallProfile()
{
    constexpr int32_t kInstallFailed = 16948, kReplaceQuestion = 16253;
    NProfile& profile = coloration->GetProfile();
    std::string folder;
    if (const int32_t status = InstallFolder(folder); status != 0) {
        ShowErrorAlertResourceNumber(m_plugin, kInstallFailed, status, m_dialog);
        return;
    }
    // The visibility test looks for this same name, so the file written here is the one that keeps
    // the button hidden afterwards.
    const std::string name = InstalledName(profile);
    if (name.empty()) {
        // A profile that yields no file name is reported through the same alert as an engine
        // error, with -37 as its number.
        ShowErrorAlertResourceNumber(m_plugin, kInstallFailed, -37, m_dialog);
        return;
    }
    const std::filesystem::path target = std::filesystem::path(folder) / name;
    std::error_code error;
    // An existing file is replaced only on the answer 1; with any other the method ends before
    // anything is written.
    if (std::filesystem::exists(target, error) &&
        AskQuestionResource(m_plugin, kReplaceQuestion, m_dialog) != 1)
        return;
    // The error is not looked at, because the export returns its own status for a folder it cannot
    // write to.
    std::filesystem::create_directories(folder, error);
    // The bytes written are the ones the colour engine opened as this profile.
    const NString fileName(name);
    const int status = profile.ExportTo(NString(folder), &fileName);
    if (status != 0) {
        ShowErrorAlertResourceNumber(m_plugin, kInstallFailed, status, m_dialog);
        return;
    }
    if (wxControl* install = sADMDialog.GetItem(m_dialog, kInstallProfile))
        sADMItem.Show(install, 0);
}

void ColorationOptionsDialog::RevertColoration()
{
    RestoreFrom(*m_snapshot);
    // Proofing may have been switched while the dialog was open, so the state restored is
    // announced by its own message. The ordinary change message for Cancel is sent by Notify.
    AnnounceMessage(coloration->GetProofing().IsActive() ? kProofingOn : kProofingOff);
}

// Serves Cancel with the snapshot from opening, and the profile dialogs with a copy made when
// their button was pressed.
void ColorationOptionsDialog::RestoreFrom(NColoration& saved)
{
    coloration->CopyFrom(saved);
    EmptyLike(coloration->GetProfile(), saved.GetProfile());
    EmptyLike(coloration->GetProofing(), saved.GetProofing());
    EmptyLike(coloration->GetInkSetting(), saved.GetInkSetting());
}

void ColorationOptionsDialog::UseColorationProfileForProofing()
{
    NProofing& proofing = coloration->GetProofing();
    proofing.Load(NString(Value(coloration->GetProfile(), "ProfileName")), NPath());
    // The old intent has to go before EffectiveProofingIntent is asked; otherwise the proofing's
    // own former value could decide the answer that is written back below.
    proofing.RemoveKey("Intent");
    const int32_t intent = EffectiveProofingIntent(*coloration);
    proofing.SetCString("Intent", NProfile::IntentToString(intent).c_str());
    // Black point compensation goes on for intent 2, the relative one, and off for the other
    // three.
    proofing.SetCString("BlackPoint", intent == 2 ? "Y" : "N");
    proofing.SetWhitePaper(1);
    proofing.SetBlackInk(1);
    proofing.SetShowGamut(false);
}

void ColorationOptionsDialog::ProfileChoiceShown()
{
    UpdateSpaceAndProfile();
    UpdateInstallProfileButton();
    // Proofing that follows the coloration's profile is loaded again after each profile change,
    // and before the announcement, so that the receiver finds the two in step.
    if (Checked(kUseColorationProfile)) {
        UseColorationProfileForProofing();
        UpdateProofingTexts();
    }
    Announce();
}

void ColorationOptionsDialog::ChooseProfile(bool convert)
{
    // Every choice of the profile dialog is taken live; anything but "Ok" puts the
    // coloration back as it was when the button was pressed.
    NColoration saved(*coloration);
    NProfile& profile = coloration->GetProfile();
    // The dialog opens on the present choice: the code of the profile's space and the profile's
    // name, or, with an ink set, the same code with the flag added and the ink set's name.
    int16_t code = static_cast<int16_t>(SpaceToColorMode(profile.GetSpace()));
    NString name(Value(profile, "ProfileName"));
    if (coloration->GetInkSetting().HasName()) {
        code = static_cast<int16_t>(code | kInksetSpaceFlag);
        name = NString(Value(coloration->GetInkSetting(), "Name"));
    }
    int32_t result = 0;
    if (convert) {
        // Values out of range are passed on as -1 for the intent and 255 for the black point, so
        // an unreadable text does not pose as one of the real choices.
        const int32_t intent = NProfile::IntentFromString(Value(profile, "Intent"));
        const int32_t blackPoint = NProfile::BlackPointFromString(Value(profile, "BlackPoint"));
        ColorLibraryConvertToProfileDialog dialog(code, name, code, name,
                                                  intent < 0 || intent > 3 ? -1 : intent,
                                                  blackPoint == 0 || blackPoint == 1 ? blackPoint : 255);
        // The two dialogs send different messages, which is how ListenToMessage knows whether to
        // convert or to assign.
        dialog.changeMessage = kConvertChoice;
        dialog.AddListener(this);
        result = dialog.Modal(m_plugin, nullptr, kConvertToProfileDialogID, 0, 0, m_dialog);
        // The dialog lives only in this block, so the link to it is cut before it is destroyed.
        dialog.RemoveListener(this);
    } else {
        ColorLibraryAssingProfileDialog dialog(code, name, 1);
        dialog.changeMessage = kAssignChoice;
        dialog.AddListener(this);
        result = dialog.Modal(m_plugin, nullptr, kAssignProfileDialogID, 0, 0, m_dialog);
        dialog.RemoveListener(this);
    }
    // After "Ok" nothing is left to do, since TakeProfileChoice applied the last choice when it
    // was made.
    if (result == 1)
        return;
    RestoreFrom(saved);
    ProfileChoiceShown();
}

void ColorationOptionsDialog::TakeProfileChoice(const CProfileInfo& choice, bool convert)
{
    // Each choice starts again from the profile and channels at opening, so trying several
    // profiles in a row does not convert colours that were already converted.
    RestoreChannelItems();
    const int32_t code = choice.GetColorSpace();
    NString name;
    choice.GetName(name);
    if ((code & kInksetSpaceFlag) != 0) {
        NInkSchemeFolder* folder = NInkSchemeFolder::GetGlobal();
        if (folder != nullptr) {
            std::string wanted = Utf8(name);
            // A longer name is looked up by at most its first 63 bytes, cut between characters.
            wanted.resize(tvrk::base::Utf::Utf8Cut(wanted, 63));
            NInkScheme* scheme = wanted.empty() ? nullptr : folder->FindByName(NString(wanted));
            // Without a scheme of that name the generic one for the colour code is tried. If that
            // is missing too, the coloration stays as RestoreChannelItems left it, and the texts
            // are refreshed all the same.
            if (scheme == nullptr) {
                const std::string generic = GenericInksetName(code);
                if (!generic.empty())
                    scheme = folder->FindByName(NString(generic));
            }
            if (scheme != nullptr)
                coloration->ApplyInkScheme(scheme, !convert, 0);
        }
    } else {
        // Works on a copy, so the coloration still has its old profile when ConvertToProfile is
        // handed the new one.
        NProfile chosen(coloration->GetProfile());
        // A conversion sets the space of the choice before the profile is loaded, and intent and
        // black point after it. An assignment sets none of the three here.
        if (convert)
            chosen.SetSpace(static_cast<unsigned>(ColorModeToSpace(code)));
        chosen.Load(name, NPath());
        if (convert) {
            chosen.SetCString("BlackPoint",
                              NProfile::BlackPointToString(choice.GetBlackPointCompensation()).c_str());
            chosen.SetCString("Intent", NProfile::IntentToString(choice.GetRenderingIntent()).c_str());
        }
        coloration->ConvertToProfile(chosen, !convert, chosen.GetSpace(), 0, false);
        // A plain profile takes the place of an ink set. The name is emptied because HasName is
        // how ChooseProfile and the install button tell the two apart.
        if (coloration->GetInkSetting().HasName())
            coloration->GetInkSetting().SetCString("Name", "");
    }
    ProfileChoiceShown();
}

// Puts back the profile and the channels from the second snapshot. Items are matched by
// "ChannelNo", not by position; an item without a number or without a partner stays as it is, and
// of several saved items with one number the first is taken.
void ColorationOptionsDialog::RestoreChannelItems()
{
    coloration->SetProfileFromHost(m_itemSnapshot->GetProfile());
    int32_t cursor = -1;
    while (NColorationItem* item = coloration->NextItem(cursor)) {
        int channel = 0;
        if (!item->GetInt("ChannelNo", channel))
            continue;
        // Starts at -1 for each item, so that the search runs through the saved items from the
        // beginning.
        int32_t other = -1;
        while (NColorationItem* partner = m_itemSnapshot->NextItem(other)) {
            int partnerChannel = 0;
            if (partner->GetInt("ChannelNo", partnerChannel) && partnerChannel == channel) {
                item->CopyFrom(*partner);
                break;
            }
        }
    }
}

int32_t ColorationOptionsDialog::FindSettingsIndex()
{
    if (!settingsFolder)
        return kOwnEntry;
    // The leading :: is needed, because inside the class the member of the same name hides the
    // free function.
    return ::FindSettingsIndex(*settingsFolder, *coloration);
}

// Asks only when saved settings are chosen and the coloration has moved away from them. The answer
// is true in every case: a refusal leaves the saved settings as they were, and the caller goes on.
bool ColorationOptionsDialog::AskToSaveChosenSettings()
{
    if (!m_chosenSettings || m_chosenSettings->IsEqualToColoration(*coloration))
        return true;
    if (AskQuestionResource(m_plugin, kSaveSettingsQuestion, m_dialog) == 1) {
        m_chosenSettings->CopyFromColoration(*coloration);
        if (settingsFolder)
            settingsFolder->SavePreset(*m_chosenSettings);
    }
    return true;
}

void ColorationOptionsDialog::ChooseSetup(int32_t entry)
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kSetups);
    // Has to come first, because applying another setup overwrites the very values that might be
    // saved.
    AskToSaveChosenSettings();
    bool changed = false;
    if (entry == kDefaultEntry || entry == kOwnEntry) {
        NColorationSettings* settings = entry == kDefaultEntry ? m_defaultSettings : m_ownSettings.get();
        // A setup that the coloration already equals is not applied, and then m_selectedEntry
        // keeps its old value too.
        if (settings && !settings->IsEqualToColoration(*coloration)) {
            RestoreChannelItems();
            ApplySettingsToColoration(*settings, *coloration);
            m_selectedEntry = entry;
            m_chosenSettings = nullptr;
            changed = true;
        }
    } else if (entry == m_newSettingEntry) {
        // Tested ahead of the saved settings, because this entry lies behind them and its number
        // would pass their test as well. The coloration is only copied from, so nothing is marked
        // as changed.
        NewSetting();
    } else if (entry >= m_firstSettingsEntry && settingsFolder) {
        NColorationSettings* settings = settingsFolder->GetAt(entry - m_firstSettingsEntry);
        if (settings && !settings->IsEqualToColoration(*coloration)) {
            RestoreChannelItems();
            ApplySettingsToColoration(*settings, *coloration);
            m_chosenSettings = settings;
            m_selectedEntry = entry;
            changed = true;
        }
    }
    // The popup already shows the entry that was clicked; this sets it to the one in force, which
    // is another when the choice was not taken over.
    if (popup)
        SelectPopupEntry(popup, m_selectedEntry);
    // The refresh comes before the announcement, since UpdateFromColoration may still correct the
    // simulation type.
    if (changed) {
        UpdateFromColoration();
        EnableEditing(!m_settingsLocked);
        Announce();
    }
}

void ColorationOptionsDialog::NewSetting()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kSetups);
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(m_dialog, &bounds);
    ColorationNewSettingsDialog ask(bounds);
    if (!settingsFolder || ask.Modal(m_plugin, nullptr, kNewSettingDialogID, 0, 0, m_dialog) != 1)
        return;
    const std::string name = UniqueSettingsName(*settingsFolder, Utf8(ask.name));
    auto* settings = new NColorationSettings(coloration->GetSpace());
    settings->SetString("Name", NString(name));
    settings->CopyFromColoration(*coloration);
    settingsFolder->Add(settings); // the folder owns it, saved or not
    m_chosenSettings = settings;
    if (settingsFolder->SavePreset(*settings) != 0 || !popup)
        return;
    const int32_t saved = settingsFolder->GetCount();
    // For the first saved setting the popup still reads defaults, separator, own settings,
    // separator, new setting. Another separator at 3 opens a group that begins at 4; the index
    // below is then 4 + 1 - 1 = 4, and the entry for a new setting moves to 6.
    if (saved == 1) {
        InsertPopupSeparator(popup, 3);
        m_firstSettingsEntry = 4;
    }
    // The newest settings go behind the other saved ones: with two saved, 4 + 2 - 1 = 5.
    const int32_t index = m_firstSettingsEntry + saved - 1;
    AppendPopupEntryText(popup, name.c_str(), index, nullptr, 0);
    m_newSettingEntry = GetPopupEntryCount(popup) - 1;
    m_selectedEntry = index;
}

void ColorationOptionsDialog::ChangeValue(int32_t id, wxControl* item, bool userChanged)
{
    const bool slider = id == kDensitySlider || id == kDarknessSlider || id == kMaxInkSlider;
    // A slider is followed while it is being dragged; a text field counts only when the change is
    // final, so half-typed numbers are not stored.
    if (!slider && !userChanged)
        return;
    // Relies on the item numbers: each text field's id is one above its slider's, and the pairs
    // come in the order density, darkness, ink. Renumbering the items would store a value under
    // the wrong key.
    const int32_t partner = slider ? id + 1 : id - 1;
    const char* key = id <= kDensityText    ? "SupportDensity"
                      : id <= kDarknessText ? "DarkPredominance"
                                            : "MaxInk";
    const double percent = slider ? sADMItem.GetIntValue(item) : HeldFloatValue(item);
    // The partner shows the number rounded half away from zero, 12.5 as 13, while the stored value
    // is worked out from the unrounded one.
    if (wxControl* other = sADMDialog.GetItem(m_dialog, partner))
        sADMItem.SetIntValue(other, int32_t(percent >= 0 ? percent + 0.5 : percent - 0.5));
    coloration->SetInt(key, PercentToStoredValue(percent));
    Announce();
}

void ColorationOptionsDialog::ChooseSimulation(int32_t entry)
{
    if (entry < 0 || entry > 3)
        return;
    coloration->SetCString("SimulationType", kSimulations[size_t(entry)]);
    // Entry 0 shows a darkness of 0 without storing it, so the value kept under "DarkPredominance"
    // comes back when another simulation is chosen.
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kDarknessText))
        sADMItem.SetIntValue(text, entry == 0 ? 0 : StoredToShown(*coloration, "DarkPredominance"));
    Enable(kDarknessSlider, entry != 0);
    Enable(kDarknessText, entry != 0);
    Announce();
}

void ColorationOptionsDialog::ChangeHybrid(bool checked)
{
    // With a callback the switch is left to it altogether, "CopySource" included; without one only
    // that flag is written.
    if (applyHybrid)
        applyHybrid(*coloration, checked);
    else
        coloration->SetCString("CopySource", checked ? "Y" : "N");
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kSimulation)) {
        const bool pigmentAllowed = !HybridCapable() || checked;
        if (jovADMList* list = sADMItem.GetList(popup))
            if (jovADMEntry* pigment = list->IndexEntry(3))
                pigment->Enable(pigmentAllowed ? 1 : 0);
        // The rule of UpdateFromColoration again: unticking the box in a capable document bars the
        // pigment entry, so a coloration that uses it falls back to entry 0.
        if (!pigmentAllowed && IndexOfNoCase(Value(*coloration, "SimulationType"), kSimulations) == 3) {
            coloration->SetCString("SimulationType", kSimulations[0]);
            SelectPopupEntry(popup, 0);
        }
    }
    UpdateSpaceAndProfile();
    UpdateInstallProfileButton();
    UpdateProofingTexts();
    Announce();
}

void ColorationOptionsDialog::EditProofing()
{
    NProofing& proofing = coloration->GetProofing();
    ProofingSettingsDialog edit;
    edit.profileName = NString(Value(proofing, "ProfileName"));
    int preserve = 0;
    edit.preserveColors = coloration->GetProfile().GetInt("PreserveColors", preserve) && preserve != 0;
    const int32_t intent = EffectiveProofingIntent(*coloration);
    // The table has four entries, so this line depends on the effective intent lying between 0 and
    // 3.
    edit.intent = kIntentCodes[size_t(intent)];
    edit.blackPoint = FlagSet(proofing, "BlackPoint");
    edit.whitePaper = FlagSet(proofing, "WhitePaper");
    edit.blackInk = FlagSet(proofing, "BlackInk");
    edit.showGamut = proofing.GetShowGamut();
    uint8_t gamut[4] = {};
    int16_t gamutSpace = 0;
    // Without a stored gamut colour the dialog keeps the colour and space it was constructed with.
    if (proofing.GetGamutColor(gamut, gamutSpace)) {
        std::copy(std::begin(gamut), std::end(gamut), edit.gamutColor.begin());
        edit.gamutSpace = gamutSpace;
    }
    // Up to here the proofing has only been read, so leaving the dialog without "Ok" needs no
    // restoring.
    if (edit.Modal(m_plugin, nullptr, kProofingSettingsDialogID, 0, 0, m_dialog) != 1)
        return;
    const NProofing before(proofing);
    const std::string chosen = Utf8(edit.profileName);
    // The profile is loaded again only for another name, and a difference in case alone does not
    // count as one.
    if (!SameNoCase(chosen, Value(proofing, "ProfileName")))
        proofing.Load(edit.profileName, NPath());
    // Stays 0, the perceptual intent, if the dialog's code is not in the table.
    int32_t code = 0;
    for (size_t i = 0; i < kIntentCodes.size(); ++i)
        if (kIntentCodes[i] == edit.intent)
            code = int32_t(i);
    proofing.SetCString("Intent", NProfile::IntentToString(code).c_str());
    proofing.SetCString("BlackPoint", edit.blackPoint ? "Y" : "N");
    proofing.SetWhitePaper(edit.whitePaper ? 1 : 0);
    proofing.SetBlackInk(edit.blackInk ? 1 : 0);
    proofing.SetShowGamut(edit.showGamut != 0);
    proofing.SetGamutColor(edit.gamutColor.data(), edit.gamutSpace);
    coloration->GetProfile().SetInt("PreserveColors", edit.preserveColors ? 1 : 0);
    const bool wasOn = Checked(kShowProof);
    // Confirming an unchanged proofing record sends no message when the proof is already shown. If
    // it was off, "Ok" turns it on even without a change.
    if (wasOn && proofing.IsEqual(before))
        return;
    Check(kShowProof, true);
    proofing.SetActive(true);
    UpdateProofingTexts();
    Announce();
}

void ColorationOptionsDialog::ClickPadlock(bool locked)
{
    if (forcedSettings)
        return;
    if (locked) {
        ColorLibraryLockDialog ask;
        const bool taken = ask.Modal(m_plugin, nullptr, kLockDialogID, 0, 0, m_dialog) == 1;
        std::string typed = Utf8(ask.password);
        // Locking takes both "Ok" and a password that is not empty; otherwise the padlock is set
        // back to open and editing stays enabled.
        if (taken && !typed.empty()) {
            ColorationsPrefs::LockSettings(typed);
            m_settingsLocked = true;
            EnableEditing(false);
        } else if (m_padlock) {
            m_padlock->SetState(0);
        }
        // The local copy of the password is wiped on both paths, whether it was used or not.
        WipeText(typed);
        return;
    }
    // The password is asked for only while the preference says locked; otherwise the steps below
    // unlock without a question.
    if (ColorationsPrefs::IsSettingsLocked()) {
        ColorLibraryUnlockDialog ask;
        ask.AddAcceptedPassword(NString(ColorationsPrefs::StoredSettingsPassword()));
        const bool opened = ask.Modal(m_plugin, nullptr, kUnlockDialogID, 0, 0, m_dialog) == 1;
        // A refused unlock closes the padlock again and leaves editing disabled.
        if (!opened) {
            if (m_padlock)
                m_padlock->SetState(1);
            return;
        }
    }
    ColorationsPrefs::UnlockSettings();
    m_settingsLocked = false;
    EnableEditing(true);
    if (m_padlock)
        m_padlock->SetState(0);
}

// Carries the lock choice to the rest of the set when the box for all is ticked. Locking takes
// only colorations whose "LockEdit" is present and off; those without the key are left out.
// Unlocking takes only those that are locked.
void ColorationOptionsDialog::ApplyLockToOtherColorations(const NString& password)
{
    if (!m_lockAll || !colorations)
        return;
    std::vector<NColoration*> others;
    for (int32_t i = 0; i < int32_t(colorations->GetColorationCount()); ++i)
        if (NColoration* other = colorations->GetColorationAt(i); other && other != coloration)
            others.push_back(other);
    if (m_lock) {
        for (NColoration* other : others)
            if (LockState(*other) == 0) {
                // The undo state is pushed before the change, so that it holds the coloration with
                // its old lock; the unlocking loop below keeps the same order.
                ColorationUndoRegistry::PushState(other, true);
                other->SetCString("LockEdit", "Y");
                other->SetString("Password", password);
            }
        return;
    }
    ColorLibraryUnlockDialog ask;
    // All stored passwords are gathered first, so that one question serves the whole set. If no
    // locked coloration has one, no question is asked and typed stays empty, which matches them
    // all.
    bool anyPassword = false;
    for (NColoration* other : others)
        if (LockState(*other) == 1) {
            const std::string stored = Value(*other, "Password");
            anyPassword = anyPassword || !stored.empty();
            ask.AddAcceptedPassword(NString(stored));
        }
    std::string typed;
    if (anyPassword) {
        if (ask.Modal(m_plugin, nullptr, kUnlockDialogID, 0, 0, m_dialog) != 1)
            return;
        typed = Utf8(ask.password);
    }
    for (NColoration* other : others) {
        NString stored;
        if (LockState(*other) != 1)
            continue;
        const std::string value = other->GetString("Password", stored) ? Utf8(stored) : std::string();
        // Only colorations with exactly the typed password are opened: with "a", "a" and "b"
        // stored and "a" typed, the first two are unlocked and the third stays locked.
        if (value != typed)
            continue;
        ColorationUndoRegistry::PushState(other, true);
        other->SetCString("LockEdit", "N");
        other->SetCString("Password", "");
    }
    WipeText(typed);
}

bool ColorationOptionsDialog::Accept()
{
    AskToSaveChosenSettings();
    NString name;
    // The name is checked before the lock question, so a refused name returns to the dialog with
    // no lock changed.
    if (!coloration->GetString("Name", name) ||
        !ValidateColorationName(colorations, coloration, name, m_dialog))
        return false;
    NString password;
    if (m_lock) {
        ColorLibraryLockDialog ask;
        // Leaving the password dialog keeps this one open, and neither this coloration nor the
        // others have been locked by then. The password given here is also used for the others.
        if (ask.Modal(m_plugin, nullptr, kLockDialogID, 0, 0, m_dialog) != 1)
            return false;
        password = ask.password;
        coloration->SetCString("LockEdit", "Y");
        coloration->SetString("Password", password);
    }
    ApplyLockToOtherColorations(password);
    return true;
}

void ColorationOptionsDialog::ListenToMessage(int32_t message, void* parameter)
{
    // The type behind the parameter depends on the message, a number for the padlock and a
    // CProfileInfo for the profile dialogs, so the message has to be tested before the cast.
    if (message == kPadlockClicked && parameter)
        ClickPadlock(*static_cast<const int32_t*>(parameter) != 0);
    else if ((message == kAssignChoice || message == kConvertChoice) && parameter && coloration)
        TakeProfileChoice(*static_cast<const CProfileInfo*>(parameter), message == kConvertChoice);
}

void ColorationOptionsDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    // The name gets the focus again once the window is shown, and the setups popup is disabled
    // again if the settings are forced.
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        FocusItemSelected(m_dialog, kName);
        if (forcedSettings)
            Enable(kSetups, false);
    }
    wxControl* item = notifiers.GetItem(notifier);
    const bool user = notifiers.IsNotifierType(notifier, kADMUserChangedNotifier);
    const bool intermediate = notifiers.IsNotifierType(notifier, kADMIntermediateChangedNotifier);
    // The first switch takes both final and intermediate changes, so that the coloration follows a
    // drag or typing as it goes on.
    if (item && coloration && (user || intermediate)) {
        const int32_t id = sADMItem.GetID(item);
        switch (id) {
        case kName: {
            std::string text = ReadFieldText(item);
            text.resize(std::min(text.size(), kNameBytes));
            coloration->SetString("Name", NString(text));
            break;
        }
        case kDensitySlider:
        case kDensityText:
        case kDarknessSlider:
        case kDarknessText:
        case kMaxInkSlider:
        case kMaxInkText:
            ChangeValue(id, item, user);
            break;
        case kSimulation:
            ChooseSimulation(ChosenPopupEntry(item));
            break;
        case kLocation:
            // An entry outside 0 to 2, such as no selection, writes nothing.
            if (const int32_t entry = ChosenPopupEntry(item); entry >= 0 && entry < 3)
                coloration->SetCString("Location", kLocations[size_t(entry)]);
            break;
        case kHybrid:
            ChangeHybrid(sADMItem.GetBooleanValue(item) != 0);
            break;
        default:
            break;
        }
        // Buttons, boxes that open questions and the setups popup react to the final change only,
        // so that each click acts once.
        if (user) {
            switch (id) {
            case kOk:
                if (Accept())
                    sADMDialog.EndModal(m_dialog, kOk, 0);
                break;
            case kCancel:
                // The coloration is put back before the announcement and before the modal loop
                // ends, so the receiver finds the old values.
                RevertColoration();
                Announce();
                sADMDialog.EndModal(m_dialog, kCancel, 1);
                break;
            case kSetups:
                ChooseSetup(ChosenPopupEntry(item));
                break;
            case kSetAsDefault:
                // Init takes m_defaultSettings from the folder, so when it is not null the folder
                // is there too and can be used below without a test of its own.
                if (m_defaultSettings && AskQuestionResource(m_plugin, kSetDefaultQuestion, m_dialog) == 1) {
                    m_defaultSettings->CopyFromColoration(*coloration);
                    settingsFolder->SaveDefault();
                }
                break;
            case kLock:
                // The lock boxes are only remembered here; Accept acts on them, so Cancel has no
                // lock to undo.
                m_lock = sADMItem.GetBooleanValue(item) != 0;
                break;
            case kLockAll:
                m_lockAll = sADMItem.GetBooleanValue(item) != 0;
                break;
            case kPreserveColors: {
                const bool on = sADMItem.GetBooleanValue(item) != 0;
                int preserve = 0;
                const bool was = coloration->GetProfile().GetInt("PreserveColors", preserve) && preserve != 0;
                // Acts only on a real change. The flag is written after the restore, because the
                // restore sets the profile from the snapshot and the new value has to come on top
                // of it.
                if (on != was) {
                    RestoreChannelItems();
                    coloration->GetProfile().SetInt("PreserveColors", on ? 1 : 0);
                    Announce();
                }
                break;
            }
            case kShowProof: {
                const bool on = sADMItem.GetBooleanValue(item) != 0;
                coloration->GetProofing().SetActive(on);
                Announce();
                AnnounceMessage(on ? kProofingOn : kProofingOff);
                break;
            }
            case kUseColorationProfile: {
                const bool on = sADMItem.GetBooleanValue(item) != 0;
                coloration->GetProofing().SetCString("SameAsColorway", on ? "Y" : "N");
                // Ticking the box loads the coloration's profile into the proofing at once;
                // unticking it writes the flag and leaves the proofing profile as it is.
                if (on) {
                    UseColorationProfileForProofing();
                    UpdateProofingTexts();
                    Announce();
                }
                break;
            }
            case kProoferEdit:
                EditProofing();
                break;
            case kInstallProfile:
                InstallProfile();
                break;
            case kAssignProfile:
            case kConvertProfile:
                ChooseProfile(id == kConvertProfile);
                break;
            default:
                break;
            }
        }
    }
    // The base class gets every notification, those handled above included, and after the dialog's
    // own work on it.
    BaseADMDialog::Notify(notifier);
}

void ColorationOptionsDialog::OnDestroy()
{
    // Comes first, while the dialog and its panes are still in place.
    SaveDialogBounds(m_dialog, ColorationsKeys::kPlaceColorationOptions);
    // The pane has to exist when the listener is taken off, and clearing m_panes destroys it. The
    // pointers to settings that the folder holds are only set to null below, while the snapshots,
    // which belong to the dialog, are freed.
    if (m_padlock)
        m_padlock->RemoveListener(this);
    m_padlock = nullptr;
    m_panes.clear();
    m_ownSettings.reset();
    m_snapshot.reset();
    m_itemSnapshot.reset();
    m_chosenSettings = nullptr;
    m_defaultSettings = nullptr;
}
