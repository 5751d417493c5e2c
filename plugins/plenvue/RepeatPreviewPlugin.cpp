/*
 * Builds a preview document showing the repeat of the current document. DoIt resets the values of
 * the last run, reads the play mode and hands RunMain to the history and recording wrapper.
 * RunMain fills m_source and m_values from the document, its records and the preferences, lets the
 * dialog edit a copy, has the builder make the preview, and then returns to the source to store
 * the results. m_previews pairs each source's document ID with its preview, so that a later run
 * can pass the earlier preview to the builder. Layer locks and channel visibility changed on the
 * way are put back by a scope guard.
 */
#include "plugins/plenvue/RepeatPreviewPlugin.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/host/CommandRoad.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/WorkingProfiles.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneText.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/Utf.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/plenvue/RepeatPreviewBuilder.h"
#include "plugins/plenvue/RepeatPreviewDialog.h"
#include "plugins/repeatfamily/RepeatDetectionQuestion.h"

#include <filesystem>
#include <new>

namespace {

constexpr int32_t kParameterError = int32_t(FourCC("Parm"));
constexpr const char* kPrefCurveApply = "Curve.Apply";
constexpr const char* kPrefCurvePath = "Curve.Path";

using tvrk::CheckStatus;
using tvrk::ThrowStatus;

// The framework's colour-mode code of a document mode, -1 for the modes refused: the
// preview shows 8-bit documents with colour or extra channels (not bitmap or indexed).
int32_t ModeCode(uint32_t mode)
{
    const int16_t imageMode = psapi::ImageModeOfDocumentMode(mode);
    if (imageMode == psapi::kImageModeNone || imageMode == psapi::kImageModeBitmap ||
        imageMode == psapi::kImageModeIndexed || psapi::IsDeepImageMode(imageMode))
        return -1;
    return imageMode;
}

} // namespace

RepeatPreviewPlugin* CreateRepeatPreviewPlugin(SPPlugin* plugin)
{
    // A failed allocation gives null here instead of an exception, so the caller has to test the
    // pointer.
    return new (std::nothrow) RepeatPreviewPlugin(plugin);
}

RepeatPreviewPlugin::RepeatPreviewPlugin(SPPlugin* plugin)
    : ServicedAutomationPlugin(plugin,
                               {.product = kProductName,
                                .formerProduct = kFormerProductName,
                                .extensions = false,
                                .ripSettings = false},
                               {.name = "RepeatPreviewUI"})
{
}

RepeatPreviewPlugin::~RepeatPreviewPlugin() = default;

// ---- the host's calls -------------------------------------------------------------

void RepeatPreviewPlugin::ReleaseBeforeUnload()
{
    // Only the pairs of IDs are dropped; the preview documents themselves are not closed here.
    m_previews.clear();
}

SPErr RepeatPreviewPlugin::About(PSActionsPlugInMessage* message)
{
    InitData();
    return AutomationWXPlugin::About(message);
}

SPErr RepeatPreviewPlugin::DoIt(PSActionsPlugInMessage* message)
{
    // Has to come before ReadScriptParameters, which replaces the dialog mode only when the
    // message carries action parameters. Otherwise the mode of an earlier run would stay in force.
    InitData();
    if (const int32_t err = ReadScriptParameters(message))
        return err;
    return RunInHistoryAndRecord(
        message, [this] { return RunMain(); }, [this, message] { return WriteScriptParameters(message); });
}

int32_t RepeatPreviewPlugin::InitData()
{
    m_dialogMode = kPlayWithDialog;
    m_values.curve = false;
    m_values.curvePath.clear();
    return 0;
}

int32_t RepeatPreviewPlugin::ReadScriptParameters(PSActionsPlugInMessage* message)
{
    // Without action parameters the mode set by InitData stands, and the dialog is shown.
    if (PIActionParameters* parameters = message ? message->actionParameters : nullptr)
        m_dialogMode = parameters->playInfo;
    return 0;
}

int32_t RepeatPreviewPlugin::WriteScriptParameters(PSActionsPlugInMessage* message)
{
    if (PIActionParameters* parameters = message ? message->actionParameters : nullptr) {
        // The host gets no descriptor, so a recorded action carries no values of its own; on
        // playback they are read again from the document and the preferences.
        parameters->recordInfo = 0;
        parameters->descriptor = nullptr;
    }
    return 0;
}

