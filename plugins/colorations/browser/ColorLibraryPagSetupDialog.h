#pragma once
// "Color printouts" (dialog 16030): a colour library printed as pages of swatch cells.
// Every record becomes one cell drawn with the library's presentation; the cells fill
// pages of the chosen paper in columns and rows, the current page shows live in the
// preview on the right, and "Make" turns the chosen pages into host documents, one a
// page, left open or saved into a folder and closed.
//
// The settings are ColorLibraryExportSettings, read when the dialog opens and written
// by Ok only; Cancel and the close box write nothing (the folder chosen for "Save to
// disk" is written when it is chosen, and pages made stay made). While the dialog is
// open its page properties are the process's host properties, so that layouts read
// "Page" and the library's name from the printout; closing puts the old ones back.
//
// A library of a colour type without a page mode (anything but RGB, CMYK and Lab) can be
// looked at but not made: "Make" stays disabled and the profile line says why.
//
// The host's side of the pages (the documents, their history step, saving, the
// questions) is a LibraryPageDocuments the plug-in installs; the folder chooser too.

#include "framework/panes/CommanderDialog.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "plugins/colorations/browser/ColorLibraryExportSettings.h"
#include "plugins/colorations/browser/ColorLibraryPageRun.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CColorLibraryProperties;
class LibraryPageRenderer;
class CLayout;
class CLayoutFillFromVDB;
class CNewDataController;
class CPILayerPort;
class CPSProperties;
class CVDBMarked;
class CheckBoxPane;
class PopupPagSetupPane;
class PopupPane;
class PreviewGroup3;
class PushButtonPane;
class RadioButtonPane;
class wxTimer;
struct PSChannelPortsSuite3;

inline constexpr int32_t kLibraryPrintoutDialogID = 16030;

// What a page document is made with.
struct LibraryPageDocumentSpec
{
    std::string name; // the page's name ("<library>_<page>")
    int32_t width = 0, height = 0;
    double resolution = 300; // pixels per inch
    int16_t colorSpace = 0;  // 0 RGB, 2 CMYK, 3 Lab
    int32_t depth = 8;
    std::string profileName; // may be empty: the working profile
};

// The host's side of the printout: the document the dialog opened on and the page
// documents. Codes are the host's (0 success).
class LibraryPageDocuments
{
public:
    virtual ~LibraryPageDocuments() = default;
    // The active document's index and title.
    virtual int32_t ActiveDocument(int32_t& index, std::string& title) = 0;
    virtual int32_t SelectDocument(int32_t index) = 0;
    // A white document of that name, size, colour space, depth and profile, made the current one.
    virtual int32_t MakeDocument(const LibraryPageDocumentSpec& spec) = 0;
    // Whether the current document's colour identity is the profile.
    virtual bool CarriesProfile(const std::string& profileName) = 0;
    // The port's rectangle into the current document, as one history step.
    virtual int32_t WritePage(CPILayerPort* port, const LibraryPageRect& rect) = 0;
    // Saves the current document at the path (the large format when asked); it stays open.
    virtual int32_t SaveDocument(const std::string& path, bool largeDocument) = 0;
    // Closes the current document unsaved.
    virtual int32_t CloseDocument() = 0;
    // No document is current any more (the host port's remembered one is forgotten).
    virtual void ForgetCurrent() = 0;
};

struct LibraryPrintoutServices
{
    std::function<std::unique_ptr<LibraryPageDocuments>()> documents;
    // 0 with the folder chosen (it starts as the folder to show), else cancelled.
    std::function<int16_t(std::string& folder)> chooseFolder;
    // The replace question for a page file already there; null: the dialog manager's
    // question.
    std::function<bool(const std::string& path)> askReplace;
    // The alerts of the run: the text's string number and the failure's code (0: none);
    // null: the dialog manager's alerts.
    std::function<void(int32_t text, int32_t code)> alert;
    const PSChannelPortsSuite3* ports = nullptr; // null: the shell's
    CNewDataController* controller = nullptr;    // null: one of the dialogs' own
};

