/*
 * Carries one trapping command from the open document to its result. Execute checks the document,
 * gathers the profiles, repeat data, stored set and colorations, builds a chain of reader,
 * trapping, coloration and repeater stages, and hands over to Finish, which runs the dialog or
 * writes the channels at once. The data lives in the run's members while the stages and the dialog
 * only borrow it, so each step relies on earlier ones and Release drops users before what they
 * use. Failures travel as status codes or exceptions, and the writing callback turns its
 * exceptions into codes before the host sees them.
 */
#include "plugins/saltrix/SaltrixRun.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProgress.h"
#include "framework/cms/CStRipSettingsList.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/DocumentChannels.h"
#include "framework/extensions/DocumentColorations.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/CommandOpening.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/WorkingProfiles.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/CPILayerRepeater.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/PaneText.h"
#include "framework/services/PluginServices.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/RefusedRecord.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/Utf.h"
#include "platform/cmm/jovCMM.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/saltrix/CPILayerTrapping.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/SaltrixDialog.h"
#include "plugins/saltrix/SaltrixMainDialog.h"
#include "plugins/saltrix/SaltrixPlugin.h"

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

constexpr DescriptorClassID kChannelClass = FourCC("Chnl");
constexpr uint32_t kSearchRGB = 0x7000011;
constexpr uint32_t kSearchCMYK = 0x7000081;
// A set's name keeps at most this many bytes of the document's base name.
constexpr size_t kSetNameBytes = 32;

// As default arguments the built-ins are evaluated where Check is called, so a failure names the
// calling function and line rather than this helper.
void Check(int32_t status, const char* function = __builtin_FUNCTION(), int line = __builtin_LINE())
{
    tvrk::CheckStatus(status, function, line, __builtin_FILE());
}

using tvrk::ThrowStatus;

// The working profile of a space from a name, else from the fallback; the library keeps
// its own reference.
void SetWorkingProfile(int space, const std::string& name, uint32_t search, const char* fallback)
{
    // An empty name skips the lookup, and a name that does not load ends at the same fallback.
    jovCMMProfile profile = name.empty() ? nullptr : jovCMM_LoadProfileFromName(name.c_str(), search);
    if (!profile)
        profile = jovCMM_LoadProfileFromName(fallback, 0);
    jovCMM_SetWorkingProfile(space, profile);
    if (profile)
        jovCMM_CloseProfile(&profile);
}

} // namespace

// The text is built once, on the first call, and the NUL is pushed so that it counts in the
// string's size too. The cell names Color and ChannelName are the ones a row filler matches on.
// The cells fit the row of 230 by 30: the chip ends at 5 + 20 = 25 of the height, the text at 30 +
// 175 = 205 of the width.
const std::string& SaltrixRun::RowLayoutTemplate()
{
    static const std::string text = [] {
        std::string t =
            "<TITLE\tSTRING=\"ZodoVurizodo.lyt\"><BODY\tWIDTH= \"230\"\tHEIGHT=\"30\"\t<FILTERCOLOR\t\t"
            "NAME=\"Color\"\t\tTOP=\"5\"\t\tLEFT=\"5\"\t\tWIDTH= \"20\"\t\tHEIGHT=\"20\"\t>\t<FIELD\t\t"
            "NAME=\"ChannelName\"\t\tTOP=\"9\"\t\tLEFT=\"30\"\t\tWIDTH= \"175\"\t\tHEIGHT=\"12\"\t\t"
            "FONT_NAME=\"Geneva\"\t\tFONT_SIZE=\"9\"\t>>";
        t.push_back('\0');
        return t;
    }();
    return text;
}

// Three answers: 0 for a mode without an image-mode counterpart, -1 for a deep one, otherwise the
// image mode. DocumentIsUsable throws only for the negative one; 0 goes on to the other checks
// there.
int32_t SaltrixRun::ModeCode(int32_t hostMode)
{
    const int16_t mode = psapi::ImageModeOfDocumentMode(uint32_t(hostMode));
    if (mode == psapi::kImageModeNone)
        return 0;
    // Traps are computed on 8 bits a channel.
    return psapi::IsDeepImageMode(mode) ? -1 : mode;
}

void SaltrixRun::SetWorkingProfiles(const std::string& rgbName, const std::string& cmykName)
{
    SetWorkingProfile(0, rgbName, kSearchRGB, "@sRGB");
    SetWorkingProfile(4, cmykName, kSearchCMYK, "@EuroscaleCoated");
    SetWorkingProfile(2, std::string(), 0, "@CIELAB");
}