// ---- the command --------------------------------------------------------------------

std::string RepeatPreviewPlugin::PreviewName(const std::string& title)
{
    // The zero fill supplies the terminator: text.copy writes none, and it is held to 255 bytes so
    // that the last one stays 0.
    char name[256] = {};
    const std::string text = kPreviewPrefix + WithoutEncodingMark(title);
    text.copy(name, sizeof name - 1);
    MakeDocumentName(name, sizeof name, false);
    return name;
}

void RepeatPreviewPlugin::ReadCurvePreferences(bool& curve, std::string& path)
{
    if (!PrefGetBool(kPrefCurveApply, &curve))
        curve = false;
    if (!PrefGetString(kPrefCurvePath, &path))
        path.clear();
    // A path whose file is gone counts as no curve at all. Flag and path are cleared together, so
    // BuildPreview does not go looking for a missing file.
    if (!IsExistingFile(path)) {
        curve = false;
        path.clear();
    }
}

void RepeatPreviewPlugin::ReadSource()
{
    // The object outlives a single run, and RunMain appends to m_targetLayers, so layers of an
    // earlier run would otherwise be targeted again.
    m_source = RepeatPreviewSource{};
    m_targetLayers.clear();
    m_repeatFound = false;
    char16_t title[256] = {};
    CheckStatus(PSGetDocumentTitle(title, 64));
    m_source.title = WithoutEncodingMark(tvrk::base::Utf::Utf16ToUtf8(title));
    int32_t id = 0;
    CheckStatus(PSGetDocumentID(&id));
    // Another open document may have the same title: the target's id tells them apart.
    const int32_t index = PSFindDocumentByTitleAndID(m_source.title.c_str(), id);
    if (index == -1)
        ThrowStatus(kParameterError, "the target document is not among the open documents");
    m_source.index = index;
    gCurrentDocumentIndex = index;
    CheckStatus(PSReadDocumentInfo(m_source.info));
}

void RepeatPreviewPlugin::ReadDocumentProfile()
{
    m_values.profileName.clear();
    // For the other modes the profile name stays empty and no profile is read.
    const int32_t code = m_source.modeCode;
    if (code != 3 && code != 4 && code != 9)
        return;
    std::vector<uint8_t> bytes;
    CheckStatus(TvrkRdWrRsrcCaller::ReadDocumentProfile(bytes));
    TProfileEntry entry;
    // A document without a profile, or with one that cannot be parsed, is no error and leaves the
    // name empty; only a failed read throws, in the check above.
    if (!bytes.empty() && GetProfileInfoFromBuffer(bytes.data(), uint32_t(bytes.size()), entry, nullptr))
        m_values.profileName = entry.m_name.substr(0, tvrk::base::Utf::Utf8Cut(entry.m_name, 256));
}

bool RepeatPreviewPlugin::DetectRepeat(VRapport& result)
{
    const RepeatDetectionTexts texts{kRepeatProposalText, kNoRepeatFoundText, kHorizontalDropText,
                                     kVerticalDropText};
    // A copy is used because the mode is replaced by the framework's code; m_source.selection
    // keeps what the helper reported.
    ChannelSelection selection = m_source.selection;
    selection.mode = m_source.modeCode;
    return DetectRepeatWithQuestion(PluginRef(), texts, result, int32_t(m_source.info.width),
                                    int32_t(m_source.info.height), kMaximumDimension, selection,
                                    m_source.modeCode, m_source.info.depth, ShellChannelPortsSuite(),
                                    Services() ? Services()->DataController() : nullptr);
}

void RepeatPreviewPlugin::SelectSource()
{
    // Looked up again by ID, because an index can shift when documents are opened or closed, as
    // building a preview does. The stored index is refreshed below.
    const int32_t index = PSFindDocumentByID(m_source.info.documentID);
    if (index <= 0 || PSSelectDocument(index) != 0)
        ThrowStatus(-1, "the source document cannot be selected again");
    m_source.index = index;
}

