#pragma once
// The swatch grid of one open colour library: every record of the library's colour table
// is a cell drawn by the library's presentation, laid out row by row in as many columns
// as the pane is wide. The user selects swatches with the mouse (the list view's rules)
// and with Alt and the arrow keys, drags swatches out, drops colours in as new records,
// and runs the library's editing commands from the context menu or the toolbar
// (message 17411 with a command code): new colour, cut, copy, add to copy, paste,
// duplicate, delete, append the measured colours, and assign colour (command 17900 along
// the commander chain with the swatch's record in a container).
//
// The record set, the presentation, the filler and the clipboard are the owner's (the
// library view and the browser panel) and must outlive the grid or be replaced. Rows are
// 1-based positions in the record set's visible set. Every editing command ends with the
// visible set rebuilt as all records in "__Code" order, so a search filter ends there.
//
// The base list view's notifications are renumbered so that listeners can tell a library
// grid from other lists (18020-18029 to 17400-17409, 18201-18204 to 17431-17434, 18075
// to 17446); the grid's own notifications (17425, 17435-17445, 17449) go out with its own
// listening off, so it never takes its own echo.

#include "framework/panes/ViewContainerPaneDD.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBOrdering.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct InkSchemeTable;

class CDataContainer;
class CVDBMarked;
class StdContextualPopup;

class ColorLibraryViewContainerPane : public ViewContainerPaneDD, public CCommander
{
public:
    // Messages the grid obeys.
    enum Obeyed : int32_t {
        kRedraw = 17321,
        kRedrawToo = 17322,
        kLibraryCommand = 17411, // int32 command code
        kSetSearchField = 17413, // field name
        kConvertSpace = 17420,   // int16 space code
        kColorsToGradients = 17421,
        kGradientsToColors = 17422,
        kSortByField = 17423,    // int32 field index
        kSearchForText = 17427,  // text, or none
        kSearchForColor = 17429, // four floats, or none
        kAssignProfile = 17950,  // int16 space code
        kConvertProfile = 17951, // int32: target space high, current space low
        kChangeBitDepth = 17953, // int16 bits
    };
    // The grid's own notifications.
    enum Sent : int32_t {
        kCountsChanged = 17425,
        kLibraryChanged = 17435,    // the record set
        kVisibleSetChanged = 17436, // the record set
        kNoTextMatches = 17437,
        kPresentationBound = 17438,  // the presentation
        kFillerBound = 17439,        // the filler
        kSwatchAdded = 17440,        // int32* row
        kSwatchesCut = 17441,        // int32* anchor (-1)
        kSwatchesCopied = 17442,     // int32* anchor
        kClipboardPasted = 17443,    // int32* first new code
        kSwatchesDuplicated = 17444, // int32* first new code
        kSwatchesDeleted = 17445,    // int32* anchor (-1)
        kLibraryReplaced = 17449,
    };
    // Command codes of 17411.
    enum Command : int32_t {
        kNewColor = 0,
        kCut = 1,
        kCopy = 2,
        kAddToCopy = 3,
        kPaste = 4,
        kDuplicate = 5,
        kDelete = 6,
        kImport = 8,
        kExport = 9,
        kProtect = 11,
        kUnprotect = 12,
        kStartReading = 14,
        kStopReading = 15,
        kReadStripe = 17,
        kAppendMeasured = 99,
    };
    // Commands of the commander chain.
    static constexpr uint16_t kAssignColorCommand = 17900;
    static constexpr uint16_t kAssignColorKey = 17901;
    // Texts.
    static constexpr int32_t kEditFailedText = 16010, kRemoveQuestion = 16261;
    static constexpr int32_t kFirstMenuText = 16090;
    // Context menu positions (7 is the separator).
    static constexpr int32_t kMenuAssign = 8, kMenuEntries = 9;

    // captions: the texts of keys 16070 and 16060 and the import and export progress
    // captions (16904, 16905), each kept to at most 255 bytes.
    ColorLibraryViewContainerPane(wxControl* item, CMemoryController* controller, CVDBMarked* records,
                                  CLayout* presentation, CLayoutFillData* filler,
                                  const std::array<const char*, 4>& captions, CDataContainer* clipboard,
                                  void* options);
    ~ColorLibraryViewContainerPane() override;

