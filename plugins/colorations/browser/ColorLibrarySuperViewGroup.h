#pragma once
// The colour-library panel of the colorations main window: the open libraries (at most
// 20, in opening order; a library's place in the list is its index and its number in the
// preferences) shown in a grid of up to 8 x 8 library views above the search bar. The
// view in row 0, column 0 always exists: new views are cloned from it and commands
// without a view act on it. Every open library is shown by at most one view; choosing a
// library another view shows swaps the two views' libraries.
//
// The panel lives in a scroller (ScrollerPane): a grid whose rows would get less than
// the minimum row height is taller than its place, and then shows as many whole rows as
// fit, from the row the scroll position reaches; the other rows' views are hidden. The
// search bar stays at the bottom of the place.
//
// The search bar (ColorLibrarySearchGroup) lies under the views: each view listens to it,
// and its colour swatch to each view's grid. In its all-libraries mode a text that finds
// nothing in a view (17222) makes the first view with matches the active one.
//
// Commands from the views' toolbars arrive as 17208-17215 with the view attached
// (ColorLibraryViewGroup::ViewMessage), the same commands from the main window as
// 17200-17207 with the parameter alone: new from a template, open a file, show a library
// by ID (17202), copy, clone, close, refresh the shared libraries and load a
// presentation. 17450 sets the grid (rows in the low 16 bits, columns in the high 16).
//
// Sent: 17217 a library was opened, 17219 one is about to close (both with the record),
// 17218 to one view with the record it shows now (or null), 17220 to one view whose
// library's presentation changed, 17221 with the view that became the active one, 17224
// the libraries or their views changed, 17225 the content width may have changed.

#include "framework/panes/GroupPane.h"
#include "framework/panes/ScrollerPane.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibrarySearchGroup.h"
#include "plugins/colorations/browser/ColorLibraryViewGroup.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class BaseADMDialog;
class CDataContainer;
class CProofingInfo;
class NXML;
struct SPPlugin;

class ColorLibrarySuperViewGroup : public GroupPane, public ScrollerPane::Content
{
public:
    static constexpr int32_t kMaxLibraries = 20, kMaxGrid = 8, kMinimumRowHeight = 150;
    // Sent with the active view (a ColorLibraryViewGroup::ViewMessage, alive only during the
    // broadcast) whenever a view is shown, chosen, opened or closed: its library, if any, is
    // the open one.
    static constexpr int32_t kActiveViewMessage = 17221;
    // Error codes of the list operations.
    static constexpr int16_t kMissingName = -1, kCopyFailed = -20, kListUnreadable = -36, kUnexpected = -38,
                             kSamePath = -48, kAlreadyOpen = -49, kBadRecord = -109, kTooWide = -500,
                             kBadIndex = -20002, kNoPresentation = -39;
    // Texts of the alerts.
    static constexpr int32_t kOpenFailedText = 16002, kCloseFailedText = 16003,
                             kPresentationFailedText = 16004, kChooseFailedText = 16013,
                             kAlreadyOpenText = 16018, kTooManyText = 16924, kTooWideText = 16931,
                             kRefreshFailedText = 16922;

    // What the panel asks of the world; every member may be left empty for the plug-in's
    // own behaviour.
    struct Services
    {
        ColorLibraryOpenServices open;
        // An alert of the string followed, on its own line, by "Error" and the code (code 0:
        // the string alone).
        std::function<void(int32_t stringID, int32_t code)> alert;
        // The folder dialog: true with a folder chosen.
        std::function<bool(std::string& folder)> chooseFolder;
        // What a shared library is locked with (the plug-in's setting,
        // ColorationsProcessSettings::GetSharedLibraryPassword): in the clear, stored
        // hashed, or already in the stored form; none when empty.
        std::string sharedLibraryPassword;
        // The save dialog of a new library: the proposed name without extension in, the
        // chosen path out; true when one was chosen.
        std::function<bool(const std::string& proposedName, std::string& path)> chooseNewLibrary;
        // The profile dialog (19151) of an imported text colour book, without Cancel: the
        // space code in (0x4000 added for spot colours), the chosen name out; true for Ok.
        std::function<bool(int16_t space, std::string& name)> assignProfile;
        // The main window's synchronisation of the shared libraries: the path of the list
        // document it wrote, or empty when there is none.
        std::function<std::string()> syncSharedLibraries;
    };

