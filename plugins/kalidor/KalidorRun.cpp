/*
 * Carries one command of the plug-in from the open document to its result. Execute reads the
 * document, its profile and its stored separation, builds the stage chains, runs the analysis
 * passes over them and hands over to Finish, which shows the main dialog or generates at once. The
 * steps share the state inherited from KalidorRunState, so their order matters: the chains need
 * the separation, the layouts need the pictures and lists, and the generation needs the chains and
 * the result names. CleanUp and Release then give back what the run holds.
 */
#include "plugins/kalidor/KalidorRun.h"

#include "platform/base/RefusedRecord.h"
#include "platform/base/ScopeGuard.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/cms/ColorRamp.h"
#include "framework/colorfilters/CColorIndexed.h"
#include "framework/colorfilters/CColorIndexedItem.h"
#include "framework/filters/CHistogramHSLBIF.h"
#include "framework/host/CommandOpening.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/WorkingProfiles.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/docport/PSChannelCommands.h"
#include "framework/host/docport/PSLayerTargeting.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/host/preview/CPIEyedropperComponent.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/stages/CPILayerBandFilterItem.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/CPILayerKalidor.h"
#include "framework/host/stages/CPILayerPreKalidor.h"
#include "framework/host/stages/CPILayerReader.h"
#include "framework/host/stages/CPILayerSepCurve.h"
#include "framework/host/stages/CPILayerSepNColoration.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFillFromColorIndexedIntensityList.h"
#include "framework/layout/CLayoutFillFromColorIndexedList.h"
#include "framework/layout/CLayoutFillFromSepItem.h"
#include "framework/layout/CLayoutFillFromSeparation.h"
#include "framework/layout/CLayoutIconItem.h"
#include "framework/layout/LayoutMarkup.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/HostProgressRelay.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/ProgressDialog.h"
#include "framework/separation/CColorIndexedMarked.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/CSeparationMarked.h"
#include "framework/separation/SeparationStream.h"
#include "framework/services/PluginServices.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NLog.h"
#include "libs/utilities/NPath.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/AutoSeparator.h"
#include "plugins/kalidor/KalidorAutoDialog.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/MaskedHistogramRun.h"
#include "plugins/kalidor/StepCheck.h"
#include "plugins/kalidor/results/KalidorResultDocuments.h"
#include "plugins/kalidor/results/KalidorSeparationStorage.h"
#include "plugins/kalidor/results/TileRowPass.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>

namespace {

constexpr const char* kFamilyFolder = "Corvana";
constexpr const char* kAutosaveFolder = "Autosave";
constexpr const char* kAutosaveExtension = "spt";
// The ramp kernels of the run: curved ramps at power 1.
constexpr int16_t kRampMode = 4;
constexpr double kRampCurvePower = 1.0;
// A result name keeps its first 63 bytes.
constexpr size_t kDocumentNameCapacity = 256;

#define CHECK_STEP(status) KALIDOR_CHECK_STEP((status), "a step of the run failed")

// A dot in first place counts as part of the name and not as the start of an extension.
// "Shirt.psd" and "Shirt" both become "Shirt.spt", while ".psd" becomes ".psd.spt". Of several
// dots the last one counts: "a.b.psd" gives "a.b.spt".
std::string ExtensionReplaced(const std::string& name, const char* extension)
{
    const size_t dot = name.rfind('.');
    const std::string base = dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
    return base + "." + extension;
}

std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// folder/name/ (made when missing with create), or empty on any failure.
std::string Subfolder(const std::string& folder, const std::string& name, bool create)
{
    // An empty folder is what a failed lookup one level up returns, so GetAutosaveFolder can nest
    // two calls without a test in between: the failure passes through as an empty result and
    // nothing is created.
    if (folder.empty() || name.empty())
        return {};
    try {
        const std::string path = WithSeparator(folder) + name;
        if (create)
            std::filesystem::create_directories(path);
        return std::filesystem::is_directory(path) ? WithSeparator(path) : std::string();
    } catch (...) {
        tvrk::LogBoundaryReason(tvrk::ReasonOf(std::current_exception(), "the run's folder"));
        return {};
    }
}

// Pushes a progress window as the current receiver and abort tester, popping both on
// every way out.
class ProgressScope
{
public:
    explicit ProgressScope(ProgressUI* progress) : m_progress(progress)
    {
        if (!m_progress)
            return;
        PushProgress(m_progress);
        PushTestAbort(m_progress);
    }
    ~ProgressScope()
    {
        if (!m_progress)
            return;
        PopTestAbort();
        PopProgress();
    }
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

private:
    ProgressUI* m_progress;
};

} // namespace

void tvrk::kalidor::PictureRelease::operator()(cairo_surface_t* picture) const
{
    KalidorRun::ReleasePluginImage(picture);
}

