/*
 * Runs one plug-in command on the target document: it reads the 3D-preview model stored there,
 * lets the user edit it in a dialog and writes it back, or, when played without the dialog,
 * renders the model into a new document. DoIt opens a named history state and RunCommand works
 * inside it, filling members that later steps read: document data first, then the model, the
 * profile, the stage chains, the tools and the row layout. MakeSimulation pulls the target's
 * pixels through the model chain and hands the writing to a second history step. Helpers report
 * failures by throwing through Check, while CleanUp brackets each run and releases users before
 * what they use.
 */
#include "plugins/drapescope/DrapescopePlugin.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/TargetHistoryRun.h"
#include "framework/host/WorkingProfiles.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/CPILayerRepeater.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/ProgressDialog.h"
#include "framework/services/PluginServices.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NXML.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/PrivateTemp.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "platform/vips/JovVImage.h"
#include "plugins/drapescope/CDrapescopeDataMarked.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/CPILayerVirtualTexture.h"
#include "plugins/drapescope/DrapescopeAlerts.h"
#include "plugins/drapescope/DrapescopeChannels.h"
#include "plugins/drapescope/DrapescopeChecks.h"
#include "plugins/drapescope/DrapescopeModel.h"
#include "plugins/drapescope/DrapescopeSeams.h"
#include "plugins/drapescope/tools/DrapescopeTools.h"
#include "plugins/drapescope/ui/CLayoutFillFromDrapescope.h"

#include <sys/time.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <new>

namespace {

constexpr int32_t kMainDialogID = 16000;
// A four-character code used as a number: SimulationCallback falls back to it for a failure that
// carries no status of its own.
constexpr int32_t kResultUnknownError = int32_t(FourCC("fbar"));
constexpr int32_t kResultParameter = int32_t(FourCC("Parm"));
constexpr ResType kModelType = FourCC("XVM ");
// The one layer kind DocumentIsUsable accepts without asking the user.
constexpr int32_t kPixelLayer = 1;
constexpr const char* kFamilyFolder = "Corvana";
constexpr const char* kAutosaveFolder = "Autosave";

// The result the simulation's history procedure leaves for its caller.
int32_t g_commandResult = 0;
// The plug-in of the running command, for the tools.
DrapescopePlugin* g_plugin = nullptr;

// The default arguments are evaluated where Check is called, so a failure is reported with the
// calling function and its line and not with this helper's.
void Check(int32_t status, const char* function = __builtin_FUNCTION(), int line = __builtin_LINE())
{
    tvrk::CheckStatus(status, function, line, __builtin_FILE());
}

using tvrk::ThrowStatus;

// The model as the document keeps it, over the resources helper.
class DocumentModelSource : public drapescope::ModelResourceSource
{
public:
    // The controller is borrowed and is used only to read the older panel records, so it must
    // outlive this object.
    explicit DocumentModelSource(CNewDataController* controller) : m_controller(controller) {}
    int32_t ReadModelText(NXML& xml) override
    {
        // The helper fills m_reason when the text does not read; RunCommand later turns that into
        // the message for whoever played the command.
        return TvrkRdWrRsrcCaller::ReadStreamResource(xml, kModelType, &m_reason);
    }
    // Why the model text did not load ("" when it did or was not there).
    const std::string& Reason() const { return m_reason; }
    int32_t ReadPanelRecords(CDrapescopeData& data) override
    {
        return TvrkRdWrRsrcCaller::ReadPanelResources(m_controller, data);
    }
    int32_t ReadResource(ResType type, uint8_t* buffer, int32_t* length) override
    {
        return TvrkRdWrRsrcCaller::ReadResource(buffer, length, type, 1);
    }

private:
    CNewDataController* m_controller;
    std::string m_reason;
};

// The time as 100-nanosecond ticks since 15 October 1582.
uint64_t UuidTicks()
{
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const uint64_t micros = uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(now).count());
    // Microseconds times ten are 100-nanosecond ticks, and the constant is the distance from 1582
    // to the Unix epoch. One second after that epoch, micros is 1000000 and the result is the
    // constant plus 10000000. The last digit stays 0, since the clock value was cut to
    // microseconds.
    return micros * 10 + 122192928000000000ull;
}

// The name of the plug-in's history states, made into name.
SPErr MakeHistoryName(PSHeldZString& name)
{
    const std::u16string wide = tvrk::base::Utf::Utf8ToUtf16(DrapescopePlugin::kProductName);
    return RequireZStringSuite().MakeFromUnicode(wide.c_str(), wide.size(), name.Out());
}

// Runs proc inside one history state of the target document named after the plug-in.
SPErr SuspendHistoryOnTarget(SPErr (*proc)(void*), void* data)
{
    // The held string lives in this frame, so the name stays valid for the whole history step that
    // runs inside the call below.
    PSHeldZString name(RequireZStringSuite());
    if (const SPErr err = MakeHistoryName(name))
        return err;
    return PSSuspendTargetHistory(name.Get(), proc, data);
}

} // namespace