SaltrixRun::SaltrixRun(SaltrixPlugin& plugin) : m_plugin(plugin) {}

SaltrixRun::~SaltrixRun()
{
    Release();
}

// The services' controller is preferred. Without it the run makes one of its own on first need,
// reuses it on later calls and keeps it until Release.
CNewDataController* SaltrixRun::Controller()
{
    if (PluginServices* services = m_plugin.Services())
        if (CNewDataController* controller = services->DataController())
            return controller;
    if (!m_ownController)
        m_ownController = std::make_unique<CNewDataController>();
    return m_ownController.get();
}

void SaltrixRun::ShowMessage(int32_t key)
{
    ShowMessageAlertResource(m_plugin.PluginRef(), key, nullptr);
}

// Order matters: the title and the ID find the document's index, and documentInfo must be read
// before the two lists, which take their counts from it. A call that fails ends the run through
// Check, the file path being the one exception.
void SaltrixRun::ReadDocument()
{
    char16_t title[64] = {};
    Check(PSGetDocumentTitle(title, 64));
    documentTitle = tvrk::base::Utf::Utf16ToUtf8(title);
    char16_t path[512] = {};
    // No path is no error: the path and folder then stay empty, as Release left them.
    if (PSGetDocumentFilePath(path, 512) == 0) {
        documentPath = tvrk::base::Utf::Utf16ToUtf8(path);
        documentFolder = std::filesystem::path(documentPath).parent_path().string();
    }
    // Another open document may have the same title: the target's ID tells them apart.
    int32_t documentID = 0;
    Check(PSGetDocumentID(&documentID));
    documentIndex = PSFindDocumentByTitleAndID(documentTitle.c_str(), documentID);
    if (documentIndex == -1)
        ThrowStatus(kSaltrixResultParameter, "the target document is not among the open documents");
    gCurrentDocumentIndex = documentIndex;
    Check(PSReadDocumentInfo(documentInfo));
    Check(PSGetLayerList(documentInfo.layerCount, layerList));
    Check(PSGetChannelList(documentInfo.channelCount, channelList));
    Check(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &pixelInfo));
}

// There are two ways to refuse: a negative mode code throws, while the other cases show a message
// and give false, on which Execute ends with 0.
bool SaltrixRun::DocumentIsUsable()
{
    modeCode = ModeCode(documentInfo.mode);
    if (modeCode < 0)
        ThrowStatus(kSaltrixResultParameter, "the document's colour mode is not one the trapping takes");
    // The count goes first, so the user of a one-channel document is told about that before its
    // mode or depth.
    if (documentInfo.channelCount < 2) {
        ShowMessage(saltrix_keys::kTooFewChannels);
        return false;
    }
    if (uint32_t(documentInfo.mode) != psapi::kModeMultichannel) {
        ShowMessage(saltrix_keys::kNotMultichannel);
        return false;
    }
    if (documentInfo.depth != 8) {
        ShowMessage(saltrix_keys::kNot8Bits);
        return false;
    }
    return true;
}

void SaltrixRun::OpenProgress()
{
    // Without a display the progress goes to the host's own progress suite alone.
    progress = std::make_unique<CommandProgress>(m_plugin.PluginRef(),
                                                 CommandProgress::Windows::kOverWorkspaceWithLogo,
                                                 CommandProgress::Showing::kWhenAsked);
}

void SaltrixRun::ReadWorkingProfiles()
{
    // The leading colons reach the free function; without them the member of the same name would
    // hide it.
    Check(::ReadWorkingProfiles(workingRGB, workingCMYK, workingLab));
    SetWorkingProfiles(workingRGB, workingCMYK);
}

void SaltrixRun::LoadInkSchemes()
{
    NString maker;
    GetMakerNameText(maker);
    const NString folder = MakeSettingsFolderPath(maker, NString(kRipSettingsFolderName), 1);
    // Without a folder the built-in schemes serve.
    if (!folder.IsEmpty())
        LoadLocalHostSettings(folder, true);
}

