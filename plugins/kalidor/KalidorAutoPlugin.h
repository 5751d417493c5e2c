#pragma once
// The application object of the combinations plug-in. It lives from the first host
// call to "Unload": "Reload" sets up the services every command shares
// (ServicedAutomationPlugin with ServiceSet) and "Unload" tears them down; "Do It" reads the recorded
// generation mode, runs the combination inside one history state of the target
// document (KalidorRun) and writes the mode back only when the command succeeded, so
// a cancelled or failed command records nothing.
//
// Errors inside a command travel as thrown 32-bit integers (host and helper codes,
// -128 cancelled, 'Parm', 'fbar' for anything else) and end as the command's result.

#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/services/ServicedAutomationPlugin.h"
#include "platform/psapi/PSCodes.h"

#include <cstdint>
#include <memory>
#include <string>

class KalidorRun;

// What a command generates, recorded under 'kGnM' of the enumeration 'tGnM'.
using GenerationMode = uint32_t;
constexpr GenerationMode kGenerateSeparation = FourCC("MSep");
constexpr GenerationMode kGenerateColoration = FourCC("MCol");
constexpr GenerationMode kGenerateHybrid = FourCC("MHyb");
constexpr DescriptorKeyID kGenerationModeKey = FourCC("kGnM");
constexpr DescriptorEnumTypeID kGenerationModeType = FourCC("tGnM");

// The command's code for an error of an unknown kind, and for a missing argument.
constexpr int32_t kResultUnknownError = int32_t(FourCC("fbar"));
constexpr int32_t kResultParameter = int32_t(FourCC("Parm"));

class KalidorAutoPlugin : public ServicedAutomationPlugin,
                          public TvrkRdWrRsrcCaller,
                          public TvrkRdWrChnlPixCaller
{
public:
    // The dialog play option that shows the dialogs.
    static constexpr int32_t kPlayWithDialog = 1;
    // The product's name, the alerts' title.
    static constexpr const char* kProductName = "Cv Kalidor";

    explicit KalidorAutoPlugin(SPPlugin* plugin);
    ~KalidorAutoPlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override;
    SPErr About(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadScriptParams(PSActionsPlugInMessage* message);
    int32_t WriteScriptParams(PSActionsPlugInMessage* message);

    // The identity texts, UTF-8 behind the byte-order mark EF BB BF.
    static void GetProductNameText(std::string& out);
    static void GetFullProductNameText(std::string& out);
    // The services of "Reload": the message log, a scanned profile list and the
    // print-scheme list, with the preferences "Cv Kalidor.xprf" (copied once from the
    // legacy "jov KalidorPro.xprf"); no colour settings, extensions or print settings.
    static PluginServiceSet ServiceSet();

    int32_t Result() const { return m_result; }
    void SetResult(int32_t result) { m_result = result; }
    int32_t PlayOption() const { return m_playOption; }
    GenerationMode GetGenerationMode() const { return m_generationMode; }
    void SetGenerationMode(GenerationMode mode) { m_generationMode = mode; }

    // The running command's data (empty outside "Do It").
    KalidorRun& Run() { return *m_run; }

    // The combination run itself; a subclass in the tests replaces parts of it.
    virtual int32_t RunCombination();

protected:
    // The host's document size limit, from its version, before the services start.
    void BeforeServicesStart() override;
    void ReleaseBeforeUnload() override;

    std::unique_ptr<KalidorRun> m_run;

private:
    int32_t m_result = 0;
    int32_t m_playOption = kPlayWithDialog;
    GenerationMode m_generationMode = kGenerateSeparation;
};

// The factory the shell's entry calls on the first host call; null when memory runs out.
KalidorAutoPlugin* CreateKalidorAutoPlugin(SPPlugin* plugin);
