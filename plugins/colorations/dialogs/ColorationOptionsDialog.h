#pragma once
// "Colorway options" (dialog 16022): the options of one coloration, edited in place. Every
// change goes into the coloration at once and is announced to the opener, so that its
// preview follows; Cancel puts the coloration back exactly as it was at opening (channel
// items included). The dialog edits the name, the storage place, the settings the
// coloration follows (the default settings, its own, a saved setting or a new one), the
// simulation, the densities and the ink limit (percentages of the stored 0..255 values),
// the hybrid flag, the proofer set-up (through the proofer setup dialog 16070) and the two
// locks: the edit lock of the coloration ("Lock", and "All the colorations" for the other
// members of the set with the same password) and the settings lock of the padlock.
//
// The settings lock is kept by ColorationsPrefs (a salted digest in the preferences file,
// never the typed text); the dialog only sets, verifies and clears it. In forced-settings
// mode the padlock is hidden and the settings controls stay disabled. The edit lock's
// "Password" is the coloration record's text, as the colorations file carries it.

#include "framework/panes/BaseADMDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BaseADMItem;
class CProfileInfo;
class IconPushToggleButtonPane;
class NColoration;
class NColorations;
class NColorationSettings;
class NColorationSettingsFolder;
class NString;
class wxControl;

inline constexpr int32_t kColorationOptionsDialogID = 16022;

// Copies a settings record into the coloration: its settings and "Location", its profile,
// proofer set-up and ink set; "Name", the channels and the space stay.
void ApplySettingsToColoration(const NColorationSettings& settings, NColoration& coloration);

// The file name a profile installs under, from its name (document data): path separators,
// NUL and leading dots go, the rest is cut at 200 bytes between characters, and ".icc" is
// added unless it ends in ".icc" or ".icm"; empty when nothing is left.
std::string SafeProfileFileName(const std::string& name);

