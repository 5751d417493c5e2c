#pragma once
// The data and the steps of one combination command, owned by the plug-in object: the
// target document's description and checks, the stored separation and its autosave
// file, the analysis of the image (hue, saturation, lightness and brightness histograms
// on an image reduced to at most 1024 pixels a side, the indexed colours at full size),
// the three layer filter chains (main, histogram, indexed colours), the palette lists,
// the previews' eyedroppers, the four layout templates, the pictures and the names of
// the result documents, and what the command then does: the main dialog, or the direct
// generation when the command is replayed without dialogs.
//
// Everything is reset when a command starts and released when it ends, also when a step
// throws: the state (KalidorRunState) is given up whole, its members going in the
// reverse of their declaration, users of an object before the object.
// Errors travel as thrown 32-bit codes.

#include "framework/cms/TProfileEntry.h"
#include "framework/filters/THistogramHSLB.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"
#include "framework/separation/CSeparationColorIndexedIF.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <cairo.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CColorIndexed;
class CColorIndexedMarked;
class CHistogramHSLBIF;
class CLayout;
class CLayoutFillFromColorIndexedIntensityList;
class CLayoutFillFromColorIndexedList;
class CLayoutFillFromSepItem;
class CLayoutFillFromSeparation;
class CLayoutIconItem;
class CNewDataController;
class CPIEyedropperComponent;
class CPILayerFilter;
class CPILayerFilterCTNR;
class CPILayerFilterItem;
class CPILayerKalidor;
class CPILayerPreKalidor;
class CPILayerReader;
class CPILayerSepCurve;
class CPILayerSepNColoration;
class CPIPreviewComponentCTNR;
class CSeparation;
class CSeparationMarked;
class KalidorAutoPlugin;
class CommandProgress;
class wxWindow;

// String keys of the run's alerts.
namespace kalidor_keys {
inline constexpr int32_t kNot8Bits = 16000;
inline constexpr int32_t kNotRGB = 16001;
inline constexpr int32_t kMakeSeparationFailed = 16002;
inline constexpr int32_t kMakeColorationFailed = 16003;
inline constexpr int32_t kNotOneTargetLayer = 16006;
inline constexpr int32_t kTargetNotPixelLayer = 16007;
// The document's separation was stored by a later version; ^1 is the version refused.
inline constexpr int32_t kStoredSeparationVersion = 16008;
inline constexpr int32_t kRecoverAutosave = 16391;
} // namespace kalidor_keys

// The analysis the filter view groups read: the histogram filter's result, then the
// indexed-colour filter's.
struct KalidorAnalysis
{
    THistogramHSLB histograms;
    SepIndexedParams indexed;
};

namespace tvrk::kalidor {

// A picture of the plug-in's package, given back when its holder goes.
struct PictureRelease
{
    void operator()(cairo_surface_t* picture) const;
};
using PluginPicture = std::unique_ptr<cairo_surface_t, PictureRelease>;

// An open file descriptor, closed when its holder goes.
class HeldFd
{
public:
    HeldFd() = default;
    explicit HeldFd(int fd) : m_fd(fd) {}
    HeldFd(HeldFd&& other) noexcept : m_fd(other.m_fd) { other.m_fd = -1; }
    HeldFd& operator=(HeldFd&& other) noexcept;
    HeldFd(const HeldFd&) = delete;
    HeldFd& operator=(const HeldFd&) = delete;
    ~HeldFd() { Close(); }
    int Get() const { return m_fd; }
    void Close();

private:
    int m_fd = -1;
};

} // namespace tvrk::kalidor

// Everything one command makes, declared so that what an object uses comes before it:
// members go in the reverse order, users before what they use (previews and chains
// before stages, stages and fills before the separation and the lists, the icon's
// layout before its picture). A fresh state is the state before any command.
struct KalidorRunState
{
    KalidorRunState();
    KalidorRunState(KalidorRunState&&) noexcept;
    KalidorRunState& operator=(KalidorRunState&&) noexcept;
    KalidorRunState(const KalidorRunState&) = delete;
    KalidorRunState& operator=(const KalidorRunState&) = delete;
    ~KalidorRunState();