    // --- The grid's own operations, in this order ---
    // The marked set within the visible set (the marked set alone without one), in
    // marking order; an empty set when nothing is selected.
    virtual VDBArraySetRef GetSelectedRecords();
    virtual void SetMarkedRecords(const fbl::ArraySet& records);
    // Row 1 alone, told as a click would.
    virtual void SelectFirstSwatch();
    // A search for the search text 100 ms from now; while the timer runs, one more search
    // after the running one.
    virtual void ScheduleTextSearch();
    virtual void CancelTextSearch();
    // The records matching the text at once, without 17437; the search text stays.
    virtual void SearchText(const char* text);
    // Spot reading: the instrument switched to the measuring mode (else calibrated), its
    // polling and a 500 ms timer started; starting again while it runs does nothing.
    virtual void StartSpotReading();
    virtual void StopSpotReading();
    // Stripes of patches scanned in mode 3 until the user cancels the scan, each appended
    // as new swatches. The loop also ends when the scan dialog cannot be made and after
    // three failures in a row (one alert names the code); a single failure scans again.
    virtual void ReadStripe();
    virtual void CopySettingsFrom(ViewContainerPaneDD* other);
    // columns = frame width / (body width at 72 pixels per inch + 1), at least 1.
    virtual void FitColumns();
    virtual void SetLibraryPath(const NString* path);
    // The search field's name (cut before its first '|'); false without one.
    virtual bool GetSearchFieldName(NString& name);
    virtual int32_t GetSearchFieldIndex();
    // The field of the name ("Color" and "Gradient" standing in for each other), or none;
    // nothing else changes (a saved view restored).
    virtual void SetSearchField(const char* name);
    virtual void SetSearchFieldIndex(int32_t index);
    virtual std::string GetSearchText();
    virtual void SetSearchText(const char* text);
    // The find colour, its space (3) and an empty profile name; answers 3.
    virtual int16_t GetFindColor(float color[4], int16_t& space, NString& profile);
    // Stored as Lab: a colour of another space is converted from it with the profile.
    virtual void SetFindColor(const float color[4], int16_t space, const char* profile);
    virtual bool HasNoMatches();
    // The row's record into the container in the record layer's colour forms; 0 or an
    // error code. flags and form are kept for the callers that pass them.
    virtual int16_t WriteRecordToContainer(int32_t row, int32_t flags, const void* form,
                                           CDataContainer& container);

    // --- The handlers of the toolbar's commands (import and export, protection, search
    // and sort, conversions), in this order ---
    // Import: a "csv" or "txt" colour book or an "aco" swatch file (the extension in any
    // case; another gives -39) appended to the library. A reader's error or an exception
    // (-38) shows alert 16006 with the code and takes the records of the import out
    // again, so the library stays as it was.
    virtual void ImportColors();
    // Export: the library as a colour book at the chosen name with the extension "csv",
    // written atomically (an older file stays whole on failure); errors show 16007.
    virtual void ExportColors();
    // Protect: the password asked twice (16023), stored as a salted hash; the library
    // becomes read-only, the spot reading stops and 17435 goes out. An empty password or
    // a cancelled dialog changes nothing.
    virtual void ProtectLibrary();
    // Unprotect: the typed password checked against the stored value (16024); a library
    // without a stored value is opened at once. Then editable again, and 17435.
    virtual void UnprotectLibrary();
    // 17427: a new search text searches 100 ms later; the same text does nothing.
    virtual void SearchForText(const char* text);
    // 17429: the records nearest to a new find colour (by the plug-in's colour-difference
    // formula), or every record when none is near or the colour search ends (null).
    virtual void SearchForColor(const float* lab);
    // 17423: the records in the order of the field; a colour or gradient field asks the
    // sort-colours dialog for the method first. A failed sort shows the table's order.
    virtual void SortByField(int32_t field);
    // The colour commands of the space button (LibraryProfileCommands.h).
    virtual void ConvertToSpace(int16_t space);
    virtual void ToggleGradientFields(bool toGradients);
    virtual void ChangeBitDepth(int16_t bits);
    virtual void AssignProfile(int16_t space);
    virtual void ConvertToProfile(int32_t spaces);