tvrk::kalidor::HeldFd& tvrk::kalidor::HeldFd::operator=(HeldFd&& other) noexcept
{
    // Without this test a move onto itself would close the descriptor and lose it. Otherwise the
    // descriptor held so far is closed first, and the source is set to -1 so that the number
    // passed on is closed by one object alone.
    if (this != &other) {
        Close();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void tvrk::kalidor::HeldFd::Close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
}

// Defined here, where the stage, layout and list types are complete, as the smart pointers among
// the members need to destroy what they hold. Release relies on the moves: it takes the state out
// as a whole and assigns a fresh one.
KalidorRunState::KalidorRunState() = default;
KalidorRunState::KalidorRunState(KalidorRunState&&) noexcept = default;
KalidorRunState& KalidorRunState::operator=(KalidorRunState&&) noexcept = default;
KalidorRunState::~KalidorRunState() = default;

KalidorRun::KalidorRun(KalidorAutoPlugin& plugin) : m_plugin(plugin) {}

KalidorRun::~KalidorRun()
{
    // A run that ended without its clean-up leaves its autosave file to be offered.
    Release();
}

// ---- computations ------------------------------------------------------------------------

int32_t KalidorRun::ChannelOffset(const ChannelSelection& selection)
{
    // Bit 0 of the transparency mask decides: without it there is no offset and the result is -1.
    // With it the offset is the number of composite channels: a composite mask of 0x7 has three
    // bits set and gives 3.
    if (!(selection.mask[kChannelListTransparency] & 1))
        return -1;
    return std::popcount(uint32_t(selection.mask[kChannelListComposite]));
}

void KalidorRun::SmoothHistogram(double* values, int32_t count, bool circular)
{
    SmoothHistogramTable(values, count, circular);
}

VRect KalidorRun::AnalysisRect(int32_t width, int32_t height, double* scale)
{
    // The scale brings the longer side down to m, the smallest of the two sides and the limit.
    // Take 4000 by 10 with a limit of at least 10: m is 10 and s is 10 / 4000 = 0.0025, so the
    // width becomes 10 and the height 0.025, which rounds to 0 and is raised to 1.
    const int32_t m = std::min({width, height, kAnalysisSizeLimit});
    const double s = width > 0 && height > 0 ? double(m) / double(std::max(width, height)) : 1.0;
    int32_t w = 0;
    int32_t h = 0;
    if (!AnalysisSize(width, height, w, h) && width > 0 && height > 0) {
        // A very long, thin image would lose its short side to rounding: keep one pixel.
        w = std::max(1, int32_t(std::lround(width * s)));
        h = std::max(1, int32_t(std::lround(height * s)));
    }
    if (scale)
        *scale = s;
    return VRect{0, 0, h, w};
}

std::string KalidorRun::ResultName(const char* prefix, const std::string& title)
{
    std::string text = std::string(prefix) + title;
    // The name is edited in place, so the buffer gets at least 256 bytes and at least one more
    // than the text, which leaves room for the ending zero. Building the result from c_str cuts it
    // at the first zero byte and so drops the padding that resize added.
    text.resize(std::max(text.size() + 1, kDocumentNameCapacity));
    MakeDocumentName(text.data(), text.size(), true);
    return std::string(text.c_str());
}

std::string KalidorRun::AutosaveFileName(const std::string& title)
{
    // The title is the document's, chosen outside the plug-in: it must not lead the
    // autosave (which the run later deletes) out of the autosave folder.
    std::string name = title;
    for (char& c : name)
        if (c == '/' || c == '\0')
            c = '_';
    if (name.empty() || name == "." || name == "..")
        return {};
    return ExtensionReplaced(name, kAutosaveExtension);
}

// ---- folders and the autosave file ---------------------------------------------------

std::string KalidorRun::GetFamilyDocumentsFolder(const std::string& name, bool create)
{
    return Subfolder(NPath::GetDocumentsFolder().GetStdString(), name, create);
}

std::string KalidorRun::GetAutosaveFolder(const std::string& family, const std::string& name, bool create)
{
    return Subfolder(GetFamilyDocumentsFolder(family, create), name, create);
}

namespace {

// Takes the exclusive lock of path + ".lock" without waiting; -1 when another open file
// holds it or the lock file cannot be made. A lock taken on a file that a finishing run
// has just unlinked is worth nothing: the path must still name the file locked.
int TakeAutosaveLock(const std::string& path)
{
    const std::string lockPath = path + ".lock";
    for (int attempt = 0; attempt < 3; ++attempt) {
        // O_NOFOLLOW makes the open fail if the last part of the path is a symbolic link,
        // O_CLOEXEC keeps programs started later from inheriting the descriptor, and 0600 leaves a
        // newly made file to its owner.
        const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            return -1;
        if (FileLock(fd, 2 + 4) != 0) {
            ::close(fd);
            return -1;
        }
        struct stat held
        {
        }, named{};
        // Another run may have unlinked the file between the open and the lock. The descriptor
        // then refers to an inode that the path no longer names, and a further run could create
        // and lock a new file there. Equal inode and device numbers prove that both are the same
        // file; otherwise the descriptor is closed and the loop tries again, three times in total.
        if (::fstat(fd, &held) == 0 && ::stat(lockPath.c_str(), &named) == 0 && held.st_ino == named.st_ino &&
            held.st_dev == named.st_dev)
            return fd;
        ::close(fd);
    }
    return -1;
}

} // namespace

void KalidorRun::SetAutosavePath(const std::string& folder, const std::string& title)
{
    // The old file goes first because DeleteAutosaveFile works from the path and the lock of the
    // previous choice. After the clear an empty path means that this run has no autosave; the
    // early return below and a search that finds no free name both leave it so.
    DeleteAutosaveFile();
    autosavePath.clear();
    autosaveBusy = false;
    const std::string name = AutosaveFileName(title);
    if (folder.empty() || name.empty())
        return;
    // The stem is the name without the dot and the extension: "Shirt.spt" has 9 characters, and 9
    // - 3 - 1 leaves the 5 of "Shirt". The first try uses the name itself, the next ones "Shirt
    // 2.spt", "Shirt 3.spt" and so on up to 100, so that runs on documents with equal titles get
    // separate files.
    const std::string stem = name.substr(0, name.size() - std::strlen(kAutosaveExtension) - 1);
    constexpr int kMostRuns = 100;
    for (int n = 1; n <= kMostRuns; ++n) {
        const std::string path = WithSeparator(folder) +
                                 (n == 1 ? name : stem + " " + std::to_string(n) + "." + kAutosaveExtension);
        const int fd = TakeAutosaveLock(path);
        if (fd >= 0) {
            autosaveLock = tvrk::kalidor::HeldFd(fd);
            autosavePath = path;
            return;
        }
    }
    NLog::Warning("no autosave file is free for " + name + ": the separation is not autosaved");
}

void KalidorRun::OfferAutosaveRecovery(wxWindow* parent)
{
    std::error_code ec;
    if (autosavePath.empty() || !separation || !std::filesystem::is_regular_file(autosavePath, ec))
        return;
    if (!AskYesNo(kalidor_keys::kRecoverAutosave, parent))
        return;
    // An autosave that cannot be read whole (cut short, another version) must not cost the
    // document's separation: read into a copy and take its items, as read, only when all
    // was good.
    CSeparation loaded(Controller());
    // The copy starts from the document's separation, and LoadFromFile then reads into it with the
    // channel names and the offset of this document. A failed load leaves the separation itself
    // untouched, is logged and lets the run go on.
    loaded.CopyFrom(*separation);
    int16_t code = loaded.LoadFromFile(autosavePath.c_str(), ChannelNames(), channelOffset);
    if (code == 0)
        code = separation->TakeItemsFrom(loaded);
    if (code != 0)
        NLog::Warning("the autosaved separation " + autosavePath + " could not be read (" +
                      std::to_string(code) + "); the document's separation is kept");
}

void KalidorRun::SeparationAutosave()
{
    // A call that arrives while a save is under way returns at once, as does one in a run without
    // an autosave path. An error code from the save is logged and not passed on, so the run goes
    // on.
    if (autosaveBusy || autosavePath.empty() || !separation)
        return;
    autosaveBusy = true;
    // The file is replaced whole or not at all: a failed save keeps the previous one.
    if (const int16_t code = separation->SaveToFile(autosavePath.c_str()); code != 0)
        NLog::Warning("the separation could not be saved to " + autosavePath + " (" + std::to_string(code) +
                      ")");
    autosaveBusy = false;
}

void KalidorRun::DeleteAutosaveFile()
{
    // Only a file whose lock this run holds is its own: another run's is left alone.
    if (autosaveLock.Get() < 0)
        return;
    // The file goes before its lock is given up, so another run cannot take the lock and find this
    // run's file still there to be offered. Once the lock is closed a second call returns at the
    // test above, which lets both SetAutosavePath and CleanUp call this method.
    std::error_code ec;
    if (!autosavePath.empty() && std::filesystem::is_regular_file(autosavePath, ec))
        std::filesystem::remove(autosavePath, ec);
    // Unlinked while still held, so that a run waiting on the old lock file sees it gone.
    if (!autosavePath.empty())
        ::unlink((autosavePath + ".lock").c_str());
    autosaveLock.Close();
}

// Writes the separation to bytes again and compares them with the snapshot that PrepareSeparation
// took. Both buffers are cut to the bytes really written, so spare room at the end makes no
// difference. A separation that cannot be written counts as changed, a missing one as unchanged.
bool KalidorRun::SeparationChangedSinceLoad() const
{
    if (!separation)
        return false;
    std::vector<uint8_t> now(size_t(std::max(separation->GetStreamSize(), 0)));
    int32_t written = 0;
    if (separation->WriteToStream(now.data(), &written) != 0)
        return true;
    now.resize(size_t(written));
    return now != separationSnapshot;
}

// ---- pictures and templates ---------------------------------------------------------

cairo_surface_t* KalidorRun::GetPluginImage(const char* name, const char* type) const
{
    return sADMBasic.GetImageResource(m_plugin.PluginRef(), name, type, 1.0f, 1.0f);
}

void KalidorRun::ReleasePluginImage(cairo_surface_t* picture)
{
    if (picture)
        sADMBasic.ReleaseImageResource(picture);
}

const std::string& KalidorRun::LayoutTemplate(Template which)
{
    // The templates are built once, at the first call, and live until the program ends, so the
    // returned references stay valid.
    static const std::string separation = LayoutTemplateText("Separacion.lyt", "136", "31",
                                                             {LayoutElementText("FILTERCOLOR",
                                                                                {{"NAME", "ColorBase"},
                                                                                 {"TOP", "5"},
                                                                                 {"LEFT", "2"},
                                                                                 {"WIDTH", "20"},
                                                                                 {"HEIGHT", "20"},
                                                                                 {"BORDER_COLOR", "#808080"},
                                                                                 {"BORDER_WIDTH", "1"},
                                                                                 {"BORDER_HEIGHT", "1"}},
                                                                                true),
                                                              LayoutElementText("FIELD",
                                                                                {{"STRING", "S-"},
                                                                                 {"NAME", "Name"},
                                                                                 {"TOP", "9"},
                                                                                 {"LEFT", "28"},
                                                                                 {"WIDTH", "90"},
                                                                                 {"HEIGHT", "12"},
                                                                                 {"FONT_NAME", "Geneva"},
                                                                                 {"FONT_SIZE", "10"}},
                                                                                true)});
    static const std::string filter = LayoutTemplateText("Filtro separacion.lyt", "74", "31",
                                                         {LayoutElementText("FIELD",
                                                                            {{"STRING", "F-"},
                                                                             {"NAME", "Name"},
                                                                             {"TOP", "10"},
                                                                             {"LEFT", "2"},
                                                                             {"WIDTH", "60"},
                                                                             {"HEIGHT", "12"},
                                                                             {"FONT_NAME", "Geneva"},
                                                                             {"FONT_SIZE", "10"}},
                                                                            true)});
    static const std::string indexed = LayoutTemplateText(
        "Indexed Color", "15", "15",
        {LayoutElementText(
            "FILTERCOLOR",
            {{"NAME", "ColorBase"}, {"TOP", "2"}, {"LEFT", "2"}, {"WIDTH", "11"}, {"HEIGHT", "11"}}, false)});
    switch (which) {
    case Template::Separation:
        return separation;
    case Template::SeparationFilter:
        return filter;
    case Template::IndexedColor:
    default:
        return indexed;
    }
}

// ---- what talks to the user ----------------------------------------------------------

void KalidorRun::ShowMessage(int32_t key)
{
    ShowMessageAlertResource(m_plugin.PluginRef(), key, nullptr);
}

int32_t KalidorRun::AskQuestion(int32_t key)
{
    // The third button text is set for this question and put back to null right after, so the
    // change does not carry over to later alerts.
    sADMBasic.SetAlertButtonText(nullptr, nullptr, "");
    const int32_t answer = AskQuestionResource(m_plugin.PluginRef(), key, nullptr);
    sADMBasic.SetAlertButtonText(nullptr, nullptr, nullptr);
    return answer;
}

bool KalidorRun::AskYesNo(int32_t key, wxWindow* parent)
{
    const std::string text = AlertMessageText(GetPluginString(m_plugin.PluginRef(), key));
    return sADMBasic.YesNoAlert(text.c_str(), parent) == 1;
}

void KalidorRun::ShowErrorNumber(int32_t key, int32_t number)
{
    // The texts mark their line break as the two characters "\n".
    std::string text = GetPluginString(m_plugin.PluginRef(), key);
    // Two characters become one, so the search resumes right after the new line break. The number
    // is appended directly to the text, which therefore has to end with whatever should stand
    // before it.
    for (size_t at = text.find("\\n"); at != std::string::npos; at = text.find("\\n", at + 1))
        text.replace(at, 2, "\n");
    sADMBasic.ErrorAlert(AlertMessageText(text + FormatItemNumber(number, 0, 32)).c_str(), nullptr);
}

void KalidorRun::ShowRecordVersionError(int32_t key, uint32_t version)
{
    ShowRecordVersionAlert(m_plugin.PluginRef(), key, version, nullptr);
}

int32_t KalidorRun::RunMainDialog()
{
    std::unique_ptr<KalidorAutoDialog> dialog(new (std::nothrow) KalidorAutoDialog(*this));
    if (!dialog)
        throw NException("no memory for the main dialog", psapi::kPSArrayFullErr);
    const int32_t answer =
        dialog->Modal(m_plugin.PluginRef(), nullptr, KalidorAutoDialog::kDialogID, 0, 0, nullptr);
    // No answer at all means the editor never opened: the command failed, it did not succeed
    // with nothing to do.
    if (answer == 0)
        throw NException("the main dialog did not open", psapi::kPSArrayFullErr);
    return answer;
}

// ---- the document's stored data and the results ---------------------------------

void KalidorRun::ReadDocumentSeparation()
{
    CHECK_STEP(KalidorSeparationStorage::ReadRepeats(documentInfo, repeatInfo, repeatDisplay));
    const int32_t status = KalidorSeparationStorage::Read(*separation, ChannelNames(), channelOffset);
    if (status == kSepStreamUnknownVersion) {
        // Not an empty separation: going on would show none and store one over it.
        const tvrk::base::RefusedRecord refused = tvrk::base::LastRefusedRecord();
        // The user is told first; the exception then carries the version, the document's title and
        // the original status up to the caller. Other nonzero statuses skip this block and go to
        // the general check below.
        ShowRecordVersionError(kalidor_keys::kStoredSeparationVersion, refused.version);
        throw NException("the separation stored in " + documentTitle + " holds a " +
                             (refused.record ? refused.record : "record") + " of version " +
                             tvrk::base::RefusedVersionText(refused.version) +
                             ", which this version cannot read; the document is left as it is",
                         status);
    }
    CHECK_STEP(status);
}

void KalidorRun::StoreSeparationInDocument()
{
    CHECK_STEP(KalidorSeparationStorage::Store(*separation));
}

namespace {

// What a generation reads of the run, but for the plug-in's texts and alerts.
KalidorGenerationInput GenerationInput(const KalidorRun& run, const std::string& resultName)
{
    // The input borrows plain pointers from the run's smart pointers, so it has to be used up
    // before the run's state is released. The stage indexes are positions in mainChain and belong
    // together with in.chain.
    const KalidorRunState& state = run.State();
    KalidorGenerationInput in;
    in.chain = state.mainChain.get();
    in.preStage = state.preKalidorIndex;
    in.kalidorStage = state.kalidorIndex;
    in.curveStage = state.sepCurveIndex;
    in.colorationStage = state.sepColorationIndex;
    in.indexedStage = state.indexedIndex;
    in.reader = state.reader.get();
    in.analysis = state.preKalidorStage.get();
    in.combination = state.kalidorStage.get();
    in.readerView = state.readerView;
    in.separation = state.separation.get();
    in.pixelInfo = state.pixelInfo;
    in.documentInfo = state.documentInfo;
    in.channels = state.channelList;
    in.documentIndex = state.documentIndex;
    in.resultName = resultName;
    std::string product;
    KalidorAutoPlugin::GetProductNameText(product);
    in.historyName = WithoutEncodingMark(product);
    in.repeatInfo = state.repeatInfo;
    in.repeatDisplay = state.repeatDisplay;
    in.sourceProfileName = state.hasEmbeddedProfile ? state.sourceProfile.m_name : std::string();
    in.colorOption = state.colorManagementOption;
    in.progress = state.progress ? &state.progress->Receiver() : nullptr;
    return in;
}

} // namespace

int32_t KalidorRun::MakeResultDocument(uint32_t mode)
{
    // The index has to match the prefixes in MakeResultNames: 0 is "S-", 1 is "H-" and 2 is "C-".
    // Modes other than coloration and hybrid take the first name, in line with the default case of
    // Generate.
    const size_t name = mode == kGenerateColoration ? 2 : mode == kGenerateHybrid ? 1 : 0;
    KalidorGenerationInput in = GenerationInput(*this, resultNames[name]);
    in.text = [this](int32_t key) { return WithoutEncodingMark(GetPluginString(m_plugin.PluginRef(), key)); };
    in.errorAlert = [this](int32_t key, int32_t number) { ShowErrorNumber(key, number); };
    KalidorResultDocuments generation(in);
    resultDocumentIndex = 0;
    if (mode == kGenerateColoration)
        generation.GenerateColorationDocument();
    else
        generation.GenerateSeparationDocument(mode == kGenerateHybrid);
    resultDocumentIndex = generation.ResultDocumentIndex();
    // The kept view has served: its pixels went with the pass, the view goes now.
    if (reader && readerView >= 0)
        reader->DeleteView(readerView);
    readerView = -1;
    // A generation that made no document says why: a user's stop is a cancel, and a
    // failure already shown where it happened is not shown again.
    resultFailureShown = generation.FailureShown();
    // Finish looks at this code and at resultFailureShown: a cancel, or a failure that was already
    // shown, gets no further alert there.
    if (generation.Failure() == KalidorResultDocuments::kStoppedByUser)
        return psapi::kPSUserCanceledErr;
    return generation.Failure();
}

int32_t KalidorRun::GenerateSeparationDocument(bool hybrid)
{
    return MakeResultDocument(hybrid ? kGenerateHybrid : kGenerateSeparation);
}

int32_t KalidorRun::GenerateColorationDocument()
{
    return MakeResultDocument(kGenerateColoration);
}

// ---- the steps -----------------------------------------------------------------------------

CNewDataController* KalidorRun::Controller()
{
    // The shared controller of the plug-in's services comes first. Without one the run makes its
    // own at the first request and returns the same one afterwards, so that the objects built by
    // the different steps work with one controller.
    if (PluginServices* services = m_plugin.Services())
        if (CNewDataController* controller = services->DataController())
            return controller;
    if (!m_ownController)
        m_ownController = std::make_unique<CNewDataController>();
    return m_ownController.get();
}

std::vector<std::string> KalidorRun::ChannelNames() const
{
    std::vector<std::string> names;
    for (const PSChannelInfo& channel : channelList)
        names.push_back(WithoutEncodingMark(channel.name));
    return names;
}

void KalidorRun::ReadDocument()
{
    char16_t title[256] = {};
    CHECK_STEP(PSGetDocumentTitle(title, 256));
    documentTitle = tvrk::base::Utf::Utf16ToUtf8(title);
    // The title can grow in UTF-8: 200 characters of three bytes each make 600 bytes. It is
    // therefore cut to a length of at most 255 bytes, which Utf8Cut picks.
    documentTitle.resize(tvrk::base::Utf::Utf8Cut(documentTitle, 255));
    // Another open document may have the same title: the target's ID tells them apart.
    int32_t documentID = 0;
    CHECK_STEP(PSGetDocumentID(&documentID));
    documentIndex = PSFindDocumentByTitleAndID(documentTitle.c_str(), documentID);
    if (documentIndex == -1)
        throw NException("the document of the run is not open", kResultParameter);
    // PSReadDocumentInfo is not told which document to read, so the global index is set first.
    gCurrentDocumentIndex = documentIndex;
    CHECK_STEP(PSReadDocumentInfo(documentInfo));
}

bool KalidorRun::DocumentIsUsable()
{
    // Returning false means that the user has been told why or has declined to go on; Execute then
    // ends with 0 and no error. Mode and depth are checked before the lists are read, so a
    // document refused here has no layer state to restore.
    if (documentInfo.mode != kRGBMode) {
        ShowMessage(kalidor_keys::kNotRGB);
        return false;
    }
    if (documentInfo.depth != 8) {
        ShowMessage(kalidor_keys::kNot8Bits);
        return false;
    }
    CHECK_STEP(PSGetLayerListEx(documentInfo.layerCount, layerList));
    // Set as soon as the layer list is in, before the steps that can still fail or refuse the
    // document, because CleanUp restores the layer locks only when this flag is set.
    m_layersRead = true;
    CHECK_STEP(PSGetChannelList(documentInfo.channelCount, channelList));
    int32_t targets = 0;
    bool otherKind = false;
    for (const PSLayerInfo& layer : layerList) {
        if (!layer.targeted)
            continue;
        ++targets;
        otherKind = otherKind || layer.kind != kPixelLayer;
    }
    // The question about other layer kinds comes before the count of targets, so with two targets,
    // one of them no pixel layer, both texts can appear in turn. A document with a layer count of
    // 0 passes without a target.
    if (otherKind && AskQuestion(kalidor_keys::kTargetNotPixelLayer) != 1)
        return false;
    if (documentInfo.layerCount != 0 && targets != 1) {
        ShowMessage(kalidor_keys::kNotOneTargetLayer);
        return false;
    }
    return true;
}

void KalidorRun::OpenProgress()
{
    progress = std::make_unique<CommandProgress>(m_plugin.PluginRef(),
                                                 CommandProgress::Windows::kOverWorkspaceWithLogo,
                                                 CommandProgress::Showing::kWhenAsked);
}

void KalidorRun::ReadColorSettings()
{
    CHECK_STEP(ReadWorkingProfiles(workingRGB, workingCMYK, workingLab));
    SetRampMode(kRampMode);
    SetRampCurvePower(kRampCurvePower);
}

void KalidorRun::ReadSourceProfile()
{
    // Cleared first, so a document without a profile, or with one that cannot be read, ends with
    // the flag false. That is no failure; BuildChains then leaves the reader's source profile
    // unset. A profile that was read also goes into the profile list, as later steps refer to it
    // by space and name.
    sourceProfile.Reset();
    hasEmbeddedProfile = false;
    std::vector<uint8_t> bytes;
    CHECK_STEP(TvrkRdWrRsrcCaller::ReadDocumentProfile(bytes));
    TProfileEntry entry;
    if (!bytes.empty() && GetProfileInfoFromBuffer(bytes.data(), uint32_t(bytes.size()), entry, nullptr)) {
        sourceProfile = entry;
        AddProfileToList(entry, false);
        hasEmbeddedProfile = true;
    }
}

void KalidorRun::PrepareSeparation()
{
    // A separation without a name takes the title without its extension: "Shirt.psd" gives
    // "Shirt", while ".psd" stays whole because its dot comes first. SetName gets a Pascal string,
    // the length in the first byte and the text after it, here 5 and then "Shirt". The cut to 255
    // keeps the length within that one byte.
    if (separation->Name().empty()) {
        std::string name = documentTitle;
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos && dot != 0)
            name.resize(dot);
        name.resize(tvrk::base::Utf::Utf8Cut(name, 255));
        std::vector<uint8_t> pascal(name.size() + 1);
        pascal[0] = uint8_t(name.size());
        std::memcpy(pascal.data() + 1, name.data(), name.size());
        separation->SetName(pascal.data());
    }
    if (hasEmbeddedProfile)
        separation->SetColorSpace(sourceProfile.m_space, sourceProfile.m_name.c_str());
    for (int32_t i = 0; i < separation->GetCount(); ++i) {
        CSeparationItem* item = separation->GetSepItem(i);
        item->RemoveMarks(1);
        for (int32_t f = 0; f < item->GetCount(); ++f)
            item->GetFilter(f)->RemoveMarks(1);
    }
    separation->RebindChannelFilters(ChannelNames(), channelOffset);
    separation->ResetForwardSeparationLinks();
    // The snapshot is taken last, after the name, marks, channel bindings and links are settled,
    // so that these preparations do not count as a change in SeparationChangedSinceLoad.
    separationSnapshot.assign(size_t(std::max(separation->GetStreamSize(), 0)), 0);
    int32_t written = 0;
    CHECK_STEP(separation->WriteToStream(separationSnapshot.data(), &written));
    separationSnapshot.resize(size_t(written));
}