void SaltrixRun::ReadDocumentData()
{
    trapping = std::make_unique<CTrapping>(Controller(), nullptr);
    Check(TvrkRdWrRsrcCaller::ReadRepeatInfo(&repeatInfo, int32_t(documentInfo.width),
                                             int32_t(documentInfo.height), kRepeatLimit, false, nullptr));
    Check(TvrkRdWrRsrcCaller::ReadRepeatDisplay(&repeatDisplay, documentInfo.resolution,
                                                uint32_t(documentInfo.mode), false));
    storedSetUnreadable = false;
    if (const int32_t status = TvrkRdWrRsrcCaller::ReadHtSc(*trapping)) {
        if (status == kTrappingUnknownVersion) {
            // Not a damaged set: one rebuilt here would be stored over it on OK. The run
            // ends with the version named, the document as it was.
            const tvrk::base::RefusedRecord refused = tvrk::base::LastRefusedRecord();
            ShowRecordVersionAlert(m_plugin.PluginRef(), saltrix_keys::kStoredSetVersion, refused.version,
                                   nullptr);
            ThrowStatus(status, "the trapping set stored in " + documentTitle + " holds a " +
                                    (refused.record ? refused.record : "record") + " of version " +
                                    tvrk::base::RefusedVersionText(refused.version) +
                                    ", which this version cannot read");
        }
        // A stored set that does not read is said once and rebuilt from the channels;
        // what is stored stays until OK or Make writes the set.
        tvrk::LogBoundaryReason("the trapping set stored in " + documentTitle + " does not read (" +
                                std::to_string(status) + "); a set is built from the channels");
        storedSetUnreadable = true;
        // A failed read may leave some items behind; they go, so that PrepareSet starts from an
        // empty set.
        trapping->DeleteAllItems();
    }
}

// These are bare pointers into the run: they stay good only until Release, and BuildChain must
// have run for the stages, rows and layout to be there. The coloration may be null even then.
SaltrixDialogSources SaltrixRun::DialogSources()
{
    SaltrixDialogSources sources;
    sources.trapping = trapping.get();
    sources.coloration = FirstColoration();
    sources.rows = marked.get();
    sources.rowLayout = rowLayout.get();
    sources.rowFill = rowFill.get();
    sources.chain = chain.get();
    sources.trappingStage = trappingStage.get();
    sources.colorationStage = colorationStage.get();
    sources.repeater = repeater.get();
    sources.documentName = documentTitle;
    sources.documentWidth = int32_t(documentInfo.width);
    sources.documentHeight = int32_t(documentInfo.height);
    sources.resolution = documentInfo.resolution;
    sources.rulerUnits = rulerUnits;
    sources.documentRecord = pixelInfo;
    sources.repeat = repeatInfo;
    return sources;
}

// Null both before ReadColorations and when the list came back empty, so callers test it or pass
// it on as it is.
NColoration* SaltrixRun::FirstColoration() const
{
    return colorations && colorations->GetColorationCount() > 0 ? colorations->GetColorationAt(0) : nullptr;
}

void SaltrixRun::ReadColorations()
{
    colorations = std::make_unique<NColorations>();
    Check(ReadPreviewColorations(*colorations, documentFolder, workingRGB, workingCMYK));
}

// Brings the colorations in line with the document's channels, then adapts the first one, which
// the preview and the list use. With no coloration the second part is skipped.
void SaltrixRun::RefreshColorations()
{
    // The stem drops the last extension alone: Poster.final.psd becomes Poster.final.
    const std::string base = std::filesystem::path(documentTitle).stem().string();
    colorations->SetString("Name", NString(base, NString::kEncodingUTF8));
    bool composite = false;
    colorations->GetBool("UseCompositeChannels", composite);
    const std::string channelText =
        WithoutEncodingMark(GetPluginString(m_plugin.PluginRef(), saltrix_keys::kColorationChannel));
    const std::string newName =
        WithoutEncodingMark(GetPluginString(m_plugin.PluginRef(), saltrix_keys::kNewColorationName));
    Check(ApplyDocumentChannelsToColorations(*colorations, pixelInfo, channelList, channelText, newName,
                                             composite, 0));
    NColoration* first = FirstColoration();
    if (!first)
        return;
    // The preview shows every channel: each item after the first is visible, and one
    // that would not print (disabled, or a texture) multiplies instead.
    for (size_t i = 1; i < first->GetItemCount(); ++i) {
        NColorationItem* item = first->GetItemAt(int32_t(i));
        if (!item)
            continue;
        item->SetString("Visible", NString("Y"));
        NString method;
        item->GetString("Method", method);
        if (method.GetUtf8() == "Disable" || method.GetUtf8() == "Texture")
            item->SetString("Method", NString("Multiply"));
    }
    if (NColorationItem* extra = first->FindExtraItem())
        extra->SetString("Active", NString("N"));
    // Each pass removes the item just found and searches anew, so several extra items all go; the
    // loop ends when the search gives null.
    while (NColorationItem* extra = first->FindItemByChannel(NColoration::kExtraChannel))
        first->RemoveItem(extra);
}

