// The road of one command without the dialog: the source document found and checked,
// its layers unlocked, its repeat read, the given parameters applied, the command run,
// the repeat written back, and the layer locks and channel visibility restored on every
// path.

#include "plugins/ondavel/OndavelPlugin.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/extensions/DocumentChannels.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/helpers/TvrkPvnaCaller.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/CPILayerRepeater.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/PaneText.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "platform/vips/JovVImage.h"
#include "plugins/ondavel/OndavelApply.h"
#include "plugins/ondavel/OndavelDialog.h"
#include "plugins/repeatfamily/RepeatDetection.h"
#include "plugins/repeatfamily/RepeatDetectionQuestion.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

namespace {

// RunMain answers this code for an exception that carries no status of its own.
constexpr int32_t kFailureBar = 0x66626172; // 'fbar'
constexpr int32_t kParameterError = int32_t(FourCC("Parm"));
// SourceDocumentIsUsable asks the user before it goes on when a layer has a kind other than this
// one.
constexpr int32_t kPlainPixelLayer = 1;
// The reading of the stored repeat and the detection both get this bound, so a detected repeat is
// held to the same limit as a stored one.
constexpr int32_t kMaximumSize = 300000;
// The host's colour settings are asked for the RGB and CMYK names only, so the Lab name is fixed
// here.
constexpr const char* kLabWorkingProfile = "Generic Lab Profile";
constexpr int32_t kFinishingText = 19104;
// The preview coloration's names: a coloration built from the channels, its background.
constexpr int32_t kColorationText = 16070;
constexpr int32_t kBackgroundText = 16071;
// The image world of one command: its operation cache and memory bound.
constexpr int kVipsOperations = 1024;
constexpr size_t kVipsMemory = 0x20000000;

using tvrk::CheckStatus;
using tvrk::ThrowStatus;

} // namespace

int32_t DocumentTypeCode(int32_t mode)
{
    // The 16-bit modes (10 and up) are not the layer views' types.
    const int32_t type = ImageModeOfDocumentMode(uint32_t(mode), -1);
    // Lab, type 9, passes; a type of 10 becomes -1 just like an unknown mode, so a caller needs a
    // single test for a negative value.
    return type >= 10 ? -1 : type;
}

// Needs m_document.info, so ReadSourceDocument has to come first. The selection record filled here
// is what the detection, the dialog's preview chain and the preview export work from.
void OndavelPlugin::ReadHelperInfo()
{
    m_document.selection = EmptyChannelSelection();
    CheckStatus(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &m_document.selection));
    m_document.typeCode = DocumentTypeCode(m_document.info.mode);
    if (m_document.typeCode < 0)
        ThrowStatus(kParameterError, "the document's colour mode is not one the repeat command takes");
    // Set after the helper's call, which fills the same record: the detection and the preview
    // chain then find the layer views' type here.
    m_document.selection.mode = m_document.typeCode;
}

// Serves both roads when the document stores no repeat, and the dialog's own request through
// links.detectRepeat. The outcome goes into the caller's record, so the dialog can detect without
// touching m_document.repeat.
void OndavelPlugin::DetectRepeat(VRapport& result)
{
    const PSChannelPortsSuite3* suite = ShellChannelPortsSuite();
    if (!suite)
        ThrowStatus(kParameterError, "the host offers no channel ports suite");
    const RepeatDetectionTexts texts{kRepeatProposalText, kNoRepeatFoundText, kHorizontalDropText,
                                     kVerticalDropText};
    // Without services there is no shared data controller and null is passed; the missing ports
    // suite, in contrast, has already stopped the run.
    DetectRepeatWithQuestion(PluginRef(), texts, result, int32_t(m_document.info.width),
                             int32_t(m_document.info.height), kMaximumSize, m_document.selection,
                             m_document.typeCode, m_document.info.depth, suite,
                             Services() ? Services()->DataController() : nullptr);
}

