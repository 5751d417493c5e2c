#pragma once
// The application object of the repeat plug-in (Cv_Ondavel). It lives from the first host
// call to "Unload": "Reload" starts the services every command shares (ServiceSet) and
// reads whether the rapport plug-in's automatic repeat is switched on; "Do It" reads
// the run's parameters (OndavelScriptParams), runs the main function inside one history
// state of the target document and, only when it succeeded, writes the parameters or
// the answer back, so a cancelled or failed run records nothing.
//
// The main function here is a seam that answers 0 without touching the document; the
// step-and-repeat document and the preview export fill it.

#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/services/PluginServices.h"
#include "plugins/ondavel/OndavelScriptParams.h"
#include "plugins/repeatfamily/CTickCount.h"

#include <cstdint>
#include <memory>
#include <string>

class OndavelPlugin : public AutomationWXPlugin
{
public:
    static constexpr int32_t kPlayWithDialog = 1;
    static constexpr const char* kProductName = "Cv Ondavel";
    static constexpr const char* kFormerProductName = "jov OndavelPro";
    static constexpr const char* kRapportProductName = "Cv Tesmaro";

    // The services of "Reload": the whole list of the framework with the preferences
    // "Cv Ondavel.xprf", copied once from the former "jov OndavelPro.xprf".
    static PluginServiceSet ServiceSet();
    // "Listener.Active" of the rapport plug-in's preferences ("Cv Tesmaro.xprf", only
    // read); true when the file or the key is missing.
    static bool ReadAutoRapportEnabled();

    explicit OndavelPlugin(SPPlugin* plugin);
    ~OndavelPlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override;
    // "Reload": the shell's start-up and the dialog resource (whose result is the
    // selector's), then the services and the rapport plug-in's listener switch.
    SPErr InitLocale(PSActionsPlugInMessage* message) override;
    SPErr Unload(PSActionsPlugInMessage* message) override;
    SPErr About(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadScriptParams(PSActionsPlugInMessage* message);
    int32_t WriteScriptParams(PSActionsPlugInMessage* message);

    // The result object of a code: `<object>` + "Result" + `</object>`.
    static std::string WriteResultObject(int32_t result);

    // The main function of one run.
    virtual int32_t RunMainFunction();

    OndavelRunState& State() { return m_state; }
    const OndavelParameters& Parameters() const { return m_state.parameters; }
    int32_t PlayInfo() const { return m_playInfo; }
    bool AutoRapportEnabled() const { return m_autoRapportEnabled; }
    PluginServices* Services() const { return m_services.get(); }

private:
    OndavelRunState m_state;
    int32_t m_playInfo = kPlayWithDialog;
    bool m_autoRapportEnabled = true;
    CTickCount m_tickCount;
    std::unique_ptr<PluginServices> m_services;
};

// The factory the shell's entry calls on the first host call; null when memory runs out.
OndavelPlugin* CreateOndavelPlugin(SPPlugin* plugin);