    // ---- the target document -----------------------------------------------------------
    std::string documentTitle; // UTF-8, no mark, at most 255 bytes
    int32_t documentIndex = 0;
    PSDocumentInfo documentInfo;
    std::vector<PSLayerInfo> layerList;
    std::vector<PSChannelInfo> channelList;
    ChannelSelection pixelInfo{};
    int32_t channelOffset = -1;
    int32_t rulerUnits = 0;
    VRapport repeatInfo{};
    Repeat repeatDisplay{};

    // ---- colour ------------------------------------------------------------------------
    TProfileEntry sourceProfile; // the document's embedded profile, when hasEmbeddedProfile
    bool hasEmbeddedProfile = false;
    std::string workingRGB, workingCMYK, workingLab;
    std::string productionCurvePath;
    int32_t colorManagementOption = 0;
    KalidorAnalysis analysis{};

    // ---- the autosave file -------------------------------------------------------------
    std::string autosavePath;
    bool autosaveBusy = false;
    // The lock file of autosavePath, open while held.
    tvrk::kalidor::HeldFd autosaveLock;

    // ---- separation and lists ----------------------------------------------------------
    std::unique_ptr<CSeparation> separation;
    std::vector<uint8_t> separationSnapshot;
    std::unique_ptr<CColorIndexed> paletteList, intensityList;
    std::unique_ptr<CSeparationMarked> separationMarked;
    std::unique_ptr<CColorIndexedMarked> paletteMarked, intensityMarked;

    // ---- pictures, layouts and fills ---------------------------------------------------
    tvrk::kalidor::PluginPicture selectPicture;
    tvrk::kalidor::PluginPicture padlockClosed;
    tvrk::kalidor::PluginPicture padlockOpen;
    // "Separacion.lyt", "Filtro separacion.lyt" and two "Indexed Color" (the second with
    // the selection icon).
    std::array<std::unique_ptr<CLayout>, 4> layouts;
    CLayoutIconItem* selectIcon = nullptr; // in layouts[3]
    std::unique_ptr<CLayoutFillFromSeparation> separationFill;
    std::unique_ptr<CLayoutFillFromSepItem> sepItemFill;
    std::unique_ptr<CLayoutFillFromColorIndexedList> paletteFill;
    std::unique_ptr<CLayoutFillFromColorIndexedIntensityList> intensityFill;

    // ---- stages and chains -------------------------------------------------------------
    std::unique_ptr<CPILayerReader> reader;
    std::unique_ptr<CPILayerPreKalidor> preKalidorStage;
    std::unique_ptr<CPILayerKalidor> kalidorStage;
    std::unique_ptr<CPILayerSepCurve> sepCurveStage;
    std::unique_ptr<CPILayerSepNColoration> sepColorationStage;
    std::unique_ptr<CHistogramHSLBIF> histogramFilter;
    std::unique_ptr<CPILayerFilterItem> histogramStage;
    std::unique_ptr<CSeparationColorIndexedIF> indexedFilter;
    std::unique_ptr<CPILayerFilterItem> indexedStage;
    std::unique_ptr<CPILayerFilterCTNR> mainChain, histogramChain, indexedChain;
    // Positions of the stages in mainChain (-1 while a stage is not in it): reader,
    // pre-combination, combination, production curve, coloration, indexed colours.
    int32_t preKalidorIndex = -1, kalidorIndex = -1, sepCurveIndex = -1, sepColorationIndex = -1,
            indexedIndex = -1;
    int32_t chainHandle = -1;
    // The reader's view of the indexed-colour analysis, the whole document at 1:1, kept
    // for the generation to read through instead of reading the document again (-1: none).
    int32_t readerView = -1;

