// The rapport command on the target document: the recorded automatic moves, a recorded or
// played change without the dialog, or the dialog. Every pixel change goes through
// RunRapportStep, inside the history step "Do It" opened, so a run is one undo step.
// The image world runs for the length of a run; the panel event center is stopped for a
// recorded run (a run with its dialog is stopped by the shell around "Do It").

#include "plugins/tesmaro/TesmaroPlugin.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/host/PanelEventCenter.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRappPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/PaneText.h"
#include "framework/services/PluginServices.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/Utf.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"
#include "platform/vips/JovVImage.h"
#include "plugins/repeatfamily/DocumentAutoRapportFlags.h"
#include "plugins/repeatfamily/ParameterUnitCode.h"
#include "plugins/repeatfamily/RepeatDetection.h"
#include "plugins/tesmaro/TesmaroPreview.h"
#include "plugins/tesmaro/TesmaroRapportStep.h"
#include "plugins/tesmaro/TesmaroScriptUnits.h"
#include "plugins/tesmaro/TesmaroSlots.h"

#include <cstring>
#include <filesystem>

using tvrk::framework::AutoRapport;

namespace {

constexpr int32_t kLargestRepeat = 300000;
constexpr int32_t kParameterError = int32_t(FourCC("Parm"));
constexpr int32_t kMainDialog = 16000;
constexpr const char* kLabWorkingProfile = "Generic Lab Profile";
constexpr int32_t kPixelLayer = 1;
constexpr int32_t kDepthAlert = 16001;
constexpr int32_t kNotPixelLayersQuestion = 16002;
constexpr int32_t kDropAutoRapportQuestion = 16053;
constexpr int32_t kFinishingText = 19104;
constexpr const char* kDialogResource = "TesmaroUI";
// The version text a record written by this command carries (at offset 261).
constexpr const char kAutoRapportVersion[] = "8.5";

// The process-wide values a run leaves for the next: the layer ids, the background layer
// and the automatic rapport's active flag as last written.
struct ProcessValues
{
    std::vector<int32_t> layerIds;
    int32_t backgroundId = -1;
    std::string backgroundName;
    bool autoRapportActive = false;
} g_process;

void Check(int32_t status, const char* function = __builtin_FUNCTION(), int line = __builtin_LINE())
{
    tvrk::CheckStatus(status, function, line, __builtin_FILE());
}

using tvrk::ThrowStatus;

// Ends a run that is over without an error (an alert shown, a question declined).
struct RunEnded
{
};

// The image world of one run, from its start to the closing steps whatever way the run
// ends. A world that does not start leaves nothing to stop; only the dialog's preview
// draws with it.
class ImageWorld
{
public:
    ImageWorld() : m_started(InitWorld(1024, 734003200, 0) == 0) {}
    ~ImageWorld()
    {
        if (m_started)
            Terminate();
    }
    ImageWorld(const ImageWorld&) = delete;
    ImageWorld& operator=(const ImageWorld&) = delete;
    bool Started() const { return m_started; }

private:
    bool m_started;
};

// The preview's display record: the document's own is not what the preview shows.
Repeat PreviewDisplay(double resolution)
{
    Repeat display{};
    display.version = 16;
    display.color[0] = display.color[1] = display.color[2] = 255;
    display.enabled = 1;
    display.blendMode = int32_t(FourCC("Nrml"));
    display.length1 = resolution;
    display.length2 = resolution * 0.25;
    display.percent1 = 100;
    display.percent2 = 25;
    return display;
}

bool HasVersion(const AutoRapport& record)
{
    return std::memcmp(record.text2, kAutoRapportVersion, sizeof kAutoRapportVersion) == 0;
}

void SetVersion(AutoRapport& record)
{
    std::memset(record.text2, 0, sizeof record.text2);
    std::memcpy(record.text2, kAutoRapportVersion, sizeof kAutoRapportVersion);
}

// 'Parm' for the modes the layer moves cannot process; 0 otherwise, with the helper's
// image mode replaced by the one the repeat-pixels helper knows the mode by.
int32_t ApplyImageMode(int32_t mode, ChannelSelection& info)
{
    const int16_t imageMode = psapi::ImageModeOfDocumentMode(uint32_t(mode));
    if (imageMode == psapi::kImageModeNone)
        return 0;
    if (imageMode == psapi::kImageModeBitmap || imageMode == psapi::kImageModeIndexed ||
        psapi::IsDeepImageMode(imageMode))
        return kParameterError;
    info.mode = imageMode;
    return 0;
}

int32_t MainLayerId(const std::vector<PSLayerInfo>& layers, const AutoRapport& record)
{
    int32_t id = layers.empty() ? -1 : layers.front().layerID;
    // The layer list's names carry the UTF-8 mark; the record's name may or may not.
    const std::string stored(record.text1, strnlen(record.text1, sizeof record.text1));
    const std::string wanted = UnmarkedText(stored.c_str());
    if (!wanted.empty())
        for (const PSLayerInfo& layer : layers)
            if (wanted == UnmarkedText(layer.name))
                id = layer.layerID;
    return id;
}

} // namespace