void OndavelPlugin::ReadSourceDocument()
{
    char16_t title[256] = {};
    CheckStatus(PSGetDocumentTitle(title, 256));
    m_document.title = tvrk::base::Utf::Utf16ToUtf8(title);
    // 255 bytes and the closing zero fill exactly the 256-byte name buffers that RunMain and
    // RunWithDialog copy the title into. The cut is needed because one UTF-16 unit can take up to
    // three bytes in UTF-8.
    m_document.title.resize(tvrk::base::Utf::Utf8Cut(m_document.title, 255));
    char16_t path[2048] = {};
    // A document without a path is no failure: on an error code or an empty path, filePath and
    // folder stay empty and the run goes on.
    if (PSGetDocumentFilePath(path, 2048) == 0 && path[0] != 0) {
        m_document.filePath = tvrk::base::Utf::Utf16ToUtf8(path);
        m_document.folder = std::filesystem::path(m_document.filePath).parent_path().string();
    }
    // Another open document may have the same title: the target's id tells them apart.
    int32_t id = 0;
    CheckStatus(PSGetDocumentID(&id));
    const int32_t index = PSFindDocumentByTitleAndID(m_document.title.c_str(), id);
    if (index == -1)
        ThrowStatus(kParameterError, "the target document is not among the open documents");
    // The global is shared beyond this class; m_document.index keeps this run's own copy of the
    // same position.
    gCurrentDocumentIndex = index;
    m_document.index = index;
    CheckStatus(PSReadDocumentInfo(m_document.info));
}

// False when the document is not for this command: a message or a declined question.
bool OndavelPlugin::SourceDocumentIsUsable()
{
    // Checked before the layers are read: on this refusal layersRead stays false, and
    // RestoreSourceDocument has nothing to put back.
    if (m_document.info.depth != 8) {
        ShowMessageAlertResource(PluginRef(), kNot8BitsText, nullptr);
        return false;
    }
    CheckStatus(PSGetLayerListEx(m_document.info.layerCount, m_document.layers));
    CheckStatus(PSGetChannelList(m_document.info.channelCount, m_document.channels));
    // Set once both lists are complete but before any lock is changed, so an unlocking that fails
    // halfway is still followed by the restoring.
    m_document.layersRead = true;
    bool otherKind = false;
    // The loop gathers one flag for the whole document, so five layers of another kind lead to one
    // question, not five.
    for (const PSLayerInfo& layer : m_document.layers)
        otherKind = otherKind || layer.kind != kPlainPixelLayer;
    if (otherKind && AskQuestionResource(PluginRef(), kNotPixelLayersText, nullptr) != 1)
        return false;
    // Comes after the question, so a declined run has not opened a lock. The same list goes to
    // PSRestoreLayerLocks at the end of the run.
    CheckStatus(PSUnlockLayers(m_document.layers));
    return true;
}

void OndavelPlugin::ReadColorSettings()
{
    CheckStatus(PSGetColorSettings(ActionControlSuite(), DescriptorSuite(), ZStringSuite(),
                                   m_document.workingRGB, m_document.workingCMYK));
    // A name may arrive with the UTF-8 byte order mark in front, which would otherwise count as
    // part of the profile's name. An empty name or one under three bytes cannot match and stays as
    // it is.
    const auto unmarked = [](std::string& text) {
        if (text.compare(0, 3, "\xEF\xBB\xBF") == 0)
            text.erase(0, 3);
    };
    unmarked(m_document.workingRGB);
    unmarked(m_document.workingCMYK);
    m_document.workingLab = kLabWorkingProfile;
    SetRGBProfileName(m_document.workingRGB.c_str());
    SetCMYKProfileName(m_document.workingCMYK.c_str());
    SetLabProfileName(m_document.workingLab.c_str());
    // A name that does not load keeps the profile the image world had: nothing here
    // depends on the answer.
    InitWorkingProfiles(m_document.workingRGB.c_str(), 0, m_document.workingCMYK.c_str(), 0, nullptr, 0);
}

