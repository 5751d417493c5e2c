#pragma once
// The automatic repeat monitor (Cv_Fenlow.8li): a persistent automation plug-in that,
// while "Listener.Active" is on, hears every host event and, for documents that use
// automatic repeat, adds the user's layer moves to the per-layer offsets of 'RapL' and
// rescales the offsets and the repeat description when the document's size changes. The
// rapport plug-in tells it which documents use automatic repeat ('Cmd ' 'Writ' with
// 'XRap'). It starts no toolkit of its own (the listener base, plugins/repeatfamily).

#include "framework/filters/PSChannelInfo.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/helpers/AutoRapport.h"
#include "libs/rapport/VRapport.h"
#include "plugins/fenlow/FenlowState.h"
#include "plugins/repeatfamily/AutomationPlugin.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class FenlowPlugin : public AutomationPlugin
{
public:
    static constexpr int32_t kDefaultHostVersion = 0x80000;
    static constexpr const char* kStepName = "Cv Fenlow";
    static constexpr const char* kPreferencesFile = "Cv Rapport.xprf";
    static constexpr const char* kRapportUniqueString = "Tvrk Cv Rapport";
    // The log domain of the monitor's state lines ("Cv FenlowPlugin Init." and the
    // listener's on and off).
    static constexpr const char* kLogDomain = "Cv Fenlow";

    explicit FenlowPlugin(SPPlugin* plugin) : AutomationPlugin(plugin) {}
    ~FenlowPlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override { return RunCommand(message); }
    SPErr Startup(PSActionsPlugInMessage* message) override;
    SPErr Shutdown(PSActionsPlugInMessage* message) override;
    SPErr Reload(PSActionsPlugInMessage* message) override;

    void InitData() override { m_dialogMode = 1; }
    // 'Writ' with 'XRap' records "AutoRapport_Active" for the current document.
    SPErr ReadScriptParameters(PIActionParameters* parameters) override;
    // With the dialog the settings dialog; else the target layers and their positions.
    SPErr RunMain() override;

    SPErr StartListening();
    SPErr StopListening();
    bool Listening() const { return m_listening; }
    int32_t HostVersion() const { return m_hostVersion; }

    // What the host calls after every event while the monitor listens.
    void Notify(DescriptorEventID event, PIActionDescriptor descriptor);

protected:
    // The settings dialog over the switch: 1 "Done" (on takes the choice), 2 "Cancel".
    virtual int32_t RunSettingsDialog(bool& on);
    // ShowMessage(n): the message box of text n (1 to 6).
    virtual void ShowMessage(int n);
    const char* AboutDescription() const override;

private:
    // The three document operations, each one history state "Cv Fenlow" of the target
    // document with the host's watching suspended around it.
    int32_t InHistoryState(int32_t (FenlowPlugin::*operation)());
    int32_t ReadState();
    int32_t ApplyMove();
    int32_t Rescale();
    void ReadTargetLayers();
    void TakeSnapshot();
    void FollowTool(PIActionDescriptor descriptor);
    bool ResourcesHelperAnswers() const;
    void Handle(DescriptorEventID event, PIActionDescriptor descriptor);
    // The target layer's id and its bounds' top and left.
    bool TargetPosition(int32_t& id, double& top, double& left) const;

    int32_t m_dialogMode = 1;
    int32_t m_hostVersion = kDefaultHostVersion;
    bool m_listening = false;
    DescriptorTypeID m_enter = 0, m_mouse = 0, m_exit = 0, m_toolModal = 0, m_dispatchWhileModal = 0,
                     m_bounds = 0;
    VRapport m_repeat{};
    tvrk::framework::AutoRapport m_record{};
    PSDocumentInfo m_document;
    std::vector<PSLayerInfo> m_layers;
    std::vector<PSChannelInfo> m_channels;
};

// The text of ShowMessage(n) in the language of a stored "General.Languaje" number (the
// system's language for a number the table does not know): entries 21 .. 25 and 20 for
// n = 1 .. 6, entry 30 for any other n.
std::string FenlowMessageText(int n, int32_t storedLanguage);
// The caption of those message boxes: the plug-in's display name.
std::string FenlowMessageCaption();
// The settings dialog's entry texts 1 .. 6 in the language of a stored number.
std::string FenlowDialogText(int entry, int32_t storedLanguage);
// The stored "General.Languaje" of the family preferences, 0 when there is none.
int32_t FenlowStoredLanguage();
// The settings dialog: "Activated" checked when on; 1 with on set to the choice for
// "Done", 2 for "Cancel" (and at once without a display, so that no run waits on it).
int32_t ShowFenlowSettings(void* parent, bool& on, int32_t storedLanguage);

// A message box of the dialog manager with OK and Cancel under the caption.
void ShowFenlowMessage(const std::string& text, const std::string& caption);

// The module-wide state, for tests: the switch and the per-document flags.
bool FenlowSwitch();
bool FenlowDocumentFlag(int32_t documentId, bool* known);
// Back to the state of a module just loaded (each test's host numbers its documents anew).
void ResetFenlowModuleForTests();