class ColorationOptionsDialog : public BaseADMDialog, public CBroadcaster, public CListener
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kName = 3,
        kSetups = 4,
        kPredominance = 5,
        kBackground = 6,
        kInk = 7,
        kDensitySlider = 8,
        kDensityText = 9,
        kDarknessSlider = 10,
        kDarknessText = 11,
        kMaxInkSlider = 12,
        kMaxInkText = 13,
        kSimulation = 20,
        kButtonsLine = 28,
        kSetAsDefault = 29,
        kLock = 30,
        kLockAll = 31,
        kSpace = 33,
        kProfile = 34,
        kPreserveColors = 35,
        kShowProof = 44,
        kUseColorationProfile = 45,
        kProoferProfile = 49,
        kProoferIntent = 50,
        kProoferSimulation = 51,
        kProoferEdit = 52,
        kPadlock = 53,
        kLocation = 54,
        kConvertProfile = 56,
        kAssignProfile = 57,
        kInstallProfile = 58,
        kHybrid = 59,
    };
    // The padlock's click (its new state, 0 or 1).
    static constexpr int32_t kPadlockClicked = 18150;
    // What the owner hears after the proofer's "Active" changed.
    static constexpr int32_t kProofingOn = 17321;
    static constexpr int32_t kProofingOff = 17322;
    // What the assign and convert dialogs report each choice with (a CProfileInfo).
    static constexpr int32_t kAssignChoice = 17954;
    static constexpr int32_t kConvertChoice = 17955;

    ColorationOptionsDialog();
    ~ColorationOptionsDialog() override;

    // ---- filled by the opener before Modal ----------------------------------------------
    NColorations* colorations = nullptr; // may be null
    NColoration* coloration = nullptr;
    NColorationSettingsFolder* settingsFolder = nullptr; // may be null: no saved settings
    // Bit 0: a local colorations folder is configured; bit 1: a remote one.
    int32_t storageFlags = 0;
    std::string localFolder, remoteFolder;
    bool forcedSettings = false;
    // The document's colour mode (class code 'RGBC', 'ECMY', 'LbCl', 'HSBl', 'HSLC', ...)
    // and image mode (9 Lab).
    uint32_t documentColorMode = 0;
    int32_t documentImageMode = 3;
    // The opener's announcement of a change (its own listening off meanwhile), with the
    // message number it broadcasts; a second message follows the proofer's "Active".
    std::function<void(int32_t message, NColoration* coloration)> announce;
    int32_t changeMessage = 0;
    // The document's record takes a hybrid choice ("CopySource"); without one the
    // coloration's "CopySource" is set here.
    std::function<void(NColoration& coloration, bool hybrid)> applyHybrid;

    // ---- read back --------------------------------------------------------------------
    // Whether the coloration settings are locked (the opener announces the unlocked state).
    bool SettingsLocked() const { return m_settingsLocked; }

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void UpdateFromColoration();
    virtual void EnableSimulation(bool enabled);
    virtual void EnableEditing(bool enabled);
    virtual void UpdateSpaceAndProfile();
    virtual void UpdateProofingTexts();
    virtual void RevertColoration();
    virtual void RestoreChannelItems();
    // The proofer set-up follows the coloration's profile ("Use coloration profile").
    virtual void UseColorationProfileForProofing();
    // "Assign Profile..." and "Convert to profile...": the profile dialog's choices are
    // taken live; anything but "Ok" puts the coloration back as it was.
    virtual void ChooseProfile(bool convert);
    virtual void TakeProfileChoice(const CProfileInfo& choice, bool convert);
    // The install-profile button shows for a coloration without an ink set whose profile
    // does not open and has no file of its name in the profiles folder.
    virtual void UpdateInstallProfileButton();
    // Writes the profile's own bytes (as the colour engine opened them) into the profiles
    // folder under SafeProfileFileName; a file of that name with other bytes is replaced
    // only when 16253 is answered yes. Failures show 16948 with their number.
    virtual void InstallProfile();
    virtual int32_t FindSettingsIndex();
    virtual void ApplyLockToOtherColorations(const NString& password);

    int32_t FirstSettingsEntry() const { return m_firstSettingsEntry; }
    int32_t NewSettingEntry() const { return m_newSettingEntry; }
    int32_t SelectedEntry() const { return m_selectedEntry; }

private:
    void Announce();
    void RestoreFrom(NColoration& saved);
    void ProfileChoiceShown();
    void AnnounceMessage(int32_t message);
    void FillSetups();
    void FillLocations();
    void FillSimulations();
    void ChooseSetup(int32_t entry);
    bool AskToSaveChosenSettings();
    void NewSetting();
    void ChangeValue(int32_t id, wxControl* item, bool userChanged);
    void ChooseSimulation(int32_t entry);
    void ChangeHybrid(bool checked);
    void EditProofing();
    void ClickPadlock(bool locked);
    bool Accept();
    bool HybridCapable() const;
    bool Hybrid() const;
    std::string Text(int32_t number) const;
    void Enable(int32_t id, bool enabled);
    void Check(int32_t id, bool on);
    bool Checked(int32_t id);

    SPPlugin* m_plugin = nullptr;
    std::unique_ptr<NColoration> m_snapshot;
    std::unique_ptr<NColoration> m_itemSnapshot;
    std::unique_ptr<NColorationSettings> m_ownSettings;
    NColorationSettings* m_defaultSettings = nullptr;
    NColorationSettings* m_chosenSettings = nullptr;
    int32_t m_firstSettingsEntry = 2;
    int32_t m_newSettingEntry = 4;
    int32_t m_selectedEntry = 2;
    bool m_lock = false;
    bool m_lockAll = false;
    bool m_compositeChannels = false;
    bool m_settingsLocked = false;
    std::vector<std::unique_ptr<BaseADMItem>> m_panes;
    IconPushToggleButtonPane* m_padlock = nullptr;
};
