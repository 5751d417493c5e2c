/*
 * Runs the modal preferences dialog of the colorations plug-in. Opening it copies the held record
 * and the stored preferences into members and fills the controls from those; Notify then turns
 * each user change into a change of a member, and Confirm writes the members back. Instrument
 * settings work differently: a change is applied at once to the process-wide spectrometer, so
 * Cancel has to reapply a snapshot taken when the dialog opened. RunColorationsPreferencesDialog
 * wraps the whole course and hands the result to the caller.
 */
#include "plugins/colorations/preferences/ColorationsPreferencesDialog.h"

#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/instruments/InstrumentDialogs.h"
#include "plugins/colorations/preferences/ColorationsSpectrometer.h"

#include <wx/dialog.h>

namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

namespace {

// Texts of the plug-in's string list.
constexpr int32_t kRGBText = 16100, kCMYKText = 16101, kLabText = 16102;
constexpr int32_t kRGBSpotText = 16235, kCMYKSpotText = 16236;
constexpr int32_t kWorkingProfileText = 16205;
constexpr int32_t kNoDeviceText = 16130, kI1Text = 16131, kSpectroPadText = 16132, kXRiteText = 16133;
constexpr int32_t kEmissionText = 16140, kReflectionText = 16141;
constexpr int32_t kOneReadingText = 16143, kThreeReadingsText = 16144;
constexpr int32_t kPrimaryScreenText = 16145, kSecondaryScreenText = 16146;
constexpr int32_t kFirstDeltaText = 16180;
constexpr int32_t kFirstRepeatText = 16200;
constexpr int32_t kEmbeddedText = 16230, kLocalText = 16231;
constexpr int32_t kFirstGradientsText = 16280;
constexpr int32_t kHostPickerText = 16915, kOwnPickerText = 16916;
constexpr int32_t kFirstEngineText = 16950;
constexpr int32_t kBitsText = 16955;
constexpr int32_t kRestartNoticeText = 16269;
constexpr int32_t kSettingsNotSavedText = 16944;
constexpr int32_t kInstrumentNotMadeText = 16953;

constexpr int32_t kLabels[] = {3, 4, 5, 7, 8, 9, 11, 12, 36, 39, 40, 42};
constexpr int32_t kSeparators[] = {25, 27, 29, 31, 33, 34};
// Each heading's id is one below that of its separator (24 and 25, up to 32 and 33), and
// StyleItems finds the separator by adding 1. Separator 34 has no heading.
constexpr int32_t kHeadings[] = {24, 26, 28, 30, 32};
constexpr uint32_t kSeparatorColor = kInstrumentSeparatorColor;

constexpr char kGenericRGBInkset[] = "Generic RGB Inkset";
constexpr char kGenericCMYKInkset[] = "Generic CMYK Inkset";
// The index is the location code and the text is what WriteRecord stores, so both the order and
// the exact spelling are part of the saved data.
constexpr const char* kLocationTexts[] = {"Embeded", "Local", "Remote", "", "Binary"};

// Only mode 2 has the CMYK name; any other mode falls back to the RGB one.
const char* GenericInkset(int32_t mode)
{
    return mode == 2 ? kGenericCMYKInkset : kGenericRGBInkset;
}

// Only codes 1, 2 and 4 are looked up, so "Remote" gives 2 and "Binary" gives 4, while the
// embedded text and any unknown text both give 0.
int32_t LocationCode(const std::string& text)
{
    for (int32_t code : {1, 2, 4})
        if (text == kLocationTexts[code])
            return code;
    return 0;
}

// The record's space as a colour mode (0 RGB, 2 CMYK, 3 Lab), or -1 for another.
int32_t ModeOfSpace(int space)
{
    const int32_t mode = SpaceToColorMode(space);
    return mode == 0 || mode == 2 || mode == 3 ? mode : -1;
}

// The way back from ModeOfSpace: a mode other than 2 or 3 is treated as RGB, so the result is a
// usable space for any input.
int32_t SpaceOfMode(int32_t mode)
{
    return ColorModeToSpace(mode == 2 || mode == 3 ? mode : 0);
}

std::string Text(const NString& text)
{
    return text.GetStdString(NString::kEncodingUTF8);
}

// The schemes of the process-wide folder whose input space is the mode's.
std::vector<NInkScheme*> SchemesOfMode(int32_t mode)
{
    // The pointers are borrowed, as the folder keeps ownership; use them at once and do not store
    // them. Without a folder the list is empty.
    std::vector<NInkScheme*> schemes;
    if (NInkSchemeFolder* folder = NInkSchemeFolder::GetGlobal())
        for (const auto& scheme : *folder)
            if (scheme && scheme->GetChromuxCfg().GetInputColorspace() == SpaceOfMode(mode))
                schemes.push_back(scheme.get());
    return schemes;
}

std::string SchemeName(const NInkScheme& scheme)
{
    NString name;
    scheme.GetString("Name", name);
    return Text(name);
}

bool FolderHasSchemes()
{
    // A missing folder counts as an empty one. All schemes count here, whatever their input space.
    NInkSchemeFolder* folder = NInkSchemeFolder::GetGlobal();
    return folder != nullptr && folder->GetCount() > 0;
}

int32_t ProfileListOfMode(int32_t mode)
{
    return mode == 2 ? kProfileListCMYK : mode == 3 ? kProfileListLab : kProfileListRGB;
}

} // namespace