    ColorLibrarySuperViewGroup(BaseADMDialog* dialog, int32_t frameItemID, SPPlugin* plugin,
                               const ColorLibraryGridModel& model, const ColorLibraryViewItems& items,
                               const std::array<const char*, 4>& captions, int32_t separatorItemID,
                               Services services, const ColorLibrarySearchItems& searchItems = {});
    ~ColorLibrarySuperViewGroup() override;

    // Sizes, in panel units.
    int32_t GetMinimumWidth();
    int32_t GetAvailableWidth();
    int32_t GetAvailableHeight();
    int32_t GetColumnGap() const;
    int32_t GetRowGap() const;
    int32_t GetMinimumRowHeight() const { return kMinimumRowHeight; }
    int32_t GetSearchBarHeight() const;
    int32_t GetWidestLibraryWidth();
    void SetFixedSize(int32_t width, int32_t height);
    // The width snapped so that every column gets whole swatch columns; 0 below the
    // minimum width.
    void FitWidth(int32_t& width, int32_t& height, int32_t maximumWidth, int32_t maximumHeight) override;
    int32_t GetFittedWidth(int32_t maximumWidth);
    // Fewer rows or columns when the available area holds fewer; a panel in a scroller
    // keeps its rows (the scroller shows those that do not fit).
    virtual void FitGridToSize();
    void SetScrolled(bool scrolled) { m_scrolled = scrolled; }
    virtual void Layout();
    // The height the grid needs for every row to get the minimum row height, with the
    // search bar (a lone row takes whatever the place has: the search bar alone).
    int32_t GetContentHeight() const;
    // Lays the grid out with its frame that high from that top (its sides kept): the
    // height its rows and search bar take, which exceeds the given height while the rows
    // do not fit.
    int32_t Layout(int32_t height, int32_t top);
    // The rows shown now: the first and how many.
    int32_t GetFirstShownRow() const { return m_firstShownRow; }
    int32_t GetShownRows() const { return m_shownRows; }
    int32_t GetScrolledHeight() override { return GetContentHeight(); }
    void ScrollContentTo(const PaneRect& visible, int32_t position) override;
    virtual void SetGrid(int32_t rows, int32_t columns, bool activateFirst);
    int32_t GetRows() const { return m_rows; }
    int32_t GetColumns() const { return m_columns; }
    ColorLibraryViewGroup* GetView(int32_t row, int32_t column) const;

    ItemPane* Clone() override { return nullptr; }
    void GetBounds(PaneRect& bounds) override;
    void MoveBy(int32_t dh, int32_t dv) override;
    void ResizeBy(int32_t dw, int32_t dh) override;
    void MoveTo(int32_t h, int32_t v) override;
    void SizeTo(int32_t width, int32_t height) override;
    void Show(bool show) override;
    void Hide() override;

    // The library list.
    const std::vector<CColorLibraryViewData*>& Libraries() const { return m_libraries; }
    bool IsLibraryOpen(const std::string& path, CColorLibraryViewData** found = nullptr);
    int16_t OpenLibraryAndAdd(const std::string& path, int32_t* index);
    int16_t CreateLibraryAndAdd(const std::string& path, int32_t* index);
    // Takes the library out of the list (a view showing it shows none), closes and
    // deletes it: the close result, -20002 for a bad index.
    int16_t CloseLibrary(int32_t index);
    int16_t SetStandardPresentation(int32_t index);
    // A presentation file for the library at the index: 0, the reader's error, -39 for a
    // file without a swatch cell (one cut short), -500 when too wide (with fitCheck).
    int16_t LoadPresentationFile(const std::string& path, int32_t index, bool fitCheck);
    int16_t ReplaceLibraryRecord(CColorLibraryViewData* record, int32_t index);
    void SetFieldNameInAll(const char* text);
    // The panel's proofing settings into the colour-management info of the library at
    // the index, or of every open library for -1.
    void ApplyProofing(int32_t index);
    CProofingInfo& GetProofing() { return *m_proofing; }
    // Closes every shared library and opens the shared list again: 0 or the failure,
    // alerted with 16922.
    int16_t RefreshSharedLibraries();
    // Makes and opens one library per entry of a library list document, in order, in the
    // folder (see SharedLibraryList.h), shown in the view (none: row 0, column 0) and
    // marked shared or not. A refused name alerts and the next entry follows; any other
    // failure alerts and ends the list. 0, or the code of the last entry; -36 for a
    // document without libraries.
    int16_t OpenLibrariesFromList(const NXML& document, ColorLibraryViewGroup* view,
                                  const std::string& folder, bool shared);
    int32_t IndexOf(const CColorLibraryViewData* record) const;