void RepeatPreviewPlugin::BuildPreview(bool progress)
{
    RepeatPreviewBuilder builder(PluginRef(), m_source, m_values, m_previewName);
    const auto known = m_previews.find(m_source.info.documentID);
    int32_t previewID = 0;
    try {
        // A 0 in place of the earlier preview's ID tells the builder that none is known for this
        // source.
        previewID = builder.Build(TvrkRdWrChnlPixCaller::kWrite,
                                  known == m_previews.end() ? 0 : known->second, progress);
    } catch (...) {
        // A build that fails midway must not leave its document open. When none was made yet the
        // ID is 0 and the call returns at once; then the build's failure goes on to the caller.
        CloseDocumentByID(builder.MadePreviewID());
        throw;
    }
    // Reached only after a successful build, so a failed one leaves the earlier pair as it was. It
    // comes before the curves, so a curves file that fails still leaves the finished preview known
    // to the next run.
    m_previews[m_source.info.documentID] = previewID;
    if (m_values.curve && !m_values.curvePath.empty()) {
        const std::u16string wide = tvrk::base::Utf::Utf8ToUtf16(WithoutEncodingMark(m_values.curvePath));
        PSHeld<PSHandle, PSHandleSuite2> alias(HandleSuite());
        PSPathToAlias(wide.c_str(), alias.Out());
        // The handle, not the return value of the conversion, decides whether the path was usable.
        if (!alias)
            ThrowStatus(psapi::kErrPARM, "the curves file \"" + m_values.curvePath + "\" has no alias");
        bool extend = false;
        for (const PSChannelInfo& channel : builder.PreviewChannels()) {
            CheckStatus(PSSelectByIndex(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                        &RequireReferenceSuite(), FourCC("Chnl"), uint32_t(channel.itemIndex),
                                        extend));
            // The first channel replaces the selection and the following ones are added to it, so
            // the curves reach all the preview's channels in one call.
            extend = true;
        }
        CheckStatus(PSApplyCurvesFile(&RequireActionControlSuite(), &RequireDescriptorSuite(), alias.Get()));
    }
    PSApplyChannelVisibility(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                             &RequireReferenceSuite(), &RequireListSuite(), false, builder.PreviewChannels());
}

void RepeatPreviewPlugin::CloseDocumentByID(int32_t id) noexcept
{
    if (id == 0)
        return;
    // Best effort: the half-made document goes without saving, whatever failed.
    try {
        const int32_t index = PSFindDocumentByID(id);
        if (index > 0 && PSSelectDocument(index) == 0)
            PSCloseDocument(&RequireActionControlSuite(), &RequireDescriptorSuite());
        gCurrentDocumentIndex = 0;
    } catch (...) {
        // The build's own failure is what the caller learns; this one is told beside it.
        tvrk::TellCurrentFailure(__func__);
    }
}

void RepeatPreviewPlugin::WriteSourceRecords()
{
    // Neither call names a document, so the source has to be the selected one; RunMain calls
    // SelectSource beforehand.
    CheckStatus(TvrkRdWrRsrcCaller::WriteRepeatInfo(&m_values.repeat));
    CheckStatus(TvrkRdWrRsrcCaller::WriteRepeatDisplay(&m_values.display));
}

void RepeatPreviewPlugin::RestoreSource() noexcept
{
    if (!m_source.layersRead)
        return;
    try {
        // The source may have been closed in the meantime, and then there is nothing to put back.
        // It is selected first because the preview may still be the current document.
        const int32_t index = PSFindDocumentByID(m_source.info.documentID);
        if (index <= 0 || PSSelectDocument(index) != 0)
            return;
        PSRestoreLayerLocks(m_source.layers);
        PSApplyChannelVisibility(&RequireActionControlSuite(), &RequireDescriptorSuite(),
                                 &RequireReferenceSuite(), &RequireListSuite(), false, m_source.channels);
    } catch (...) {
        // Runs on success too: a source left locked or hidden must be told.
        tvrk::TellCurrentFailure(__func__);
    }
}

int32_t RepeatPreviewPlugin::RunDialog(RepeatPreviewValues& values)
{
    RepeatPreviewDialog dialog(values);
    return dialog.Run(PluginRef(), RepeatPreviewDialog::kDialogID);
}

