#pragma once
// The application object of the 3D texture preview (Cv_Drapescope). It lives from the
// host's first call to "Unload": "Reload" starts the services the commands share, "Do It"
// runs the command inside one history state of the target document: the document
// checks, the model stored in the document (or an auto-save file left by a run that did
// not end), the channel references and the resolution and size checks, the embedded
// profile, the two render chains, and then the main dialog or, when the command is
// replayed without its dialog, the simulation document "DS-" plus the title.
//
// The tools, the panel-list filler and the main dialog are made through the factory
// functions of DrapescopeSeams.h.

#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/services/ServicedAutomationPlugin.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/ImageModes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDrapescopeData;
class CDrapescopeDataMarked;
class CLayout;
class CNewDataController;
class CPILayerDrapescope;
class CPILayerFilterCTNR;
class CPILayerReader;
class CPILayerRepeater;
class CPILayerVirtualTexture;
class CStPrefFileXML;
struct DrapescopeTools;
class ProgressDialog;
class ProgressDisplay2Dialog;
class ProgressUI;

// String keys of the command's alerts and questions.
namespace drapescope_keys {
inline constexpr int32_t kNotOneTargetLayer = 16003;
inline constexpr int32_t kOlderVersion = 16006;
inline constexpr int32_t kUnsupportedMode = 16012;
inline constexpr int32_t kTooManyChannels = 16015;
inline constexpr int32_t kNot8Bits = 16016;
inline constexpr int32_t kTargetNotPixelLayer = 16017;
inline constexpr int32_t kRecoverAutosave = 16042;
inline constexpr int32_t kWriting = 19102;
inline constexpr int32_t kProcessing = 19104;
} // namespace drapescope_keys

class DrapescopePlugin : public ServicedAutomationPlugin
{
public:
    static constexpr int32_t kPlayWithDialog = 1;
    static constexpr int32_t kMaxChannels = psapi::kMaxDocumentChannels;
    // The largest document side the pixel transfers accept.
    static constexpr int32_t kMaxDocumentSide = 300000;
    static constexpr const char* kProductName = "Cv Drapescope";

    // The services of "Reload": the debug log, the colour settings, a scanned profile list
    // and the extensions (the image world and the shared list of texture files, without
    // which textured panels are left undrawn), with the preferences "Cv Drapescope.xprf".
    static PluginServiceSet ServiceSet();

