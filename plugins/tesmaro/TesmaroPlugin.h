#pragma once
// The application object of the rapport plug-in (Cv_Tesmaro). "Do It" reads the run's
// parameters (TesmaroScriptParams), runs the main processing inside one history state
// of the target document named after the plug-in and, only when it succeeded, writes the
// parameters or the answer back, so a failed run records nothing. A command-form run
// (another plug-in playing this one) never shows the dialog.
//
// The main processing is a seam here: 'Read' and 'RpAt' answer the document's rapport
// without changing it; the other commands change nothing yet.

#include "framework/host/AutomationWXPlugin.h"
#include "plugins/tesmaro/TesmaroPreferences.h"
#include "plugins/tesmaro/TesmaroScriptParams.h"

#include <cstdint>
#include <memory>
#include <string>

class PluginServices;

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

class TesmaroPlugin : public AutomationWXPlugin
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
    SPErr InitLocale(PSActionsPlugInMessage* message) override;
    SPErr Unload(PSActionsPlugInMessage* message) override;
    SPErr About(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadScriptParams(PSActionsPlugInMessage* message);
    int32_t WriteScriptParams(PSActionsPlugInMessage* message);

    virtual int32_t RunMain();

    // The process-wide services, the colour-profile list and the preferences of "Reload"
    // (after the shell's start-up work and the host suites), and their end at "Unload".
    void StartServices();
    void StopServices();

    TesmaroRunState& State() { return m_state; }
    int32_t PlayInfo() const { return m_playInfo; }
    bool AutoRapportEnabled() const { return m_preferences.autoRapportEnabled; }
    _t_ADMRGBColor GuidesColor() const { return m_preferences.guidesColor; }
    const PluginServices* Services() const { return m_services.get(); }

private:
    TesmaroRunState m_state;
    int32_t m_playInfo = kPlayWithDialog;
    TesmaroPreferences m_preferences;
    std::unique_ptr<PluginServices> m_services;
};

TesmaroPlugin* CreateTesmaroPlugin(SPPlugin* plugin);