// The name is passed as a Pascal string: a length byte, then at most 32 bytes, hence the array of
// 33. Label becomes 5 followed by its five letters.
void SaltrixRun::PrepareSet()
{
    std::string name = std::filesystem::path(documentTitle).stem().string();
    // The cut must not split a character: with 31 plain letters and a two-byte one after them, the
    // 33 bytes are cut to 31, not 32.
    name.resize(tvrk::base::Utf::Utf8Cut(name, kSetNameBytes));
    unsigned char pascal[kSetNameBytes + 1] = {};
    pascal[0] = static_cast<unsigned char>(name.size());
    std::memcpy(pascal + 1, name.data(), name.size());
    trapping->SetName(pascal);
    trapping->SynchronizeWithChannels(pixelInfo, channelList);
}

// Pixels pass the stages in the order they are added: read, trapped, coloured, repeated. The chain
// gets bare pointers while the run's members own the stages. The set must be synchronized and the
// first coloration refreshed by now, since the stages and the row objects are given pointers to
// them.
void SaltrixRun::BuildChain()
{
    CNewDataController* controller = Controller();
    const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
    chain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &pixelInfo);
    reader = std::make_unique<CPILayerReader>(ports, controller);
    reader->SetRepeatInfo(repeatInfo);
    reader->SetRepeatDisplay(repeatDisplay);
    trappingStage = std::make_unique<CPILayerTrapping>(ports, controller, pixelInfo);
    trappingStage->SetTrappingSet(trapping.get());
    colorationStage = std::make_unique<CPILayerNColoration>(ports, controller, GetSharedFileList(),
                                                            GetImageRectSharedList(), documentInfo.width,
                                                            documentInfo.height, documentInfo.resolution);
    colorationStage->SetFilterData(FirstColoration());
    repeater = std::make_unique<CPILayerRepeater>(ports, controller);
    repeater->SetRepeatInfo(repeatInfo);
    repeater->SetRepeatDisplay(repeatDisplay);
    // The preview's view reaches a million pixels each way: the repeater draws the window
    // the preview asks for, not the whole of it.
    repeater->SetStageFlag(true);
    for (CPILayerFilter* stage :
         {static_cast<CPILayerFilter*>(reader.get()), static_cast<CPILayerFilter*>(trappingStage.get()),
          static_cast<CPILayerFilter*>(colorationStage.get()),
          static_cast<CPILayerFilter*>(repeater.get())}) {
        // A negative index means the stage was not taken; a chain short of a stage would give
        // wrong pixels, so the run stops.
        const int32_t index = chain->AddStage(stage);
        if (index < 0)
            ThrowStatus(psapi::kPSMemFullErr, "no room for another stage of the trapping chain");
        chain->SetStageActiveAt(true, index);
    }
    rowLayout = std::make_unique<CLayout>(controller, nullptr);
    Check(rowLayout->ParseTemplate(RowLayoutTemplate(), nullptr));
    marked = std::make_unique<NColorationCommonMarked>(controller, FirstColoration());
    marked->Mark(CContainerMarked::kAllEntries, CContainerMarked::kEnabled);
    rowFill = std::make_unique<CLayoutFillFromNColoration>(FirstColoration());
}

int32_t SaltrixRun::StoreTrappingSet()
{
    return TvrkRdWrRsrcCaller::WriteHtSc(*trapping);
}

// Success and both cancel codes are silent, since a user who cancelled needs no message about it.
// The result itself is not changed here.
void SaltrixRun::ReportMakeFailure(int32_t result)
{
    if (result == 0 || result == kUserCancelled || result == psapi::kPSUserCanceledErr)
        return;
    if (m_plugin.ShowDialogFlag() == SaltrixPlugin::kShowDialog) {
        ShowErrorAlertResourceNumber(m_plugin.PluginRef(), saltrix_keys::kMakeFailed, result, nullptr);
        return;
    }
    // A run without the dialog shows no box: an action or a batch reads the result.
    tvrk::LogBoundaryReason("the trapped channels of " + documentTitle + " could not be written (" +
                            std::to_string(result) + ")");
}