// Neither the holder nor the factory is owned, so both must outlive the dialog. The holder may be
// null, and ReadValues and WriteRecord check for that.
ColorationsPreferencesDialog::ColorationsPreferencesDialog(SPPlugin* plugin,
                                                           NColorationSettingsFolder* holder, uint32_t flags,
                                                           SpectrometerFactory& factory)
    : m_plugin(plugin), m_holder(holder), m_flags(flags), m_factory(factory)
{
}

ColorationsPreferencesDialog::~ColorationsPreferencesDialog() = default;

// Reads the state of the live instrument rather than the stored preferences, because that is what
// Cancel has to bring back.
void ColorationsPreferencesDialog::TakeSnapshot()
{
    CStSpectrometer* instrument = ColorationsSpectrometer::Get();
    InstrumentSettings& s = m_snapshot;
    s = InstrumentSettings{};
    // With no instrument the snapshot keeps the defaults just assigned.
    if (instrument == nullptr)
        return;
    s.kind = instrument->GetInstrumentType();
    s.mode = GetSpectrometerMeasuringMode();
    instrument->GetParameter(4, &s.count);
    int32_t uv = 0;
    // Kinds 3 and 7 use the same parameter numbers (0 illuminant, 1 observer, 5 UV filter) but
    // have separate fields, so the settings of one never overwrite those of the other. Kind 5 has
    // port and speed under 2 and 3. ApplySpectrometer uses the same numbers.
    if (s.kind == 3 || s.kind == 7) {
        int32_t& illuminant = s.kind == 3 ? s.i1Illuminant : s.padIlluminant;
        int32_t& observer = s.kind == 3 ? s.i1Observer : s.padObserver;
        instrument->GetParameter(0, &illuminant);
        instrument->GetParameter(1, &observer);
        instrument->GetParameter(5, &uv);
        (s.kind == 3 ? s.i1UV : s.padUV) = uv == 1;
    } else if (s.kind == 5) {
        instrument->GetParameter(2, &s.port);
        instrument->GetParameter(3, &s.speed);
    }
}

void ColorationsPreferencesDialog::ReadValues()
{
    // Without a holder or a held record the members of this block keep their initial values, and
    // the preferences below are still read.
    if (NColorationSettings* record = m_holder ? m_holder->GetHeldColoration() : nullptr) {
        // A space other than RGB, CMYK or Lab is shown as RGB, but m_spaceKnown stays false so
        // that WriteRecord does not turn the record into RGB by itself.
        const int32_t mode = ModeOfSpace(record->GetProfile().GetSpace());
        m_spaceKnown = mode >= 0;
        m_colorMode = m_spaceKnown ? mode : 0;
        NString text;
        // A named ink setting is what makes a record an ink set record; the profile name is read
        // in both cases.
        m_inkSetMode = record->GetInkSetting().HasName();
        if (m_inkSetMode && record->GetInkSetting().GetString("Name", text))
            m_inkSetName = Text(text);
        record->GetProfile().GetProfileName(text);
        m_profileName = Text(text);
        NString location;
        if (record->GetString("Location", location))
            m_locationText = Text(location);
        m_location = LocationCode(m_locationText);
    }

    m_engine = P::ReadInt(K::kCMM);
    if (m_engine == 1)
        m_engine = 0;
    m_usePhotoshop = P::ReadFlag(K::kUsePhotoshop);
    m_colorDelta = P::ReadInt(K::kColorDelta);
    m_colorGamma = P::ReadFloat(K::kColorGamma);
    m_pickerType = P::ReadInt(K::kPickerType);
    m_outputDepth = P::ReadInt(K::kOutputDepth);
    m_gradients = P::ReadInt(K::kGradientsMode);
    m_useComposite = P::ReadFlag(K::kUseCompositeChannels);
    m_hideBackground = P::ReadFlag(K::kHideBackground);
    InstrumentSettings& s = m_instrument;
    s.kind = P::ReadInt(K::kSpectroType);
    s.mode = P::ReadInt(K::kSpectroMode);
    s.count = P::ReadInt(K::kSpectroReadCount);
    s.i1Illuminant = P::ReadInt(K::kI1Luminace);
    s.i1Observer = P::ReadInt(K::kI1Observer);
    s.i1UV = P::ReadFlag(K::kI1FilerUV);
    s.padIlluminant = P::ReadInt(K::kSpectroPadLuminace);
    s.padObserver = P::ReadInt(K::kSpectroPadObserver);
    s.padUV = P::ReadFlag(K::kSpectroPadFilerUV);
    s.port = P::ReadInt(K::kXRitePort);
    s.speed = P::ReadInt(K::kXRiteSpeed);
    m_kindStored = s.kind == 1 || s.kind == 3 || s.kind == 5 || s.kind == 7;
    m_modeStored = s.mode == 1 || s.mode == 2;
    m_countStored = s.count == 1 || s.count == 3;
    m_saveFormat = P::ReadInt(K::kSaveFormat);
    // Format 0 is the popup entry that FillPopups disables, so a stored 0 is raised to 1 here and
    // saved as 1 on confirming.
    if (m_saveFormat == 0)
        m_saveFormat = 1;
    m_autoSave = P::ReadFlag(K::kAutoSave);
    m_embeddedProfiles = P::ReadFlag(K::kEmbeddedProfiles);
    m_autoUpdate = P::ReadFlag(K::kAutoUpdateData);
    m_autoInstall = P::ReadFlag(K::kAutoInstallProfiles);
    m_repeatPreview = P::ReadInt(P::Composite(K::kMainDialog, K::kRepeatPreview));
    m_screen = P::ReadInt(P::Composite(K::kMainDialog, K::kMainScreen));

    // A stored engine of 1 counts as changed: it is saved as 0.
    m_openEngine = P::ReadInt(K::kCMM);
    // The opening values are kept apart so that a later comparison sees a real difference: a
    // setting changed and then changed back does not count.
    m_openGradients = m_gradients;
    m_openHideBackground = m_hideBackground;
    m_openRepeatPreview = m_repeatPreview;
    m_openScreen = m_screen;
}