void OndavelPlugin::ReadEmbeddedProfile()
{
    // Cleared first, so each early return below means "no embedded profile" and leaves no data of
    // an earlier reading behind.
    m_document.hasProfile = false;
    m_document.profile = TProfileEntry();
    m_document.profileBytes.clear();
    // For the modes listed here the document's profile is not even read, and the run continues
    // without one.
    const uint32_t mode = uint32_t(m_document.info.mode);
    for (const uint32_t without :
         {psapi::kModeHSL, psapi::kModeIndexed, psapi::kModeMultichannel, psapi::kModeBitmap,
          psapi::kModeGray16, psapi::kModeGrayscaleAlt, psapi::kModeHSB, psapi::kModeGrayscale})
        if (mode == without)
            return;
    std::vector<uint8_t> bytes;
    CheckStatus(TvrkRdWrRsrcCaller::ReadDocumentProfile(bytes));
    TProfileEntry entry;
    // A missing or unreadable profile counts as none and does not stop the command; only a failing
    // read of the resource throws.
    if (bytes.empty() || !GetProfileInfoFromBuffer(bytes.data(), uint32_t(bytes.size()), entry, nullptr))
        return;
    m_document.profile = entry;
    // Moved only after the entry has been parsed from these bytes. The preview export later hands
    // them on as the embedded profile.
    m_document.profileBytes = std::move(bytes);
    AddProfileToList(entry, false);
    m_document.hasProfile = true;
}

// Takes the targets from the layer list read at the start, before the command could change the
// selection. Both roads call it after the command has run and before the repeat is written back.
void OndavelPlugin::ReselectTargetLayers()
{
    std::vector<int32_t> targets;
    for (const PSLayerInfo& layer : m_document.layers)
        if (layer.targeted && layer.kind >= 0)
            targets.push_back(layer.layerID);
    // With no layer targeted at the start, the host's selection is left alone instead of being
    // given an empty list.
    if (!targets.empty())
        CheckStatus(PSReselectTargetLayers(targets.data(), int32_t(targets.size())));
}

// Fills the repeat, its display and the automatic repeat's record. A document without a stored
// repeat is not an error: repeatFound tells the caller to start the detection.
void OndavelPlugin::ReadDocumentRepeat()
{
    m_document.repeatFromDetection = false;
    const PSDocumentInfo& info = m_document.info;
    CheckStatus(TvrkRdWrRsrcCaller::ReadRepeatInfo(&m_document.repeat, int32_t(info.width),
                                                   int32_t(info.height), kMaximumSize, true,
                                                   &m_document.repeatFound));
    const int32_t display = TvrkRdWrRsrcCaller::ReadRepeatDisplay(&m_document.display, info.resolution,
                                                                  uint32_t(info.mode), true);
    // This one code gets a message of its own, since a bare status would not tell the user that
    // the colour mode is the cause; other failures take the plain check below.
    if (display == kParameterError)
        ThrowStatus(display, "the document's colour mode has no space for the repeat display's guide colour");
    CheckStatus(display);
    CheckStatus(TvrkRdWrRsrcCaller::ReadRapL(m_document.autoRapport));
}

// Called last on both roads: a command that throws never gets here, so the repeat stored in the
// document stays as it was. The automatic repeat's record is read but not written back.
void OndavelPlugin::WriteDocumentRepeat()
{
    CheckStatus(TvrkRdWrRsrcCaller::WriteRepeatInfo(&m_document.repeat));
    CheckStatus(TvrkRdWrRsrcCaller::WriteRepeatDisplay(&m_document.display));
}

// Each group changes something only when its parameters were given; otherwise the stored or
// detected values stand. The order counts: drop and final size both work on m_document.repeat,
// resolution and distance both on m_document.display, so the later step builds on the earlier one.
void OndavelPlugin::ApplyGivenParameters()
{
    const OndavelParameters& p = m_state.parameters;
    const OndavelDocument document{m_document.info.width, m_document.info.height, m_document.info.resolution};
    if (p.dropGiven) {
        ApplyScriptDrop(p, document, m_document.repeat);
        // The origin is reset after the drop has been applied, and only together with a given
        // drop; setOrigin alone has no effect here.
        if (p.setOrigin) {
            m_document.repeat.originV = 0;
            m_document.repeat.originH = 0;
        }
    }
    if (p.resolutionGiven) {
        m_document.repeatResolution = ApplyResolutionParameters(p, document, &m_document.previewResolution);
        // The display record carries both resolutions, so they are written back to the document
        // with it.
        m_document.display.length1 = m_document.repeatResolution;
        m_document.display.length2 = m_document.previewResolution;
    }
    if (p.finalSizeGiven)
        ApplyFinalSizeParameters(p, document, p.minimumRapport, m_document.repeat);
    if (p.distanceGiven)
        ApplyDistanceParameters(p, document, m_document.display);
}