PluginServiceSet DrapescopePlugin::ServiceSet()
{
    return {.product = kProductName,
            .messageLog = true,
            .colorSettings = true,
            .scanProfiles = true,
            .extensions = true,
            .ripSettings = false};
}

DrapescopePlugin* CreateDrapescopePlugin(SPPlugin* plugin)
{
    // Gives null when the memory for the object cannot be had, so the caller has to test the
    // result; an exception from the constructor itself would still pass through. The caller owns
    // the object.
    return new (std::nothrow) DrapescopePlugin(plugin);
}

DrapescopePlugin::DrapescopePlugin(SPPlugin* plugin)
    : ServicedAutomationPlugin(plugin, ServiceSet(), {.name = "DrapescopeUI"})
{
}

DrapescopePlugin::~DrapescopePlugin()
{
    // Needed beyond the members' own destructors: it pops the progress stacks, removes the files
    // of the run and balances the start of the image library. After a finished run it finds
    // nothing left to do.
    CleanUp();
}

int32_t DrapescopePlugin::InitData()
{
    // The default for a message without action parameters: ReadScriptParams overwrites it only
    // when there are some, so it has to run after this.
    m_playOption = kPlayWithDialog;
    return 0;
}

int32_t DrapescopePlugin::ReadScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    if (parameters)
        m_playOption = parameters->playInfo;
    // An error already pending in the base class ends DoIt before the command starts.
    return LastError();
}

int32_t DrapescopePlugin::WriteScriptParams(PSActionsPlugInMessage* message)
{
    PIActionParameters* parameters = message ? message->actionParameters : nullptr;
    // Without parameters or the descriptor suite there is nothing to clear, which counts as
    // success.
    if (!parameters || !DescriptorSuite())
        return 0;
    // Nothing is recorded: the command replays on whatever model the document holds.
    parameters->descriptor = nullptr;
    parameters->recordInfo = 0;
    return 0;
}

SPErr DrapescopePlugin::DoIt(PSActionsPlugInMessage* message)
{
    InitData();
    if (const int32_t err = ReadScriptParams(message))
        return err;

    // Cleared here and not in CleanUp: RunCommand sets the text and then cleans up on its way out,
    // and the text must survive that to be sent below.
    m_failure.clear();
    PSHeldZString name(RequireZStringSuite());
    SPErr result = MakeHistoryName(name);
    // The command runs only when its history name could be made; otherwise the name's error
    // becomes the result.
    if (result == 0)
        result = RunCommandInHistoryNamed(name.Get(), [this] { return RunCommand(); });
    if (result != 0) {
        // The reason goes with the code to whoever played the command.
        if (!m_failure.empty() && message && DescriptorSuite())
            PSPutResultMessage(DescriptorSuite(), message->actionParameters, m_failure.c_str());
        return result;
    }
    return WriteScriptParams(message);
}

void DrapescopePlugin::ReleaseBeforeUnload()
{
    CleanUp();
}

SPErr DrapescopePlugin::About(PSActionsPlugInMessage* message)
{
    InitData();
    return AutomationWXPlugin::About(message);
}

// Prefers the controller of the shared services and otherwise makes a private one on first use.
// CleanUp drops the private one after the model and the stages that were given the pointer, so the
// pointer must not be kept from one run to the next.
CNewDataController* DrapescopePlugin::Controller()
{
    if (Services() && Services()->DataController())
        return Services()->DataController();
    if (!m_ownController)
        m_ownController = std::make_unique<CNewDataController>();
    return m_ownController.get();
}

// ---- talking to the user ---------------------------------------------------------

void DrapescopePlugin::ShowMessage(int32_t key)
{
    ShowMessageAlertResource(PluginRef(), key, nullptr);
}

// The button texts are set for this one question and reset right after it, so later alerts do not
// inherit them. Only the answer 1 counts as consent; anything else is a refusal.
bool DrapescopePlugin::AskOK(int32_t key)
{
    sADMBasic.SetAlertButtonText(nullptr, nullptr, "");
    const int32_t answer = AskQuestionResource(PluginRef(), key, nullptr);
    sADMBasic.SetAlertButtonText(nullptr, nullptr, nullptr);
    return answer == 1;
}

bool DrapescopePlugin::AskYesNo(int32_t key)
{
    const std::string text = AlertMessageText(GetPluginString(PluginRef(), key));
    return sADMBasic.YesNoAlert(text.c_str(), nullptr) == 1;
}

// ---- the model and its auto-save file ----------------------------------------------

void DrapescopePlugin::AutosaveModel()
{
    // The flag turns away a call that arrives while a save is still running, and an empty path
    // means no folder was found, which switches auto-saving off for the run.
    if (m_autosaveBusy || !m_model || m_autosavePath.empty())
        return;
    m_autosaveBusy = true;
    // The status is dropped on purpose of keeping the edit going: a failed auto-save does not
    // interrupt the user.
    drapescope::SaveAutoSaveFile(*m_model, m_autosavePath);
    m_autosaveBusy = false;
}