void ColorationsPreferencesDialog::StyleItems()
{
    ScaleDialogToScreen(m_dialog);
    StyleDialogItems(m_dialog);
    for (int32_t id : kLabels)
        if (wxControl* label = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetJustify(label, ADMJustify(2));
    for (int32_t id : kSeparators)
        if (wxControl* line = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetItemBackgroundColour(line, *GetPanelColor(kSeparatorColor));
    for (int32_t id : kHeadings)
        if (wxControl* heading = sADMDialog.GetItem(m_dialog, id))
            FitItemToTextAndAlignNext(heading, sADMDialog.GetItem(m_dialog, id + 1));
}

// Fills a popup from string ids, where 0 stands for a separator. A separator takes an index like
// any other entry, so selected must count it: in the device popup the first instrument is entry 2,
// after the no-device text and the line. Returns null if the dialog has no such item.
wxControl* ColorationsPreferencesDialog::Popup(int32_t id, std::initializer_list<int32_t> strings,
                                               int32_t selected)
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, id);
    if (popup == nullptr)
        return nullptr;
    ClearPopupEntries(popup);
    for (int32_t string : strings)
        if (string == 0)
            InsertPopupSeparator(popup, -1);
        else
            InsertPopupEntryFromResource(popup, string, -1, nullptr, 0);
    AddPopupPane(popup, selected);
    return popup;
}

// The pane selects its entry now rather than at its first drawing, which would enable
// the popup again after the instrument controls were set.
void ColorationsPreferencesDialog::AddPopupPane(wxControl* popup, int32_t selected)
{
    auto pane = std::make_unique<PopupPane>(popup, selected, nullptr);
    pane->Init();
    SelectPopupEntry(popup, selected);
    // The pane has to live as long as the popup is in use, so m_panes holds it until OnDestroy.
    m_panes.push_back(std::move(pane));
}

void ColorationsPreferencesDialog::Check(int32_t id, bool value)
{
    if (wxControl* box = sADMDialog.GetItem(m_dialog, id))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, value ? 1 : 0, nullptr));
}

// The flag belongs to the entry, so call this after the popup is filled; refilling makes new
// entries. A missing popup, list or entry is passed over.
void ColorationsPreferencesDialog::EnableEntry(int32_t id, int32_t index, bool enable)
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, id);
    jovADMList* list = popup ? sADMItem.GetList(popup) : nullptr;
    if (jovADMEntry* entry = list ? jovADMListSuite().IndexEntry(list, index) : nullptr)
        jovADMEntrySuite().Enable(entry, enable ? 1 : 0);
}