// Writes inside a suspended history, so that the callback's changes are grouped under the
// product's name. The callback leaves its outcome in m_writeResult.
int32_t SaltrixRun::MakeTrappedChannels()
{
    ProgressUI* relay = progress ? &progress->Receiver() : nullptr;
    if (relay) {
        relay->ShowProgress();
        relay->UpdateProgress(0, 0);
    }
    // Made before the Check calls below, so the progress is also hidden when one of them throws.
    const tvrk::base::ScopeGuard endProgress([relay] {
        if (relay)
            relay->HideProgress();
    });

    PSHeldReference reference(RequireReferenceSuite());
    Check(PSTargetDocumentReference(reference));
    std::string product;
    SaltrixPlugin::GetProductNameText(product);
    const std::u16string name = tvrk::base::Utf::Utf8ToUtf16(WithoutEncodingMark(product));
    const ASZStringSuite1& zstrings = RequireZStringSuite();
    PSHeldZString historyName(zstrings);
    Check(zstrings.MakeFromUnicode(name.c_str(), name.size(), historyName.Out()));

    m_writeResult = 0;
    // The host's error counts only when the callback recorded none, as when it was never reached;
    // otherwise the callback's own code is the more exact one.
    if (const SPErr err = RequireActionControlSuite().SuspendHistory(
            reference.Get(), WriteTrappedChannelsProc, this, historyName.Get()))
        if (m_writeResult == 0)
            m_writeResult = err;
    // The library's cancel code becomes the host's for the caller, while the report gets the code
    // as it was and knows both.
    const int32_t result = m_writeResult == kUserCancelled ? psapi::kPSUserCanceledErr : m_writeResult;
    ReportMakeFailure(m_writeResult);
    return result;
}

// The host calls this while history is suspended, so no exception may pass through it; each is
// turned into a code, stored for MakeTrappedChannels and also returned to the host.
SPErr SaltrixRun::WriteTrappedChannelsProc(void* data)
{
    auto* run = static_cast<SaltrixRun*>(data);
    try {
        run->m_writeResult = run->WriteTrappedChannels();
    } catch (const tvrk::HostStatusError& e) {
        // A host suite that is missing: its code is the answer.
        tvrk::TellCurrentFailure("WriteTrappedChannels");
        run->m_writeResult = e.GetCode();
    } catch (int16_t code) {
        run->m_writeResult = code;
    } catch (...) {
        run->m_writeResult =
            tvrk::StatusOfCurrentFailure("WriteTrappedChannels", kSaltrixResultUnknownError, kUserCancelled);
    }
    return run->m_writeResult;
}

// Works in four steps: switch the preview stages off, compute the whole document through a view of
// its own, select the channels to write, and copy the view's pixels into them. The view lives
// until the copy is done, because the port that is read belongs to it.
int32_t SaltrixRun::WriteTrappedChannels()
{
    // The chain yields the trapped channels: the stages after the trapping stage (the
    // preview's) are off while it writes, and on again however the writing ends.
    CPILayerFilter* const previewStages[] = {colorationStage.get(), repeater.get()};
    // Set up before the stages go off, so that a throw at any point below is covered. Guards run
    // in reverse order: the view is deleted first, then the stages come back.
    const tvrk::base::ScopeGuard previewOn([&previewStages] {
        for (CPILayerFilter* stage : previewStages)
            if (stage)
                stage->SetActive(true);
    });
    for (CPILayerFilter* stage : previewStages)
        if (stage)
            stage->SetActive(false);
    const int32_t view = chain->AddView(nullptr, -2);
    if (view < 0)
        return psapi::kPSMemFullErr;
    const tvrk::base::ScopeGuard deleteView([&target = *chain, view] { target.DeleteView(view); });

    if (progress)
        progress->Receiver().SetMessageText(
            WithoutEncodingMark(GetPluginString(m_plugin.PluginRef(), saltrix_keys::kProgressTrapping))
                .c_str());
    // The order is top, left, bottom, right: a document 3000 wide and 2000 high gives 0, 0, 2000,
    // 3000.
    const VRect whole{0, 0, int32_t(documentInfo.height), int32_t(documentInfo.width)};
    bool changed = false, computed = false;
    Check(chain->PullPixels(whole, whole, pixelInfo, pixelInfo.mode, 1.0, &pixelInfo, 8, &changed, view));
    double done = 0, total = 0;
    Check(chain->ProcessViewRect(nullptr, whole, &pixelInfo, &computed, &done, &total, view));
    if (progress)
        progress->Receiver().SetMessageText(
            WithoutEncodingMark(GetPluginString(m_plugin.PluginRef(), saltrix_keys::kProgressDone)).c_str());

    bool first = true;
    for (const PSChannelInfo& channel : channelList) {
        if (!channel.isAlpha)
            continue;
        // The last argument is false for the first channel and true for the rest, so the selection
        // starts anew and then grows.
        Check(PSSelectByIndex(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), kChannelClass,
                              uint32_t(channel.itemIndex), !first));
        first = false;
    }
    CPILayerPort* port = chain->GetViewPort(view);
    if (!port)
        return psapi::kPSNilHandleErr;
    // Every alpha channel of the information record ('CMAC'): in a multichannel document
    // these are the document's channels, in the order they were selected above.
    return TvrkRdWrChnlPixCaller::TransferPixels(TvrkRdWrChnlPixCaller::kWrite, port, nullptr, nullptr, whole,
                                                 whole, false, 0, 0, 0, 0, 0,
                                                 pixelInfo.mask[kChannelListAlpha], 0, false, nullptr);
}