class ColorLibraryPagSetupDialog : public CommanderDialog, public CBroadcaster, public CListener
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kPaperPopup = 3,
        kWidth = 4,
        kHeight = 5,
        kResolution = 6,
        kWidthUnit = 7,
        kHeightUnit = 8,
        kResolutionUnit = 9,
        kLandscape = 10,
        kPortrait = 11,
        kColumns = 17,
        kRows = 18,
        kAcross = 19,
        kDown = 20,
        kFactor = 21,
        kAutomatic = 22,
        kAll = 28,
        kFrom = 29,
        kStart = 30,
        kEnd = 31,
        kDocuments = 41,
        kRegisters = 42,
        kLayoutSize = 43,
        kMake = 56,
        kPrint = 57,
        kSaveToDisk = 59,
        kCalculate = 60,
        kProfile = 61,
        kProgress = 63,
        kFocusHolder = 99,
    };

    ColorLibraryPagSetupDialog();
    ~ColorLibraryPagSetupDialog() override;

    // The library, borrowed; set before Modal.
    void SetLibrary(CVDBMarked* records, CLayout* presentation, CLayoutFillFromVDB* filler);

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void StartBusyTimer();
    virtual void StopBusyTimer();
    virtual void StartGeneration();
    virtual void StopGeneration();

    // Runs "Make" now (what the generation timer's tick does once the chain is idle).
    int32_t RunMake();

    const ColorLibraryExportSettings& Settings() const { return m_settings; }
    const LibraryCellMeasures& Cell() const { return m_cell; }
    int32_t RecordCount() const { return m_recordCount; }
    int16_t ColorSpace() const { return m_colorSpace; }
    const std::string& LibraryName() const { return m_libraryName; }
    const std::string& Folder() const { return m_folder; }
    // The names of the pages the last "Make" made, and its result.
    const std::vector<std::string>& MadePages() const { return m_made; }
    int32_t LastMakeStatus() const { return m_lastStatus; }
    CColorLibraryProperties* PageProperties() const { return m_pageProperties.get(); }
    PreviewGroup3* Preview() const { return m_preview; }

    // Every dialog of the process uses these (the plug-in installs the host's).
    static void SetServices(LibraryPrintoutServices services);
    static const LibraryPrintoutServices& Services();
    // Opens the dialog modal on a library and returns when it is closed.
    static int32_t Open(CVDBMarked* records, CLayout* presentation, CLayoutFillFromVDB* filler,
                        SPPlugin* plugin);

private:
    class PageHost;
    friend class PageHost;

    void ReadLibrary();
    void MeasureCell();
    int32_t GetCellWidth() const;
    int32_t GetCellHeight() const;
    void Auto();
    void Refresh();
    void UpdatePageRange();
    void UpdateInfo();
    void UpdatePreview();
    void ShowFactor();
    void SendPageToPaperPopup();
    void ShowProfileLine();
    void SetRadioPair(int32_t on, int32_t off);
    void SetSizeItem(int32_t id, double value, int32_t unit);
    void SetResolutionItem();
    void ChangeSizeUnit(int32_t id, int32_t unit);
    void ChangeResolutionUnit(int32_t unit);
    void DisableBusyItems(bool disable);
    void RestoreBusyItems();
    void MakePressed();
    void BuildPreview();
    void DeletePanes();
    // Tells the listeners (the preview group) how much the dialog's size changed.
    void FollowSize();
    void ShowError(int32_t code);
    bool Makeable() const { return LibraryDocumentModeClass(m_colorSpace) != 0; }

    static int BusyTick(wxDialog* dialog, wxTimer* timer);
    static int MakeTick(wxDialog* dialog, wxTimer* timer);

    CVDBMarked* m_records = nullptr;
    CLayout* m_presentation = nullptr;
    CLayoutFillFromVDB* m_filler = nullptr;

    ColorLibraryExportSettings m_settings;
    LibraryCellMeasures m_cell;
    int32_t m_recordCount = 0;
    int16_t m_colorSpace = 0;
    std::string m_profileName;
    std::string m_libraryName;
    int32_t m_outputDepth = 8;
    int32_t m_sourceIndex = 0;
    std::string m_sourceTitle;
    std::string m_folder;
    int32_t m_largestSide = 0;

    std::unique_ptr<LibraryPageDocuments> m_documents;
    std::unique_ptr<LibraryPageRenderer> m_renderer;
    PreviewGroup3* m_preview = nullptr;
    std::unique_ptr<CColorLibraryProperties> m_pageProperties;
    CPSProperties* m_savedProperties = nullptr;
    bool m_propertiesSwapped = false;

    std::array<bool, 25> m_busy{};
    wxTimer* m_busyTimer = nullptr;
    wxTimer* m_makeTimer = nullptr;
    std::vector<std::string> m_made;
    int32_t m_lastStatus = 0;
    int32_t m_keptWidth = 0, m_keptHeight = 0;

    PushButtonPane* m_ok = nullptr;
    PushButtonPane* m_cancel = nullptr;
    PushButtonPane* m_make = nullptr;
    PushButtonPane* m_print = nullptr;
    PushButtonPane* m_calculate = nullptr;
    PopupPagSetupPane* m_paperPopup = nullptr;
    std::array<PopupPane*, 3> m_unitPopups{};
    std::array<RadioButtonPane*, 6> m_radios{};
    CheckBoxPane* m_automatic = nullptr;
    CheckBoxPane* m_saveToDisk = nullptr;
};