void TesmaroPlugin::CollectLayerIds(std::vector<int32_t>& ids, int32_t& backgroundId,
                                    std::string& backgroundName, int32_t& count) const
{
    ids.clear();
    backgroundId = -1;
    backgroundName.clear();
    for (const PSLayerInfo& layer : m_layers) {
        ids.push_back(layer.layerID);
        if (layer.isBackground && backgroundId == -1) {
            backgroundId = layer.layerID;
            backgroundName = layer.name;
        }
    }
    count = int32_t(ids.size());
}

void TesmaroPlugin::ReadAutoRapport()
{
    Check(TvrkRdWrRsrcCaller::ReadRapL(m_autoRapport));
    // The record comes from the document file: only slots of this document's layers with
    // finite values may move anything.
    std::vector<int32_t> ids;
    for (const PSLayerInfo& layer : m_layers)
        ids.push_back(layer.layerID);
    FreeUntrustedSlots(m_autoRapport, ids);
}

void TesmaroPlugin::WriteAutoRapport()
{
    Check(TvrkRdWrRsrcCaller::WriteRapL(m_autoRapport));
}

void TesmaroPlugin::ReadDocumentRepeat()
{
    Check(TvrkRdWrRsrcCaller::ReadRepeatInfo(&m_repeat, TruncateToInt32(m_documentInfo.width),
                                             TruncateToInt32(m_documentInfo.height), kLargestRepeat, true,
                                             &m_repeatFound));
    Check(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&m_display, m_documentInfo.resolution,
                                                uint32_t(m_documentInfo.mode), true));
}

void TesmaroPlugin::WriteDocumentRepeat()
{
    Check(TvrkRdWrRsrcCaller::WriteRepeatInfo(&m_repeat));
    Check(TvrkRdWrRsrcCaller::WriteRepeatDisplay(&m_display));
}

int32_t TesmaroPlugin::GetScriptOffsets(int32_t& vertical, int32_t& horizontal) const
{
    ::GetScriptOffsets(m_state.parameters, Measured(), vertical, horizontal);
    return 0;
}

void TesmaroPlugin::ApplyScriptDrop()
{
    ::ApplyScriptDrop(m_state.parameters, Measured(), m_repeat);
}

ScriptDocument TesmaroPlugin::Measured() const
{
    return {m_documentInfo.width, m_documentInfo.height, m_documentInfo.resolution};
}

RapportStep TesmaroPlugin::MakeStep()
{
    RapportStep step;
    step.moves.layerIds = g_process.layerIds;
    step.moves.backgroundId = g_process.backgroundId;
    step.moves.documentLayerCount = m_documentInfo.layerCount;
    step.moves.layers = &m_layers;
    step.moves.channels = &m_channels;
    step.moves.mainLayerId = m_mainLayerId;
    step.moves.repeat = &m_repeat;
    step.autoRapport = &m_autoRapport;
    step.width = m_documentInfo.width;
    step.height = m_documentInfo.height;
    step.resolution = m_documentInfo.resolution;
    step.hasBackground = m_documentInfo.hasBackground != 0;
    return step;
}

