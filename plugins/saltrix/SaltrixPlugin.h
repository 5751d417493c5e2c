#pragma once
// The application object of the trapping plug-in (Cv_Saltrix). It lives from the first
// host call to "Unload": "Reload" starts the services every command shares
// (ServicedAutomationPlugin with ServiceSet), "Do It" runs the trapping command (SaltrixRun) inside one
// history state of the target document. The command records no parameters and reads none; the play
// information alone says whether the main dialog is shown.

#include "framework/services/ServicedAutomationPlugin.h"

#include <cstdint>
#include <memory>
#include <string>

class SaltrixRun;

constexpr int32_t kSaltrixResultUnknownError = int32_t(FourCC("fbar"));
constexpr int32_t kSaltrixResultParameter = int32_t(FourCC("Parm"));

class SaltrixPlugin : public ServicedAutomationPlugin
{
public:
    static constexpr int32_t kShowDialog = 1;
    // The product's name, the alerts' title and the preferences file's.
    static constexpr const char* kProductName = "Cv Saltrix";

    // The services of "Reload": the whole list of the framework with the preferences
    // "Cv Saltrix.xprf" and a scanned profile list.
    static PluginServiceSet ServiceSet();

    explicit SaltrixPlugin(SPPlugin* plugin);
    ~SaltrixPlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override;
    SPErr About(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadScriptParams(PSActionsPlugInMessage* message);
    int32_t WriteScriptParams(PSActionsPlugInMessage* message);

    // "Cv Saltrix" and "Tavorin Software", each marked as UTF-8.
    static void GetProductNameText(std::string& out);

    int32_t ShowDialogFlag() const { return m_showDialog; }
    SaltrixRun& Run() { return *m_run; }

protected:
    void ReleaseBeforeUnload() override;

private:
    int32_t m_showDialog = kShowDialog;
    int32_t m_result = 0;
    std::unique_ptr<SaltrixRun> m_run;
};

// The factory the shell's entry calls on the first host call; null when memory runs out.
SaltrixPlugin* CreateSaltrixPlugin(SPPlugin* plugin);