int32_t OndavelPlugin::RunCommand(uint32_t command)
{
    // 'PSAc' (classic parameters) changes nothing beyond the repeat written back. A
    // failure goes on to the command's end, which tells it.
    if (command == kCommandApply)
        RunApply();
    else if (command == kCommandSave)
        return ExportRepeatPreview();
    // Reached after a successful 'Aply' and for the classic parameters; only 'Save' answers with a
    // status of its own.
    return 0;
}

bool OndavelPlugin::RunWithDialog()
{
    // The dialog object is kept between runs, so one placed earlier through SetDialogSeam is used
    // instead of a new one.
    if (!m_dialog) {
        if (HasToolkitDisplay())
            m_dialog = std::make_unique<OndavelWindow>();
        else
            m_dialog = std::make_unique<OndavelNoDialog>(false);
    }
    // Leaves before anything has been read or changed, so RunMain can still take the road without
    // the dialog.
    if (!m_dialog->Available())
        return false;
    // The progress window over the workspace with the logo window, the current progress
    // receiver while the detection and the window run; closed when the command ends.
    m_progress = std::make_unique<CommandProgress>(PluginRef());
    ReadDocumentRepeat();
    if (!m_document.repeatFound)
        DetectRepeat(m_document.repeat);

    // The preview's chain: the document read through the channel-pixels helper and shown
    // as its repeat. It outlives the window, whose preview leaves it when it goes.
    CNewDataController ownController;
    // The shared controller is preferred. The local one is declared ahead of the chain, stages and
    // components that hold its pointer, so it is destroyed after them.
    CNewDataController* controller =
        Services() && Services()->DataController() ? Services()->DataController() : &ownController;
    const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
    if (!ports)
        ThrowStatus(kParameterError, "the host offers no channel ports suite");
    CPILayerFilterCTNR chain(ports, controller, &m_document.selection);
    CPILayerReader reader(ports, controller);
    // Reader and repeater get the same repeat and display; changing one without the other would
    // make the preview's stages disagree.
    reader.SetRepeatInfo(m_document.repeat);
    reader.SetRepeatDisplay(m_document.display);
    if (m_document.hasProfile)
        reader.SetSourceProfile(m_document.profile.m_space, m_document.profile.m_name.c_str());
    CPILayerRepeater repeater(ports, controller);
    repeater.SetRepeatInfo(m_document.repeat);
    repeater.SetRepeatDisplay(m_document.display);
    // The document's colorations (one built from its channels when none is stored), shown
    // by a coloration stage that starts switched off: the preview opens on the document's
    // own channels.
    NColorations colorations;
    PreviewColorationsSource source;
    source.title = m_document.title;
    source.folder = m_document.folder;
    source.rgbProfile = m_document.workingRGB;
    source.cmykProfile = m_document.workingCMYK;
    source.extraName = GetPluginString(PluginRef(), kBackgroundText);
    source.colorationName = GetPluginString(PluginRef(), kColorationText);
    source.selection = &m_document.selection;
    source.channels = m_document.channels;
    CheckStatus(ReadRepeatPreviewColorations(colorations, source));
    CPILayerNColoration coloration(ports, controller, GetSharedFileList(), GetImageRectSharedList(),
                                   m_document.info.width, m_document.info.height, m_document.info.resolution);
    // Only the first coloration is loaded. With none, the stage still takes its place in the chain
    // but has no data and stays switched off.
    if (colorations.GetColorationCount() > 0)
        coloration.SetFilterData(colorations.GetColorationAt(0));
    // The order is the path of the pixels: read from the document, coloured, then repeated.
    const std::pair<CPILayerFilter*, bool> stages[] = {
        {&reader, true}, {&coloration, false}, {&repeater, true}};
    // The index AddStage answers is needed to switch the stage on or off, so a negative one,
    // meaning no room, must stop the run first.
    for (const auto& [stage, active] : stages) {
        const int32_t index = chain.AddStage(stage);
        if (index < 0)
            ThrowStatus(psapi::kPSMemFullErr, "no room for another stage of the preview chain");
        chain.SetStageActiveAt(active, index);
    }
    CPIPreviewComponentCTNR components(controller);

    // The request copies the repeat and display, so edits in the window reach m_document only
    // through the answer. The links point at locals of this method and must not be used after it
    // returns.
    OndavelDialogRequest request;
    request.resultName = m_result.name;
    request.repeat = m_document.repeat;
    request.display = m_document.display;
    request.resolution = m_document.info.resolution;
    request.rulerUnits = PSGetRulerUnits();
    OndavelDialogLinks& links = request.links;
    links.plugin = PluginRef();
    // The window works directly on the run's parameters, the same record that is written back to
    // the host after a successful run.
    links.results = &m_state.parameters;
    links.chain = &chain;
    links.repeatStage = &repeater;
    links.readerStage = &reader;
    links.colorStage = &coloration;
    links.components = &components;
    links.profileName = m_document.hasProfile ? m_document.profile.m_name : std::string();
    links.documentWidth = int32_t(m_document.info.width);
    links.documentHeight = int32_t(m_document.info.height);
    links.documentMode = uint32_t(m_document.info.mode);
    // The names keep the order of m_document.channels, so a position in one list fits the other.
    for (const PSChannelInfo& channel : m_document.channels)
        links.channelNames.push_back(WithoutEncodingMark(channel.name));
    links.documentRecord = m_document.selection;
    links.documentExists = [](const std::string& title) {
        return PSFindDocumentByTitle(title.c_str()) != -1;
    };
    links.detectRepeat = [this](VRapport& result) { DetectRepeat(result); };
    const OndavelDialogAnswer answer = m_dialog->Run(request);
    // The button field can also carry this error code. It is tested before the cancel check, which
    // would otherwise report a window that was never made as the user's cancelling.
    if (answer.button == psapi::kPSArrayFullErr)
        ThrowStatus(psapi::kPSArrayFullErr, "the repeat window could not be made");
    // Whatever is neither OK nor Repeat counts as cancelling. The throw skips the write-back
    // below, so the document keeps its stored repeat.
    if (answer.button != OndavelDialogAnswer::kOK && answer.button != OndavelDialogAnswer::kRepeat)
        ThrowStatus(psapi::kPSUserCanceledErr, "the window was cancelled");
    OndavelParameters& p = m_state.parameters;
    // The drop is copied into the parameters as well as the repeat, because the parameters are
    // what gets recorded for a later playback.
    p.dropUnit = DropUnitOfDialogEntry(answer.dropUnitEntry);
    p.dropValue = answer.dropValue;
    p.dropDenominator = answer.dropDenominator;
    p.horizontal = answer.horizontal;
    m_document.repeat = answer.repeat;
    m_document.display = answer.display;
    char name[256] = {};
    // An empty name falls back to the document's title. The buffer starts as zeros and at most 255
    // bytes are copied, so the text stays terminated.
    std::strncpy(name, answer.resultName.empty() ? m_document.title.c_str() : answer.resultName.c_str(),
                 sizeof name - 1);
    MakeDocumentName(name, sizeof name, true);
    m_result.name = name;
    if (answer.button == OndavelDialogAnswer::kRepeat) {
        CheckStatus(RunCommand(kCommandApply));
        // Set only once the command has succeeded. Without the dialog, the same flag makes
        // RunWithoutDialog choose kCommandApply.
        p.makeRepeat = true;
    }
    ReselectTargetLayers();
    WriteDocumentRepeat();
    return true;
}