void TesmaroPlugin::RefreshLayerIds()
{
    int32_t count = 0;
    CollectLayerIds(g_process.layerIds, g_process.backgroundId, g_process.backgroundName, count);
    m_mainLayerId = MainLayerId(m_layers, m_autoRapport);
}

int32_t TesmaroPlugin::Ask(int32_t stringID)
{
    // Two buttons: the third is hidden.
    sADMBasic.SetAlertButtonText(nullptr, nullptr, "");
    const int32_t answer = AskQuestionResource(PluginRef(), stringID, nullptr);
    sADMBasic.SetAlertButtonText(nullptr, nullptr, nullptr);
    return answer;
}

void TesmaroPlugin::Alert(int32_t stringID)
{
    ShowMessageAlertResource(PluginRef(), stringID, nullptr);
}

std::unique_ptr<TesmaroDialogPort> TesmaroPlugin::MakeDialog()
{
    return MakeTesmaroDialog(m_dialogSources);
}

int32_t TesmaroPlugin::LoadDialogResources()
{
    return LoadXrcResource(kDialogResource, "xrc", kMainDialog);
}

// The progress window of the recorded moves alone, or over the workspace with the logo on
// the second monitor while the dialog runs; either the current progress receiver.
void TesmaroPlugin::OpenProgress(bool withDialog)
{
    m_progress = std::make_unique<CommandProgress>(
        PluginRef(), withDialog ? CommandProgress::Windows::kOverWorkspaceWithLogo
                                : CommandProgress::Windows::kWindowOnly);
}

// The last words of the progress while the locks and channels are put back, then the
// windows go and the receiver before them is current again.
void TesmaroPlugin::CloseProgress()
{
    if (!m_progress)
        return;
    // The window is on screen since the run opened it: the bar and its clock start again.
    ProgressUI& progress = m_progress->Receiver();
    progress.Reset();
    progress.UpdateProgress(0, 0);
    progress.SetMessageText(UnmarkedText(GetPluginString(PluginRef(), kFinishingText).c_str()).c_str());
}

// The recorded automatic moves: true when they were applied (the run then ends).
bool TesmaroPlugin::ApplyAutomaticMoves(bool controlHeld)
{
    if (!m_autoRapport.flag || !m_preferences.autoRapportEnabled || !HasVersion(m_autoRapport))
        return false;
    bool recorded = false;
    for (const int32_t id : g_process.layerIds) {
        const int32_t slot = FindAutoRapportSlot(m_autoRapport, id);
        if (slot >= 0 && HasRecordedMoves(m_autoRapport, slot)) {
            recorded = true;
            break;
        }
    }
    if (recorded && controlHeld && Ask(kDropAutoRapportQuestion) == 1) {
        for (auto& values : m_autoRapport.values)
            std::memset(values, 0, sizeof values);
        return false;
    }
    if (!recorded)
        return false;
    OpenProgress(false);
    RapportStep step = MakeStep();
    const int32_t moved = RunRapportStep(TvrkRdWrRappPixCaller::kMoveOutside, step);
    // A failed move leaves the records as they were, so they still match the pixels; the
    // history step holds what did move and can be undone.
    Check(moved);
    Check(PSUnlockLayers(m_layers));
    const int32_t mainSlot = FindAutoRapportSlot(m_autoRapport, m_mainLayerId);
    if (mainSlot >= 0) {
        m_repeat.originH -= step.slotOffsets[size_t(mainSlot)].h;
        m_repeat.originV -= step.slotOffsets[size_t(mainSlot)].v;
    }
    for (const int32_t id : g_process.layerIds) {
        const int32_t slot = FindAutoRapportSlot(m_autoRapport, id);
        if (slot < 0)
            continue;
        std::memset(m_autoRapport.values[slot], 0, sizeof m_autoRapport.values[slot]);
        m_autoRapport.layerIds[slot] = AutoRapport::kFreeSlot;
    }
    WriteDocumentRepeat();
    WriteAutoRapport();
    return true;
}

