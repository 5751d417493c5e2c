#pragma once
// The application object of the repeat plug-in (Cv_Ondavel). It lives from the first host
// call to "Unload": "Reload" starts the services every command shares (ServiceSet) and
// reads whether the rapport plug-in's automatic repeat is switched on; "Do It" reads
// the run's parameters (OndavelScriptParams), runs the main function inside one history
// state of the target document and, only when it succeeded, writes the parameters or
// the answer back, so a cancelled or failed run records nothing.
//
// The main function (OndavelMain.cpp) runs the command with the dialog (through
// OndavelDialogSeam) or without it: the source
// document checked, its repeat read, the given parameters applied, 'Aply' (or the classic
// parameters with "make the repeat") building the step-and-repeat document
// (OndavelRepeatDocument.cpp) and the repeat written back. The preview export of 'Save'
// is still to come: it only answers its result object.

#include "framework/cms/TProfileEntry.h"
#include "framework/filters/PSChannelInfo.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/helpers/AutoRapport.h"
#include "framework/services/ServicedAutomationPlugin.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"
#include "plugins/ondavel/OndavelDialogSeam.h"
#include "plugins/ondavel/OndavelScriptParams.h"
#include "plugins/ondavel/RepeatDocumentGeometry.h"
#include "plugins/repeatfamily/CTickCount.h"

#include <cstdint>
#include <exception>
#include <memory>

class CommandProgress;
#include <string>
#include <vector>

// The layer views' type of a host mode code: 'Btmp' 0, grey 1, 'Indl' 2, 'RGBC' 3,
// 'ECMY' 4, 'HSLC' 5, 'HSBl' 6, 'Mlth' 7, 'LbCl' 9; -1 for the 16-bit modes and others.
int32_t DocumentTypeCode(int32_t mode);

// The source document of one run, as the main function reads it.
struct OndavelSourceDocument
{
    std::string title;    // UTF-8
    std::string filePath; // UTF-8; empty for a document never saved
    std::string folder;   // the file's folder
    int32_t index = 0;    // among the open documents
    PSDocumentInfo info;
    std::vector<PSLayerInfo> layers;
    std::vector<PSChannelInfo> channels;
    bool layersRead = false; // the locks and visibility to restore
    VRapport repeat{};
    Repeat display{};
    tvrk::framework::AutoRapport autoRapport;
    bool repeatFound = false;
    bool repeatFromDetection = false;
    ChannelSelection selection{}; // the channel-pixels helper's 'Info'
    int32_t typeCode = -1;        // DocumentTypeCode of the mode
    double repeatResolution = 0.0;
    double previewResolution = 0.0;
    // The working profiles' names of the host's colour settings.
    std::string workingRGB, workingCMYK, workingLab;
    // The embedded colour profile, for the modes that carry one.
    bool hasProfile = false;
    TProfileEntry profile;
    std::vector<uint8_t> profileBytes;
};

// The step-and-repeat document of one 'Aply'.
struct OndavelResultDocument
{
    std::string name; // the source's title made a document name without extension
    RepeatDocumentGeometry geometry;
    bool made = false; // open, to be closed when the command fails
    int32_t id = 0;
    int32_t index = 0;
    PSDocumentInfo info;
    std::vector<PSLayerInfo> layers;
    std::vector<PSChannelInfo> channels;
};

class OndavelPlugin : public ServicedAutomationPlugin
{
public:
    static constexpr int32_t kPlayWithDialog = 1;
    static constexpr const char* kProductName = "Cv Ondavel";
    static constexpr const char* kFormerProductName = "jov OndavelPro";
    static constexpr const char* kRapportProductName = "Cv Tesmaro";
    // The plug-in's texts: a document that is not 8 bits a channel, layers that are not
    // all plain pixel layers.
    static constexpr int32_t kNot8BitsText = 16001;
    static constexpr int32_t kNotPixelLayersText = 16002;
    // Detection: the proposal's question (ratio, direction, percent as "^1", "^2",
    // "^3"), no proposal, and the two directions.
    static constexpr int32_t kRepeatProposalText = 16100;
    static constexpr int32_t kNoRepeatFoundText = 16101;
    static constexpr int32_t kHorizontalDropText = 17015;
    static constexpr int32_t kVerticalDropText = 17016;

    // The services of "Reload": the whole list of the framework with the preferences
    // "Cv Ondavel.xprf", copied once from the former "jov OndavelPro.xprf".
    static PluginServiceSet ServiceSet();
    // "Listener.Active" of the rapport plug-in's preferences ("Cv Tesmaro.xprf", only
    // read); true when the file or the key is missing.
    static bool ReadAutoRapportEnabled();