// Encodes the model again and compares the bytes with the snapshot RunCommand took right after
// reading the document. The snapshot is older than the recovery of an auto-save file and the
// resolution and size checks, so differences made by those count as changes too.
bool DrapescopePlugin::IsModelChanged() const
{
    if (!m_model)
        return false;
    std::vector<uint8_t> now;
    // A model that cannot be encoded cannot be compared, so it is reported as changed.
    if (drapescope::EncodeAutoSave(*m_model, now) != 0)
        return true;
    return now != m_modelSnapshot;
}

void DrapescopePlugin::DeleteAutosave()
{
    // The path stays empty until RunCommand has settled the question about the older model form,
    // so a run that ends before that leaves an auto-save file from an earlier session in place.
    if (m_autosavePath.empty())
        return;
    std::error_code error;
    // The overload with an error code does not throw for a file that is missing or cannot be
    // removed; the outcome is ignored.
    std::filesystem::remove(m_autosavePath, error);
}

// Matches the panels' channel references against the names of the document's channels. It has to
// run after a recovery, because that brings in other panels, and after ReadDocument, which fills
// the channel list.
void DrapescopePlugin::ResolvePanelChannels()
{
    if (!m_model)
        return;
    std::vector<std::string> names;
    // One name is added per channel, in list order, so an index into names is also an index into
    // m_channelList.
    for (const PSChannelInfo& channel : m_channelList)
        names.push_back(WithoutEncodingMark(channel.name));
    for (int32_t i = 0; i < m_model->GetCount(); ++i)
        if (CDrapescopePanel* panel = m_model->GetPanel(i))
            ResolvePanelChannelRefs(*panel, names);
}

std::string DrapescopePlugin::AutosaveFolder() const
{
    std::string folder = drapescope::DocumentsSubfolderPath(kFamilyFolder, kAutosaveFolder, true);
    // Without a documents subfolder the folder of the plug-in file serves: for a plug-in at
    // /opt/tools/drape.so that is /opt/tools/ with the slash kept, since the caller appends the
    // file name directly. If that fails as well, the result is empty.
    if (folder.empty()) {
        SPPlatformFileSpecification plugin{};
        if (QueryPluginFile(PluginRef(), plugin) == 0 && plugin.path[0])
            folder = std::filesystem::path(plugin.path).parent_path().string() + "/";
    }
    return folder;
}

// ---- the command's steps -------------------------------------------------------------

void DrapescopePlugin::ReadDocument()
{
    // The buffer starts zeroed and is larger than the 64 passed as the limit, so the text read
    // from it ends in a zero.
    char16_t title[256] = {};
    Check(PSGetDocumentTitle(title, 64));
    m_documentTitle = WithoutEncodingMark(tvrk::base::Utf::Utf16ToUtf8(title));
    m_documentTitle.resize(tvrk::base::Utf::Utf8Cut(m_documentTitle, 255));
    Check(PSGetDocumentID(&m_documentID));
    // Another open document may have the same title: the target's ID tells them apart.
    m_documentIndex = PSFindDocumentByTitleAndID(m_documentTitle.c_str(), m_documentID);
    if (m_documentIndex == -1)
        ThrowStatus(kResultParameter, "the target document is not among the open documents");
    gCurrentDocumentIndex = m_documentIndex;
    // The document information comes first because its layer and channel counts are passed to the
    // two list reads after it.
    Check(PSReadDocumentInfo(m_documentInfo));
    Check(PSGetLayerListEx(m_documentInfo.layerCount, m_layerList));
    Check(PSGetChannelList(m_documentInfo.channelCount, m_channelList));
}

// Tells whether the command can work on this document; on false, answer is what RunCommand
// returns. Too many channels or an unsupported mode give the cancel code, while a wrong depth, a
// declined question or a wrong layer choice leave 0 and so end the run without an error.
bool DrapescopePlugin::DocumentIsUsable(int32_t& answer)
{
    answer = 0;
    if (m_documentInfo.channelCount > kMaxChannels) {
        ShowMessage(drapescope_keys::kTooManyChannels);
        answer = psapi::kPSUserCanceledErr;
        return false;
    }
    if (m_documentInfo.depth != 8) {
        ShowMessage(drapescope_keys::kNot8Bits);
        return false;
    }
    int32_t targets = 0;
    bool otherKind = false;
    for (const PSLayerInfo& layer : m_layerList) {
        if (!layer.targeted)
            continue;
        ++targets;
        // One targeted layer of another kind is enough to ask, and since the question comes before
        // the count is tested, it can appear even when several layers are targeted.
        otherKind = otherKind || layer.kind != kPixelLayer;
    }
    if (otherKind && !AskOK(drapescope_keys::kTargetNotPixelLayer))
        return false;
    // A document without layers needs no target. With layers exactly one must be targeted, so both
    // none and two are refused.
    if (m_documentInfo.layerCount != 0 && targets != 1) {
        ShowMessage(drapescope_keys::kNotOneTargetLayer);
        return false;
    }
    Check(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &m_pixelInfo));
    const uint32_t mode = uint32_t(m_documentInfo.mode);
    // Replaces the mode the helper reported with the one derived from the document's mode. Later
    // steps test this value for 1 and 4 and treat the rest as RGB; the check below uses the
    // document's own code instead.
    m_pixelInfo.mode = ImageModeOfDocumentMode(mode, -1);
    if (mode != psapi::kModeGrayscale && mode != psapi::kModeGrayscaleAlt && mode != psapi::kModeRGB &&
        mode != psapi::kModeCMYK) {
        ShowMessage(drapescope_keys::kUnsupportedMode);
        answer = psapi::kPSUserCanceledErr;
        return false;
    }
    return true;
}