void TesmaroPlugin::ApplyWithoutDialog()
{
    const uint32_t command = m_state.command;
    if (command == kTesmaroRead || command == kTesmaroAuto) {
        m_state.resultObject = BuildTesmaroResultObject(ObjectSource(), m_state);
        return;
    }
    if (command != kTesmaroHostForm && command != kTesmaroMoveNoOutside && command != kTesmaroMoveOutside) {
        m_state.result = kTesmaroUnknown;
        return;
    }
    RefreshLayerIds();
    ResetAutoRapportSlots(m_autoRapport, g_process.layerIds.data(), g_process.layerIds.size());
    m_mainLayerId = MainLayerId(m_layers, m_autoRapport);
    SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1);
    const OndavelParameters& p = m_state.parameters;
    if (p.dropGiven)
        ApplyScriptDrop();
    int32_t newV = 0, newH = 0;
    if (p.offsetGiven)
        GetScriptOffsets(newV, newH);
    if (p.resolutionGiven)
        ApplyScriptResolutions(p, m_documentInfo.resolution, m_display);
    if (p.finalSizeGiven)
        ApplyScriptFinalSize(p, p.minimumRapport, m_documentInfo.width, m_documentInfo.height,
                             m_documentInfo.resolution, m_repeat);
    m_autoRapport.flag = p.autoRapportActive ? 1 : 0;
    SetVersion(m_autoRapport);
    std::memset(m_autoRapport.text1, 0, sizeof m_autoRapport.text1);
    g_process.autoRapportActive = p.autoRapportActive;
    SetDocumentAutoRapportFlag(m_documentInfo.documentID, p.autoRapportActive);
    if (newH != m_repeat.originH || newV != m_repeat.originV) {
        RapportStep step = MakeStep();
        step.slotOffsets[AutoRapport::kSlots] = {TruncateToInt32(double(m_repeat.originV) - double(newV)),
                                                 TruncateToInt32(double(m_repeat.originH) - double(newH))};
        const uint32_t mode = command == kTesmaroHostForm ? TvrkRdWrRappPixCaller::kMoveInside : command;
        // A failed move writes nothing: the stored offsets keep matching the pixels.
        // The host keeps its watching suspended for the rest of the history step.
        Check(RunRapportStep(mode, step));
    }
    m_repeat.originH = p.setOrigin ? 0 : newH;
    m_repeat.originV = p.setOrigin ? 0 : newV;
    FinishChange();
    m_state.resultObject = BuildTesmaroResultObject(ObjectSource(), m_state);
}

// The target layers the run read selected again, the records written and the layers'
// visibility as the run read it.
void TesmaroPlugin::FinishChange()
{
    std::vector<int32_t> targets;
    for (const PSLayerInfo& layer : m_layers)
        if (layer.targeted)
            targets.push_back(layer.layerID);
    if (!targets.empty())
        Check(PSReselectTargetLayers(targets.data(), int32_t(targets.size())));
    WriteDocumentRepeat();
    WriteAutoRapport();
    Check(PSRestoreLayerVisibility(m_documentInfo.layerCount, m_documentInfo.hasBackground != 0, m_layers,
                                   m_channels));
}

void TesmaroPlugin::ReadColorSettings()
{
    std::string rgb, cmyk;
    Check(PSGetColorSettings(ActionControlSuite(), DescriptorSuite(), ZStringSuite(), rgb, cmyk));
    rgb = UnmarkedText(rgb.c_str());
    cmyk = UnmarkedText(cmyk.c_str());
    m_rgbProfile = rgb;
    m_cmykProfile = cmyk;
    SetRGBProfileName(rgb.c_str());
    SetCMYKProfileName(cmyk.c_str());
    SetLabProfileName(kLabWorkingProfile);
    // A name that does not load keeps the image world's profile: the preview still draws.
    InitWorkingProfiles(rgb.c_str(), 0, cmyk.c_str(), 0, nullptr, 0);
}

