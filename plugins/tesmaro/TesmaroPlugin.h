#pragma once
// The application object of the rapport plug-in (Cv_Tesmaro). "Do It" reads the run's
// parameters (TesmaroScriptParams), runs the main processing inside one history state
// of the target document named after the plug-in and, only when it succeeded, writes the
// parameters or the answer back, so a failed run records nothing. A command-form run
// (another plug-in playing this one) never shows the dialog.
//
// The main processing (TesmaroRunMain.cpp) applies the recorded automatic moves, or a
// recorded or played change without the dialog, or answers the document's rapport, or
// runs the main dialog and applies what it returns.

#include "framework/filters/PSChannelInfo.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/helpers/AutoRapport.h"
#include "framework/services/ServicedAutomationPlugin.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"
#include "plugins/tesmaro/TesmaroDialogPort.h"
#include "plugins/tesmaro/TesmaroPreferences.h"
#include "plugins/tesmaro/TesmaroRapportStep.h"
#include "plugins/tesmaro/TesmaroScriptParams.h"
#include "plugins/tesmaro/TesmaroScriptUnits.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CommandProgress;
class TesmaroPreview;

// Hands a rapport object to the automatic repeat monitor.
class FenlowCaller
{
public:
    static constexpr const char* kMonitorUniqueString = "Tvrk Cv Fenlow";
    // Plays the event of uniqueString silently with 'Cmd ' = command and 'XRap' = text.
    // 0 on success; -36 while another such call runs; -1 after a failed play, whose
    // answer's message 'Msge' is written to the log with the unique string; or the host's
    // code of building the request.
    static int32_t CallFenlow(uint32_t command, const char* uniqueString, const std::string& text);
};

class TesmaroPlugin : public ServicedAutomationPlugin
{
public:
    static constexpr int32_t kPlayWithDialog = 1;
    // The preferences file is "<product>.xprf"; the former product's file is copied to it
    // on the first start.
    static constexpr const char* kProductName = "Cv Tesmaro";
    static constexpr const char* kFormerProductName = "jov Tesmaro";
    // The about box's line under the name and version.
    static constexpr const char* kAboutDescription =
        "Edits the repeat tile of the document: drop, tile offset, origin, final size and the automatic "
        "rapport of layers moved with the Move tool.";

    explicit TesmaroPlugin(SPPlugin* plugin);
    ~TesmaroPlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override;
    SPErr About(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadScriptParams(PSActionsPlugInMessage* message);
    int32_t WriteScriptParams(PSActionsPlugInMessage* message);

    // The command on the target document: 0 or the code it ended with. The layer locks
    // it removed are given back on every way out.
    virtual int32_t RunMain();

    // The document's records: each failure is thrown as the run's code.
    void ReadAutoRapport();
    void WriteAutoRapport();
    void ReadDocumentRepeat();
    void WriteDocumentRepeat();
    // The document's layer ids in list order, the background layer's id (-1: none) and name.
    void CollectLayerIds(std::vector<int32_t>& ids, int32_t& backgroundId, std::string& backgroundName,
                         int32_t& count) const;
    // The script's drop into the repeat, and its offsets in pixels.
    void ApplyScriptDrop();
    int32_t GetScriptOffsets(int32_t& vertical, int32_t& horizontal) const;

    TesmaroRunState& State() { return m_state; }
    int32_t PlayInfo() const { return m_playInfo; }
    // 1 runs the command with its dialog, anything else without.
    void SetPlayInfo(int32_t playInfo) { m_playInfo = playInfo; }
    bool AutoRapportEnabled() const { return m_preferences.autoRapportEnabled; }
    // What the dialog of the run in progress is given (tests read it through MakeDialog).
    const TesmaroDialogSources& DialogSources() const { return m_dialogSources; }
    _t_ADMRGBColor GuidesColor() const { return m_preferences.guidesColor; }

protected:
    // The preferences, read once the services opened their file at "Reload".
    void ServicesStarted() override;
    // The run's questions and alerts, by string id: the answer (1 the first button).
    virtual int32_t Ask(int32_t stringID);
    virtual void Alert(int32_t stringID);
    // The main dialog of one run; null when it cannot be made.
    virtual std::unique_ptr<TesmaroDialogPort> MakeDialog();
    // The plug-in's dialogs ("TesmaroUI"), loaded again by every run: 0 or the code the
    // run ends with.
    virtual int32_t LoadDialogResources();

private:
    ScriptDocument Measured() const;
    RapportStep MakeStep();
    void RefreshLayerIds();
    bool ApplyAutomaticMoves(bool controlHeld);
    void ApplyWithoutDialog();
    void ApplyWithDialog(const ChannelSelection& channelInfo);
    void DetectDocumentRepeat(const ChannelSelection& channelInfo);
    void ReadColorSettings();
    void FinishChange();
    void OpenProgress(bool withDialog);
    void BuildPreview(const ChannelSelection& channelInfo);
    void CloseProgress();
    TesmaroObjectSource ObjectSource() const;

    TesmaroRunState m_state;
    PSDocumentInfo m_documentInfo;
    std::vector<PSLayerInfo> m_layers;
    std::vector<PSChannelInfo> m_channels;
    VRapport m_repeat{};
    bool m_repeatFound = false;
    Repeat m_display{};
    tvrk::framework::AutoRapport m_autoRapport{};
    int32_t m_mainLayerId = -1;
    int32_t m_rulerUnits = 0;
    bool m_locksRemoved = false;
    int32_t m_playInfo = kPlayWithDialog;
    TesmaroPreferences m_preferences;
    // The progress windows of the recorded moves or of the dialog, for the run's length.
    std::unique_ptr<CommandProgress> m_progress;
    std::string m_documentTitle, m_documentFolder;
    std::string m_rgbProfile, m_cmykProfile;
    // The dialog's live preview and what the dialog works with, while it runs.
    std::unique_ptr<TesmaroPreview> m_preview;
    TesmaroDialogSources m_dialogSources;
};

TesmaroPlugin* CreateTesmaroPlugin(SPPlugin* plugin);