void DrapescopePlugin::OpenProgress()
{
    // Without a display the run goes on with no progress dialog, and nothing is pushed that
    // CleanUp would have to pop.
    if (!HasToolkitDisplay())
        return;
    m_progress = std::make_unique<ProgressDialog>();
    if (!m_progress->Create(PluginRef(), nullptr, kProgressDialogID, 0, 0, nullptr)) {
        m_progress.reset();
        return;
    }
    PushProgress(m_progress.get());
    PushTestAbort(m_progress.get());
    // Records that both stacks hold the dialog. CleanUp pops them once, in reverse order, before
    // the dialog is destroyed.
    m_progressPushed = true;
    m_progress2 = std::make_unique<ProgressDisplay2Dialog>();
    if (!m_progress2->Create(PluginRef(), nullptr, kProgressDisplay2DialogID, 0, 0, nullptr))
        m_progress2.reset();
}

void DrapescopePlugin::ReadColorSettings()
{
    Check(ReadWorkingProfiles(m_workingRGB, m_workingCMYK, m_workingLab));
    // The image world converts to the same working profiles; nothing here relies on the
    // answer (a name that does not load keeps the profile it had).
    if (m_vipsStarted)
        InitWorkingProfiles(m_workingRGB.c_str(), 0, m_workingCMYK.c_str(), 0, nullptr, 0);
}