void ColorationsPreferencesDialog::FillPopups()
{
    // The spot entries follow the three plain ones in the same order, hence the 3 added for an ink
    // set: RGB gives 0 + 3 = 3 and CMYK 1 + 3 = 4. Lab has no spot entry and is 2 in either case.
    // OnColorSpace holds the reverse table.
    const int32_t spaceEntry = m_colorMode == 3 ? 2 : (m_colorMode == 2 ? 1 : 0) + (m_inkSetMode ? 3 : 0);
    Popup(kColorSpace, {kRGBText, kCMYKText, kLabText, kRGBSpotText, kCMYKSpotText}, spaceEntry);
    // Both spot entries depend on the folder as a whole, not on whether it has schemes for that
    // particular space.
    const bool schemes = FolderHasSchemes();
    EnableEntry(kColorSpace, 3, schemes);
    EnableEntry(kColorSpace, 4, schemes);
    // The pane is made once, and RebuildProfilePopup then fills the popup and selects the real
    // entry. Later rebuilds reuse this pane instead of adding another.
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile))
        m_panes.push_back(std::make_unique<PopupPane>(popup, 0, nullptr));
    RebuildProfilePopup();

    Popup(
        kColorDelta,
        {kFirstDeltaText, kFirstDeltaText + 1, kFirstDeltaText + 2, kFirstDeltaText + 3, kFirstDeltaText + 4},
        m_colorDelta);
    // Any engine but 2 is shown as the first entry. The member itself is left alone, so showing
    // the popup does not change what is saved.
    Popup(kEngine, {kFirstEngineText, kFirstEngineText + 1, kFirstEngineText + 2}, m_engine == 2 ? 2 : 0);
    EnableEntry(kEngine, 1, false);
    Check(kUsePhotoshop, m_usePhotoshop);
    Popup(kPickerType, {kOwnPickerText, kHostPickerText}, m_pickerType);
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kOutputDepth)) {
        ClearPopupEntries(popup);
        const std::string bits = GetPluginString(m_plugin, kBitsText);
        AppendPopupEntryText(popup, ("8 " + bits).c_str(), -1, nullptr, 0);
        AppendPopupEntryText(popup, ("16 " + bits).c_str(), -1, nullptr, 0);
        // The member holds the depth in bits and the popup an index: 16 is entry 1, and everything
        // else shows as 8 bits. Notify converts back.
        const int32_t entry = m_outputDepth == 16 ? 1 : 0;
        AddPopupPane(popup, entry);
    }
    Popup(kGradients, {kFirstGradientsText, kFirstGradientsText + 1}, m_gradients);

    // Without a usable local folder the popup shows the embedded entry and disables the other.
    // Only the display falls back: m_location keeps its code, also for 2 and 4, which have no
    // entry.
    const bool localUsable = (m_flags & kPreferencesLocalFolderUsable) != 0;
    Popup(kLocation, {kEmbeddedText, kLocalText}, m_location == 1 && localUsable ? 1 : 0);
    EnableEntry(kLocation, 1, localUsable);
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kSaveFormat)) {
        ClearPopupEntries(popup);
        AppendPopupEntryText(popup, "XCL", -1, nullptr, 0);
        AppendPopupEntryText(popup, "XCM", -1, nullptr, 0);
        const int32_t entry = m_saveFormat == 1 ? 1 : 0;
        AddPopupPane(popup, entry);
        EnableEntry(kSaveFormat, 0, false);
    }
    Check(kUseComposite, m_useComposite);
    Check(kHideBackground, m_hideBackground);
    Check(kEmbeddedProfiles, m_embeddedProfiles);
    Check(kAutoSave, m_autoSave);
    Check(kAutoUpdate, m_autoUpdate);
    Check(kAutoInstall, m_autoInstall);

    const int32_t kind = m_instrument.kind;
    // Maps the kind to its entry: 3 to 2, 7 to 3, 5 to 4, and any other to 0. Index 1 is the
    // separator. The device case in Notify holds the reverse, so change the two together.
    Popup(kDevice, {kNoDeviceText, 0, kI1Text, kSpectroPadText, kXRiteText},
          kind == 3   ? 2
          : kind == 7 ? 3
          : kind == 5 ? 4
                      : 0);
    EnableEntry(kDevice, 2, true);
    EnableEntry(kDevice, 4, true);
    Popup(kMode, {kEmissionText, kReflectionText}, m_instrument.mode == 1 ? 0 : 1);
    Popup(kReadCount, {kOneReadingText, kThreeReadingsText}, m_instrument.count == 3 ? 1 : 0);
    for (int32_t id : {int32_t(kConfigure), int32_t(kCalibrate)})
        if (wxControl* button = sADMDialog.GetItem(m_dialog, id))
            m_panes.push_back(std::make_unique<PushButtonPane>(button, nullptr));
    // Comes after the mode and count popups have been made and their entries selected, because a
    // selection made later could enable them again.
    UpdateSpectrometerControls();

    Popup(kScreen, {kPrimaryScreenText, kSecondaryScreenText}, m_screen);
    Popup(kRepeatPreview, {kFirstRepeatText, kFirstRepeatText + 1, kFirstRepeatText + 2}, m_repeatPreview);
}