// A run without the dialog writes the channels at once. Otherwise the closing item decides, and an
// answer of 0 or an unknown one is returned as an error code.
int32_t SaltrixRun::Finish()
{
    if (m_plugin.ShowDialogFlag() != SaltrixPlugin::kShowDialog)
        return MakeTrappedChannels();
    int32_t answer = 0;
    {
        // The inner block ends the dialog's life before the answer is acted on, so its panes no
        // longer listen to the chain or point at the set while the channels are written.
        std::unique_ptr<SaltrixMainDialog> dialog = MakeSaltrixMainDialog(*this);
        if (!dialog)
            return psapi::kPSArrayFullErr;
        answer = dialog->RunModal();
    }
    switch (answer) {
    case SaltrixMainDialog::kOK:
        return StoreTrappingSet();
    case SaltrixMainDialog::kMake:
        // The old resources go first; if that fails, no channel is touched.
        Check(TvrkRdWrRsrcCaller::ClearTrap());
        return MakeTrappedChannels();
    case SaltrixMainDialog::kCancel:
        return psapi::kPSUserCanceledErr;
    default:
        // No answer at all means the dialog never opened.
        return psapi::kPSArrayFullErr;
    }
}

// The opening reads and checks the document through the callback and is also given Release for
// clearing the run's data. Later steps build on earlier ones: the colorations need the profile
// names, PrepareSet needs the set from ReadDocumentData, and BuildChain needs both the set and the
// refreshed colorations.
int32_t SaltrixRun::Execute()
{
    const CommandOpening opening({.alertTitle = SaltrixPlugin::kProductName,
                                  .release = [this] { Release(); },
                                  .cleanUp = [this] { Release(); },
                                  .rulerUnits = &rulerUnits,
                                  .readDocument =
                                      [this] {
                                          ReadDocument();
                                          return DocumentIsUsable();
                                      }});
    // Zero, not an error: the user has already had the message from DocumentIsUsable.
    if (!opening.DocumentUsable())
        return 0;
    OpenProgress();
    ReadWorkingProfiles();
    LoadInkSchemes();
    ReadDocumentData();
    // Only a repeat with its origin at 0, 0 is taken. The user is told why, and the cancel code
    // ends the command.
    if (repeatInfo.originV != 0 || repeatInfo.originH != 0) {
        ShowMessage(saltrix_keys::kRepeatOrigin);
        return psapi::kPSUserCanceledErr;
    }
    ReadColorations();
    PrepareSet();
    RefreshColorations();
    BuildChain();
    return Finish();
}

// May run several times in a row: the opening, Unload and the destructor all use it, and resetting
// or clearing what is already empty does nothing.
void SaltrixRun::Release() noexcept
{
    // Users before what they use: the chain holds the stages, the stages the set and
    // the coloration.
    chain.reset();
    repeater.reset();
    colorationStage.reset();
    trappingStage.reset();
    reader.reset();
    progress.reset();
    rowLayout.reset();
    rowFill.reset();
    marked.reset();
    colorations.reset();
    trapping.reset();
    layerList.clear();
    channelList.clear();
    documentTitle.clear();
    // ReadDocument sets the path and folder only when the document has a file, so without this a
    // run on an unsaved document would see those of the run before.
    documentPath.clear();
    documentFolder.clear();
    documentIndex = -1;
    storedSetUnreadable = false;
    // Last, because the set, the stages and the row objects may have been made with this
    // controller.
    m_ownController.reset();
}