// A document without a stored repeat: the proposal of the repeat detection from the
// document's edges when it found one, else one tile of the whole document.
void TesmaroPlugin::DetectDocumentRepeat(const ChannelSelection& channelInfo)
{
    // A detection that finds nothing, or fails, leaves one tile of the whole document,
    // which the dialog shows; only a host without the channel ports ends the run.
    const int32_t code = DetectRepeatOrWholeTile(m_repeat, TruncateToInt32(m_documentInfo.width),
                                                 TruncateToInt32(m_documentInfo.height), kLargestRepeat,
                                                 channelInfo, channelInfo.mode, m_documentInfo.depth,
                                                 Services() ? Services()->DataController() : nullptr);
    if (code == kParameterError)
        ThrowStatus(kParameterError, "the host offers no channel ports suite for the repeat detection");
}

void TesmaroPlugin::ApplyWithDialog(const ChannelSelection& channelInfo)
{
    Check(SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1));
    OpenProgress(true);
    if (!ZStringSuite())
        ThrowStatus(kParameterError, "the host offers no string suite");
    ReadColorSettings();
    if (!m_repeatFound)
        DetectDocumentRepeat(channelInfo);
    ResetAutoRapportSlots(m_autoRapport, g_process.layerIds.data(), g_process.layerIds.size());
    BuildPreview(channelInfo);

    TesmaroDialogValues values;
    values.repeat = m_repeat;
    values.autoRapport = m_autoRapport;
    if (!HasVersion(m_autoRapport))
        values.autoRapport.flag = 0;
    values.display = m_display;
    values.previewDisplay = PreviewDisplay(m_documentInfo.resolution);
    values.initialOffsetH = m_repeat.originH;
    values.initialOffsetV = m_repeat.originV;
    values.resolution = m_documentInfo.resolution;
    values.rulerUnits = m_rulerUnits;
    values.resolutionUnit = 0;
    const std::unique_ptr<TesmaroDialogPort> dialog = MakeDialog();
    if (!dialog)
        ThrowStatus(psapi::kPSArrayFullErr, "no room for the rapport window");
    const int32_t closed = dialog->Modal(PluginRef(), kMainDialog, values);
    if (closed == TesmaroDialogPort::kCancel)
        ThrowStatus(psapi::kPSUserCanceledErr, "the window was cancelled");
    if (closed == TesmaroDialogPort::kNotMade)
        ThrowStatus(psapi::kPSArrayFullErr, "the rapport window could not be made");

    // What the dialog chose is what a recording of this run replays.
    OndavelParameters& p = m_state.parameters;
    p.dropGiven = true;
    p.dropUnit = ToParameterUnitCode(values.dropUnits);
    p.dropValue = values.dropValue;
    p.dropDenominator = values.dropDenominator;
    p.horizontal = values.dropHorizontal;
    p.offsetGiven = true;
    p.offsetHorizontal = values.offsetValueH;
    p.offsetVertical = values.offsetValueV;
    p.offsetHorizontalUnit = ToParameterUnitCode(values.offsetHUnit);
    p.offsetVerticalUnit = ToParameterUnitCode(values.offsetVUnit);
    p.setOrigin = values.setOrigin;
    m_repeat = values.repeat;
    m_autoRapport = values.autoRapport;
    m_display = values.display;
    SetVersion(m_autoRapport);
    p.autoRapportActive = m_autoRapport.flag != 0;
    m_state.resultObject = BuildTesmaroResultObject(ObjectSource(), m_state);
    g_process.autoRapportActive = m_autoRapport.flag != 0;
    if (m_preferences.autoRapportEnabled)
        FenlowCaller::CallFenlow(FourCC("Writ"), FenlowCaller::kMonitorUniqueString, m_state.resultObject);
    SetDocumentAutoRapportFlag(m_documentInfo.documentID, m_autoRapport.flag != 0);
    if (values.initialOffsetH != m_repeat.originH || values.initialOffsetV != m_repeat.originV) {
        RapportStep step = MakeStep();
        step.slotOffsets[AutoRapport::kSlots] = {
            TruncateToInt32(double(values.initialOffsetV) - double(m_repeat.originV)),
            TruncateToInt32(double(values.initialOffsetH) - double(m_repeat.originH))};
        Check(RunRapportStep(TvrkRdWrRappPixCaller::kMoveInside, step));
    }
    if (values.setOrigin) {
        m_repeat.originH = 0;
        m_repeat.originV = 0;
    }
    FinishChange();
}