void KalidorRun::BuildChains()
{
    CNewDataController* controller = Controller();
    const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
    // The three chains share one reader and are given the address of the run's one pixelInfo.
    // Stages are handed over as plain pointers while the run keeps the ownership, so a stage must
    // not be freed or replaced while a chain still uses it.
    mainChain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &pixelInfo);
    histogramChain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &pixelInfo);
    indexedChain = std::make_unique<CPILayerFilterCTNR>(ports, controller, &pixelInfo);

    reader = std::make_unique<CPILayerReader>(ports, controller);
    reader->SetRepeatInfo(repeatInfo);
    reader->SetRepeatDisplay(repeatDisplay);
    if (hasEmbeddedProfile)
        reader->SetSourceProfile(sourceProfile.m_space, sourceProfile.m_name.c_str());
    // The order of these calls fixes the order of the stages. In the main chain the reader alone
    // starts active; the stages after it are added switched off, and their indexes are kept
    // because the generation addresses them by position.
    AddStage(*mainChain, reader.get(), true);
    preKalidorStage = std::make_unique<CPILayerPreKalidor>(ports, controller);
    preKalidorIndex = AddStage(*mainChain, preKalidorStage.get(), false);
    kalidorStage = std::make_unique<CPILayerKalidor>(ports, controller, separation.get());
    kalidorIndex = AddStage(*mainChain, kalidorStage.get(), false);
    sepCurveStage = std::make_unique<CPILayerSepCurve>(ports, controller);
    // The message carries the curve path as plain text, which is empty when the preferences hold
    // no path. The const_cast is needed because the message value is not const.
    sepCurveStage->ListenToMessage(StageMessages::kLoadCurve, const_cast<char*>(productionCurvePath.c_str()));
    sepCurveIndex = AddStage(*mainChain, sepCurveStage.get(), false);
    const NProfile profile(NString(sourceProfile.m_name), colorManagementOption, nullptr);
    sepColorationStage =
        std::make_unique<CPILayerSepNColoration>(ports, controller, separation.get(), profile);
    sepColorationIndex = AddStage(*mainChain, sepColorationStage.get(), false);

    histogramFilter = std::make_unique<CHistogramHSLBIF>();
    // The histogram adds each tile's counts in, in any order: its tiles go at once.
    histogramStage = std::make_unique<CPILayerBandFilterItem>(ports, controller, histogramFilter.get());
    AddStage(*histogramChain, reader.get(), true);
    AddStage(*histogramChain, histogramStage.get(), true);

    indexedFilter = std::make_unique<CSeparationColorIndexedIF>(true);
    indexedStage = std::make_unique<CPILayerFilterItem>(ports, controller, indexedFilter.get());
    AddStage(*indexedChain, reader.get(), true);
    AddStage(*indexedChain, indexedStage.get(), true);
}

