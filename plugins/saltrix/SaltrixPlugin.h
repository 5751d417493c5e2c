#pragma once
// The application object of the trapping plug-in (Cv_Saltrix). It lives from the first
// host call to "Unload": "Reload" starts the services every command shares
// (PluginServices with ServiceSet), "Do It" runs the trapping command (SaltrixRun) inside one history
// state of the target document. The command records no parameters and reads none; the
// play information alone says whether the main dialog is shown.

#include "framework/host/AutomationWXPlugin.h"
#include "framework/services/PluginServices.h"

#include <cstdint>
#include <memory>
#include <string>

class SaltrixRun;

constexpr int32_t kSaltrixResultUnknownError = int32_t(FourCC("fbar"));
constexpr int32_t kSaltrixResultParameter = int32_t(FourCC("Parm"));

class SaltrixPlugin : public AutomationWXPlugin
{
public:
    static constexpr int32_t kShowDialog = 1;

    // The services of "Reload": the whole list of the framework with the preferences
    // "Cv Saltrix.xprf" and a scanned profile list.
    static PluginServiceSet ServiceSet();

    explicit SaltrixPlugin(SPPlugin* plugin);
    ~SaltrixPlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override;
    // "Reload": the shell's start-up and the dialog resource (whose result is the
    // selector's), then the services.
    SPErr InitLocale(PSActionsPlugInMessage* message) override;
    SPErr Unload(PSActionsPlugInMessage* message) override;
    SPErr About(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadScriptParams(PSActionsPlugInMessage* message);
    int32_t WriteScriptParams(PSActionsPlugInMessage* message);

    // "Cv Saltrix" and "Tavorin Software", each marked as UTF-8.
    static void GetProductNameText(std::string& out);

    // The history procedure: the main function's result, or the code of what it threw.
    static SPErr DoItHistoryProc(void* data);

    int32_t ShowDialogFlag() const { return m_showDialog; }
    PluginServices* Services() const { return m_services.get(); }
    SaltrixRun& Run() { return *m_run; }

private:
    int32_t m_showDialog = kShowDialog;
    int32_t m_result = 0;
    std::unique_ptr<SaltrixRun> m_run;
    std::unique_ptr<PluginServices> m_services;
};

// The factory the shell's entry calls on the first host call; null when memory runs out.
SaltrixPlugin* CreateSaltrixPlugin(SPPlugin* plugin);