// The colorations and the chain the dialog's preview shows, and what the dialog is given.
void TesmaroPlugin::BuildPreview(const ChannelSelection& channelInfo)
{
    m_preview = std::make_unique<TesmaroPreview>();
    TesmaroPreviewDocument document;
    document.plugin = PluginRef();
    document.controller = Services() ? Services()->DataController() : nullptr;
    document.title = m_documentTitle;
    document.folder = m_documentFolder;
    document.mode = uint32_t(m_documentInfo.mode);
    document.width = m_documentInfo.width;
    document.height = m_documentInfo.height;
    document.resolution = m_documentInfo.resolution;
    document.channelInfo = &channelInfo;
    document.channels = &m_channels;
    document.rgbProfile = m_rgbProfile;
    document.cmykProfile = m_cmykProfile;
    Check(m_preview->Build(document, m_repeat, PreviewDisplay(m_documentInfo.resolution)));

    TesmaroDialogSources& sources = m_dialogSources;
    sources = TesmaroDialogSources{};
    m_preview->FillSources(sources);
    sources.plugin = PluginRef();
    for (const PSChannelInfo& channel : m_channels)
        sources.channelNames.push_back(UnmarkedText(channel.name));
    sources.layers = m_layers;
    sources.channelInfo = channelInfo;
    sources.documentMode = uint32_t(m_documentInfo.mode);
    sources.documentWidth = TruncateToInt32(m_documentInfo.width);
    sources.documentHeight = TruncateToInt32(m_documentInfo.height);
    sources.autoRapportEnabled = m_preferences.autoRapportEnabled;
    sources.guidesColor = &m_preferences.guidesColor;
    sources.parameters = &m_state.parameters;
    sources.ask = [this](int32_t stringID) { return Ask(stringID); };
    // A detection that finds nothing leaves the drop as it is.
    sources.detect = [this, channelInfo](wxDialog*, VRapport& found) {
        VRapport proposal = found;
        double confidence = 0;
        const int16_t code =
            DetectRepeatInDocument(proposal, confidence, TruncateToInt32(m_documentInfo.width),
                                   TruncateToInt32(m_documentInfo.height), kLargestRepeat, channelInfo,
                                   channelInfo.mode, m_documentInfo.depth, ShellChannelPortsSuite(),
                                   Services() ? Services()->DataController() : nullptr);
        if (code != 0 || !(confidence > 0))
            return false;
        found.tileType = proposal.tileType;
        found.offsetNum = proposal.offsetNum;
        found.offsetDen = proposal.offsetDen;
        return true;
    };
}

TesmaroObjectSource TesmaroPlugin::ObjectSource() const
{
    TesmaroObjectSource source;
    source.repeat = &m_repeat;
    source.autoRapport = &m_autoRapport;
    source.width = m_documentInfo.width;
    source.height = m_documentInfo.height;
    source.resolution = m_documentInfo.resolution;
    source.autoRapportEnabled = m_preferences.autoRapportEnabled;
    return source;
}