int32_t ColorationsPreferencesDialog::Init()
{
    // Taken before any control can reach the instrument, since the first change in Notify already
    // alters it.
    TakeSnapshot();
    ReadValues();
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    StyleItems();
    FillPopups();
    PushButtonPane* ok = nullptr;
    PushButtonPane* cancel = nullptr;
    // Gives back two new panes through the pointers; m_panes takes ownership of both just below.
    SetDialogButtons(m_dialog, ok, cancel);
    m_panes.emplace_back(ok);
    m_panes.emplace_back(cancel);
    // Uses the same key under which OnDestroy saves the bounds.
    RestoreDialogBounds(m_dialog, K::kPlacePreferences);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

// Fills the profile popup for the current mode and keeps m_profileEntries in step with it, one
// element for each popup entry, separator included. OnProfile looks the chosen index up there, so
// whatever is added to the popup must be added to the list too.
void ColorationsPreferencesDialog::RebuildProfilePopup()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile);
    if (popup == nullptr)
        return;
    ClearPopupEntries(popup);
    m_profileEntries.clear();
    // One popup serves two kinds of name; the mode decides which member it is matched against.
    const std::string& current = m_inkSetMode ? m_inkSetName : m_profileName;
    std::vector<std::string> names;
    if (m_inkSetMode) {
        m_profileEntries.push_back(GenericInkset(m_colorMode));
        AppendPopupEntryText(popup, m_profileEntries.back().c_str(), -1, nullptr, 0);
        if (FolderHasSchemes())
            for (NInkScheme* scheme : SchemesOfMode(m_colorMode)) {
                const std::string name = SchemeName(*scheme);
                // Both generic names are left out whatever the mode, because the first entry
                // already stands for the generic ink set.
                if (name != kGenericRGBInkset && name != kGenericCMYKInkset)
                    names.push_back(name);
            }
    } else {
        m_profileEntries.push_back(GetPluginString(m_plugin, kWorkingProfileText));
        InsertPopupEntryFromResource(popup, kWorkingProfileText, -1, nullptr, 0);
        for (const TProfileEntry& entry : CStProfileList::GetList(ProfileListOfMode(m_colorMode)))
            names.push_back(entry.m_name);
    }
    // The folder's separator comes whenever it holds schemes, as the list's whenever it
    // holds names.
    if (m_inkSetMode ? FolderHasSchemes() : !names.empty()) {
        // An empty element stands for the separator. With it the first real name has index 2 in
        // both the list and the popup.
        m_profileEntries.emplace_back();
        InsertPopupSeparator(popup, -1);
    }
    int32_t selected = 0;
    for (const std::string& name : names) {
        // Entry 0 is never a name from the list, so 0 can also mean not found yet, and the first
        // of several equal names wins. If the current name is not listed, entry 0 is selected but
        // the member keeps its name.
        if (!current.empty() && selected == 0 && name == current)
            selected = static_cast<int32_t>(m_profileEntries.size());
        m_profileEntries.push_back(name);
        AppendPopupEntryText(popup, name.c_str(), -1, nullptr, 0);
    }
    SelectPopupEntry(popup, selected);
}

// Enables the instrument controls that suit the kind: 3 has all four, 5 all but the mode, 7 only
// configuration and reading count, and any other kind none.
void ColorationsPreferencesDialog::UpdateSpectrometerControls()
{
    const int32_t kind = m_instrument.kind;
    const bool device = kind == 3 || kind == 5 || kind == 7;
    const struct
    {
        int32_t id;
        bool on;
    } states[] = {
        {kConfigure, device}, {kCalibrate, kind == 3 || kind == 5}, {kMode, kind == 3}, {kReadCount, device}};
    for (const auto& state : states)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, state.id))
            sADMItem.Enable(item, state.on ? 1 : 0);
}

// Brings the process-wide instrument in line with m_instrument. It runs after every instrument
// change in Notify, and from Cancel once the snapshot has been copied back. An instrument of the
// right kind is kept and only gets its parameters again.
void ColorationsPreferencesDialog::ApplySpectrometer()
{
    const InstrumentSettings& s = m_instrument;
    if (s.kind != 3 && s.kind != 5 && s.kind != 7) {
        ColorationsSpectrometer::Destroy();
    } else {
        // An instrument of another kind has to go first, because the step below creates one only
        // when there is none.
        if (ColorationsSpectrometer::Get() && ColorationsSpectrometer::Kind() != s.kind)
            ColorationsSpectrometer::Destroy();
        if (ColorationsSpectrometer::Get() == nullptr) {
            ColorationsSpectrometer::Replace(m_factory.Create(s.kind));
            // Nothing half made is left behind: without an instrument the parameter
            // calls below do nothing, and the user is told.
            if (ColorationsSpectrometer::Get() == nullptr)
                ShowErrorAlertResource(m_plugin, kInstrumentNotMadeText, m_dialog);
        }
    }
    if (CStSpectrometer* instrument = ColorationsSpectrometer::Get()) {
        // The numbers match those read in TakeSnapshot; a parameter added here is restored by
        // Cancel only if it is read there too.
        if (s.kind == 5) {
            instrument->SetParameter(2, s.port);
            instrument->SetParameter(3, s.speed);
        } else {
            const bool i1 = s.kind == 3;
            instrument->SetParameter(0, i1 ? s.i1Illuminant : s.padIlluminant);
            instrument->SetParameter(1, i1 ? s.i1Observer : s.padObserver);
            instrument->SetParameter(5, (i1 ? s.i1UV : s.padUV) ? 1 : 0);
        }
        // Happens on every call, so even a change of the reading count alone resets the
        // calibration.
        instrument->ResetCalibration();
    }
    // The mode and the count are common to all kinds, so they are set outside the block above and
    // not through the instrument pointer.
    SetSpectrometerMeasuringMode(static_cast<int16_t>(s.mode));
    StSpectrometerSetParameter(4, s.count);
}