    // --- Inherited ---
    int32_t Init() override;
    ItemPane* Clone() override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    // The record set, presentation and filler bound together (what the browser calls
    // binding a model): search field, visible set, editable state, columns, then 17435,
    // 17438, 17439 and 17436.
    void SetSources(CContainerMarked* model, CLayout* layout, CLayoutFillData* filler) override;
    // The record set alone: 17435 and 17436.
    void SetModel(CContainerMarked* model) override;
    void SetLayout(CLayout* layout) override;
    void SetFiller(CLayoutFillData* filler) override;
    // Editing a cell in place (a double click, or a new colour).
    void BroadcastItemEdit(ViewCellRecord& record) override;
    // The context menu of a click in the grid.
    void BroadcastCellContext(ViewCellRecord& record) override;
    // A dragged colour from another pane is appended as a new record.
    int32_t ClassifyDrop(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                         ViewCellRecord& record, PaneRect& marker, int32_t& before, int32_t& after,
                         int32_t point) override;
    bool InsertCells(CDataContainer* dragData, int32_t modifiers, int32_t point, int32_t before,
                     int32_t after) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    // After a dropped colour became the record at the row: marked with the others, told
    // (17431, 17440, 17425, 17436) and shown.
    virtual void DropInserted(int32_t row);
    // Runs a command of 17411.
    virtual void RunCommand(int32_t command);
    // 17413: the field of the name ("Gradient" for a missing "Color") becomes the search
    // field; every record is shown again in code order, and 17425 and 17436 go out. The
    // current field again does nothing.
    virtual void ChooseSearchField(const char* name);

    // The context menu: its entries built into a popup, and which are enabled when a
    // swatch was clicked (true) or not.
    void BuildContextMenu(StdContextualPopup& popup);
    std::array<bool, kMenuEntries> ContextEnabling(bool swatchClicked) const;

    // Whether the library can be edited (not protected); false without a record set.
    bool IsEditable() const;
    CVDBMarked* Records() const { return m_records; }
    CDataContainer* Clipboard() const { return m_clipboard; }
    CDataContainer& MeasuredColors() { return *m_measured; }
    const std::string& Caption(size_t which) const { return m_captions.at(which); }
    const NString& GetLibraryPath() const { return m_libraryPath; }
    int16_t GetFindColorSpace() const { return m_findSpace; }