int32_t KalidorRun::AddStage(CPILayerFilterCTNR& chain, CPILayerFilter* stage, bool active)
{
    // The chain answers with the position of the stage, and a negative one means that it was not
    // taken. Activation goes by that position, so it is checked first.
    const int32_t index = chain.AddStage(stage);
    if (index < 0)
        throw NException("the chain takes no further stage", psapi::kPSMemFullErr);
    chain.SetStageActiveAt(active, index);
    return index;
}

// Runs rect through a chain as one view: PullPixels passes the request in, DescribeSource yields
// the total for the progress, and ProcessInTileRows does the work row by row. The result stays in
// the filter behind analysisStage, from where the caller fetches it.
void KalidorRun::RunPass(CPILayerFilterCTNR& chain, CPILayerFilterItem& analysisStage, const VRect& rect,
                         double scale, bool keepReaderView)
{
    chainHandle = chain.AddView(nullptr, -2);
    if (chainHandle < 0) {
        chainHandle = -1;
        throw NException("the chain takes no further view", psapi::kPSMemFullErr);
    }
    // This stays false until the pass has gone through, so an exception on the way closes the view
    // in the whole chain. When it is true the view is deleted stage by stage except in the reader,
    // whose pixels stay under the handle saved in readerView. It is declared before the guard
    // because the guard reads it while being destroyed.
    bool keep = false;
    const tvrk::base::ScopeGuard close([&chain, &keep, this] {
        if (!keep)
            chain.DeleteView(chainHandle);
        else
            for (int32_t i = 0; i < chain.GetStageCount(); ++i)
                if (CPILayerFilter* stage = chain.GetStage(i); stage != reader.get())
                    stage->DeleteView(chainHandle);
        chainHandle = -1;
    });
    ChannelSelection request{};
    request.mode = pixelInfo.mode;
    request.mask[kChannelListComposite] = 0x7;
    bool changed = false;
    bool computed = false;
    CHECK_STEP(
        chain.PullPixels(rect, rect, request, pixelInfo.mode, scale, &pixelInfo, 8, &changed, chainHandle));
    // A count and a total of 0: the chain sums the stages' pixels and reports each tile
    // to the current progress receiver.
    double done = 0, total = 0;
    // Of the pass only the analysis's parameters are kept, and the reader's view: the
    // analysis's own pixels are done with once it has made them, so the pass goes a row of
    // its tiles at a time and gives each row back instead of holding the whole image.
    const CPILayerView* rowsOf = analysisStage.GetViewList()->GetView(chainHandle);
    if (!rowsOf)
        throw NException("the analysis has no view", psapi::kPSNilHandleErr);
    // DescribeSource fills five results, of which the total alone is used afterwards.
    VRect unused{};
    ChannelSelection source = EmptyChannelSelection();
    int32_t sourceMode = 0;
    double sourceScale = 0;
    CHECK_STEP(chain.DescribeSource(&unused, &source, &sourceMode, &sourceScale, &total, rect, request,
                                    pixelInfo.mode, scale, pixelInfo, chainHandle));
    ChannelSelection defaults = pixelInfo;
    CHECK_STEP(ProcessInTileRows(
        chain, *rowsOf, rect, defaults, &computed, &done, &total, chainHandle,
        [&](const VRect&) { return analysisStage.ReleaseViewTiles(chainHandle); }, TilesPerStepForWorkers()));
    if (keepReaderView) {
        // An earlier kept view is deleted before the new handle takes its place, so that the run
        // does not lose track of it.
        if (readerView >= 0)
            reader->DeleteView(readerView);
        readerView = chainHandle;
        keep = true;
    }
}