void ColorationsPreferencesDialog::OnColorSpace(int32_t entry)
{
    // Indexed by popup entry, and the reverse of the sum in FillPopups: entry 4 is mode 2 with an
    // ink set, which gives 1 + 3 there.
    static constexpr struct
    {
        int32_t mode;
        bool inkSet;
    } kEntries[] = {{0, false}, {2, false}, {3, false}, {0, true}, {2, true}};
    // Keeps the index inside the five rows of the table.
    if (entry < 0 || entry > 4)
        return;
    // Set even when the user picks the entry already shown. For a record of an unknown space this
    // is how RGB is confirmed, and WriteRecord may then replace the space.
    m_spaceChosen = true;
    const auto& chosen = kEntries[entry];
    // The old names belong to the old space, so they are dropped on a real change only; picking
    // the same entry again keeps the chosen profile.
    if (chosen.mode != m_colorMode || chosen.inkSet != m_inkSetMode) {
        m_inkSetName.clear();
        m_profileName.clear();
        m_colorMode = chosen.mode;
        m_inkSetMode = chosen.inkSet;
        // A new ink set choice starts with the generic name, which is also the first entry of the
        // rebuilt popup.
        if (m_inkSetMode)
            m_inkSetName = GenericInkset(m_colorMode);
    }
    RebuildProfilePopup();
}

void ColorationsPreferencesDialog::OnProfile(int32_t entry)
{
    // Checked against the list and not the popup, as the list is what gets indexed below.
    if (entry < 0 || entry >= static_cast<int32_t>(m_profileEntries.size()))
        return;
    m_spaceChosen = true;
    // The first entry is stored differently in the two modes: an ink set keeps the generic name,
    // while a profile gets an empty name, which WriteRecord turns into a null profile handle.
    if (m_inkSetMode)
        m_inkSetName = entry == 0 ? GenericInkset(m_colorMode) : m_profileEntries[entry];
    else if (entry == 0)
        m_profileName.clear();
    else
        m_profileName = m_profileEntries[entry];
}

// Opens the configuration dialog for the current kind over this one and takes its values into
// m_instrument. Sending them to the instrument is left to the caller, which runs ApplySpectrometer
// next. Kinds without a dialog do nothing.
void ColorationsPreferencesDialog::Configure()
{
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(m_dialog, &bounds);
    InstrumentSettings& s = m_instrument;
    if (s.kind == 3 || s.kind == 7) {
        // The dialog for kind 7 derives from the one for kind 3, so one pointer and one exchange
        // of values serve both.
        std::unique_ptr<Colorationsi1ConfigDialog> dialog;
        if (s.kind == 3)
            dialog = std::make_unique<Colorationsi1ConfigDialog>();
        else
            dialog = std::make_unique<ColorationsSpectroPadConfigDialog>();
        // References to the fields of the current kind, so the copying back below lands in the
        // right set and leaves the other kind's values alone.
        int32_t& illuminant = s.kind == 3 ? s.i1Illuminant : s.padIlluminant;
        int32_t& observer = s.kind == 3 ? s.i1Observer : s.padObserver;
        bool& uv = s.kind == 3 ? s.i1UV : s.padUV;
        dialog->bounds = bounds;
        dialog->illuminant = illuminant;
        dialog->observer = observer;
        dialog->uvFilter = uv ? 1 : 0;
        // Only a result of 1 takes the values over; after any other the fields stay as they were.
        if (dialog->Modal(m_plugin, nullptr, s.kind == 3 ? kI1ConfigDialogID : kSpectroPadConfigDialogID, 0,
                          0, m_dialog) == 1) {
            illuminant = dialog->illuminant;
            observer = dialog->observer;
            uv = dialog->uvFilter != 0;
        }
    } else if (s.kind == 5) {
        ColorationsXRiteConfigDialog dialog;
        dialog.bounds = bounds;
        dialog.port = s.port;
        dialog.speed = s.speed;
        if (dialog.Modal(m_plugin, nullptr, kXRiteConfigDialogID, 0, 0, m_dialog) == 1) {
            s.port = dialog.port;
            s.speed = dialog.speed;
        }
    }
}