// Takes the profile embedded in the document, if there is one. Without it, or when its bytes are
// not accepted, the names stay empty: BuildChains then sets no source profile and MakeSimulation
// passes none for the new document. That is why this runs before BuildChains.
void DrapescopePlugin::ReadDocumentProfile()
{
    m_profileBytes.clear();
    m_profileName.clear();
    m_profileSpace = -1;
    m_simulationProfileName.clear();
    PSHandle handle = nullptr;
    Check(TvrkRdWrRsrcCaller::CallHelper(TvrkRdWrRsrcCaller::kReadProfile, &handle, true));
    if (!handle)
        return;
    const PSHandleSuite2& handles = RequireHandleSuite();
    // The helper's buffer goes whatever happens below.
    const tvrk::base::ScopeGuard dispose([&handles, handle] { handles.Dispose(handle); });
    void* data = nullptr;
    uint8_t oldLock = 0;
    handles.SetLock(handle, 1, &data, &oldLock);
    const int32_t size = handles.GetSize(handle);
    TProfileEntry entry;
    // The order of the tests matters: the pointer and the size are checked before the size is cast
    // to unsigned and the bytes are parsed.
    const bool accepted = data && size > 0 && GetProfileInfoFromBuffer(data, uint32_t(size), entry, nullptr);
    // The bytes are copied while the handle is locked, because the pointer is tied to that lock.
    if (accepted)
        m_profileBytes.assign(static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    handles.SetLock(handle, 0, nullptr, &oldLock);
    if (!accepted)
        return;
    m_profileName = entry.m_name;
    m_profileSpace = entry.m_space;
    TProfileEntry installed;
    // The simulation document is given its profile by name, so the name is kept only when an
    // installed profile answers to it; m_profileName is set either way for the reader.
    if (FindProfileInfo(NString(entry.m_name), installed, false, -1))
        m_simulationProfileName = entry.m_name;
    // The profile file for the texture reader: in this user's private folder, made new
    // (never opened when something is at the name), removed at the end of the run.
    const std::string folder = tvrk::base::PrivateTemp::Folder();
    const std::string name = "dsp" + std::to_string(UuidTicks());
    int fd = -1;
    m_profilePath = tvrk::base::PrivateTemp::CreateNumberedFile(folder, name, ".icc", fd);
    size_t written = 0;
    // write may take fewer bytes than asked, so the loop goes on from what is already written: if
    // 1000 of 3000 bytes go out first, the next call starts at offset 1000 and asks for 2000.
    while (written < m_profileBytes.size()) {
        const ssize_t n = ::write(fd, m_profileBytes.data() + written, m_profileBytes.size() - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    ::close(fd);
    AddProfileToList(entry, false);
}

CStPrefFileXML* DrapescopePlugin::Preferences() const
{
    return Services() ? Services()->Preferences() : nullptr;
}

void DrapescopePlugin::SetTools(std::unique_ptr<DrapescopeTools> tools)
{
    m_tools = std::move(tools);
}

// Assembles two chains: the reader feeds the drape layer, and the texture layer feeds the
// repeater. It needs the model, the repeat data, the channel list and the profile to be read
// before it. The chains and listeners are given plain pointers while the plug-in's members own the
// stages, which fixes the order of release in CleanUp.
void DrapescopePlugin::BuildChains()
{
    CNewDataController* controller = Controller();
    const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
    m_modelChain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &m_pixelInfo);
    m_reader = std::make_unique<CPILayerReader>(ports, controller);
    m_reader->SetRepeatInfo(m_repeatInfo);
    m_reader->SetRepeatDisplay(m_repeatDisplay);
    if (!m_profileName.empty())
        m_reader->SetSourceProfile(m_profileSpace, m_profileName.c_str());
    // Folds the mode to the three values the drape layer is given: 1 stays 1, 4 stays 4, and
    // anything else becomes 3.
    const int16_t documentMode = int16_t(m_pixelInfo.mode == 1 ? 1 : m_pixelInfo.mode == 4 ? 4 : 3);
    std::vector<std::string> names;
    for (const PSChannelInfo& channel : m_channelList)
        names.push_back(WithoutEncodingMark(channel.name));
    m_drapeLayer = std::make_unique<CPILayerDrapescope>(ports, controller, documentMode,
                                                        m_documentInfo.resolution, std::move(names));
    // The layer gets a plain pointer to the model, so the model has to be destroyed after the
    // layer.
    m_drapeLayer->SetUserData(m_model.get());
    const DrapescopeSimulationPreferences preferences = ReadSimulationPreferences(Preferences());
    DrapescopeSquareSize size = preferences.squareSize;
    DrapescopeColor color1 = preferences.color1, color2 = preferences.color2;
    // The drape layer and, further down, the texture layer are sent the same three messages, so
    // both start from the same square size and colours.
    m_drapeLayer->ListenToMessage(drapescope_messages::kSquareSize, &size);
    m_drapeLayer->ListenToMessage(drapescope_messages::kSquareColor1, &color1);
    m_drapeLayer->ListenToMessage(drapescope_messages::kSquareColor2, &color2);

    // The texture chain: what the texture layer shows, repeated by the repeat stage, which
    // hears the repeat the layer announces; the layer hears the drape layer.
    m_textureChain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &m_pixelInfo);
    m_textureLayer = std::make_unique<CPILayerVirtualTexture>(GetSharedFileList(), ports, controller);
    m_textureRepeater = std::make_unique<CPILayerRepeater>(ports, controller);
    m_textureLayer->AddListener(m_textureRepeater.get());
    m_drapeLayer->AddListener(m_textureLayer.get());
    for (const PSLayerInfo& layer : m_layerList)
        if (layer.targeted) {
            m_textureLayer->SetLayer(layer.itemIndex, WithoutEncodingMark(layer.name).c_str());
            // The first targeted layer is enough: DocumentIsUsable has made sure that a layered
            // document has exactly one. A document without layers sets none.
            break;
        }
    m_textureLayer->ListenToMessage(drapescope_messages::kSquareSize, &size);
    m_textureLayer->ListenToMessage(drapescope_messages::kSquareColor1, &color1);
    m_textureLayer->ListenToMessage(drapescope_messages::kSquareColor2, &color2);

    // A negative index means the chain had no room, and throwing here ends the run before an
    // incomplete chain is used. The stage is switched on only once its index is known.
    const auto add = [](CPILayerFilterCTNR& chain, CPILayerFilter& stage) {
        const int32_t index = chain.AddStage(&stage);
        if (index < 0)
            ThrowStatus(psapi::kPSMemFullErr, "no room for another stage of the model's chain");
        chain.SetStageActiveAt(true, index);
    };
    // The order of adding is the order of processing: the reader must come before the drape layer,
    // which works on the pixels it delivers.
    add(*m_modelChain, *m_reader);
    add(*m_modelChain, *m_drapeLayer);
    add(*m_textureChain, *m_textureLayer);
    add(*m_textureChain, *m_textureRepeater);
}

// Carries out the whole command and returns the status for DoIt. It starts by clearing whatever an
// earlier run left, and the guard then repeats CleanUp on each way out, whether by return or
// exception, so no step below has to undo its own work.
int32_t DrapescopePlugin::RunCommand()
{
    CleanUp();
    const tvrk::base::ScopeGuard cleanUp([this] { CleanUp(); });
    // The image world for this run: an operation cache of 1024 operations and 700 MiB.
    // Counted, so the texture list started at Reload keeps its own start.
    m_vipsStarted = InitWorld(1024, 734003200, 0) == 0;

    // The shell tells the panel event center to stop listening around a run with its
    // dialog, and to start again after it, also when the run fails.
    g_plugin = this;
    sADMBasic.SetAlertTitle(kProductName);
    SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1);
    // Tells CleanUp to set the host property back; without the flag it would be reset by runs that
    // never changed it.
    m_watchSet = true;
    m_rulerUnit = PSGetRulerUnits();
    ReadDocument();
    if (int32_t answer = 0; !DocumentIsUsable(answer))
        return answer;
    OpenProgress();
    ReadColorSettings();

    const std::string folder = AutosaveFolder();
    m_model = std::make_unique<CDrapescopeData>(Controller(), int32_t(m_documentInfo.width),
                                                int32_t(m_documentInfo.height), m_documentInfo.resolution);
    TvrkRdWrRsrcCaller::ReadRepeatInfo(&m_repeatInfo, int32_t(m_documentInfo.width),
                                       int32_t(m_documentInfo.height), kMaxDocumentSide, false, nullptr);
    TvrkRdWrRsrcCaller::ReadRepeatDisplay(&m_repeatDisplay, m_documentInfo.resolution,
                                          uint32_t(m_documentInfo.mode), true);
    DocumentModelSource source(Controller());
    if (const int32_t status = drapescope::ReadModelFromResources(*m_model, source, m_olderVersion)) {
        // The reason goes to whoever played the command as its message; the log names the refusal.
        if (!source.Reason().empty())
            m_failure = "the model stored in the document ('XVM ') does not read: " + source.Reason();
        ThrowStatus(status, "the document's model was refused");
    }
    // Taken before recovery and the model checks, so that IsModelChanged compares with what the
    // document really holds.
    Check(drapescope::EncodeAutoSave(*m_model, m_modelSnapshot));
    if (m_olderVersion && !AskYesNo(drapescope_keys::kOlderVersion))
        return 0;

    const size_t dot = m_documentTitle.rfind('.');
    // The extension is cut at the last dot: Shirt.front.tif gives Shirt.front.xvd. A title without
    // a dot, or with its only dot in front, is kept whole, so .draft gives .draft.xvd.
    const std::string stem =
        dot == std::string::npos || dot == 0 ? m_documentTitle : m_documentTitle.substr(0, dot);
    // The title names one file in the folder: separators in it do not lead elsewhere.
    std::string fileName = stem + ".xvd";
    for (char& c : fileName)
        if (c == '/')
            c = '_';
    m_autosavePath = folder.empty() ? std::string() : folder + fileName;
    // CleanUp deletes this file at the end of a run, so finding one suggests that an earlier run
    // did not get that far.
    if (!m_autosavePath.empty() && std::filesystem::exists(m_autosavePath) &&
        AskYesNo(drapescope_keys::kRecoverAutosave)) {
        m_model->DeleteAllPanels();
        drapescope::LoadAutoSaveFile(*m_model, m_autosavePath);
    }

    ResolvePanelChannels();
    const ModelCheckDialogs dialogs = MakeModelCheckDialogs(PluginRef(), m_documentInfo.resolution);
    CheckModelResolution(dialogs, *m_model, m_documentInfo);
    CheckModelSize(dialogs, *m_model, m_documentInfo);

    // The order is fixed: the chains read the profile name set here, and the tools are made once
    // the chains exist.
    ReadDocumentProfile();
    BuildChains();
    MakeDrapescopeTools(*this);

    m_panelLayout = std::make_unique<CLayout>(Controller(), nullptr);
    Check(m_panelLayout->ParseTemplate(DrapescopePanelRowTemplate(), nullptr));
    // Wraps the model by plain pointer, so CleanUp releases this object before the model.
    m_markedModel = std::make_unique<CDrapescopeDataMarked>(m_model.get());
    for (int32_t i = 0; i < m_model->GetCount(); ++i)
        m_markedModel->Mark(i, 2);
    MakeDrapescopePanelFiller(*this);

    m_simulationName = MakeSimulationName(m_documentTitle);

    // Played without the dialog, the command only produces the simulation document; the model is
    // not written back.
    if (m_playOption != kPlayWithDialog)
        return GenerateSimulation();
    const int32_t answer = RunDrapescopeMainDialog(*this, kMainDialogID);
    // Three outcomes are told apart: a negative answer means the dialog failed, 1 accepts the
    // edit, and anything else is a cancel.
    if (answer < 0)
        return psapi::kPSArrayFullErr;
    if (answer != 1)
        return psapi::kPSUserCanceledErr;
    // Reached only after the dialog was accepted, so a cancel leaves the stored model as it was. A
    // model read from the older resources is stored in the XML form here.
    NXML xml;
    Check(drapescope::WriteModelXML(*m_model, xml));
    Check(TvrkRdWrRsrcCaller::WriteStreamResource(xml, kModelType));
    return 0;
}