void KalidorRun::ComputeHistograms()
{
    // The histograms are counted on a reduced image; the rectangle and the scale come from one
    // call of AnalysisRect because RunPass needs the two to match. Reset comes before the pass, so
    // that counts of an earlier one are not added to.
    double scale = 1.0;
    const VRect rect = AnalysisRect(int32_t(documentInfo.width), int32_t(documentInfo.height), &scale);
    histogramFilter->Reset();
    RunPass(*histogramChain, *histogramStage, rect, scale);
    if (const auto* result = static_cast<const THistogramHSLB*>(histogramFilter->GetParameters()))
        analysis.histograms = *result;
}

void KalidorRun::ComputeIndexedColors()
{
    // Full size at scale 1, unlike the histograms, and with the reader's view kept:
    // MakeResultDocument passes that view on to the generation through readerView and deletes it
    // afterwards.
    const VRect rect{0, 0, int32_t(documentInfo.height), int32_t(documentInfo.width)};
    // The generation reads the same pixels at the same scale.
    RunPass(*indexedChain, *indexedStage, rect, 1.0, true);
    if (const auto* result = static_cast<const SepIndexedParams*>(indexedFilter->GetParameters()))
        analysis.indexed = *result;
}

void KalidorRun::BuildPaletteLists()
{
    const SepIndexedParams& colors = analysis.indexed;
    // The clamp keeps the loop within the palette's limit whatever count the analysis reports; a
    // count of 0 leaves both lists empty.
    const int32_t count = std::clamp(colors.paletteCount, 0, int32_t(CSeparationColorIndexedIF::kPaletteMax));
    CColorIndexedItem item(Controller(), nullptr);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t r = colors.red[i], g = colors.green[i], b = colors.blue[i];
        const uint8_t bytes[4] = {r, g, b, 0};
        item.SetColorBytes(bytes);
        // The index is the middle between the largest and the smallest component: red 200, green
        // 100 and blue 50 give (200 + 50) / 2 = 125. The sum is made in int, so 255 + 255 does not
        // overflow a byte before the halving.
        item.SetIndex((std::max({r, g, b}) + std::min({r, g, b})) / 2);
        item.SetThreshold(0);
        item.SetStep(1);
        item.SetGain(1);
        item.SetIntensity(100);
        if (!paletteList->NewItem(&item) || !intensityList->NewItem(&item))
            throw NException("no memory for the palette and intensity lists", psapi::kPSMemFullErr);
    }
    paletteList->Sort();
    intensityList->Sort();
}

