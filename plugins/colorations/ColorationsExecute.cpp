// The colorations command: one run from the environment through the document, the
// storage locations and the merge to the write-back, and the tear-down that undoes
// whatever the run started, on every road out of it.
#include "plugins/colorations/ColorationsPlugin.h"

#include "framework/extensions/CPSProperties.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/PaneText.h"
#include "libs/color/NProfile.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/Utf.h"
#include "platform/dbkit/Exception.h"
#include "platform/dbkit/Kit.h"
#include "platform/psapi/PSCodes.h"
#include "platform/vips/JovVImage.h"
#include "plugins/colorations/ColorationsDialog.h"
#include "plugins/colorations/ColorationsNames.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/ColorationsServices.h"
#include "plugins/colorations/core/CProofingIF.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/core/ColorationsMerge.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/DocumentModeCode.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/dialogs/ColorationsDuplicateDialog.h"
#include "plugins/colorations/dialogs/ColorationsMessageInfoDialog.h"
#include "plugins/colorations/dialogs/ColorationsProfileCheckDialogs.h"

#include <climits>
#include <clocale>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kKitCacheBytes = 9437184;
constexpr int kImageOperations = 1024;
constexpr size_t kImageMemoryBytes = 734003200;
constexpr int32_t kPreferencesUnreadable = -999;
constexpr int32_t kPreferencesQuestionText = 16943;
constexpr int32_t kOnlyEightBitsText = 16946;
constexpr int32_t kNotPixelLayerText = 16960;
constexpr int32_t kColorManagementText = 16041;
constexpr int32_t kWindowDiscarded = 2;
constexpr int32_t kPixelLayer = 1;
constexpr int32_t kTitleBytes = 64;
constexpr int32_t kPathUnits = 512;
constexpr const char* kGrayWorkingProfile = "Generic Gray Profile";
constexpr const char* kCheckProfile = "ProPhoto RGB";
constexpr int32_t kMissing = INT32_MIN;

// What a run starts and ends outside the plug-in, as the program does it.
class ProgramRunWorld : public ColorationsRunWorld
{
public:
    void StartKit() override { fbl::StartUp(kKitCacheBytes); }
    void StopKit() override { fbl::ShutDown(); }
    int32_t StartImages() override { return InitWorld(kImageOperations, kImageMemoryBytes, 0); }
    void SetWorkingProfiles(const std::string& rgb, const std::string& cmyk) override
    {
        InitWorkingProfiles(rgb.c_str(), 0, cmyk.c_str(), 0, nullptr, 0);
    }
    void StopImages() override { Terminate(); }
    int32_t RunMainWindow(ColorationsPlugin& plugin) override { return RunColorationsDialog(plugin); }
};

ColorationsRunWorld& ProgramWorld()
{
    static ProgramRunWorld world;
    return world;
}

ColorationsRunWorld* g_world = nullptr;

// A run's answers when no user is there to give them: go on, box unticked.
class UnattendedPrompts : public ColorationsPrompts
{
public:
    int32_t ShowMessageInfo(int32_t, int32_t, int32_t, const char*, bool& boxTicked) override
    {
        boxTicked = false;
        return 1;
    }
};

// The questions as the user sees them: the message dialog stores its own box.
class DialogPrompts : public ColorationsPrompts
{
public:
    explicit DialogPrompts(SPPlugin* plugin) : m_plugin(plugin) {}
    int32_t ShowMessageInfo(int32_t dialogID, int32_t firstText, int32_t secondText, const char* key,
                            bool& boxTicked) override
    {
        boxTicked = false;
        return ::ShowMessageInfo(m_plugin, dialogID, firstText, secondText, key);
    }

private:
    SPPlugin* m_plugin;
};

// The duplicate question in its dialog. A dialog closed without one of its three buttons
// (the window closed, a script that answered nothing) keeps both: the incoming coloration
// then takes a name of its own, and no two colorations of the list share one.
class DialogDuplicateQuestion : public DuplicateQuestion
{
public:
    DialogDuplicateQuestion(SPPlugin* plugin, const DuplicatePreviewDocument& document)
        : m_plugin(plugin), m_document(document)
    {
    }
    int32_t Ask(const NColoration& found, const NColoration& incoming, bool& applyToAll) override
    {
        ColorationsDuplicateDialog dialog(m_plugin, found, incoming, &m_document);
        const int32_t answer =
            dialog.Modal(m_plugin, nullptr, ColorationsDuplicateDialog::kDialogID, 0, 0, nullptr);
        applyToAll = dialog.ApplyToAll();
        return answer == kDeleteFound || answer == kDropIncoming ? answer : int32_t(kKeepBoth);
    }

private:
    SPPlugin* m_plugin;
    const DuplicatePreviewDocument& m_document;
};