    explicit DrapescopePlugin(SPPlugin* plugin);
    ~DrapescopePlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override;
    SPErr About(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadScriptParams(PSActionsPlugInMessage* message);
    int32_t WriteScriptParams(PSActionsPlugInMessage* message);
    int32_t RunCommand();

    // The dialog's auto-save: writes the model to the autosave path unless a save runs.
    void AutosaveModel();
    bool IsModelChanged() const;
    void DeleteAutosave();
    void ResolvePanelChannels();
    // The command replayed without its dialog: the simulation under the proposed name,
    // with a progress window when there is a display; 0 or the failure's code.
    int32_t GenerateSimulation();
    // Renders the model chain over the whole document into a new document of the name,
    // the drape layer at its final rendering meanwhile, reporting to progress (may be
    // null). 0 or the failure's code; a document it could not complete is closed without
    // saving, and the target is the current document again.
    int32_t MakeSimulation(const std::string& name, ProgressUI* progress) noexcept;
    void WriteSimulationPixels();
    static SPErr SimulationCallback(void* data);

    int32_t PlayOption() const { return m_playOption; }
    CDrapescopeData* Model() const { return m_model.get(); }
    CPILayerDrapescope* DrapeLayer() const { return m_drapeLayer.get(); }
    CPILayerVirtualTexture* TextureLayer() const { return m_textureLayer.get(); }
    CPILayerFilterCTNR* TextureChain() const { return m_textureChain.get(); }
    const std::string& AutosavePath() const { return m_autosavePath; }
    CPILayerFilterCTNR* ModelChain() const { return m_modelChain.get(); }
    double DocumentResolution() const { return m_documentInfo.resolution; }
    CNewDataController* DataController() { return Controller(); }
    DrapescopeTools* Tools() const { return m_tools.get(); }
    // The open preferences file, or null.
    CStPrefFileXML* Preferences() const;
    void SetTools(std::unique_ptr<DrapescopeTools> tools);
    const std::string& SimulationName() const { return m_simulationName; }
    // What the main dialog shows and edits.
    const PSDocumentInfo& DocumentInfo() const { return m_documentInfo; }
    const std::vector<PSChannelInfo>& Channels() const { return m_channelList; }
    const ChannelSelection& PixelInfo() const { return m_pixelInfo; }
    int32_t RulerUnit() const { return m_rulerUnit; }
    int32_t DocumentID() const { return m_documentID; }
    int32_t DocumentIndex() const { return m_documentIndex; }
    const std::string& DocumentTitle() const { return m_documentTitle; }
    const std::string& ProfileName() const { return m_profileName; }
    CDrapescopeDataMarked* MarkedModel() const { return m_markedModel.get(); }
    CLayout* PanelLayout() const { return m_panelLayout.get(); }

protected:
    void ReleaseBeforeUnload() override;

private:
    void ReadDocument();
    // Whether the command works on the document; when not, answer holds the run's code
    // (0 after a message or a declined question, -128 when the run is cancelled).
    bool DocumentIsUsable(int32_t& answer);
    void ReadColorSettings();
    void ReadDocumentProfile();
    void BuildChains();
    void OpenProgress();
    std::string AutosaveFolder() const;
    void CleanUp() noexcept;
    void ShowMessage(int32_t key);
    bool AskOK(int32_t key);
    bool AskYesNo(int32_t key);
    CNewDataController* Controller();

    int32_t m_playOption = kPlayWithDialog;

    // ---- the run -------------------------------------------------------------------
    std::string m_documentTitle;
    int32_t m_documentID = 0;
    int32_t m_documentIndex = 0;
    PSDocumentInfo m_documentInfo;
    std::vector<PSLayerInfo> m_layerList;
    std::vector<PSChannelInfo> m_channelList;
    ChannelSelection m_pixelInfo{};
    int32_t m_rulerUnit = 0;
    VRapport m_repeatInfo{};
    Repeat m_repeatDisplay{};
    std::vector<uint8_t> m_profileBytes;
    std::string m_profileName;
    int16_t m_profileSpace = -1;
    std::string m_simulationProfileName;
    std::string m_profilePath;
    std::string m_workingRGB, m_workingCMYK, m_workingLab;
    std::unique_ptr<CDrapescopeData> m_model;
    std::vector<uint8_t> m_modelSnapshot;
    bool m_olderVersion = false;
    // Why the command failed, in words, answered as 'Msge' with its code ("" for none).
    std::string m_failure;
    std::string m_autosavePath;
    bool m_autosaveBusy = false;
    std::unique_ptr<CPILayerFilterCTNR> m_modelChain;
    std::unique_ptr<CPILayerReader> m_reader;
    std::unique_ptr<CPILayerDrapescope> m_drapeLayer;
    // The texture view: the texture layer (checkerboard or the current panel's texture)
    // and the repeat stage after it.
    std::unique_ptr<DrapescopeTools> m_tools;
    std::unique_ptr<CPILayerFilterCTNR> m_textureChain;
    std::unique_ptr<CPILayerVirtualTexture> m_textureLayer;
    std::unique_ptr<CPILayerRepeater> m_textureRepeater;
    std::unique_ptr<CLayout> m_panelLayout;
    std::unique_ptr<CDrapescopeDataMarked> m_markedModel;
    std::string m_simulationName;
    int32_t m_simulationIndex = 0;
    int32_t m_simulationView = -1;
    ProgressUI* m_simulationProgress = nullptr;
    std::unique_ptr<ProgressDialog> m_progress;
    std::unique_ptr<ProgressDisplay2Dialog> m_progress2;
    bool m_progressPushed = false;
    bool m_watchSet = false;
    bool m_vipsStarted = false;
    std::unique_ptr<CNewDataController> m_ownController;
};

// The factory the shell's entry calls on the first host call; null when memory runs out.
DrapescopePlugin* CreateDrapescopePlugin(SPPlugin* plugin);