    // ---- dialog material ---------------------------------------------------------------
    std::vector<std::unique_ptr<CPIEyedropperComponent>> eyedroppers;
    std::unique_ptr<CPIPreviewComponentCTNR> sourcePreview, separationPreview;
    std::array<std::string, 3> resultNames; // "S-", "H-", "C-" + title
    int32_t resultDocumentIndex = 0;
    bool resultFailureShown = false; // the last generation's failure was alerted where it happened
    // The run's progress windows (when there is a display), made hidden until the work
    // shows its progress, and its receiver: the progress window and the host's own
    // progress display, current for as long as the run lasts.
    std::unique_ptr<CommandProgress> progress;
};

// The run's state is its own: the run sets it, the dialogs and the generation read it
// (State), and a run of the tests' own kind reaches it as a subclass.
class KalidorRun : protected KalidorRunState
{
public:
    static constexpr int32_t kRGBMode = 0x52474243; // 'RGBC'
    static constexpr int32_t kPixelLayer = 1;
    // The largest repeat the run reads from a document, in pixels a side.
    static constexpr int32_t kRepeatSizeLimit = 300000;
    // The histograms are computed on an image no larger than this a side.
    static constexpr int32_t kAnalysisSizeLimit = 1024;
    // Answers of the main dialog.
    static constexpr int32_t kDialogOK = 1;
    static constexpr int32_t kDialogCancel = 2;
    static constexpr int32_t kDialogMake = 36;
    // Message numbers of the previews' eyedroppers: on the reader for its sample, down,
    // drag, up and double-click events, on the combination stage for the first four.
    static constexpr std::array<int32_t, 5> kSourceDropperCodes = {16240, 16241, 16242, 16243, 16244};
    static constexpr std::array<int32_t, 4> kSeparationDropperCodes = {16245, 16246, 16247, 16248};
    static constexpr const char* kSelectIconName = "SeparationSelect";
    static constexpr const char* kSelectPicture = "16020";

    // The layout templates of the dialogs' list views, as parsed (with their zero byte).
    enum class Template { Separation, SeparationFilter, IndexedColor };
    static const std::string& LayoutTemplate(Template which);

    explicit KalidorRun(KalidorAutoPlugin& plugin);
    virtual ~KalidorRun();
    KalidorRun(const KalidorRun&) = delete;
    KalidorRun& operator=(const KalidorRun&) = delete;

    // The whole command: 0 when it completed or a document check stopped it, -128 when
    // the user cancelled; errors are thrown as 32-bit codes. Releases everything
    // however it ends.
    int32_t Execute();
    // Frees what a command made, users before what they use, and leaves the state as
    // before any command (the autosave file stays, its lock is given up); harmless when
    // nothing is held.
    void Release();

    // ---- computations ----------------------------------------------------------------
    // Count of the composite channels before the transparency channel when the
    // selection has one (bit 0 of its second list), else -1.
    static int32_t ChannelOffset(const ChannelSelection& selection);
    // Triangular smoothing over seven bins (weights 0.25 .. 1 .. 0.25), wrapping at the
    // ends when circular, else leaving out the bins past an end from both sums.
    static void SmoothHistogram(double* values, int32_t count, bool circular);
    // The rectangle the histograms are computed on, and its scale: both sides scaled
    // by min(m / width, m / height) with m = min(width, height, 1024), each at least one
    // pixel.
    static VRect AnalysisRect(int32_t width, int32_t height, double* scale);
    // prefix + title as a document name: without the title's extension, or its first
    // 63 bytes when the whole is 64 bytes or longer (cut on a character boundary).
    static std::string ResultName(const char* prefix, const std::string& title);
    // The autosave file name of a document title: one file-name component (separators
    // and NUL replaced) with its extension replaced by "spt"; empty for a title that
    // names no file ("", "." or "..").
    static std::string AutosaveFileName(const std::string& title);