void Check(int32_t status, const char* function = __builtin_FUNCTION(), int line = __builtin_LINE())
{
    tvrk::CheckStatus(status, function, line, __builtin_FILE());
}

// Ends a run the user was already told about (a message shown, a question declined).
struct RunRefused
{
};

std::string CurrentLocale(int category)
{
    const char* name = std::setlocale(category, nullptr);
    return name ? name : "";
}

// The runtime library's locale names, for the log: standard output is the host program's
// answer to its caller.
void LogLocale()
{
    LogLine(NString("LC_ALL=" + CurrentLocale(LC_ALL) + " LC_NUM=" + CurrentLocale(LC_NUMERIC),
                    NString::kEncodingUTF8));
}

bool AskYesNo(int32_t text, SPPlugin* plugin)
{
    const std::string question = MarkedText(ColorationsText(text, plugin));
    return sADMBasic.YesNoAlert(question.c_str(), nullptr) == 1;
}

std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool IsRGBClass(int32_t mode)
{
    return mode == int32_t(psapi::kModeRGB) || mode == int32_t(psapi::kModeRGB16);
}
bool IsCMYKClass(int32_t mode)
{
    return mode == int32_t(psapi::kModeCMYK) || mode == int32_t(psapi::kModeCMYK16);
}
bool IsLabClass(int32_t mode)
{
    return mode == int32_t(psapi::kModeLab) || mode == int32_t(psapi::kModeLab16);
}

void LogFailure(const std::string& message, int32_t line, const std::string& file, int32_t code)
{
    LogException(NException(message, line, file, code));
}

} // namespace

void SetColorationsRunWorld(ColorationsRunWorld* world)
{
    g_world = world;
}

ColorationsRunWorld& CurrentColorationsRunWorld()
{
    return g_world ? *g_world : ProgramWorld();
}

ColorationsRunWorld& ProgramColorationsRunWorld()
{
    return ProgramWorld();
}

std::string RipMonitorPath(const std::string& pluginFile)
{
    return FolderOf(pluginFile) + "jovRipEngine/jovRipMonitor";
}

int32_t ColorationsPlugin::Execute()
{
    ColorationsRunState& run = m_run;
    run.profileName.clear();
    run.profilePath.clear();
    if (run.result != 0)
        return run.result;
    ColorationsRunWorld& world = CurrentColorationsRunWorld();

    LogLocale();
    const std::string numeric = CurrentLocale(LC_NUMERIC);
    world.StartKit();
    // The kit's start may change how numbers are read and written.
    std::setlocale(LC_NUMERIC, numeric.c_str());
    LogLocale();
    const bool imagesStarted = world.StartImages() == 0;
    // Whatever was started is ended, whichever way the run leaves (the panel event
    // center's stop and start around a run with its dialog are the shell's).
    const tvrk::base::ScopeGuard environment([&] {
        world.StopKit();
        if (imagesStarted)
            world.StopImages();
    });

    // The dialog manager keeps the title's address.
    static const std::string alertTitle = AlertTitleText();
    sADMBasic.SetAlertTitle(alertTitle.c_str());
    if (m_services && m_services->PreferencesOpenResult() == kPreferencesUnreadable &&
        AskYesNo(kPreferencesQuestionText, PluginRef()))
        return run.result;

    ColorationsProcessSettings& settings = ColorationsProcessSettings::Module();
    settings.ApplyRunPreferences();
    PrepareMeasuring();
    if (ColorationsPrefs::ReadInt(ColorationsKeys::kScreenResolution, kMissing) == kMissing)
        ColorationsPrefs::WriteInt(ColorationsKeys::kScreenResolution, 72);
    // The host's busy cursor stays off while the run works.
    SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1);
    const std::string layoutPath = ColorationsPrefs::ReadText(ColorationsKeys::kLayoutPathKey);

    bool tornDown = false;
    const auto tearDown = [&] {
        if (tornDown)
            return;
        tornDown = true;
        // A document the run refused before reading its rectangle is left as it was.
        if (run.selectionRectangleRead)
            WriteSelectionRectangle();
        if (layoutPath.empty())
            ColorationsPrefs::Remove(ColorationsKeys::kLayoutPathKey);
        else
            ColorationsPrefs::WriteText(ColorationsKeys::kLayoutPathKey, layoutPath);
        DeleteAutoSave();
        settings.SetPrimaryDataContainer(nullptr);
        // The properties that answer nothing stand again outside a run.
        if (run.properties) {
            run.properties.reset();
            SetCurrentPSProperties(m_services ? m_services->Properties() : nullptr);
        }
        run.progress.reset();
        // The row previews' views live in the coloration chain: they go while it is there.
        if (run.rowFilterItem)
            run.rowFilterItem->SetFilterChain(nullptr);
        // The preview lets go of the colorations before they go.
        run.preview.reset();
        run.channelColoration.reset();
        run.rowFilterItem = nullptr;
        run.rowLayout.reset();
        run.channelLayout.reset();
        run.channelViewLayout.reset();
        ReleaseRowIcons();
        for (NColorations* set : {&run.current, &run.all, &run.documentSet, &run.local, &run.remote})
            set->ClearColorations();
        run.settings.reset();
        CloseDocumentProfile();
    };
    const tvrk::base::ScopeGuard finish(tearDown);

    run.selectionRectangleRead = false;
    run.selectionStandIn.reset();
    try {
        RunSteps(world);
    } catch (const RunRefused&) {
        run.result = 0;
    } catch (const NException& error) {
        run.result = error.GetCode();
        LogException(error);
        if (run.result != psapi::kPSUserCanceledErr)
            tvrk::TellCurrentFailure("colorations command");
    } catch (const fbl::xException& error) {
        run.result = static_cast<int32_t>(error.get_ErrorCode());
        LogFailure(error.what(), 3544, "Rodovarerov", run.result);
        tvrk::TellCurrentFailure("colorations command");
    } catch (ColorationsPlugin* raised) {
        run.result = raised ? raised->Result() : ColorationsResult::kParameter;
        LogFailure("ColorationsPlugin::Execute", 3551, "", run.result);
    } catch (int32_t code) {
        run.result = code;
        // 0 is a refusal the user was already told about.
        if (code != 0)
            LogFailure("ColorationsPlugin::Execute", 3551, "", code);
    } catch (...) {
        run.result = ColorationsResult::kUnexpected;
        LogFailure("ColorationsPlugin::Execute", 3559, "", run.result);
        tvrk::TellCurrentFailure("colorations command");
    }
    tearDown();
    return run.result;
}

