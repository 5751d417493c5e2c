#pragma once
// "Preferences" (dialog 16011): the plug-in's preferences, the default coloration
// settings record new colorations start from, and the spectrophotometer in use.
//
// A change of device, mode or measurement count reaches the live instrument at once;
// Cancel puts back the instrument of the opening (its kind, the measuring mode and its
// parameters) and writes nothing. Ok writes the record into its holder (and its file,
// when the holder has one), then every preference, and tells the user when a value
// that takes effect only at the next start changed.
//
// The dialog never names a driver: the instruments come from the factory it is given.

#include "framework/panes/BaseADMDialog.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

class BaseADMItem;
class NColorationSettingsFolder;
class SpectrometerFactory;
class wxControl;

inline constexpr int32_t kColorationsPreferencesDialogID = 16011;
// Bit 0 of the opener's flag word: the user's local colorations folder can be used.
inline constexpr uint32_t kPreferencesLocalFolderUsable = 1;

class ColorationsPreferencesDialog : public BaseADMDialog
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kUseComposite = 6,
        kAutoSave = 10,
        kColorSpace = 14,
        kProfile = 15,
        kColorDelta = 16,
        kDevice = 17,
        kMode = 18,
        kReadCount = 19,
        kScreen = 20,
        kRepeatPreview = 21,
        kPickerType = 22,
        kConfigure = 23,
        kCalibrate = 35,
        kLocation = 37,
        kSaveFormat = 38,
        kEngine = 41,
        kUsePhotoshop = 43,
        kFocusHolder = 44,
        kOutputDepth = 45,
        kAutoUpdate = 47,
        kEmbeddedProfiles = 48,
        kAutoInstall = 49,
        kGradients = 50,
        kHideBackground = 52,
    };

    // The holder owns the default coloration settings record and knows its file; the
    // factory makes the instruments the device popup chooses.
    ColorationsPreferencesDialog(SPPlugin* plugin, NColorationSettingsFolder* holder, uint32_t flags,
                                 SpectrometerFactory& factory);
    ~ColorationsPreferencesDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    // Fills the profile popup for the colour space and ink-set mode.
    virtual void RebuildProfilePopup();
    // Makes the instrument of the chosen kind current with its parameters, the measuring
    // mode and the count.
    virtual void ApplySpectrometer();
    virtual void UpdateSpectrometerControls();

    // What the opener publishes after Ok.
    int16_t GetColorDelta() const { return static_cast<int16_t>(m_colorDelta); }
    float GetColorGamma() const { return m_colorGamma; }
    bool GetUseCompositeChannels() const { return m_useComposite; }
    int32_t GetRepeatPreview() const { return m_repeatPreview; }
    bool RepeatPreviewChanged() const { return m_repeatPreview != m_openRepeatPreview; }

    // The values shown, for the opener and tests.
    int32_t GetColorMode() const { return m_colorMode; }
    bool InInkSetMode() const { return m_inkSetMode; }
    const std::string& GetProfileName() const { return m_profileName; }
    const std::string& GetInkSetName() const { return m_inkSetName; }
    int32_t GetDeviceKind() const { return m_instrument.kind; }

private:
    struct InstrumentSettings
    {
        int32_t kind = 1;
        int32_t mode = 2;
        int32_t count = 1;
        int32_t i1Illuminant = 3, i1Observer = 0;
        bool i1UV = false;
        int32_t padIlluminant = 3, padObserver = 0;
        bool padUV = false;
        int32_t port = 0, speed = 9600;
    };

    void ReadValues();
    void TakeSnapshot();
    void StyleItems();
    void FillPopups();
    wxControl* Popup(int32_t id, std::initializer_list<int32_t> strings, int32_t selected);
    void AddPopupPane(wxControl* popup, int32_t selected);
    void Check(int32_t id, bool value);
    void EnableEntry(int32_t id, int32_t index, bool enable);
    void OnColorSpace(int32_t entry);
    void OnProfile(int32_t entry);
    void Configure();
    void Confirm();
    void Cancel();
    void WriteRecord();
    void WritePreferences();

    SPPlugin* m_plugin;
    NColorationSettingsFolder* m_holder;
    uint32_t m_flags;
    SpectrometerFactory& m_factory;
    std::vector<std::unique_ptr<BaseADMItem>> m_panes;
    std::vector<std::string> m_profileEntries; // the profile popup's texts, "" for a separator

    // The record's values.
    int32_t m_colorMode = 0; // 0 RGB, 2 CMYK, 3 Lab
    bool m_inkSetMode = false;
    bool m_spaceKnown = true;   // the record's profile space is RGB, CMYK or Lab
    bool m_spaceChosen = false; // the user picked a colour space or a profile entry
    std::string m_inkSetName;
    std::string m_profileName;
    int32_t m_location = 0;
    bool m_locationChosen = false;
    std::string m_locationText;

    // The preferences.
    int32_t m_engine = 0;
    bool m_usePhotoshop = false;
    int32_t m_colorDelta = 0;
    float m_colorGamma = 1.0f;
    int32_t m_pickerType = 0;
    int32_t m_outputDepth = 8;
    int32_t m_gradients = 0;
    bool m_useComposite = true;
    bool m_hideBackground = false;
    InstrumentSettings m_instrument;
    bool m_kindStored = true; // the stored values are entries of the popups
    bool m_modeStored = true;
    bool m_countStored = true;
    int32_t m_saveFormat = 1;
    bool m_autoSave = false;
    bool m_embeddedProfiles = false;
    bool m_autoUpdate = false;
    bool m_autoInstall = false;
    int32_t m_repeatPreview = 0;
    int32_t m_screen = 0;

    // At opening.
    InstrumentSettings m_snapshot;
    int32_t m_openEngine = 0, m_openGradients = 0, m_openRepeatPreview = 0, m_openScreen = 0;
    bool m_openHideBackground = false;
};

// What the opener gets back.
struct PreferencesOutcome
{
    int32_t result = 2; // 1 Ok, 2 Cancel
    bool repeatPreviewChanged = false;
    int32_t repeatPreview = 0;
};

// The preferences button's run: the dialog modal on the plug-in's resource; after Ok the
// colour-difference formula goes to the process-wide settings.
PreferencesOutcome RunColorationsPreferencesDialog(SPPlugin* plugin, NColorationSettingsFolder* holder,
                                                   uint32_t flags, SpectrometerFactory& factory);