    // ---- folders and the autosave file -------------------------------------------------
    // The user's documents folder followed by name and a separator, made when missing
    // with create; empty on any failure.
    static std::string GetFamilyDocumentsFolder(const std::string& name, bool create);
    static std::string GetAutosaveFolder(const std::string& family, const std::string& name, bool create);
    // Takes the autosave file of the title in the folder for this run: the first of
    // "title.spt", "title 2.spt", "title 3.spt"... whose lock no other live run holds.
    // The lock (a "*.lock" file beside it) is held until DeleteAutosaveFile, so that two
    // runs on documents of the same title never read or write each other's separation.
    // Empty when no name is free.
    void SetAutosavePath(const std::string& folder, const std::string& title);
    // Asks whether to recover the run's autosave file when there is one (left by a run
    // that ended without its clean-up); on yes the separation is loaded from it.
    void OfferAutosaveRecovery(wxWindow* parent);
    // Saves the separation to the autosave file unless a save is running.
    void SeparationAutosave();
    // Deletes the run's autosave file and gives its lock up.
    void DeleteAutosaveFile();
    bool SeparationChangedSinceLoad() const;

    // ---- the analysis ------------------------------------------------------------------
    void ComputeHistograms();
    void ComputeIndexedColors();

    // ---- the document's stored data and the results ------------------------------------
    // The repeat description, its display settings and the separation stored in the
    // document ('Sep ' 1). A stored separation of a version this one cannot read ends
    // the run with an alert naming the version, before anything could write over it.
    void ReadDocumentSeparation();
    virtual void StoreSeparationInDocument();
    virtual int32_t GenerateSeparationDocument(bool hybrid);
    virtual int32_t GenerateColorationDocument();

    // A picture of the plug-in's package ("images/<name>.<type>"), or null.
    cairo_surface_t* GetPluginImage(const char* name, const char* type) const;
    static void ReleasePluginImage(cairo_surface_t* picture);

    KalidorAutoPlugin& Plugin() const { return m_plugin; }
    // What the run read and built, to read: the objects it holds are there to be worked
    // on (the separation, the stages, the lists), the members are the run's to set.
    const KalidorRunState& State() const { return *this; }
    // The data controller the run's objects and the dialogs' panes live on.
    CNewDataController* Controller();
    // The document's channel names, unmarked.
    std::vector<std::string> ChannelNames() const;

protected:
    // What talks to the user; the tests replace them.
    virtual void ShowMessage(int32_t key);
    virtual int32_t AskQuestion(int32_t key);
    virtual bool AskYesNo(int32_t key, wxWindow* parent);
    virtual void ShowErrorNumber(int32_t key, int32_t number);
    // The alert of a stored record of a later version (ShowRecordVersionAlert).
    virtual void ShowRecordVersionError(int32_t key, uint32_t version);
    // The main dialog: 1 OK, 2 Cancel, 36 Make.
    virtual int32_t RunMainDialog();

private:
    bool DocumentIsUsable();
    void ReadDocument();
    void ReadColorSettings();
    void ReadSourceProfile();
    void PrepareSeparation();
    void BuildChains();
    void BuildPaletteLists();
    void BuildPreviews();
    void LoadPictures();
    void BuildLayouts();
    void MakeResultNames();
    int32_t Finish();
    int32_t Generate();
    // The result document of a generation mode from the main chain ('MSep', 'MHyb',
    // 'MCol'); 0 also after a failure the generation reported itself.
    int32_t MakeResultDocument(uint32_t mode);
    void OpenProgress();
    static int32_t AddStage(CPILayerFilterCTNR& chain, CPILayerFilter* stage, bool active);
    // Prepares and runs one pass of a chain over rect at scale, a row of the analysis
    // stage's tiles at a time, each row given back once made.
    // keepReaderView: the reader's view outlives the pass as readerView.
    void RunPass(CPILayerFilterCTNR& chain, CPILayerFilterItem& analysisStage, const VRect& rect,
                 double scale, bool keepReaderView = false);
    void CleanUp() noexcept;

    KalidorAutoPlugin& m_plugin;
    std::unique_ptr<CNewDataController> m_ownController;
    bool m_layersRead = false;
};