void KalidorRun::BuildPreviews()
{
    CNewDataController* controller = Controller();
    sourcePreview = std::make_unique<CPIPreviewComponentCTNR>(controller);
    separationPreview = std::make_unique<CPIPreviewComponentCTNR>(controller);
    // Positions in this table have to match those in the two code tables: entry k there replaces
    // the code of event k here, so neither may hold more than five entries. Events past the end of
    // a shorter table are left as they are.
    static constexpr std::array<int32_t, 5> kEvents = {
        CPIEyedropperComponent::kSampleCode, CPIEyedropperComponent::kDownCode,
        CPIEyedropperComponent::kDragCode, CPIEyedropperComponent::kUpCode,
        CPIEyedropperComponent::kDoubleClickCode};
    for (CPIPreviewComponentCTNR* preview : {sourcePreview.get(), separationPreview.get()}) {
        auto onReader = std::make_unique<CPIEyedropperComponent>();
        onReader->SetStage(reader.get());
        for (size_t k = 0; k < kSourceDropperCodes.size(); ++k)
            onReader->ReplaceMessageCode(kEvents[k], kSourceDropperCodes[k]);
        auto onSeparation = std::make_unique<CPIEyedropperComponent>();
        onSeparation->SetStage(kalidorStage.get());
        for (size_t k = 0; k < kSeparationDropperCodes.size(); ++k)
            onSeparation->ReplaceMessageCode(kEvents[k], kSeparationDropperCodes[k]);
        if (preview->AddComponent(onReader.get(), false, true) < 0 ||
            preview->AddComponent(onSeparation.get(), false, true) < 0)
            throw NException("the preview takes no further component", psapi::kPSMemFullErr);
        // The previews are given plain pointers, and the run keeps the eyedroppers in this vector
        // so that they live on after the loop.
        eyedroppers.push_back(std::move(onReader));
        eyedroppers.push_back(std::move(onSeparation));
    }
}