// ---- the simulation document ---------------------------------------------------------

int32_t DrapescopePlugin::GenerateSimulation()
{
    // Held by this function so that it outlives the call below, which pushes the plain pointer and
    // pops it again before returning. It stays null without a display, which MakeSimulation
    // accepts.
    std::unique_ptr<ProgressDialog> progress;
    if (HasToolkitDisplay()) {
        progress = std::make_unique<ProgressDialog>();
        if (!progress->Create(PluginRef(), nullptr, kProgressDialogID, 0, 0, nullptr))
            progress.reset();
    }
    return MakeSimulation(m_simulationName, progress.get());
}

// Computes the target's pixels through the model chain, makes a new document and writes them into
// it, then selects the target again. BuildChains must have run, otherwise the parameter code comes
// back. Exceptions from the steps inside the try become a status, and a document made before the
// failure is closed.
int32_t DrapescopePlugin::MakeSimulation(const std::string& name, ProgressUI* progress) noexcept
{
    if (!m_drapeLayer || !m_modelChain)
        return kResultParameter;
    // The display settings are saved here and put back at the end, so a dialog showing the same
    // layer keeps its view.
    const int16_t displayMode = m_drapeLayer->GetDisplayMode();
    const uint8_t smooth = m_drapeLayer->GetSmooth();
    m_drapeLayer->SetDisplay(2, 1);
    if (progress) {
        progress->ShowProgress();
        PushProgress(progress);
        PushTestAbort(progress);
    }
    m_simulationName = name;
    // 0 stands for no simulation document yet; the tests after the try rely on it to decide
    // whether there is one to close.
    m_simulationIndex = 0;
    m_simulationProgress = progress;
    // A document closed before this run (one the simulation replaces) moves the indexes:
    // the target is found again by its ID.
    gCurrentDocumentIndex = 0;
    // The new index is taken only when it is positive; otherwise the one found by ReadDocument
    // stays.
    if (const int32_t index = PSFindDocumentByID(m_documentID); index > 0)
        m_documentIndex = index;
    int32_t result = 0;
    try {
        m_simulationView = m_modelChain->AddView(nullptr, -2);
        if (m_simulationView < 0) {
            // Set to -1 before throwing so that the release at the end does not try to delete a
            // view that was never added.
            m_simulationView = -1;
            ThrowStatus(psapi::kPSMemFullErr, "no room for the simulation's view");
        }
        Check(PSSelectDocument(m_documentIndex));
        if (progress)
            progress->SetMessageText(
                WithoutEncodingMark(GetPluginString(PluginRef(), drapescope_keys::kProcessing)).c_str());
        // The rectangle runs top, left, bottom, right, so the height comes before the width: 800
        // wide by 600 high gives {0, 0, 600, 800}.
        const VRect whole{0, 0, int32_t(m_documentInfo.height), int32_t(m_documentInfo.width)};
        ChannelSelection request = EmptyChannelSelection();
        request.mode = m_pixelInfo.mode;
        request.mask[kChannelListComposite] = InheritMask;
        bool changed = false, computed = false;
        // Pulling and processing both finish before the new document is made, while the target is
        // still the selected one.
        Check(m_modelChain->PullPixels(whole, whole, request, m_pixelInfo.mode, 1.0, &m_pixelInfo, 8,
                                       &changed, m_simulationView));
        Check(m_modelChain->ProcessViewRect(nullptr, whole, &m_pixelInfo, &computed, nullptr, nullptr,
                                            m_simulationView));
        const uint32_t mode = m_pixelInfo.mode == 1   ? psapi::kModeClassGrayscale
                              : m_pixelInfo.mode == 4 ? psapi::kModeClassCMYK
                                                      : psapi::kModeClassRGB;
        // Transparency in the source decides the background of the new document: transparent when
        // the source has it, white otherwise.
        const bool transparent = m_pixelInfo.mask[kChannelListTransparency] != 0;
        Check(PSMakeDocument(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                             int32_t(m_documentInfo.width), int32_t(m_documentInfo.height),
                             float(m_documentInfo.resolution), mode,
                             transparent ? FourCC("Trns") : FourCC("Wht "), 8, m_simulationName.c_str(),
                             m_simulationProfileName.empty() ? nullptr : m_simulationProfileName.c_str()));
        // The document just made is addressed by its ID: another open document may have
        // the same title, and it must neither receive the pixels nor be closed.
        int32_t made = 0;
        Check(PSGetMadeDocumentID(&made));
        const int32_t index = PSFindDocumentByID(made);
        // Making sure the ID is not the target's keeps the pixels from being written over the
        // document they came from.
        if (index < 0 || made == m_documentID)
            ThrowStatus(kResultParameter, "the simulation document just made is not open");
        // From here on a failure closes the new document, since the index is no longer 0.
        m_simulationIndex = index;
        gCurrentDocumentIndex = index;

        Check(SuspendHistoryOnTarget(SimulationCallback, this));
        // Two results are checked: the status of the history call itself, then the one the
        // callback stored, so a failure while writing is seen even if the host does not hand it
        // back.
        Check(g_commandResult);
    } catch (const tvrk::HostStatusError& e) {
        // A host suite that is missing: its code is the answer.
        tvrk::TellCurrentFailure("MakeSimulation");
        result = e.GetCode();
    } catch (int16_t code) {
        // Some code throws a bare 16-bit status, which is passed on as it is.
        result = code;
    } catch (...) {
        result =
            tvrk::StatusOfCurrentFailure("MakeSimulation", psapi::kPSMemFullErr, psapi::kPSUserCanceledErr);
    }
    if (result == 0 && m_simulationIndex == 0)
        result = kResultParameter;
    // A half-written simulation goes without saving; the target stays as it was.
    try {
        // Closing acts on the selected document, so it is asked for only after the simulation was
        // selected successfully; otherwise the target could be closed instead.
        if (result != 0 && m_simulationIndex != 0 && PSSelectDocument(m_simulationIndex) == 0)
            PSCloseDocument(&RequireActionControlSuite(), &RequireDescriptorSuite());
    } catch (...) {
        // The suites were there to make it; a close that cannot be asked leaves it open.
        tvrk::TellCurrentFailure("MakeSimulation");
    }
    m_simulationIndex = 0;
    const SPErr selected = PSSelectDocument(m_documentIndex);
    // An earlier failure is kept: the status of selecting the target counts only when all else
    // succeeded.
    if (result == 0)
        result = selected;
    m_simulationProgress = nullptr;
    if (progress) {
        // Popped in the reverse order of the pushes, and before the caller destroys the dialog.
        PopTestAbort();
        PopProgress();
        progress->HideProgress();
    }
    if (m_simulationView >= 0)
        m_modelChain->DeleteView(m_simulationView);
    m_simulationView = -1;
    m_drapeLayer->SetDisplay(displayMode, smooth);
    return result;
}