    void RestorePreferences();
    void SavePreferences();
    // The search bar's all-libraries mode as the preferences keep it ("SearchAll").
    bool GetSearchAll() const;
    void SetSearchAll(bool searchAll);
    // The search bar under the views; null when the panel was made without its items.
    ColorLibrarySearchGroup* SearchBar() const { return m_search.get(); }

    void ListenToMessage(int32_t message, void* parameter) override;

protected:
    virtual void ConnectView(ColorLibraryViewGroup* view);
    void Alert(int32_t stringID, int32_t code);
    void AlertFailure(int16_t code);
    // Send to one pane, or broadcast, with the panel's own listening off.
    void SendTo(ItemPane* pane, int32_t message, void* parameter);
    void Tell(int32_t message, void* parameter);
    void Announce(ColorLibraryViewGroup* view, CColorLibraryViewData* record, bool isNew);
    ColorLibraryViewGroup* ViewShowing(const CColorLibraryViewData* record) const;
    void GiveViewPresentation(ColorLibraryViewGroup* view, CColorLibraryViewData& record);

    int16_t ChooseLibrary(ColorLibraryViewGroup* view, uint32_t libraryID);
    void CloseViewLibrary(ColorLibraryViewGroup* view);
    int16_t OpenFile(ColorLibraryViewGroup* view, const std::string& path);
    // A swatch file or a text colour book imported into a new library: 0, the first
    // failure, or -128 when the save dialog was cancelled.
    int16_t ImportFile(ColorLibraryViewGroup* view, const std::string& path, bool swatches);
    int16_t NewFromTemplate(ColorLibraryViewGroup* view, const std::string& templatePath);
    int16_t CopyViewLibrary(ColorLibraryViewGroup* view, const std::string& destination, bool withRecords);
    void LoadPresentation(ColorLibraryViewGroup* view, const std::string& path);

private:
    int16_t AddLibrary(const std::string& path, bool create, int32_t* index);
    // The library added at the index, or, after a failure, the library closed again (when
    // it was added), the alert shown and null.
    CColorLibraryViewData* AddedOrUndone(int16_t result, int32_t index);
    bool ChooseNewLibraryPath(const std::string& proposedName, std::string& path);
    PaneRect Frame();
    void SetFrame(const PaneRect& frame);

    BaseADMDialog* m_dialog;
    SPPlugin* m_plugin;
    Services m_services;
    int32_t m_frameItemID;
    int32_t m_separatorItemID;
    PaneRect m_frame{};
    int32_t m_fixedWidth = 0, m_fixedHeight = 0;
    std::unique_ptr<CDataContainer> m_clipboard;
    std::unique_ptr<CProofingInfo> m_proofing;
    std::vector<CColorLibraryViewData*> m_libraries;
    std::array<std::array<ColorLibraryViewGroup*, kMaxGrid>, kMaxGrid> m_views{};
    int32_t m_rows = 1, m_columns = 1;
    // The scroller's position and the rows the last layout showed.
    bool m_scrolled = false;
    int32_t m_scrollPosition = 0;
    int32_t m_firstShownRow = 0, m_shownRows = kMaxGrid;
    bool m_visible = true;
    bool m_searchAll = false;
    std::unique_ptr<ColorLibrarySearchGroup> m_search;
};
