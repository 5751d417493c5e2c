#pragma once
// The multicoloration page set-up (dialog 16040): the designer lays out a sheet of the
// current design (page size from the paper popup or typed, orientation, a grid of up to
// 100 x 100 cells with gaps, the part of the design each cell shows, the colour samples
// beside the cells, which coloration goes into which cell) and makes it as a new
// document, files on disk or RIP jobs. The preview on the right shows the sheet through
// the card layer as it will be made.
//
// The dialog owns the settings record and the sheet layout, and listens to the paper
// popup (18201), the size and options dialogs (16041, 16042) and the cell selector of
// the preview (18256 to 18258). Ok stores the settings (the preferences, then the
// document's 'mccf'); Cancel and the close box store nothing.
//
// What it needs of the host, the RIP and the file system goes through SheetDialogHooks,
// each with a default the opener keeps unless it has its own (tests, headless runs).

#include "framework/panes/CommanderDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/dialogs/CardOutput.h"
#include "plugins/colorations/dialogs/MulticolorationOutputChoices.h"
#include "plugins/colorations/dialogs/MulticolorationSheetCard.h"
#include "plugins/colorations/dialogs/MulticolorationSheetLayout.h"
#include "plugins/colorations/dialogs/MulticolorationSheetRun.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CLayout;
class CNewDataController;
class CPICardSelectorComponent;
class CPILayerCard;
class CPILayerFilterCTNR;
class CPIPreviewComponentCTNR;
class CheckBoxPane;
class NColorationMarked;
class NColorations;
class PopupPagSetupPane;
struct PSChannelPortsSuite3;
class PopupPane;
class PreviewGroup3;
class PushButtonPane;
class RadioButtonPane;
class wxControl;
class wxTimer;
class NDrawer;

inline constexpr int32_t kSheetDialogID = 16040;
// The paper popup's entry of the selection.
inline constexpr int32_t kSheetSelectionPageText = 16111;
inline constexpr int32_t kSheetErrorText = 16001;
inline constexpr int32_t kSheetReplaceQuestion = 16015;
inline constexpr int32_t kSheetLayoutErrorText = 16957;
inline constexpr int32_t kSheetPageMessage = 18201;
inline constexpr int32_t kSheetCellSelected = 18256;
inline constexpr int32_t kSheetCellCleared = 18257;
inline constexpr int32_t kSheetCellDoubleClicked = 18258;
inline constexpr int32_t kSheetResizeMessage = 18102;
inline constexpr int32_t kSheetRefreshMessage = 17851;

// The host, the RIP and the file system as the dialog reaches them.
struct SheetDialogHooks
{
    // The target document's title, and the 1-based index of the open document with a
    // title (-1 none).
    std::function<std::string()> targetTitle;
    std::function<int32_t(const std::string& title)> findDocument;
    // The opener's two layers: hidden while the dialog is open, shown again after.
    std::function<void(bool hide)> openerLayers;
    // The RIP settings registered (their names in order), whether the RIP monitor program
    // exists, and its name without extension.
    std::vector<std::string> ripSettings;
    bool ripMonitorExists = false;
    std::string ripMonitorName = "jovRipMonitor";
    // The job path for a name in the jobs folder of a RIP setting: 0 or the code.
    std::function<int16_t(int32_t setting, const std::string& name, std::string& jobPath)> chooseJobPath;
    // The sheet as it stands exported as a job of the setting at the path: 0 or the code.
    std::function<int16_t(int32_t setting, const std::string& jobPath)> exportJob;
    // The folder browser: 0 with the folder chosen, anything else cancelled.
    std::function<int16_t(std::string& folder)> browseFolder;
    // The layout file chooser (types "lyt" and "txt") from a start folder: true with the path.
    std::function<bool(const std::string& startFolder, std::string& path)> chooseLayoutFile;
    // An error alert of a string followed by the code, a plain message, and a yes / no
    // question (true: yes).
    std::function<void(int32_t stringID, int32_t code)> errorAlert;
    std::function<bool(const std::string& question)> askYes;
    // What CheckSheetProfiles and the output popup compare of one coloration.
    std::function<SheetColorationProfile(int32_t coloration)> profileOf;
    // The mode and profile the sheet's cells give (UpdateOutputMode's case 3 and 4): the
    // card layer's space code and profile, outputMode and the Lab conversion flag.
    std::function<void(const MulticolorationSheetCard& card, int32_t& space, std::string& profile,
                       int32_t& outputMode, bool& convertsToLab)>
        outputModeOf;
    // The plug-in's layouts folder, where the layout chooser starts when the stored
    // folder is missing.
    std::string layoutsFolder;
    // The colorations keep their background channel: the options dialog shows it hidden.
    bool backgroundKept = false;
    // Whether the settings are read from and stored into the document's 'mccf' (off
    // where no document helper runs).
    bool documentRecord = true;
    // The replace question (16015) for an open document or a file of a page's name: true
    // replaces.
    std::function<bool()> askReplace;
    // Prints the page's document at the resolution (first: the document was just made,
    // later pages reuse it): 0 or the host's code.
    std::function<int32_t(bool first, double ppi)> printPage;
};