void ColorationsPlugin::RunSteps(ColorationsRunWorld& world)
{
    ColorationsRunState& run = m_run;

    run.ripMonitorPath = RipMonitorPath(PluginPath());

    char16_t title[kTitleBytes] = {};
    Check(PSGetDocumentTitle(title, kTitleBytes));
    run.documentTitle = tvrk::base::Utf::Utf16ToUtf8(title);
    run.documentTitle.resize(tvrk::base::Utf::Utf8Cut(run.documentTitle, kTitleBytes - 1));

    char16_t path[kPathUnits] = {};
    if (PSGetDocumentFilePath(path, kPathUnits) == 0) {
        run.documentPath = tvrk::base::Utf::Utf16ToUtf8(path);
        run.documentFolder = FolderOf(run.documentPath);
    } else {
        // Never saved: the run goes on without a folder of its own.
        run.documentPath.clear();
        run.documentFolder.clear();
    }
    int32_t documentID = 0;
    Check(PSGetDocumentID(&documentID));
    if (PSFindDocumentByTitleAndID(run.documentTitle.c_str(), documentID) == -1)
        tvrk::ThrowStatus(ColorationsResult::kParameter,
                          "the target document is not among the open documents");

    Check(PSReadDocumentInfo(run.document));
    int32_t mode = 0;
    Check(PSGetDocumentMode(&mode));
    run.document.mode = mode;
    if (run.document.depth != 8) {
        ShowColorationsMessage(ColorationsText(kOnlyEightBitsText, PluginRef()));
        throw RunRefused{};
    }
    std::vector<PSLayerInfo>& layers = run.layers;
    layers.clear();
    Check(PSGetLayerListEx(run.document.layerCount, layers));
    Check(PSGetChannelList(run.document.channelCount, run.channels));
    for (const PSLayerInfo& layer : layers)
        if (layer.targeted && layer.kind != kPixelLayer) {
            if (!AskYesNo(kNotPixelLayerText, PluginRef()))
                throw RunRefused{};
            break;
        }
    Check(PSRestoreLayerLocks(layers));
    Check(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &run.selection));
    const int32_t code = DocumentModeCode(mode, run.selection.mode);
    if (code == kRefusedModeClass)
        tvrk::ThrowStatus(ColorationsResult::kParameter, "the document's mode holds no colorations");
    run.selection.mode = static_cast<int16_t>(code);
    run.summary = DocumentSummary{static_cast<int32_t>(run.document.width),
                                  static_cast<int32_t>(run.document.height),
                                  code,
                                  run.document.depth,
                                  run.document.resolution,
                                  run.document.channelCount};
    OpenProgressWindows();

    // Working profiles and the document's.
    std::string rgb, cmyk;
    Check(PSGetColorSettings(ActionControlSuite(), DescriptorSuite(), ZStringSuite(), rgb, cmyk));
    run.rgbWorkingProfile = UnmarkedText(rgb.c_str());
    run.cmykWorkingProfile = UnmarkedText(cmyk.c_str());
    world.SetWorkingProfiles(run.rgbWorkingProfile, run.cmykWorkingProfile);
    if (IsCMYKClass(mode))
        run.profileName = run.cmykWorkingProfile;
    else if (IsLabClass(mode))
        run.profileName = CProofingIF::kLabProfileName;
    else if (IsRGBClass(mode))
        run.profileName = run.rgbWorkingProfile;
    else if (code == 1)
        run.profileName = kGrayWorkingProfile;
    Check(ReadDocumentProfile(mode));
    NProfile check;
    if (check.Load(NString(kCheckProfile), NPath()) != 0) {
        ShowColorationsMessage(ColorationsText(kColorManagementText, PluginRef()));
        // Shown to the user already: the run ends as a cancel, not as a failure told again.
        tvrk::ThrowStatus(psapi::kPSUserCanceledErr, "the colour management check profile is missing");
    }

    // Storage locations, the update flag and the document's colorations.
    ReadHostSettings();
    DecideLocations(&HostSettingsLocation);
    // Only a run with its dialog and a display asks anybody.
    const bool asks = m_dialogMode == kPlayWithDialog && HasToolkitDisplay();
    UnattendedPrompts unattended;
    DialogPrompts dialogs(PluginRef());
    ColorationsPrompts& prompts = m_dialogMode != kPlayWithDialog ? unattended
                                  : m_prompts                     ? *m_prompts
                                  : asks                          ? static_cast<ColorationsPrompts&>(dialogs)
                                                                  : unattended;
    Check(DecideUpdateFlag(prompts));
    run.current.ClearColorations();
    Check(ReadDocumentColorations());
    ReadSelectionRectangle();
    run.selectionRectangleRead = true;
    ColorationsProcessSettings::Module().SetPrimaryDataContainer(run.documentInfo.get());
    // Layout fields and web addresses ask the document of the run through these.
    run.properties = std::make_unique<CPSAutomationProperties>(
        run.documentTitle.c_str(), run.document, &run.layers, &run.channels, run.selection, run.repeat);
    SetCurrentPSProperties(run.properties.get());

    // A remote service that does not answer is told and leaves the run its folders.
    FetchServerInfo(nullptr);
    LoadStorageFolders();
    SyncSharedColorLibraries(true, nullptr);
    run.result = 0;
    KeepBothQuestion keepBoth;
    // The duplicate dialog previews the document in both colorations, through a chain that
    // reads the document summary as the run's own chains do.
    DuplicatePreviewDocument previewed;
    previewed.ports = ShellChannelPortsSuite();
    previewed.controller = m_services ? m_services->DataController() : nullptr;
    previewed.pixels = &run.selection;
    previewed.width = int32_t(run.document.width);
    previewed.height = int32_t(run.document.height);
    previewed.resolution = run.document.resolution > 0 ? run.document.resolution : 72.0;
    previewed.repeat = run.repeat;
    rapport::ResetRepeat(&previewed.repeatDisplay, previewed.resolution);
    previewed.profileName = run.profileName;
    previewed.summary = SummaryRecord(run.summary);
    DialogDuplicateQuestion duplicateDialog(PluginRef(), previewed);
    DuplicateQuestion& question = m_dialogMode != kPlayWithDialog ? keepBoth
                                  : m_duplicates                  ? *m_duplicates
                                  : asks ? static_cast<DuplicateQuestion&>(duplicateDialog)
                                         : keepBoth;
    // The profile dialogs preview the document as the duplicate dialog does.
    ColorationsProfileCheckDialogs profileDialogs(PluginRef(), nullptr, &previewed);
    {
        // The merge's questions are modal windows of their own.
        std::unique_ptr<HiddenProgressWindows> hidden;
        if (asks)
            hidden = std::make_unique<HiddenProgressWindows>(*this);
        MergeRunColorations(question, asks ? &profileDialogs : nullptr);
    }
    Check(run.result);
    LoadRowIcons();
    Check(BuildColorationRowLayout());
    BuildChannelLayouts();
    BuildPreview();

    int32_t windowResult = 1;
    if (m_dialogMode == kPlayWithDialog) {
        windowResult = world.RunMainWindow(*this);
        if (windowResult < 0)
            tvrk::ThrowStatus(psapi::kPSArrayFullErr,
                              "the main window could not be shown (" + std::to_string(windowResult) + ")");
        if (windowResult == kWindowDiscarded) {
            run.result = psapi::kPSUserCanceledErr;
            return;
        }
    }
    Check(SaveRunColorations(windowResult));
}