    // What the user is asked and told; the dialog manager's alerts unless replaced.
    // The question before cut and delete: true for yes.
    using Question = std::function<bool(int32_t stringID)>;
    void SetQuestion(Question question) { m_question = std::move(question); }
    // An error alert of a string followed by a number.
    using ErrorAlert = std::function<void(int32_t stringID, int32_t code)>;
    void SetErrorAlert(ErrorAlert alert) { m_errorAlert = std::move(alert); }
    // Shows the built menu at an item-local point and answers the chosen position (-1 none).
    using MenuChooser = std::function<int32_t(StdContextualPopup& popup, int32_t h, int32_t v)>;
    void SetMenuChooser(MenuChooser chooser) { m_menuChooser = std::move(chooser); }
    // The reading timer's tick: a reading the instrument reports is measured as Lab and
    // appended. Skipped while an instrument dialog is open or the last tick still runs.
    void ReadingTick();
    // The search timer's tick: skipped while a search runs; the timer stops after the
    // search unless a text came meanwhile.
    void SearchTick();
    bool IsSearchScheduled() const { return m_searchTimer != nullptr; }
    int32_t GetColorSortChoice() const { return m_colorSortChoice; }
    bool IsSpotReading() const { return m_readingTimer != nullptr; }
    // The instrument's calibration dialog (17900): 0 when it succeeded.
    using Calibration = std::function<int16_t()>;
    void SetCalibration(Calibration calibration) { m_calibration = std::move(calibration); }
    // The stripe dialog (16029): its result, with the count and the patch width in mm.
    using StripeQuestion = std::function<int32_t(int32_t& count, float& width)>;
    void SetStripeQuestion(StripeQuestion question) { m_stripeQuestion = std::move(question); }
    // One scan of count patches (17903): 0 with the Lab values, else the error code.
    using StripeScan = std::function<int16_t(int32_t count, float width, std::vector<float>& lab)>;
    void SetStripeScan(StripeScan scan) { m_stripeScan = std::move(scan); }
    // The open (import) or save (export) file dialog: true with the chosen path.
    using FileChooser = std::function<bool(bool save, std::string& path)>;
    void SetFileChooser(FileChooser chooser) { m_fileChooser = std::move(chooser); }
    static constexpr int32_t kImportFailedText = 16006, kExportFailedText = 16007;
    // The reader of an import (kind 0 comma-separated book, 1 swatch file, 2 text book)
    // into the table, with the ink table that gives ink-level rows their preview colour
    // (none when the library uses no ink set): the book and swatch-file readers unless
    // replaced.
    using Importer = std::function<int16_t(int32_t kind, const VDBTableRef& table, const std::string& path,
                                           const InkSchemeTable* inks)>;
    void SetImporter(Importer importer) { m_importer = std::move(importer); }
    // The protection dialog (16023): its result, and the confirmed password after 1.
    using LockQuestion = std::function<int32_t(NString& password)>;
    void SetLockQuestion(LockQuestion question) { m_lockQuestion = std::move(question); }
    // The unprotection dialog (16024) over the accepted stored values: its result.
    using UnlockQuestion = std::function<int32_t(const std::vector<NString>& accepted)>;
    void SetUnlockQuestion(UnlockQuestion question) { m_unlockQuestion = std::move(question); }

protected:
    VDBTableRef Table() const;
    VDBDatabaseRef Database() const;
    void Redraw();
    // Tells a notification with the grid's own listening off.
    void Tell(int32_t message, void* parameter);
    // The visible set as all records in "__Code" order; false when it could not be made.
    bool ResetVisibleSet();
    void BindRecords(CContainerMarked* model);
    // Alt with the arrows: the selection moved or grown to the target.
    void ArrowKey(uint16_t key, bool extend);
    // 17900 with the first marked (or the given) row's record; false when nothing is marked.
    bool AssignColor(int32_t row, uint16_t modifiers);
    void Busy(bool on);
    // The alert 16010 with the code, unless it is 0.
    void ReportFailure(int16_t code);
    // An error alert of the string with the code (the replaced alert when set).
    void Alert(int32_t stringID, int32_t code);
    void NewColor();
    void RemoveSelected(bool cut);
    void CopySelected(bool add);
    // Paste, duplicate or append the measured colours.
    void AddRecords(int32_t command);
    // The records of the search field matching the text (every record for an empty
    // text) as the visible set, told with 17436 and, when asked and none matched in the
    // target grid, 17437.
    bool ShowTextMatches(const char* text, bool tellNoMatches);
    void ShowNearestColors();
    // Scroll ranges, the first swatch in view and a redraw.
    void ShowFromStart();

private:
    CVDBMarked* m_records;
    CDataContainer* m_clipboard;
    CDataContainer* m_measured;
    std::array<std::string, 4> m_captions;
    int32_t m_searchField = 0;
    char m_searchText[256] = {};
    float m_findColor[4] = {};
    int16_t m_findSpace = -1;
    int32_t m_colorSortChoice = 1;
    bool m_searchAgain = false;
    bool m_searchRunning = false;
    wxTimer* m_searchTimer = nullptr;
    bool m_readingBusy = false;
    wxTimer* m_readingTimer = nullptr;
    NString m_libraryPath;
    Question m_question;
    ErrorAlert m_errorAlert;
    MenuChooser m_menuChooser;
    LockQuestion m_lockQuestion;
    UnlockQuestion m_unlockQuestion;
    Calibration m_calibration;
    StripeQuestion m_stripeQuestion;
    StripeScan m_stripeScan;
    FileChooser m_fileChooser;
    Importer m_importer;
};