void KalidorRun::LoadPictures()
{
    selectPicture.reset(GetPluginImage(kSelectPicture, "png"));
    // The panel globals read the screen: without a display the dark pictures serve.
    std::optional<GlobalsADMItem> globals;
    if (HasToolkitDisplay())
        globals.emplace();
    const int32_t brightness = globals ? GetPanelBrightness() : 0;
    // Levels 2 and 3 take the light gray padlocks, other levels the dark ones.
    const bool light = brightness == 2 || brightness == 3;
    padlockClosed.reset(GetPluginImage(light ? "PadlockClose_lightGray" : "PadlockClose_darkGray", "png"));
    padlockOpen.reset(GetPluginImage(light ? "PadlockOpen_lightGray" : "PadlockOpen_darkGray", "png"));
}

void KalidorRun::BuildLayouts()
{
    CNewDataController* controller = Controller();
    // Layout 0 is for separations, 1 for their filters, 2 and 3 for indexed colours. The last two
    // start from the same template, but the selection icon is added to layouts[3] alone.
    const Template kinds[4] = {Template::Separation, Template::SeparationFilter, Template::IndexedColor,
                               Template::IndexedColor};
    for (size_t i = 0; i < layouts.size(); ++i) {
        layouts[i] = std::make_unique<CLayout>(controller, nullptr);
        CHECK_STEP(layouts[i]->ParseTemplate(LayoutTemplate(kinds[i]), nullptr));
    }
    CLayoutBody* body = layouts[3]->GetBody();
    if (!body)
        throw NException("the layout template has no body", psapi::kPSNilHandleErr);
    auto icon = std::make_unique<CLayoutIconItem>(controller, body);
    icon->SetName(kSelectIconName);
    icon->SetIcon(selectPicture.get());
    // Centred in the cell, at 72 units to the inch.
    const int32_t width = int32_t(body->GetWidth(1.0));
    const int32_t height = int32_t(body->GetHeight(1.0));
    // In a body 15 units wide the left edge is 15 / 2 - 1 = 6, so the icon of 3 units covers 6 to
    // 9 and leaves 6 on either side. With an even size such as 16 it sits at 7 and leaves 6 on the
    // right.
    icon->SetLeft(width / 2 - 1, 1.0);
    icon->SetTop(height / 2 - 1, 1.0);
    icon->SetWidth(3, 1.0);
    icon->SetHeight(3, 1.0);
    // The plain pointer is taken before release gives the icon over to the body, and it is valid
    // as long as the icon stays there. The icon was given selectPicture above, so LoadPictures has
    // to run before this method.
    selectIcon = icon.get();
    body->AddChild(icon.release());

    // The fills are given the separation and the two lists by pointer, so these must exist
    // beforehand and stay in place while the fills are in use.
    separationFill = std::make_unique<CLayoutFillFromSeparation>(separation.get());
    sepItemFill = std::make_unique<CLayoutFillFromSepItem>();
    paletteFill = std::make_unique<CLayoutFillFromColorIndexedList>(paletteList.get());
    intensityFill = std::make_unique<CLayoutFillFromColorIndexedIntensityList>(intensityList.get());
}

void KalidorRun::MakeResultNames()
{
    static constexpr const char* kPrefixes[3] = {"S-", "H-", "C-"};
    for (size_t i = 0; i < resultNames.size(); ++i)
        resultNames[i] = ResultName(kPrefixes[i], documentTitle);
    resultDocumentIndex = 0;
}

int32_t KalidorRun::Generate()
{
    switch (m_plugin.GetGenerationMode()) {
    case kGenerateColoration:
        return GenerateColorationDocument();
    case kGenerateHybrid:
        return GenerateSeparationDocument(true);
    default:
        return GenerateSeparationDocument(false);
    }
}

int32_t KalidorRun::Finish()
{
    // Without the dialog the generation runs at once and its status goes through the step check.
    // The separation is not stored back, as there was no editor to change it.
    if (m_plugin.PlayOption() != KalidorAutoPlugin::kPlayWithDialog) {
        CHECK_STEP(Generate());
        return 0;
    }
    switch (RunMainDialog()) {
    case kDialogOK:
        StoreSeparationInDocument();
        return 0;
    case kDialogCancel:
        return psapi::kPSUserCanceledErr;
    case kDialogMake: {
        // Stored before the generation, so the edited separation has gone to the document even
        // when making the result fails or is stopped. The method returns 0 in those cases too, and
        // a failure not yet shown is told by the alert below.
        StoreSeparationInDocument();
        const int32_t result = Generate();
        if (result != 0 && result != psapi::kPSUserCanceledErr && !resultFailureShown)
            ShowErrorNumber(m_plugin.GetGenerationMode() == kGenerateSeparation
                                ? kalidor_keys::kMakeSeparationFailed
                                : kalidor_keys::kMakeColorationFailed,
                            result);
        return 0;
    }
    default:
        return 0;
    }
}