    explicit OndavelPlugin(SPPlugin* plugin);
    ~OndavelPlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override;
    SPErr About(PSActionsPlugInMessage* message) override;

    int32_t InitData();
    int32_t ReadScriptParams(PSActionsPlugInMessage* message);
    int32_t WriteScriptParams(PSActionsPlugInMessage* message);

    // The result object of a code: `<object>` + "Result" + `</object>`.
    static std::string WriteResultObject(int32_t result);

    // The main function of one run.
    virtual int32_t RunMainFunction();
    // The command's body: 0, the first failing step's code, 'Parm' for a source that
    // cannot be found, 'fbar' for any other exception. A document that is not 8 bits
    // (after text 16001) or a declined question 16002 stops with 0 and nothing changed.
    int32_t RunMain();
    void ReadDocumentRepeat();
    // The detector's proposal, when the user takes it, else a plain repeat of the document.
    void DetectRepeat(VRapport& result);
    void WriteDocumentRepeat();
    // 'Aply' makes the step-and-repeat document, 'Save' the preview; 0, a failure throws
    // its NException (the command's end answers its code).
    int32_t RunCommand(uint32_t command);
    // 'Save': the reduced step-and-repeat as a PNG below the user's private temporary
    // folder, answered with the full parameter object ("Factor", "ExportPath"). 0; a failure
    // throws an NException with its reason and the code: -50 without a working RGB profile
    // or for an empty (scaled) document or final area, 'Parm' for indexed, bitmap and
    // other modes without a port mode, -108 when memory runs out, the helper's or the
    // image library's code.
    int32_t ExportRepeatPreview();
    const OndavelSourceDocument& Document() const { return m_document; }
    const OndavelResultDocument& Result() const { return m_result; }

    // The steps of 'Aply'; each throws its first failing code. ApplyRepeat leaves the
    // new document open and current, RunApply makes the source current again and closes
    // a half-made document without saving when any step fails.
    void RunApply();
    void ApplyRepeat();
    void PrepareResultDocument();
    void ResizeResultDocument();
    void WriteRepeatPixels();
    void TrimResultDocument();
    void MarkResultRepeat();
    // The history step's body: resize, pixels, trim; a failure's code ('fbar' for one that
    // carries none), the failure itself left in `failure` for the caller to rethrow.
    static SPErr WriteDocumentCallback(void* self, std::exception_ptr& failure);

    // The main dialog's stand-in until the dialog exists (OndavelNoDialog by default).
    void SetDialogSeam(std::unique_ptr<OndavelDialogSeam> seam) { m_dialog = std::move(seam); }

    OndavelRunState& State() { return m_state; }
    const OndavelParameters& Parameters() const { return m_state.parameters; }
    int32_t PlayInfo() const { return m_playInfo; }
    bool AutoRapportEnabled() const { return m_autoRapportEnabled; }

protected:
    // "Reload" reads the rapport plug-in's listener switch before this plug-in's own
    // preferences open: the preferences are one process-wide file at a time.
    void BeforeServicesStart() override;

private:
    void ReadSourceDocument();
    bool SourceDocumentIsUsable();
    void ReadHelperInfo();
    void ApplyGivenParameters();
    void ReadColorSettings();
    void ReadEmbeddedProfile();
    // The road with the dialog: false when there is no dialog to show.
    bool RunWithDialog();
    void RunWithoutDialog();
    void ReselectTargetLayers();
    void RestoreSourceDocument() noexcept;
    void SelectSourceDocument();
    void CloseResultDocument() noexcept;
    int32_t RepeatPixels(uint64_t composite, uint64_t layerMask, uint64_t transparency, uint64_t alpha,
                         uint64_t selection, bool moveOrigin);

    OndavelRunState m_state;
    OndavelSourceDocument m_document;
    OndavelResultDocument m_result;
    int32_t m_playInfo = kPlayWithDialog;
    bool m_autoRapportEnabled = true;
    CTickCount m_tickCount;
    std::unique_ptr<OndavelDialogSeam> m_dialog;
    // The progress windows of a run with the dialog.
    std::unique_ptr<CommandProgress> m_progress;
};

// The factory the shell's entry calls on the first host call; null when memory runs out.
OndavelPlugin* CreateOndavelPlugin(SPPlugin* plugin);