// Copies the finished view into the current document, which MakeSimulation has just made. It runs
// inside the history step and relies on the view and the pixel information still being in place.
void DrapescopePlugin::WriteSimulationPixels()
{
    if (m_simulationProgress) {
        m_simulationProgress->SetMessageText(
            WithoutEncodingMark(GetPluginString(PluginRef(), drapescope_keys::kWriting)).c_str());
        m_simulationProgress->UpdateProgress(1, 1);
    }
    CPILayerPort* port = m_modelChain->GetViewPort(m_simulationView);
    if (!port)
        ThrowStatus(psapi::kPSNilHandleErr, "the simulation's view has no port");
    const VRect whole{0, 0, int32_t(m_documentInfo.height), int32_t(m_documentInfo.width)};
    // The transfer takes pointers to the repeat data, so it is given copies and the members keep
    // their values.
    VRapport repeat = m_repeatInfo;
    Repeat display = m_repeatDisplay;
    const bool transparent = m_pixelInfo.mask[kChannelListTransparency] != 0;
    Check(TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kWrite, port, &repeat, &display, whole,
                                                whole, false, InheritMask, InheritMask,
                                                transparent ? InheritMask : 0, 0, 0, 0, 0, true, nullptr));
}

// A static function with an untyped pointer, as the history call expects; data is the plug-in
// itself. Exceptions are turned into a status here so that none travels through the host, and the
// same status is left in g_commandResult for MakeSimulation.
SPErr DrapescopePlugin::SimulationCallback(void* data)
{
    // Reset first so that the result of an earlier run cannot be taken for this one's.
    g_commandResult = 0;
    try {
        if (!data)
            ThrowStatus(kResultParameter, "the history step has no plug-in");
        static_cast<DrapescopePlugin*>(data)->WriteSimulationPixels();
    } catch (const tvrk::HostStatusError& e) {
        // A host suite that is missing: its code is the answer.
        tvrk::TellCurrentFailure("SimulationCallback");
        g_commandResult = e.GetCode();
    } catch (...) {
        g_commandResult = tvrk::StatusOfCurrentFailure("SimulationCallback", kResultUnknownError,
                                                       psapi::kPSUserCanceledErr);
    }
    return g_commandResult;
}