// The automatic name of a sheet: the title without its last extension, "_", then "M" for
// a multicoloration sheet, else the first cell's coloration name or "C" without one; "M"
// and "C" carry "_" and the counter when it is not 0.
std::string BuildSheetDocumentName(std::string_view sourceTitle, bool multicoloration,
                                   const char* firstCellColoration, int32_t counter);

class MulticolorationPagSetupDialog : public CommanderDialog,
                                      public CBroadcaster,
                                      public CListener,
                                      public SheetLayoutListener
{
public:
    // Thrown when the document the dialog was opened on is no longer open: nothing to lay
    // out (the opener answers that, not a failure).
    struct TargetGone
    {
    };

    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kPaper = 3,
        kWidth = 4,
        kHeight = 5,
        kResolution = 6,
        kWidthUnits = 7,
        kHeightUnits = 8,
        kHorizontal = 10,
        kVertical = 11,
        kColumns = 17,
        kRows = 18,
        kGapH = 19,
        kGapV = 20,
        kGapHUnits = 21,
        kGapVUnits = 22,
        kSizeMode = 27,
        kRepeat = 28,
        kEditSize = 29,
        kExport = 33,
        kOptions = 34,
        kChangeLayout = 35,
        kLayoutTitle = 38,
        kSamplesScale = 39,
        kMake = 42,
        kPreview = 48,
        kName = 55,
        kMulticoloration = 57,
        kAreaSize = 58,
        kAreaScale = 59,
        kImageScaleWarning = 63,
        kSamplesScaleWarning = 64,
        kSelected = 66,
        kOutput = 68,
        kProfile = 69,
        kProfileWarning = 71,
        kColorway = 72,
        kFill = 73,
        kFocus = 99,
    };
    static constexpr std::array<int32_t, 28> kBusyItems{1,  2,  42, 66, 68, 55, 3,  4,  5,  7,
                                                        8,  10, 11, 72, 73, 57, 17, 18, 19, 20,
                                                        21, 22, 27, 28, 29, 33, 34, 35};

    MulticolorationPagSetupDialog();
    ~MulticolorationPagSetupDialog() override;

    // Runs the dialog modal on the target document: throws the host code 'Parm', before
    // any window is made, when no open document has the target's title.
    int32_t RunModal(SPPlugin* plugin, wxDialog* parent);
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void StartBusyTimer();
    virtual void StopBusyTimer();
    virtual void StartRebuildTimer();
    virtual void StopRebuildTimer();
    virtual void StartGeneration(bool print);
    virtual void StopGeneration();

    void UpdateOutputMode() override;
    void UpdateOutputPopup() override;
    void UpdateSizeTexts();
    void UpdateSamplesScaleText();
    void UpdateProfileText();
    void RefreshPreview();
    int32_t CheckSheetProfiles() const;
    void SendPageToPaperPopup();
    // 0 when a layout was loaded.
    int32_t ChooseSamplesLayout();
    void DisableBusyItems(bool disable);
    void RestoreBusyItems();
    // The automatic name of the sheet: the source's base name, "_" and "M" (several
    // colorations), the first cell's coloration or "C", with the page counter.
    virtual void BuildDocumentName();
    // The rebuild timer's work (also what a test runs instead of waiting for it).
    void Rebuild();
    // The run the generation timer starts: the dialog made busy with the progress shown,
    // the pages made by MulticolorationSheetRun (one document per page; 20304: a replace
    // declined), the dialog restored and the cells' colorations put back on every road,
    // a failure reported with 16001 (not a declined replace, nor what was shown already).
    // Its result.
    int32_t RunGeneration(bool print);
    bool IsGenerationPending() const { return m_runTimer != nullptr; }

    // Given by the opener.
    SheetDocumentInfo documentInfo;
    SampleArea selectionArea;
    NColorations* colorations = nullptr;
    std::vector<int32_t> selectedColorations;
    std::string jobText;
    const CLayout* defaultLayout = nullptr;
    _t_ADMRGBColor guideColor{65535, 65535, 65535};
    // Null: the dialog's own.
    CNewDataController* controller = nullptr;
    // The host's channel ports the card layer writes the preview through (null: no
    // preview is shown).
    const PSChannelPortsSuite3* channelPorts = nullptr;
    // The source document's path (its file name gives the automatic name).
    std::string sourcePath;
    SheetCardSources cardSources;
    SheetDialogHooks hooks;
    // The host's largest document side in pixels.
    int32_t largestSide = 300000;

    // What the dialog holds, for the opener and the tests.
    MulticolorationSheetSettings settings;
    SheetSettingsExtras extras;
    std::unique_ptr<MulticolorationSheetLayout> layout;
    std::unique_ptr<MulticolorationSheetCard> sheetCard;
    std::unique_ptr<CLayout> samplesLayout;
    std::string layoutPath;
    std::string outputFileName;
    uint32_t pageCounter = 0;
    bool autoName = true;
    bool useSelectedColorations = false;
    int32_t exportMode = 0;
    int32_t outputMode = -1;
    bool convertsToLab = false;
    std::string profileName;
    int32_t sourceDocument = 0;
    int32_t selectedCell = -1;
    int32_t rebuilds = 0; // how often the sheet was rebuilt (a rebuild timer tick or Rebuild)
    PreviewGroup3* previewGroup = nullptr;
    // The host's side of the run (the card dialog's).
    CardDialogHost host;
    // The names of the pages begun by the last run, and its result.
    std::vector<std::string> madeNames;
    int32_t lastResult = 0;
    std::unique_ptr<CPILayerCard> cardLayer;
    std::unique_ptr<CPILayerFilterCTNR> filterChain;