int32_t RepeatPreviewPlugin::RunMain()
{
    // The dialog manager keeps the title's address, not a copy.
    sADMBasic.SetAlertTitle(kProductName);
    m_values.rulerUnit = PSGetRulerUnits();
    m_values.maximumDimension = kMaximumDimension;
    ReadSource();
    // Checked before any layer is unlocked, so nothing needs restoring. The user is told by the
    // alert, and the run then ends as a success, not as an error.
    if (m_source.info.depth != 8) {
        ShowMessageAlertResource(PluginRef(), kNot8BitsText, nullptr);
        return 0;
    }
    CheckStatus(PSGetLayerListEx(m_source.info.layerCount, m_source.layers));
    CheckStatus(PSGetChannelList(m_source.info.channelCount, m_source.channels));
    m_source.layersRead = true;
    // Set up once both lists are complete and just before the layers are unlocked, so every later
    // return or exception, even from a partly done unlocking, goes through RestoreSource.
    const tvrk::base::ScopeGuard restore([this] { RestoreSource(); });
    // The targeted layers are noted as IDs before the build moves the selection elsewhere; they
    // are targeted again after it.
    for (const PSLayerInfo& layer : m_source.layers)
        if (layer.targeted && layer.kind >= 0)
            m_targetLayers.push_back(layer.layerID);
    CheckStatus(PSUnlockLayers(m_source.layers));
    m_source.selection = EmptyChannelSelection();
    CheckStatus(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &m_source.selection));
    m_source.modeCode = ModeCode(uint32_t(m_source.info.mode));
    // The layers are already unlocked here; the throw relies on the guard above to lock them
    // again.
    if (m_source.modeCode < 0)
        ThrowStatus(kParameterError, "the document's colour mode is not one the repeat view takes");
    std::string rgb, cmyk, lab;
    ReadWorkingProfiles(rgb, cmyk, lab);

    const PSDocumentInfo& info = m_source.info;
    CheckStatus(TvrkRdWrRsrcCaller::ReadRepeatInfo(&m_values.repeat, int32_t(info.width),
                                                   int32_t(info.height), kMaximumDimension, true,
                                                   &m_repeatFound));
    CheckStatus(
        TvrkRdWrRsrcCaller::ReadRepeatDisplay(&m_values.display, info.resolution, uint32_t(info.mode), true));
    // Detection is tried unasked only when the document holds no description. Its answer is not
    // needed: whatever m_values.repeat holds afterwards is what the dialog or the build starts
    // from.
    if (!m_repeatFound)
        DetectRepeat(m_values.repeat);
    m_values.documentResolution = info.resolution;
    m_previewName = PreviewName(m_source.title);
    ReadDocumentProfile();
    ReadCurvePreferences(m_values.curve, m_values.curvePath);
    // Starts as true, so "Make" builds a preview even when nothing was edited, unless the dialog
    // clears the flag in its copy.
    m_values.changed = true;
    char modulePath[2048] = {};
    if (GetPluginPathText(PluginRef(), modulePath, sizeof modulePath))
        m_values.moduleFileName = std::filesystem::path(modulePath).filename().string();
    m_values.detect = [this](VRapport& result) { return DetectRepeat(result); };
    // The callback holds this object's address, so it is taken out of m_values however the run
    // ends, including the copy that comes back from the dialog.
    const tvrk::base::ScopeGuard dropDetect([this] { m_values.detect = nullptr; });

    if (m_dialogMode == kPlayWithDialog) {
        // The dialog edits a copy, so any answer but 1 leaves m_values as read, with nothing built
        // and nothing stored. An answer that is neither 1 nor 2 is reported as an error rather
        // than as a cancel.
        RepeatPreviewValues edited = m_values;
        const int32_t answer = RunDialog(edited);
        if (answer == 2)
            return psapi::kPSUserCanceledErr;
        if (answer != 1)
            return psapi::kPSArrayFullErr;
        m_values = edited;
        if (m_values.changed)
            BuildPreview(true);
        m_values.changed = false;
        // The build can leave the preview as the current document, and both the layer IDs and the
        // records below belong to the source.
        SelectSource();
        if (!m_targetLayers.empty())
            CheckStatus(PSReselectTargetLayers(m_targetLayers.data(), int32_t(m_targetLayers.size())));
        // Records and preferences are written last, so a build that throws leaves the stored ones
        // unchanged.
        WriteSourceRecords();
        PrefSetBool(kPrefCurveApply, m_values.curve);
        PrefSetString(kPrefCurvePath, m_values.curvePath);
    } else {
        // Without the dialog the preview is built from the stored or detected values, with no
        // progress shown, and neither records nor preferences are written.
        BuildPreview(false);
    }
    // Needed above all after the build without dialog, which has not returned to the source yet;
    // both ways end with the source selected.
    SelectSource();
    return 0;
}