int32_t TesmaroPlugin::RunMain()
{
    // A command-form request that lacked its objects changes nothing ('NoRr', 'Unkn').
    if (m_state.result != kTesmaroOK)
        return 0;
    m_layers.clear();
    m_channels.clear();
    m_locksRemoved = false;
    const ImageWorld world;
    // A run with its dialog has the panels stopped by the shell around "Do It".
    const bool stopPanels = m_state.command == kTesmaroHostForm && m_playInfo != kPlayWithDialog;
    if (stopPanels)
        TellPanels(TvrkPvnaCaller::kStop);
    int32_t result = 0;
    try {
        sADMBasic.SetAlertTitle(kProductName);
        Check(LoadDialogResources());
        m_rulerUnits = PSGetRulerUnits();
        char16_t title[64] = {};
        Check(PSGetDocumentTitle(title, 64));
        std::string documentTitle = tvrk::base::Utf::Utf16ToUtf8(title);
        documentTitle.resize(tvrk::base::Utf::Utf8Cut(documentTitle, 63));
        m_documentTitle = documentTitle;
        m_documentFolder.clear();
        char16_t path[512] = {};
        if (PSGetDocumentFilePath(path, 512) == 0)
            m_documentFolder =
                std::filesystem::path(tvrk::base::Utf::Utf16ToUtf8(path)).parent_path().string();
        if (PSFindDocumentByTitle(documentTitle.c_str()) == -1)
            ThrowStatus(kParameterError, "the target document is not among the open documents");
        Check(PSReadDocumentInfo(m_documentInfo));
        if (m_documentInfo.depth != 8) {
            Alert(kDepthAlert);
            throw RunEnded{};
        }
        Check(PSGetLayerListEx(m_documentInfo.layerCount, m_layers));
        Check(PSGetChannelList(m_documentInfo.channelCount, m_channels));
        bool otherKind = false;
        for (const PSLayerInfo& layer : m_layers)
            otherKind = otherKind || layer.kind != kPixelLayer;
        if (otherKind && Ask(kNotPixelLayersQuestion) != 1)
            throw RunEnded{};
        // From here on every way out gives the locks back.
        m_locksRemoved = true;
        Check(PSUnlockLayers(m_layers));
        ChannelSelection channelInfo = EmptyChannelSelection();
        Check(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &channelInfo));
        Check(ApplyImageMode(m_documentInfo.mode, channelInfo));
        ReadAutoRapport();
        ReadDocumentRepeat();
        RefreshLayerIds();
        if (!ApplyAutomaticMoves(IsControlKeyHeld())) {
            if (m_playInfo != kPlayWithDialog)
                ApplyWithoutDialog();
            else
                ApplyWithDialog(channelInfo);
        }
    } catch (const RunEnded&) {
        result = 0;
    } catch (const tvrk::HostStatusError& e) {
        // A host suite that is missing: its code is the answer.
        tvrk::TellCurrentFailure("rapport command");
        result = e.GetCode();
    } catch (...) {
        result = tvrk::StatusOfCurrentFailure("rapport command", int32_t(FourCC("fbar")),
                                              psapi::kPSUserCanceledErr);
    }
    CloseProgress();
    if (m_locksRemoved) {
        // Always, also after a failure: the user's locks are never left removed.
        const SPErr locks = PSRestoreLayerLocks(m_layers);
        if (result == 0)
            result = locks;
        if (const PSActionControlSuite6* control = ActionControlSuite())
            PSApplyChannelVisibility(control, DescriptorSuite(), ReferenceSuite(), ListSuite(),
                                     m_documentInfo.layerCount > 0, m_channels);
    }
    if (m_progress)
        m_progress->Receiver().HideProgress();
    m_progress.reset();
    m_dialogSources = TesmaroDialogSources{};
    m_preview.reset();
    jovADMBasicSuite4::CleanUpPlugin(PluginRef());
    if (stopPanels)
        TellPanels(TvrkPvnaCaller::kStart);
    return result;
}