// ---- the end of a run --------------------------------------------------------------

void DrapescopePlugin::CleanUp() noexcept
{
    try {
        // Comes first because it needs the path, which is cleared further down.
        DeleteAutosave();
    } catch (...) {
        // The run ends all the same; the file left behind is told.
        tvrk::TellCurrentFailure("DeleteAutosave");
    }
    m_layerList.clear();
    // The stacks were given a plain pointer to the dialog, so it has to be popped before the
    // dialog is destroyed below.
    if (m_progressPushed) {
        PopTestAbort();
        PopProgress();
        m_progressPushed = false;
    }
    m_progress2.reset();
    m_progress.reset();
    DestroyDrapescopeTools(*this);
    // Users before what they use: the chain holds its stages, the stages the model.
    m_textureChain.reset();
    m_textureRepeater.reset();
    m_textureLayer.reset();
    m_modelChain.reset();
    m_drapeLayer.reset();
    m_reader.reset();
    m_panelLayout.reset();
    m_markedModel.reset();
    m_model.reset();
    m_modelSnapshot.clear();
    // The temporary profile file goes after the stages are released, since the texture reader may
    // use it until then.
    if (!m_profilePath.empty()) {
        std::error_code error;
        std::filesystem::remove(m_profilePath, error);
        m_profilePath.clear();
    }
    m_profileBytes.clear();
    m_profileName.clear();
    m_simulationProfileName.clear();
    if (m_watchSet) {
        // The busy cursor was suspended for the run only.
        SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 0);
        m_watchSet = false;
    }
    m_autosavePath.clear();
    m_autosaveBusy = false;
    m_olderVersion = false;
    m_channelList.clear();
    m_simulationName.clear();
    m_simulationIndex = 0;
    // Released only after the model, the stages and the layout, which were all constructed with
    // its pointer.
    m_ownController.reset();
    // Balances one successful start. The flag keeps a second CleanUp from also ending the start
    // that belongs to the texture list.
    if (m_vipsStarted) {
        Terminate();
        m_vipsStarted = false;
    }
    // Cleared only when it still points here, so destroying one plug-in object does not cut off
    // another whose command is running.
    if (g_plugin == this)
        g_plugin = nullptr;
}