// Writes the colour space, profile or ink set, and location into the held record, then saves the
// default settings. Without a record it does nothing, and Confirm still writes the preferences.
void ColorationsPreferencesDialog::WriteRecord()
{
    NColorationSettings* record = m_holder ? m_holder->GetHeldColoration() : nullptr;
    if (record == nullptr)
        return;
    NProfile& profile = record->GetProfile();
    NInkSetting& inkSetting = record->GetInkSetting();
    // A record of a space the popups do not offer keeps it until the user picks one.
    if (m_spaceKnown || m_spaceChosen) {
        const int32_t space = SpaceOfMode(m_colorMode);
        if (m_inkSetMode) {
            inkSetting.SetString("Name", NString(m_inkSetName));
            for (NInkScheme* scheme : SchemesOfMode(m_colorMode))
                if (SchemeName(*scheme) == m_inkSetName) {
                    profile.SetSpace(static_cast<unsigned>(space));
                    // The handle comes from the scheme, so the record's profile follows the chosen
                    // ink set.
                    profile.SetHandle(scheme->GetProfileHandle(false));
                }
        } else {
            inkSetting.SetString("Name", NString(""));
            profile.SetSpace(static_cast<unsigned>(space));
            // An empty name is the working profile entry: the space is set, but no profile is
            // attached.
            if (m_profileName.empty())
                profile.SetHandle(nullptr);
            else
                profile.Load(NString(m_profileName), NPath());
        }
    }
    // "Remote", "Binary" and "Local" without a usable folder stay unless an entry was picked.
    if (m_locationChosen)
        record->SetCString("Location", kLocationTexts[m_location]);
    else if (!m_locationText.empty() || m_location != 0)
        record->SetCString("Location", kLocationTexts[m_location]);
    else
        record->SetCString("Location", kLocationTexts[0]);
    // Saved only when the holder has a default path. If saving fails the user is told, but the
    // record in memory keeps its new values and the dialog still closes.
    if (!m_holder->GetDefaultPath().GetUtf8().empty() && m_holder->SaveDefault() != 0)
        ShowErrorAlertResource(m_plugin, kSettingsNotSavedText, m_dialog);
}

// The counterpart of ReadValues, with the same keys; a new preference needs a line in both.
// Everything is written whether or not it changed. The gamma has no control in this dialog and is
// written back as read.
void ColorationsPreferencesDialog::WritePreferences()
{
    const InstrumentSettings& s = m_instrument;
    P::WriteInt(K::kCMM, m_engine);
    P::WriteFlag(K::kUsePhotoshop, m_usePhotoshop);
    P::WriteInt(K::kColorDelta, m_colorDelta);
    P::WriteFloat(K::kColorGamma, m_colorGamma);
    P::WriteInt(K::kPickerType, m_pickerType);
    P::WriteInt(K::kOutputDepth, m_outputDepth);
    P::WriteInt(K::kGradientsMode, m_gradients);
    P::WriteFlag(K::kUseCompositeChannels, m_useComposite);
    P::WriteFlag(K::kHideBackground, m_hideBackground);
    P::WriteInt(K::kSpectroType, s.kind);
    P::WriteInt(K::kSpectroMode, s.mode);
    P::WriteInt(K::kSpectroReadCount, s.count);
    P::WriteInt(K::kI1Luminace, s.i1Illuminant);
    P::WriteInt(K::kI1Observer, s.i1Observer);
    P::WriteFlag(K::kI1FilerUV, s.i1UV);
    P::WriteInt(K::kSpectroPadLuminace, s.padIlluminant);
    P::WriteInt(K::kSpectroPadObserver, s.padObserver);
    P::WriteFlag(K::kSpectroPadFilerUV, s.padUV);
    P::WriteInt(K::kXRitePort, s.port);
    P::WriteInt(K::kXRiteSpeed, s.speed);
    P::WriteInt(K::kSaveFormat, m_saveFormat);
    P::WriteFlag(K::kAutoSave, m_autoSave);
    P::WriteFlag(K::kEmbeddedProfiles, m_embeddedProfiles);
    P::WriteFlag(K::kAutoUpdateData, m_autoUpdate);
    P::WriteFlag(K::kAutoInstallProfiles, m_autoInstall);
    P::WriteInt(P::Composite(K::kMainDialog, K::kRepeatPreview), m_repeatPreview);
    P::WriteInt(P::Composite(K::kMainDialog, K::kMainScreen), m_screen);
}

// The record goes first and the preferences second; a failed save of the record does not hold back
// the preferences.
void ColorationsPreferencesDialog::Confirm()
{
    WriteRecord();
    WritePreferences();
    // These four settings bring up the restart notice. A stored engine of 1 does so by itself:
    // m_engine was read as 0 while m_openEngine is still 1, so they differ even if the user
    // touched nothing.
    if (m_engine != m_openEngine || m_gradients != m_openGradients ||
        m_hideBackground != m_openHideBackground || m_screen != m_openScreen)
        ShowMessageAlertResource(m_plugin, kRestartNoticeText, m_dialog);
    sADMDialog.EndModal(m_dialog, kOk, 0);
}

// Nothing has been written to the record or the preferences by now, so only the instrument has to
// be put back.
void ColorationsPreferencesDialog::Cancel()
{
    const InstrumentSettings snapshot = m_snapshot;
    // ApplySpectrometer reads m_instrument alone, so the snapshot is copied there before the call.
    m_instrument = snapshot;
    ApplySpectrometer();
    sADMDialog.EndModal(m_dialog, kCancel, 1);
}