// Also the fallback when the dialog is not available. A failure in any step throws to RunMain, and
// the repeat is then not written.
void OndavelPlugin::RunWithoutDialog()
{
    SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1);
    ReadDocumentRepeat();
    if (!m_document.repeatFound) {
        DetectRepeat(m_document.repeat);
        // ReadDocumentRepeat has cleared this flag, so it is true only for a repeat from this
        // run's detection; the preview export passes it on in its answer.
        m_document.repeatFromDetection = true;
    }
    // Applied after the reading and the detection, so given values win over stored or proposed
    // ones.
    ApplyGivenParameters();
    // makeRepeat takes precedence over the command itself: classic parameters with the flag set
    // build the repeat document.
    CheckStatus(RunCommand(m_state.parameters.makeRepeat ? kCommandApply : m_state.command));
    ReselectTargetLayers();
    WriteDocumentRepeat();
}

int32_t OndavelPlugin::RunMain()
{
    // Fresh records for each run; a layersRead left from the run before would restore the locks of
    // another document.
    m_document = OndavelSourceDocument{};
    m_result = OndavelResultDocument{};
    // The shell stops the panels' listening around a run with the dialog; the classic
    // parameters played without it stop it here.
    const bool stopListening = m_state.command == kCommandClassic && m_playInfo != kPlayWithDialog;
    // Paired with Terminate at the end. The steps between are caught below, so a failing command
    // still reaches it.
    InitWorld(kVipsOperations, kVipsMemory, 0);
    if (stopListening)
        TvrkPvnaCaller::CallPevanta(TvrkPvnaCaller::kStop, nullptr, -1, nullptr, nullptr, nullptr,
                                    HelperAlert::Never);
    // Stays 0 when SourceDocumentIsUsable refuses the document: the user has already been told or
    // asked, so this is not reported as a failure.
    int32_t result = 0;
    try {
        sADMBasic.SetAlertTitle(kProductName);
        SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1);
        ReadSourceDocument();
        if (SourceDocumentIsUsable()) {
            char name[256] = {};
            std::strncpy(name, m_document.title.c_str(), sizeof name - 1);
            MakeDocumentName(name, sizeof name, true);
            // The default name, set before either road starts; the dialog shows it and may replace
            // it.
            m_result.name = name;
            // The order matters from here: the helper's information needs the document's mode read
            // above, and both roads need the selection, the working profiles and the embedded
            // profile.
            ReadHelperInfo();
            ReadColorSettings();
            ReadEmbeddedProfile();
            // Without the dialog's play mode RunWithDialog is not called at all; with it, a false
            // answer falls through to the run without the dialog.
            if (m_playInfo != kPlayWithDialog || !RunWithDialog())
                RunWithoutDialog();
        }
    } catch (...) {
        result = tvrk::StatusOfCurrentFailure("repeat command", kFailureBar, psapi::kPSUserCanceledErr);
    }
    // Only the road with the dialog makes a progress window, so a silent playback skips this.
    if (m_progress) {
        ProgressUI& progress = m_progress->Receiver();
        progress.SetMessageText(UnmarkedText(GetPluginString(PluginRef(), kFinishingText).c_str()).c_str());
        progress.UpdateProgress(1, 1);
    }
    // Outside the try block, so it runs after success, refusal and failure alike. Being noexcept,
    // it cannot keep the steps below from running.
    RestoreSourceDocument();
    if (m_progress)
        m_progress->Receiver().HideProgress();
    m_progress.reset();
    // Tests the same local as the stop above, so each stop gets its start even if the command has
    // changed the state in between.
    if (stopListening)
        TvrkPvnaCaller::CallPevanta(TvrkPvnaCaller::kStart, nullptr, -1, nullptr, nullptr, nullptr,
                                    HelperAlert::Never);
    Terminate();
    return result;
}

void OndavelPlugin::RestoreSourceDocument() noexcept
{
    // Without complete lists there is nothing to go by, and no lock has been opened yet.
    if (!m_document.layersRead)
        return;
    try {
        PSRestoreLayerLocks(m_document.layers);
        PSApplyChannelVisibility(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), ListSuite(),
                                 false, m_document.channels);
    } catch (...) {
        // The command's own result stands; what failed is told.
        tvrk::TellCurrentFailure("RestoreSourceDocument");
    }
}