int32_t KalidorRun::Execute()
{
    // The clean-up runs however the command ends; what it throws is the caller's result.
    const CommandOpening opening({.alertTitle = KalidorAutoPlugin::kProductName,
                                  .release = [this] { Release(); },
                                  .cleanUp = [this] { CleanUp(); },
                                  .rulerUnits = &rulerUnits,
                                  .readDocument =
                                      [this] {
                                          ReadDocument();
                                          return DocumentIsUsable();
                                      }});
    // A refused document is no error: the user has already answered or seen why, and 0 ends the
    // command. The clean-up given to the opening still runs on this return.
    if (!opening.DocumentUsable())
        return 0;
    CHECK_STEP(TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &pixelInfo));
    channelOffset = ChannelOffset(pixelInfo);
    productionCurvePath = kalidor_prefs::GetProductionCurvePath();
    colorManagementOption = 1;
    OpenProgress();
    ReadColorSettings();
    ReadSourceProfile();

    std::string folder = GetAutosaveFolder(kFamilyFolder, kAutosaveFolder, true);
    // When the documents folder cannot be used, the autosave goes beside the plug-in's own file.
    // If that is not known either, the folder stays empty and SetAutosavePath leaves the run
    // without an autosave.
    if (folder.empty()) {
        SPPlatformFileSpecification plugin{};
        if (QueryPluginFile(m_plugin.PluginRef(), plugin) == 0 && plugin.path[0])
            folder = WithSeparator(std::filesystem::path(plugin.path).parent_path().string());
    }
    // From here the order is fixed: the document's separation is read, an autosave may replace its
    // items, and PrepareSeparation then clears marks and binds channels for whichever was taken.
    // The marked list and the stages made afterwards are given this object's address.
    separation = std::make_unique<CSeparation>(Controller());
    ReadDocumentSeparation();
    // A replay without dialogs keeps the document's separation and touches no autosave
    // file: nobody could answer the question, and the file may be another run's.
    if (m_plugin.PlayOption() == KalidorAutoPlugin::kPlayWithDialog) {
        SetAutosavePath(folder, documentTitle);
        OfferAutosaveRecovery(nullptr);
    } else {
        SetAutosavePath({}, {});
    }
    PrepareSeparation();

    separationMarked = std::make_unique<CSeparationMarked>(separation.get());
    paletteList = std::make_unique<CColorIndexed>(Controller());
    intensityList = std::make_unique<CColorIndexed>(Controller());
    paletteMarked = std::make_unique<CColorIndexedMarked>(paletteList.get());
    intensityMarked = std::make_unique<CColorIndexedMarked>(intensityList.get());
    BuildChains();

    ComputeHistograms();
    // Hue runs in a circle, so entries 255 and 0 are neighbours and the table is smoothed across
    // its ends. The other three tables stop at both ends.
    SmoothHistogram(analysis.histograms.hue, 256, true);
    SmoothHistogram(analysis.histograms.saturation, 256, false);
    SmoothHistogram(analysis.histograms.lightness, 256, false);
    SmoothHistogram(analysis.histograms.brightness, 256, false);
    // Only the main dialog and the palette lists it shows read the document's palette:
    // a run without the dialog leaves the quantiser out, and the generation reads the
    // pixels itself.
    if (m_plugin.PlayOption() == KalidorAutoPlugin::kPlayWithDialog) {
        // The window is optional: without a display, or when it cannot be created, the relay is
        // given a null pointer.
        std::unique_ptr<ProgressDialog> window;
        if (HasToolkitDisplay()) {
            window = std::make_unique<ProgressDialog>();
            if (!window->Create(m_plugin.PluginRef(), nullptr, kProgressDialogID, 0, 0, nullptr))
                window.reset();
        }
        HostProgressRelay indexed(window.get());
        indexed.SetMessageText("");
        indexed.ShowProgress();
        // Declared after the relay, so it is destroyed first and takes the relay off as current
        // receiver before the relay itself goes, also when the analysis throws.
        const ProgressScope scope(&indexed);
        ComputeIndexedColors();
        indexed.HideProgress();
    }
    // Added after its own pass and switched off, so it stands behind the coloration stage. This is
    // done without the dialog as well, so the index handed to the generation is the same in both
    // cases.
    indexedIndex = AddStage(*mainChain, indexedStage.get(), false);
    BuildPaletteLists();
    BuildPreviews();
    // The pictures and the list layouts are the main dialog's alone: decoding and parsing
    // them is left out of a run without it.
    if (m_plugin.PlayOption() == KalidorAutoPlugin::kPlayWithDialog) {
        LoadPictures();
        BuildLayouts();
    }
    MakeResultNames();
    return Finish();
}

void KalidorRun::CleanUp() noexcept
{
    try {
        DeleteAutosaveFile();
        // The layer locks and the channel visibility are put back only if DocumentIsUsable got as
        // far as reading the layers. The method is noexcept, so an exception that got past the
        // handler below would end the program.
        if (m_layersRead) {
            PSRestoreLayerLocks(layerList);
            PSApplyChannelVisibility(ActionControlSuite(), DescriptorSuite(), ReferenceSuite(), ListSuite(),
                                     false, channelList);
        }
    } catch (...) {
        // The document stays as the command left it; the command's result stands.
        tvrk::LogBoundaryReason(tvrk::ReasonOf(std::current_exception(), "KalidorRun::CleanUp"));
    }
    // Outside the try, so the run's objects are freed even after a failed restore.
    Release();
}

void KalidorRun::Release()
{
    // The run's progress receiver stops being the current one before anything it may
    // report on goes.
    progress.reset();
    m_layersRead = false;
    {
        // Taken out whole, then freed in the reverse of its declaration; the run keeps a
        // fresh state.
        KalidorRunState released(std::move(static_cast<KalidorRunState&>(*this)));
        // While the local still holds the old objects the run already has a fresh state, so code
        // reached from their destructors does not find pointers to objects half freed. The local
        // itself goes at the end of the block.
        static_cast<KalidorRunState&>(*this) = KalidorRunState();
    }
    // Freed after the state, because its lists, stages and previews were built with the pointer
    // that Controller returned. A repeated Release finds nothing left to free, which lets the
    // opening, CleanUp and the destructor all call it.
    m_ownController.reset();
}