// Every user change arrives here. Most cases only store the new value for Confirm; the instrument
// cases also apply it at once, and the two buttons end the dialog.
void ColorationsPreferencesDialog::Notify(jovADMNotifier* notifier)
{
    wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
    // Other notifiers, and those without an item, go to the base class alone.
    if (item == nullptr || !jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier)) {
        BaseADMDialog::Notify(notifier);
        return;
    }
    const int32_t id = sADMItem.GetID(item);
    // Both readings are taken before the kind of control is known; each case uses the one that
    // suits its control, the entry for popups and the flag for check boxes.
    const int32_t entry = ChosenPopupEntry(item);
    const bool checked = sADMItem.GetBooleanValue(item) != 0;
    InstrumentSettings& s = m_instrument;
    switch (id) {
    case kColorSpace:
        OnColorSpace(entry);
        break;
    case kProfile:
        OnProfile(entry);
        break;
    case kColorDelta:
        m_colorDelta = entry;
        break;
    case kScreen:
        m_screen = entry;
        break;
    case kRepeatPreview:
        m_repeatPreview = entry;
        break;
    case kPickerType:
        m_pickerType = entry;
        break;
    case kGradients:
        m_gradients = entry;
        break;
    case kEngine:
        m_engine = entry == 1 || entry == 2 ? entry : 0;
        break;
    case kOutputDepth:
        m_outputDepth = entry == 1 ? 16 : 8;
        break;
    case kLocation:
        m_location = entry == 1 ? 1 : 0;
        // Set even if the entry equals the shown one, so that a deliberate pick can be told from a
        // fallback display.
        m_locationChosen = true;
        break;
    case kSaveFormat:
        m_saveFormat = entry == 1 ? 1 : 0;
        break;
    case kUseComposite:
        m_useComposite = checked;
        break;
    case kAutoSave:
        m_autoSave = checked;
        break;
    case kUsePhotoshop:
        m_usePhotoshop = checked;
        break;
    case kAutoUpdate:
        m_autoUpdate = checked;
        break;
    case kEmbeddedProfiles:
        m_embeddedProfiles = checked;
        break;
    case kAutoInstall:
        m_autoInstall = checked;
        break;
    case kHideBackground:
        m_hideBackground = checked;
        break;
    case kDevice:
        // The reverse of the mapping in FillPopups. Every other entry, the no-device one included,
        // gives kind 1, for which ApplySpectrometer destroys the instrument.
        s.kind = entry == 2 ? 3 : entry == 3 ? 7 : entry == 4 ? 5 : 1;
        UpdateSpectrometerControls();
        ApplySpectrometer();
        break;
    case kMode:
        // The popup index is turned into the stored mode, 1 for emission and 2 for reflection.
        s.mode = entry == 0 ? 1 : 2;
        ApplySpectrometer();
        break;
    case kReadCount:
        // Entry 0 stands for one reading and entry 1 for three, so the count itself is stored and
        // not the index.
        s.count = entry == 0 ? 1 : 3;
        ApplySpectrometer();
        break;
    case kConfigure:
        Configure();
        // The nested dialog only changed members, so they are sent to the instrument here.
        ApplySpectrometer();
        break;
    case kCalibrate:
        if (s.kind != 1)
            CalibrateSpectrometer(m_plugin);
        break;
    case kOk:
        Confirm();
        break;
    case kCancel:
        Cancel();
        break;
    default:
        break;
    }
    // The base class also gets the changes already handled above.
    BaseADMDialog::Notify(notifier);
}

void ColorationsPreferencesDialog::OnDestroy()
{
    // The bounds are read while the dialog is still there; Init restores them the next time.
    SaveDialogBounds(m_dialog, K::kPlacePreferences);
    // Each pane is tied to an item of this dialog, so they are released here rather than left to
    // the destructor.
    m_panes.clear();
}

// Runs the dialog once and returns what the caller may need to act on. The dialog object lives
// until the end of this function, so its values can still be read after Modal returns.
PreferencesOutcome RunColorationsPreferencesDialog(SPPlugin* plugin, NColorationSettingsFolder* holder,
                                                   uint32_t flags, SpectrometerFactory& factory)
{
    PreferencesOutcome outcome;
    ColorationsPreferencesDialog dialog(plugin, holder, flags, factory);
    outcome.result = dialog.Modal(plugin, nullptr, kColorationsPreferencesDialogID, 0, 0, nullptr);
    // Only a result of 1 passes values on; otherwise the other fields of the outcome keep their
    // initial values.
    if (outcome.result == 1) {
        // The delta formula is given to the running module as well, since WritePreferences only
        // stores it.
        ColorationsProcessSettings::Module().SetColorDeltaFormula(dialog.GetColorDelta());
        outcome.repeatPreviewChanged = dialog.RepeatPreviewChanged();
        outcome.repeatPreview = dialog.GetRepeatPreview();
    }
    return outcome;
}