private:
    void InitControls();
    void InitPreview();
    void DeletePanes();
    // A length field of the page or the gaps: its value and unit in the record, the
    // document side its repeats unit refers to, its least value in pixels and its popup.
    struct LengthField
    {
        double& value;
        int32_t& unit;
        bool across;
        double minimumPixels;
        int32_t unitPopup;
    };
    LengthField FieldOf(int32_t id);
    void SetLengthLimits(int32_t id);
    void InitLengthField(int32_t id);
    void ChangeLengthUnit(int32_t id, int32_t unit);
    void PageRefresh();
    void SamplesRefresh();
    void PageChanged();
    void SheetRefresh();
    void SetCardPage();
    void ShowRepeatBox();
    void FillOutputPopup();
    void ShowName();
    void Make();
    void MakeJobs();
    void EnableItem(int32_t id, bool enable);
    void ShowSelectedCell();
    void CheckSizeChange();
    bool HasRipEntries() const;
    bool OptionsAllowBackground() const;
    // The pages of a run as the dialog stands (print: every page printed from one
    // document), and what the user sees of it (ended: called when it ends).
    CardOutputRun SheetPages(bool print) const;
    SheetRunViewCalls SheetView(std::function<void()> ended);
    // The document the run was opened on, by its 1-based index; TargetGone when it is no
    // longer open.
    int32_t FindTargetDocument();
    double Reference(bool across) const;

    static void DrawProfileWarning(wxControl* item, NDrawer* drawer);
    static void DrawImageScaleWarning(wxControl* item, NDrawer* drawer);
    static void DrawSamplesScaleWarning(wxControl* item, NDrawer* drawer);
    static void DrawWarning(wxControl* item, NDrawer* drawer, bool shown);
    static int BusyTick(wxDialog* dialog, wxTimer* timer);
    static int RebuildTick(wxDialog* dialog, wxTimer* timer);
    static int RunTick(wxDialog* dialog, wxTimer* timer);

    wxTimer* m_busyTimer = nullptr;
    wxTimer* m_rebuildTimer = nullptr;
    wxTimer* m_runTimer = nullptr;
    bool m_print = false;
    bool m_running = false;
    bool m_layersHidden = false;
    std::vector<bool> m_busyStates;
    // The samples cells' marked colorations, by coloration index (owned by the layout).
    std::vector<NColorationMarked*> m_markTable;
    _t_ADMRect m_lastBounds{};
    std::unique_ptr<CNewDataController> m_ownController;
    std::unique_ptr<CPIPreviewComponentCTNR> m_components;
    std::unique_ptr<CPICardSelectorComponent> m_selector;
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    std::vector<PushButtonPane*> m_buttons;
    PopupPagSetupPane* m_paper = nullptr;
    std::vector<PopupPane*> m_popups;
    RadioButtonPane* m_horizontalPane = nullptr;
    RadioButtonPane* m_verticalPane = nullptr;
    std::vector<CheckBoxPane*> m_checks;
};
