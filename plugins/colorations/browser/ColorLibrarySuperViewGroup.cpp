/*
 * Keeps the open colour libraries of a panel and shows them in a grid of views above an optional
 * search bar. Commands arrive in ListenToMessage, which finds the view concerned and runs the
 * matching method; answers go to one view through SendTo or to the listeners through Tell.
 * m_libraries owns the records and the views merely point at them, so CloseLibrary empties the
 * views before it deletes a record. Libraries that are opened, created, copied or imported enter
 * the list through AddLibrary. Sizes run from SetFrame into Layout, which divides the frame and
 * hides the rows scrolled out of reach.
 */
#include "plugins/colorations/browser/ColorLibrarySuperViewGroup.h"

#include "libs/utilities/Boundary.h"

#include "framework/cms/CProofingInfo.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/LoadLayoutFile.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneFrames.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PicturePushButtonPane.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/browser/ColorLibraryFindColorBtnPane.h"
#include "plugins/colorations/browser/ColorLibraryPreferencesDialog.h"
#include "plugins/colorations/browser/ColorLibraryPresentations.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/browser/SharedLibraryList.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/ColorLibraryAssingProfileDialog.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryColorManagement.h"
#include "plugins/colorations/library/LibraryPassword.h"
#include "plugins/colorations/library/SwatchFile.h"
#include "plugins/colorations/library/TextColorBook.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <wx/dialog.h>

namespace {

constexpr int32_t kOpened = 17217, kShow = 17218, kClosing = 17219, kPresentationChanged = 17220,
                  kActiveView = 17221, kFoundInView = 17222, kChanged = 17224, kWidthChanged = 17225,
                  kRefreshViews = 17449, kSetGrid = 17450;
constexpr int32_t kNfd = 0;

int32_t Round(double v)
{
    // Halves go away from zero: a gap of 9 at a scale of 1.5 is 13.5 and becomes 14.
    return int32_t(std::lround(v));
}

// Brings a path into one Unicode form for comparing, because an accented letter can be stored as
// one code point or as a letter plus an accent. Both sides of a comparison have to pass through
// here.
std::string Nfd(const std::string& path)
{
    NString text(path, NString::kEncodingUTF8);
    text.Normalize(kNfd);
    return text.GetUtf8();
}

std::vector<std::string> FieldNames(const CColorLibraryViewData& record)
{
    // The list stays empty when the record has no marked set or no colour table.
    std::vector<std::string> names;
    const VDBTableRef table = record.markedSets ? record.markedSets->GetColorTable() : VDBTableRef();
    if (!table)
        return names;
    // Base names, as field lookups see them (a kind code after "|" is not part of it).
    for (uint16_t field = 1; field <= table->get_FieldCount(); ++field) {
        // The name comes back with its length in the first byte and the text after it, so 256
        // bytes hold the longest possible name of 255. A field whose name cannot be read is left
        // out, so a position in the result is not a field number.
        unsigned char name[256] = {};
        if (VDBGetFieldBaseName(table, field, name))
            names.emplace_back(reinterpret_cast<const char*>(name + 1), name[0]);
    }
    return names;
}

} // namespace

ColorLibrarySuperViewGroup::ColorLibrarySuperViewGroup(BaseADMDialog* dialog, int32_t frameItemID,
                                                       SPPlugin* plugin, const ColorLibraryGridModel& model,
                                                       const ColorLibraryViewItems& items,
                                                       const std::array<const char*, 4>& captions,
                                                       int32_t separatorItemID, Services services,
                                                       const ColorLibrarySearchItems& searchItems)
    : GroupPane(dialog, frameItemID), m_dialog(dialog), m_plugin(plugin), m_services(std::move(services)),
      m_frameItemID(frameItemID), m_separatorItemID(separatorItemID),
      m_clipboard(std::make_unique<CDataContainer>(GetGlobalDataController(), "")),
      m_proofing(std::make_unique<CProofingInfo>(this))
{
    // Only gaps are filled: a plugin or panel the caller already put into the services is kept.
    if (!m_services.open.plugin)
        m_services.open.plugin = plugin;
    if (!m_services.open.panel)
        m_services.open.panel = this;
    // The base class is named on purpose. The override in this class returns m_frame, which is the
    // very value being set here.
    GroupPane::GetBounds(m_frame);
    // This first view is the model SetGrid clones the others from, and several methods use it
    // without a null test, so cell 0,0 must stay filled as long as the group lives.
    auto* first = new ColorLibraryViewGroup(dialog, plugin, this, &m_libraries, model, items, captions,
                                            m_clipboard.get());
    AddPane(first);
    m_views[0][0] = first;
    // A text item of 0 means a panel without a search bar. m_search then stays null, and the
    // methods that use it test for that.
    if (searchItems.text != 0) {
        m_search = std::make_unique<ColorLibrarySearchGroup>(dialog, plugin, this, searchItems);
        m_search->SetupButton()->AddListener(this);
    }
    // The search bar has to exist before this call, because ConnectView links a view to it and
    // returns early when there is none.
    ConnectView(first);
    AddListener(first);
    if (m_search)
        AddListener(m_search.get());
}

ColorLibrarySuperViewGroup::~ColorLibrarySuperViewGroup()
{
    for (CColorLibraryViewData* record : m_libraries) {
        CloseColorLibraryRecord(*record);
        delete record;
    }
    m_libraries.clear();
    for (auto& row : m_views)
        for (ColorLibraryViewGroup*& view : row)
            if (view) {
                // The view leaves the group before it is deleted, so that the group's list does
                // not keep a pointer to a deleted pane.
                RemovePane(view);
                delete view;
                view = nullptr;
            }
}

// Links one view to its surroundings: its messages reach this group, its grid's messages reach the
// search bar's colour swatch, and the search bar's messages reach the view. It runs once for each
// new view, both in the constructor and in SetGrid. The opposite link, from this group to the
// view, is the separate AddListener call beside it.
void ColorLibrarySuperViewGroup::ConnectView(ColorLibraryViewGroup* view)
{
    view->AddListener(this);
    if (!m_search)
        return;
    if (view->Grid())
        view->Grid()->AddListener(m_search->ColorSwatch());
    m_search->AddListener(view);
}

bool ColorLibrarySuperViewGroup::GetSearchAll() const
{
    // With a search bar its own state decides; m_searchAll answers for a panel that has none.
    return m_search ? m_search->IsSearchAll() : m_searchAll;
}

void ColorLibrarySuperViewGroup::SetSearchAll(bool searchAll)
{
    m_searchAll = searchAll;
    if (m_search)
        m_search->SetSearchAll(searchAll);
}

// --- sizes ---------------------------------------------------------------------------

int32_t ColorLibrarySuperViewGroup::GetColumnGap() const
{
    return Round(9.0 * GetPanelScaleX());
}

int32_t ColorLibrarySuperViewGroup::GetRowGap() const
{
    return 0;
}

int32_t ColorLibrarySuperViewGroup::GetSearchBarHeight() const
{
    return Round(24.0 * GetPanelScaleY());
}

// The width below which Layout refuses to work. The columns are equally wide, so the view that
// needs the most sets the width for all of them.
int32_t ColorLibrarySuperViewGroup::GetMinimumWidth()
{
    int32_t widest = 0;
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j)
            if (ColorLibraryViewGroup* view = m_views[size_t(i)][size_t(j)])
                widest = std::max(widest, view->MinimumWidth());
    // Three columns with a gap of 9 and a widest view of 100 need 2 * 9 + 3 * 100 = 318. The sum
    // is made in 64 bits and capped, so large view widths cannot wrap round to a negative result.
    return int32_t(
        std::min<int64_t>(int64_t{m_columns - 1} * GetColumnGap() + int64_t{m_columns} * widest, INT32_MAX));
}

int32_t ColorLibrarySuperViewGroup::GetAvailableWidth()
{
    return m_fixedWidth != 0 ? m_fixedWidth : m_frame.right - m_frame.left;
}

int32_t ColorLibrarySuperViewGroup::GetAvailableHeight()
{
    return m_fixedHeight != 0 ? m_fixedHeight : m_frame.bottom - m_frame.top;
}

// Sets the size that the limits on the grid and on presentations are worked out from, in place of
// the frame's. A 0 in either direction means the frame counts there. Nothing is laid out again by
// this call.
void ColorLibrarySuperViewGroup::SetFixedSize(int32_t width, int32_t height)
{
    m_fixedWidth = width;
    m_fixedHeight = height;
}

// Measures every open library, also those no view shows at the moment, since any of them can be
// chosen into a view later. The first view does the measuring; without libraries the result is 0.
int32_t ColorLibrarySuperViewGroup::GetWidestLibraryWidth()
{
    int32_t widest = 0;
    ColorLibraryViewGroup* first = m_views[0][0];
    for (CColorLibraryViewData* record : m_libraries)
        widest = std::max(widest, first->MinimumWidthFor(record->presentation.get()));
    return widest;
}

// Turns a proposed total width into one the views can use: it takes off the gaps, lets each view
// that shows a library adjust its share, and then gives every column the largest share that came
// back. The two height parameters play no part.
void ColorLibrarySuperViewGroup::FitWidth(int32_t& width, int32_t&, int32_t maximumWidth, int32_t)
{
    const int64_t gaps = int64_t{m_columns - 1} * GetColumnGap();
    // With three columns and a gap of 9, a proposal of 309 leaves (309 - 18) / 3 = 97 for each
    // column. The division drops a remainder, so 310 gives 97 as well.
    const auto proposal = int32_t((int64_t{width} - gaps) / m_columns);
    const auto limit = int32_t((int64_t{maximumWidth} - gaps) / m_columns);
    bool fitted = false;
    int32_t largest = 0;
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j) {
            ColorLibraryViewGroup* view = m_views[size_t(i)][size_t(j)];
            if (!view || !view->GetViewData())
                continue;
            int32_t w = proposal;
            view->CalcWidth(w, 0, limit);
            // The first answer is taken as it is and the later ones compete with it. The flag also
            // tells below whether any view answered; if none did, the plain proposal is used.
            largest = fitted ? std::max(largest, w) : w;
            fitted = true;
        }
    const int64_t result = gaps + int64_t{m_columns} * (fitted ? largest : proposal);
    // A width of 0 tells the caller that the result would be less than the views need.
    width = result < GetMinimumWidth() ? 0 : int32_t(std::min<int64_t>(result, INT32_MAX));
}

// Starts from the present frame width, so the answer is 0 when even the fitted width falls short
// of the minimum.
int32_t ColorLibrarySuperViewGroup::GetFittedWidth(int32_t maximumWidth)
{
    int32_t width = m_frame.right - m_frame.left, height = 0;
    FitWidth(width, height, maximumWidth, 0);
    return width;
}

// Shrinks the grid to what the available size can hold and never enlarges it. An available width
// of 640 with a gap of 9 and a widest library of 200 allows 640 / 209 = 3 columns. The divisors
// are kept at 1 or more, so a zero width cannot cause a division by zero.
void ColorLibrarySuperViewGroup::FitGridToSize()
{
    // The grid never drops below one row and one column, however small the panel.
    const int32_t mostColumns =
        std::clamp(GetAvailableWidth() / std::max(1, GetColumnGap() + GetWidestLibraryWidth()), 1, kMaxGrid);
    // A scrolled panel can bring further rows into view, so its height does not limit their
    // number.
    const int32_t mostRows =
        m_scrolled
            ? kMaxGrid
            : std::clamp(GetAvailableHeight() / std::max(1, kMinimumRowHeight + GetRowGap()), 1, kMaxGrid);
    if (m_rows <= mostRows && m_columns <= mostColumns)
        return;
    // The smaller of each pair is passed, so a direction that already fits keeps its count.
    // SetGrid hands the libraries out again, and one that loses its view stays open in the list.
    SetGrid(std::min(m_rows, mostRows), std::min(m_columns, mostColumns), true);
}

// The height at which no row drops below its minimum. A single row has no minimum and adds 0, so
// it shrinks with the panel instead of making it scroll; from two rows on each one counts in full.
int32_t ColorLibrarySuperViewGroup::GetContentHeight() const
{
    const int64_t rows =
        m_rows > 1 ? int64_t{m_rows} * kMinimumRowHeight + int64_t{m_rows - 1} * GetRowGap() : 0;
    return int32_t(std::min<int64_t>(rows + GetSearchBarHeight(), INT32_MAX));
}

void ColorLibrarySuperViewGroup::Layout()
{
    const PaneRect f = m_frame;
    // Below the minimum width the views keep the bounds they had.
    if (f.right - f.left < GetMinimumWidth())
        return;
    const int32_t bar = GetSearchBarHeight();
    if (m_search)
        m_search->Layout({PaneSide(int64_t{f.bottom} - bar), f.left, f.bottom, f.right});
    // Rows that would get less than their minimum: as many whole rows as fit, from the
    // row the scroll position reaches.
    const int32_t band = f.bottom - bar - f.top;
    // The number of pixels the content is too tall by; 0 when everything fits, and then all rows
    // are shown from row 0.
    const int32_t overflow = std::max(0, GetContentHeight() - (f.bottom - f.top));
    m_firstShownRow = 0;
    m_shownRows = m_rows;
    if (overflow > 0) {
        // At least one row is shown even when the space above the search bar is smaller than a
        // row's minimum height.
        m_shownRows = std::clamp(band / (kMinimumRowHeight + GetRowGap()), 1, m_rows);
        const int32_t hidden = m_rows - m_shownRows;
        // The scroll position is turned into whole rows. With 4 rows of which 2 fit, 2 are hidden;
        // at an overflow of 100, position 60 gives 60 * 2 / 100 = 1.2, rounded to 1, so rows 1 and
        // 2 appear. The inner clamp catches a position left over from a taller content.
        m_firstShownRow = std::clamp(
            int32_t(std::lround(double(std::clamp(m_scrollPosition, 0, overflow)) * hidden / overflow)), 0,
            hidden);
    }
    const int32_t gap = GetColumnGap();
    // Fractions are kept until the edges are cut to pixels, which spreads a remainder over the
    // columns. A width of 119 with three columns and a gap of 9 gives 33.67 each, and the left
    // edges fall at 0, 42 and 85 from the frame's own.
    const float w = float(f.right - f.left - (m_columns - 1) * gap) / float(m_columns);
    const float h = float(band) / float(m_shownRows);
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j) {
            ColorLibraryViewGroup* view = m_views[size_t(i)][size_t(j)];
            if (!view)
                continue;
            const float left = float(f.left) + float(j) * w + float(j * gap);
            // Rows before the first shown one get a top above the frame, and rows after the last
            // shown one start below the band. They are laid out all the same, but hidden a few
            // lines further on.
            const float top = float(f.top) + float(i - m_firstShownRow) * h;
            PaneRect r{};
            r.top = PaneSide(int64_t(top));
            r.bottom = PaneSide(int64_t(top + h));
            r.left = PaneSide(int64_t(left));
            r.right = PaneSide(int64_t(left + w));
            view->Layout(r);
            // Taking m_visible into account keeps a layout from bringing back the views of a
            // hidden panel.
            view->Show(m_visible && i >= m_firstShownRow && i < m_firstShownRow + m_shownRows);
        }
}

// Gives the panel a new top and height, keeping its left and right edges, and returns the height
// the whole content would take at the present row height. A negative height counts as 0.
int32_t ColorLibrarySuperViewGroup::Layout(int32_t height, int32_t top)
{
    // This has to come first, because the layout it triggers brings m_shownRows up to date for the
    // calculation below.
    SetFrame({PaneSide(top), m_frame.left, PaneSide(int64_t{top} + std::max(0, height)), m_frame.right});
    const int32_t band = m_frame.bottom - m_frame.top - GetSearchBarHeight();
    // If 2 of 4 rows share a band of 200, the full content is 200 * 4 / 2 = 400, to which the
    // search bar is added.
    const int64_t rows = m_shownRows > 0 ? int64_t{band} * m_rows / m_shownRows : band;
    return int32_t(std::clamp<int64_t>(rows + GetSearchBarHeight(), 0, INT32_MAX));
}

void ColorLibrarySuperViewGroup::ScrollContentTo(const PaneRect& visible, int32_t position)
{
    // Stored before SetFrame, which lays out at once and reads it.
    m_scrollPosition = position;
    SetFrame(visible);
}

// Null means either a place outside the largest grid or a cell the present grid does not use, so
// callers have to test the result.
ColorLibraryViewGroup* ColorLibrarySuperViewGroup::GetView(int32_t row, int32_t column) const
{
    if (row < 0 || column < 0 || row >= kMaxGrid || column >= kMaxGrid)
        return nullptr;
    return m_views[size_t(row)][size_t(column)];
}

// Changes the grid and hands the libraries out again. Those shown before come first, in reading
// order, followed by open ones that had no view. Going from one row with A and B to a grid of 2 by
// 2, with C also open, gives A, B, C and one empty view.
void ColorLibrarySuperViewGroup::SetGrid(int32_t rows, int32_t columns, bool activateFirst)
{
    rows = std::clamp(rows, 1, kMaxGrid);
    columns = std::clamp(columns, 1, kMaxGrid);
    // Collected before any view is deleted, since afterwards nothing would tell which libraries
    // were on show or in which order.
    std::vector<CColorLibraryViewData*> shown;
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j)
            if (ColorLibraryViewGroup* view = m_views[size_t(i)][size_t(j)])
                if (CColorLibraryViewData* record = view->GetViewData())
                    shown.push_back(record);
    std::vector<CColorLibraryViewData*> others;
    for (CColorLibraryViewData* record : m_libraries)
        if (std::find(shown.begin(), shown.end(), record) == shown.end())
            others.push_back(record);

    // The clamps above keep both counts at 1 or more, so this view is neither replaced nor deleted
    // below.
    ColorLibraryViewGroup* model = m_views[0][0];
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j) {
            ColorLibraryViewGroup*& cell = m_views[size_t(i)][size_t(j)];
            if (cell)
                continue;
            // The cast relies on Clone returning a view group of the same type.
            cell = static_cast<ColorLibraryViewGroup*>(model->Clone());
            // A new view is added to the group's panes and linked in both directions, like the
            // first one in the constructor.
            AddPane(cell);
            ConnectView(cell);
            AddListener(cell);
        }
    // Goes over the largest grid rather than the old one, so that no cell outside the new size can
    // keep a view.
    for (int32_t i = 0; i < kMaxGrid; ++i)
        for (int32_t j = 0; j < kMaxGrid; ++j) {
            ColorLibraryViewGroup*& cell = m_views[size_t(i)][size_t(j)];
            if (!cell || (i < rows && j < columns))
                continue;
            // The links are cut before the view is deleted; otherwise the next message to the
            // listeners would go to a deleted object.
            RemoveListener(cell);
            RemovePane(cell);
            delete cell;
            cell = nullptr;
        }
    // By now every cell within the new counts holds a view, so the listeners told further down
    // find a complete grid.
    m_rows = rows;
    m_columns = columns;

    size_t next = 0;
    const auto nextLibrary = [&]() -> CColorLibraryViewData* {
        // One running number serves both lists: with 2 shown libraries, number 3 is entry 3 - 2 =
        // 1 of the others. When both are used up the result is null, which empties the view it is
        // sent to.
        if (next < shown.size())
            return shown[next++];
        if (next - shown.size() < others.size())
            return others[next++ - shown.size()];
        return nullptr;
    };
    for (int32_t i = 0; i < rows; ++i)
        for (int32_t j = 0; j < columns; ++j)
            SendTo(m_views[size_t(i)][size_t(j)], kShow, nextLibrary());
    if (activateFirst)
        SendTo(m_views[0][0], kActiveView, m_views[0][0]);
    // The listeners hear of the change last, when each view already has its library.
    Tell(kChanged, nullptr);
    Tell(kWidthChanged, nullptr);
}

// --- frame ---------------------------------------------------------------------------

void ColorLibrarySuperViewGroup::GetBounds(PaneRect& bounds)
{
    bounds = m_frame;
}

// Moving, resizing and scrolling all end here, which keeps m_frame, the dialog item and the views
// in step. Without a dialog or item the frame still changes and the views are still laid out.
void ColorLibrarySuperViewGroup::SetFrame(const PaneRect& frame)
{
    m_frame = frame;
    if (wxControl* item = m_dialog ? sADMDialog.GetItem(m_dialog->GetDialog(), m_frameItemID) : nullptr) {
        const _t_ADMRect r{frame.left, frame.top, frame.right, frame.bottom};
        sADMItem.SetBoundsRect(item, &r);
    }
    Layout();
}

void ColorLibrarySuperViewGroup::MoveBy(int32_t dh, int32_t dv)
{
    SetFrame(PaneFrameMovedBy(m_frame, dh, dv));
}

void ColorLibrarySuperViewGroup::ResizeBy(int32_t dw, int32_t dh)
{
    SetFrame(PaneFrameResizedBy(m_frame, dw, dh));
}

void ColorLibrarySuperViewGroup::MoveTo(int32_t h, int32_t v)
{
    // Passed on as a distance from the present corner, so the size stays the same.
    MoveBy(h - m_frame.left, v - m_frame.top);
}

void ColorLibrarySuperViewGroup::SizeTo(int32_t width, int32_t height)
{
    SetFrame(PaneFrameSizedTo(m_frame, width, height));
}

// Showing the panel reveals just the rows the last layout chose; rows scrolled out of reach stay
// hidden.
void ColorLibrarySuperViewGroup::Show(bool show)
{
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j)
            if (ColorLibraryViewGroup* view = m_views[size_t(i)][size_t(j)])
                view->Show(show && i >= m_firstShownRow && i < m_firstShownRow + m_shownRows);
    if (wxControl* item = m_dialog ? sADMDialog.GetItem(m_dialog->GetDialog(), m_separatorItemID) : nullptr) {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(item, &r);
        // The separator line is not hidden as an item but squeezed to a height of 0, and set back
        // to 1 when the panel appears.
        r.bottom = r.top + (show ? 1 : 0);
        sADMItem.SetBoundsRect(item, &r);
    }
    if (m_search)
        m_search->Show(show);
    // Remembered for the next Layout, which shows and hides views itself.
    m_visible = show;
}

void ColorLibrarySuperViewGroup::Hide()
{
    Show(false);
}

// --- messages ------------------------------------------------------------------------

void ColorLibrarySuperViewGroup::SendTo(ItemPane* pane, int32_t message, void* parameter)
{
    if (!pane)
        return;
    // Listening is off during the call, so that what the pane sends in reply is not taken as a new
    // command. The old value is put back rather than true, because the caller may have switched
    // listening off itself, as the command branch of ListenToMessage does.
    const bool was = listening;
    listening = false;
    pane->ListenToMessage(message, parameter);
    listening = was;
}

// Reaches everything joined by AddListener, which includes the views and the search bar as well as
// listeners from outside.
void ColorLibrarySuperViewGroup::Tell(int32_t message, void* parameter)
{
    BroadcastQuietly(message, parameter);
}

void ColorLibrarySuperViewGroup::Alert(int32_t stringID, int32_t code)
{
    // A supplied alert function replaces the message windows altogether. Without one, code 0
    // chooses a plain message and another code an error alert that carries the number.
    if (m_services.alert) {
        m_services.alert(stringID, code);
        return;
    }
    wxWindow* window = m_dialog ? m_dialog->GetDialog() : nullptr;
    if (code == 0)
        ShowMessageAlertResource(m_plugin, stringID, window);
    else
        ShowErrorAlertResourceNumber(m_plugin, stringID, code, window);
}

void ColorLibrarySuperViewGroup::AlertFailure(int16_t code)
{
    // Success and a cancelled action are silent, so callers can pass on a result without testing
    // it first.
    if (code == 0 || code == psapi::kPSUserCanceledErr)
        return;
    if (code == kAlreadyOpen)
        Alert(kAlreadyOpenText, 0);
    else
        Alert(kOpenFailedText, code);
}

void ColorLibrarySuperViewGroup::Announce(ColorLibraryViewGroup* view, CColorLibraryViewData* record,
                                          bool isNew)
{
    // Listeners learn of a new library before a view shows it and before the view is reported as
    // active.
    if (isNew)
        Tell(kOpened, record);
    SendTo(view, kShow, record);
    // The message lives on the stack, so its pointer is valid during the call alone and a listener
    // has to copy what it wants to keep.
    ColorLibraryViewGroup::ViewMessage with{view, nullptr};
    Tell(kActiveView, &with);
}

// Finds the first view, row by row, that shows the record. A null record gives null and does not
// match an empty view.
ColorLibraryViewGroup* ColorLibrarySuperViewGroup::ViewShowing(const CColorLibraryViewData* record) const
{
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j)
            if (ColorLibraryViewGroup* view = m_views[size_t(i)][size_t(j)])
                if (record && view->GetViewData() == record)
                    return view;
    return nullptr;
}

void ColorLibrarySuperViewGroup::GiveViewPresentation(ColorLibraryViewGroup* view,
                                                      CColorLibraryViewData& record)
{
    // A library opened from a view takes over the layout that view uses now. An empty view has
    // none to give, and a view already showing this record would copy onto itself.
    if (view && view->GetViewData() && view->GetViewData() != &record)
        view->CopyPresentationTo(record);
}

void ColorLibrarySuperViewGroup::ListenToMessage(int32_t message, void* parameter)
{
    // The commands come in two ranges with the same meanings. Numbers 17200 to 17207 carry the
    // bare value and act on the first view; 17208 to 17215 wrap the value in a ViewMessage that
    // names the view. Subtracting 8 joins them: 17211 is 17203 for a particular view.
    const bool fromView = message >= 17208 && message <= 17215;
    if (fromView || (message >= 17200 && message <= 17207)) {
        ColorLibraryViewGroup* view = m_views[0][0];
        void* value = parameter;
        if (fromView && parameter) {
            const auto* with = static_cast<const ColorLibraryViewGroup::ViewMessage*>(parameter);
            // A message that names no view falls back to the first one.
            view = with->view ? with->view : view;
            value = with->parameter;
        }
        // Commands broadcast and open dialogs, and messages that come back meanwhile must not
        // start another command inside this one.
        const bool was = listening;
        listening = false;
        switch (fromView ? message - 8 : message) {
        case 17200:
            if (value)
                NewFromTemplate(view, static_cast<const char*>(value));
            break;
        case 17203:
        case 17204:
            // The two copy commands differ in one point: 17203 takes the records along and 17204
            // does not.
            if (value)
                CopyViewLibrary(view, static_cast<const char*>(value),
                                (fromView ? message - 8 : message) == 17203);
            break;
        case 17201:
            if (value)
                OpenFile(view, static_cast<const char*>(value));
            break;
        case 17202:
            // No value means library number 0, which ChooseLibrary understands as emptying the
            // view.
            ChooseLibrary(view, value ? uint32_t(*static_cast<const int32_t*>(value)) : 0u);
            break;
        case 17205:
            CloseViewLibrary(view);
            break;
        case 17206:
            RefreshSharedLibraries();
            break;
        case 17207:
            if (value)
                LoadPresentation(view, static_cast<const char*>(value));
            break;
        default:
            break;
        }
        listening = was;
        return;
    }
    switch (message) {
    case kActiveView:
    case 17441:
    case 17442:
        Tell(message, parameter);
        return;
    case kFoundInView:
        // In the all-libraries mode the first view (row by row) with found colours
        // becomes the active one.
        if (GetSearchAll())
            for (int32_t i = 0; i < m_rows; ++i)
                for (int32_t j = 0; j < m_columns; ++j) {
                    ColorLibraryViewGroup* view = m_views[size_t(i)][size_t(j)];
                    if (view && view->GetViewData() && view->Grid() && !view->Grid()->HasNoMatches()) {
                        SendTo(view, kActiveView, view);
                        ColorLibraryViewGroup::ViewMessage with{view, nullptr};
                        Tell(kActiveView, &with);
                        return;
                    }
                }
        return;
    // What the panel itself sends to one view comes back from it; passing it on to every
    // member would make every view show that library.
    case kOpened:
    case kShow:
    case kClosing:
    case kPresentationChanged:
        return;
    case kRefreshViews:
        Tell(kChanged, nullptr);
        return;
    // New proofing settings are taken over, or reset to fresh ones when none are given. They are
    // applied to all open libraries before the message goes on, so the listeners already find them
    // in place.
    case 17321:
    case 17322:
        if (const auto* source = static_cast<const CProofingInfo*>(parameter))
            m_proofing->Assign(*source);
        else
            m_proofing = std::make_unique<CProofingInfo>(this);
        ApplyProofing(-1);
        Tell(message, parameter);
        return;
    case kSetGrid:
        if (parameter) {
            // Rows are in the low 16 bits and columns in the high 16: 0x00030002 means 2 rows and
            // 3 columns. SetGrid limits values that are out of range.
            const auto packed = uint32_t(*static_cast<const int32_t*>(parameter));
            SetGrid(int32_t(packed & 0xFFFF), int32_t(packed >> 16), true);
            // SetGrid creates views but does not place them; this gives them their bounds in the
            // present frame.
            Layout();
        }
        return;
    default:
        GroupPane::ListenToMessage(message, parameter);
        return;
    }
}

// --- the library list ----------------------------------------------------------------

int32_t ColorLibrarySuperViewGroup::IndexOf(const CColorLibraryViewData* record) const
{
    const auto at = std::find(m_libraries.begin(), m_libraries.end(), record);
    // Both null and a record that is not in the list give -1, which callers pass on as an index
    // that fails the range checks.
    return record && at != m_libraries.end() ? int32_t(at - m_libraries.begin()) : -1;
}

// Compares normalised paths. On a match the record can be handed out, but it still belongs to the
// list; without a match the caller's pointer is left untouched.
bool ColorLibrarySuperViewGroup::IsLibraryOpen(const std::string& path, CColorLibraryViewData** found)
{
    const std::string wanted = Nfd(path);
    for (CColorLibraryViewData* record : m_libraries)
        if (Nfd(record->libraryPath) == wanted) {
            if (found)
                *found = record;
            return true;
        }
    return false;
}

// The common way into the list. The new library gets the present proofing settings and a standard
// presentation, and an exception is turned into an error code.
int16_t ColorLibrarySuperViewGroup::AddLibrary(const std::string& path, bool create, int32_t* index)
{
    if (m_libraries.size() >= size_t(kMaxLibraries)) {
        Alert(kTooManyText, 0);
        // The user has already seen the reason. The cancel code keeps AlertFailure from showing a
        // second message.
        return psapi::kPSUserCanceledErr;
    }
    try {
        std::unique_ptr<CColorLibraryViewData> record;
        const int16_t opened = OpenColorLibrary(m_services.open, record, path, create);
        // Success without a record is treated as an error too, so the code below can rely on
        // having one.
        if (opened != 0 || !record)
            return opened != 0 ? opened : kUnexpected;
        // From here on the list owns the record, and CloseLibrary or the destructor deletes it.
        m_libraries.push_back(record.release());
        const auto at = int32_t(m_libraries.size() - 1);
        // The index is handed out before the presentation is chosen. If that step fails, the
        // caller gets an error and a valid index together, and has to close the library again.
        if (index)
            *index = at;
        ApplyProofing(at);
        return SetStandardPresentation(at);
    } catch (...) {
        tvrk::TellCurrentFailure("ColorLibrarySuperViewGroup::AddLibrary");
        return kUnexpected;
    }
}

int16_t ColorLibrarySuperViewGroup::OpenLibraryAndAdd(const std::string& path, int32_t* index)
{
    return AddLibrary(path, false, index);
}

int16_t ColorLibrarySuperViewGroup::CreateLibraryAndAdd(const std::string& path, int32_t* index)
{
    return AddLibrary(path, true, index);
}

// Takes a library out of the list, closes it and deletes its record even when closing reports an
// error. An index outside the list gives kBadIndex and changes nothing.
int16_t ColorLibrarySuperViewGroup::CloseLibrary(int32_t index)
{
    if (index < 0 || size_t(index) >= m_libraries.size())
        return kBadIndex;
    try {
        CColorLibraryViewData* record = m_libraries[size_t(index)];
        // No view may keep showing a record that is about to be deleted.
        while (ColorLibraryViewGroup* view = ViewShowing(record))
            SendTo(view, kShow, nullptr);
        // The libraries behind it move down by one, so an index kept from before may now mean
        // another library.
        m_libraries.erase(m_libraries.begin() + index);
        const int16_t closed = CloseColorLibraryRecord(*record);
        delete record;
        return closed;
    } catch (...) {
        tvrk::TellCurrentFailure("ColorLibrarySuperViewGroup::CloseLibrary");
        return psapi::kPSMemFullErr;
    }
}

int16_t ColorLibrarySuperViewGroup::SetStandardPresentation(int32_t index)
{
    if (index < 0 || size_t(index) >= m_libraries.size())
        return kBadIndex;
    CColorLibraryViewData& record = *m_libraries[size_t(index)];
    if (!record.presentation)
        record.presentation = std::make_unique<CLayout>(GetGlobalDataController(), nullptr);
    int16_t result = 0;
    // A record that is not open is given an empty layout if it had none; otherwise its layout is
    // left alone.
    if (record.open) {
        // The choice depends on the field names the table has now, so it can turn out differently
        // once an import has added fields.
        const char* text = ChooseStandardPresentation(FieldNames(record));
        record.presentation->Clear();
        // The text is passed with its closing zero byte as part of the string, hence the length
        // plus 1.
        result = record.presentation->ParseTemplate(std::string(text, std::strlen(text) + 1), nullptr);
    }
    // An empty path stands for the standard presentation. It is saved like that, and
    // RestorePreferences then has no layout file to load.
    record.presentationPath.clear();
    return result;
}

int16_t ColorLibrarySuperViewGroup::LoadPresentationFile(const std::string& path, int32_t index,
                                                         bool fitCheck)
{
    try {
        // Loaded into a separate layout first, so that a file that fails one of the checks leaves
        // the library's present layout unchanged.
        auto presentation = std::make_unique<CLayout>(GetGlobalDataController(), nullptr);
        const int16_t loaded = LoadLayoutFile(GetGlobalDataController(), presentation.get(),
                                              NPath(NString(path, NString::kEncodingUTF8)));
        if (loaded != 0)
            return loaded;
        // The parser skips what it cannot pair; a file cut short leaves no swatch cell, and
        // a presentation without one is no presentation.
        if (!presentation->HasBody())
            return kNoPresentation;
        if (index < 0 || size_t(index) >= m_libraries.size())
            return kBadIndex;
        if (fitCheck) {
            // At a width of 600 in three columns each view has 200, so a layout that needs 220 is
            // refused. The other open libraries count too, since the needed width is the largest
            // of them all.
            const int32_t perColumn = GetAvailableWidth() / m_columns;
            const int32_t needed =
                std::max(GetWidestLibraryWidth(), m_views[0][0]->MinimumWidthFor(presentation.get()));
            if (perColumn < needed)
                return kTooWide;
        }
        CColorLibraryViewData& record = *m_libraries[size_t(index)];
        if (!record.presentation)
            record.presentation = std::make_unique<CLayout>(GetGlobalDataController(), nullptr);
        *record.presentation = *presentation;
        record.presentationPath = path;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("ColorLibrarySuperViewGroup::LoadPresentationFile");
        return kUnexpected;
    }
}

// Puts a record into an existing place. The record that stood there is not deleted, so the caller
// has to keep hold of it if it is a different one.
int16_t ColorLibrarySuperViewGroup::ReplaceLibraryRecord(CColorLibraryViewData* record, int32_t index)
{
    if (index < 0 || size_t(index) >= m_libraries.size())
        return kBadRecord;
    m_libraries[size_t(index)] = record;
    return 0;
}

void ColorLibrarySuperViewGroup::SetFieldNameInAll(const char* text)
{
    for (CColorLibraryViewData* record : m_libraries) {
        // Clearing the whole buffer comes first, so a null text leaves an empty name and a shorter
        // one leaves no rest of the old.
        std::memset(record->searchFieldName, 0, sizeof record->searchFieldName);
        if (!text)
            continue;
        const std::string_view value(text);
        // One byte is held back for the closing zero. The cut is left to Utf8Cut because a plain
        // byte count could split a character of several bytes.
        const size_t kept = tvrk::base::Utf::Utf8Cut(value, sizeof record->searchFieldName - 1);
        std::memcpy(record->searchFieldName, value.data(), kept);
    }
}

// --- commands ------------------------------------------------------------------------

namespace {

// Stores the scroll position with the library, because the view is about to show a different one.
void SaveGridState(ColorLibraryViewGroup& view, CColorLibraryViewData& record)
{
    if (ColorLibraryViewContainerPane* grid = view.Grid()) {
        record.scrollH = grid->GetScrollH();
        record.scrollV = grid->GetScrollV();
    }
}

// Returns the extension without its dot and in capitals: "Reds.aco" gives "ACO", and a name
// without an extension gives an empty string. Only the letters a to z are changed, so the result
// does not depend on the locale.
std::string UpperExtension(const std::string& path)
{
    std::string extension = std::filesystem::path(path).extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    for (char& c : extension)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return extension;
}

} // namespace

int16_t ColorLibrarySuperViewGroup::ChooseLibrary(ColorLibraryViewGroup* view, uint32_t libraryID)
{
    CColorLibraryViewData* previous = view->GetViewData();
    if (previous) {
        SaveGridState(*view, *previous);
        // The record goes back to its own place, so the list does not change. The call serves as a
        // test: if the view's record is not in the list, the index is -1 and the choice ends here.
        const int16_t replaced = ReplaceLibraryRecord(previous, IndexOf(previous));
        if (replaced != 0) {
            Alert(kChooseFailedText, replaced);
            return replaced;
        }
    }
    // Number 0 leaves this null, and the view is then emptied. A number that no open library has
    // is an error.
    CColorLibraryViewData* chosen = nullptr;
    if (libraryID != 0) {
        for (CColorLibraryViewData* record : m_libraries)
            if (record->libraryID == libraryID) {
                chosen = record;
                break;
            }
        if (!chosen) {
            Alert(kChooseFailedText, kBadRecord);
            return kBadRecord;
        }
    }
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j) {
            ColorLibraryViewGroup* other = m_views[size_t(i)][size_t(j)];
            // A library appears in one view at a time, so a choice can turn into an exchange. If
            // the first view shows A and the second B, choosing B in the first sends A to the
            // second.
            if (!other || other == view || !chosen || other->GetViewData() != chosen)
                continue;
            SaveGridState(*other, *chosen);
            // If the choosing view was empty, previous is null and the other view becomes empty
            // instead.
            SendTo(other, kShow, previous);
        }
    SendTo(view, kShow, chosen);
    ColorLibraryViewGroup::ViewMessage with{view, nullptr};
    Tell(kActiveView, &with);
    Tell(kChanged, nullptr);
    Tell(kWidthChanged, nullptr);
    return 0;
}

void ColorLibrarySuperViewGroup::CloseViewLibrary(ColorLibraryViewGroup* view)
{
    CColorLibraryViewData* record = view->GetViewData();
    const int32_t index = IndexOf(record);
    // Sent while the record still exists, so that listeners can let go of it.
    if (record)
        Tell(kClosing, record);
    SendTo(view, kShow, nullptr);
    ColorLibraryViewGroup::ViewMessage with{view, nullptr};
    Tell(kActiveView, &with);
    Tell(kChanged, nullptr);
    // An empty view has index -1 and nothing to close, but the search for another library below
    // still runs.
    if (index >= 0) {
        const int16_t closed = CloseLibrary(index);
        if (closed != 0)
            Alert(kCloseFailedText, closed);
    }
    // The freed view takes the first open library that no view shows. If all the others are on
    // show, or none is left, it stays empty.
    for (CColorLibraryViewData* candidate : m_libraries)
        if (!ViewShowing(candidate)) {
            Announce(view, candidate, false);
            Tell(kChanged, nullptr);
            break;
        }
    Tell(kWidthChanged, nullptr);
}

// The extension decides the way: XML is a list of libraries that needs a target folder, VDB is
// opened directly, and everything else is imported into a new library, ACO as swatches and the
// rest as a text colour book.
int16_t ColorLibrarySuperViewGroup::OpenFile(ColorLibraryViewGroup* view, const std::string& path)
{
    const std::string extension = UpperExtension(path);
    if (extension == "XML") {
        std::ifstream stream(path, std::ios::binary);
        NXML document;
        if (!stream || !LoadLibraryListDocument(stream, document)) {
            AlertFailure(kListUnreadable);
            return kListUnreadable;
        }
        std::string folder;
        if (!m_services.chooseFolder) {
            wxWindow* window = m_dialog ? m_dialog->GetDialog() : nullptr;
            if (RunFolderDialog(window, m_plugin, folder, nullptr) != 0)
                return psapi::kPSUserCanceledErr;
        } else if (!m_services.chooseFolder(folder)) {
            return psapi::kPSUserCanceledErr;
        }
        return OpenLibrariesFromList(document, view, folder, false);
    }
    if (extension != "VDB")
        return ImportFile(view, path, extension == "ACO");
    int32_t index = -1;
    // A library that is already open is refused with the index still at -1, so the undo below does
    // not touch the open one.
    int16_t result = IsLibraryOpen(path) ? kAlreadyOpen : OpenLibraryAndAdd(path, &index);
    if (result == 0 && index >= 0) {
        CColorLibraryViewData& record = *m_libraries[size_t(index)];
        GiveViewPresentation(view, record);
        Announce(view, &record, true);
        Tell(kChanged, nullptr);
        Tell(kWidthChanged, nullptr);
        return 0;
    }
    // An index together with an error means the library was added but its presentation failed, so
    // it is taken out again.
    if (index >= 0)
        CloseLibrary(index);
    AlertFailure(result);
    return result;
}

void ColorLibrarySuperViewGroup::LoadPresentation(ColorLibraryViewGroup* view, const std::string& path)
{
    CColorLibraryViewData* record = view->GetViewData();
    // For an empty view the index is -1, and the load ends with an error and an alert instead of a
    // changed layout.
    const int16_t loaded = LoadPresentationFile(path, IndexOf(record), true);
    if (loaded == kTooWide)
        Alert(kTooWideText, 0);
    else if (loaded != 0)
        Alert(kPresentationFailedText, loaded);
    else {
        SendTo(view, kPresentationChanged, record);
        Tell(kWidthChanged, nullptr);
    }
    Layout();
}

// --- preferences ---------------------------------------------------------------------

void ColorLibrarySuperViewGroup::RestorePreferences()
{
    // The list indices of the libraries that could be opened, in the order of their entries. The
    // loop further down pairs the two by position.
    std::vector<int32_t> opened;
    const ColorationsPrefs::LibraryList list =
        ColorationsPrefs::ReadLibraryList([&](const std::string& path) {
            // With an error code the test reports a failure as false instead of throwing, so an
            // unreachable path just drops its entry.
            std::error_code ec;
            if (!std::filesystem::exists(path, ec))
                return false;
            int32_t index = -1;
            if (OpenLibraryAndAdd(path, &index) != 0 || index < 0) {
                // A library that came in but failed afterwards is removed at once, which keeps the
                // remembered indices valid for those that follow.
                if (index >= 0)
                    CloseLibrary(index);
                return false;
            }
            opened.push_back(index);
            return true;
        });
    // The grid comes before the selection, whose places are counted in columns. No view is made
    // active yet; that happens at the end, when the views have their libraries.
    if (list.grid)
        SetGrid(list.grid->first, list.grid->second, false);
    for (size_t n = 0; n < list.libraries.size() && n < opened.size(); ++n) {
        const int32_t index = opened[n];
        const ColorationsPrefs::LibraryEntry& entry = list.libraries[n];
        // The saved layout is loaded without the width check, and one that cannot be loaded gives
        // way to the standard presentation.
        if (!entry.layoutPath.empty() && LoadPresentationFile(entry.layoutPath, index, false) != 0)
            SetStandardPresentation(index);
        m_libraries[size_t(index)]->shared = entry.shared;
        Tell(kOpened, m_libraries[size_t(index)]);
    }
    for (size_t n = 0; n < list.selected.size(); ++n) {
        // The selection is stored row by row: in a grid of 3 columns, entry 4 belongs to row 1,
        // column 1.
        const auto row = int32_t(n) / m_columns, column = int32_t(n) % m_columns;
        if (row >= m_rows)
            break;
        const int32_t index = list.selected[n];
        // An index outside the list, such as the -1 saved for an empty view, leaves the view
        // empty.
        SendTo(m_views[size_t(row)][size_t(column)], kShow,
               index >= 0 && size_t(index) < m_libraries.size() ? m_libraries[size_t(index)] : nullptr);
    }
    SendTo(m_views[0][0], kActiveView, m_views[0][0]);
    SetSearchAll(list.searchAll);
}

void ColorLibrarySuperViewGroup::SavePreferences()
{
    ColorationsPrefs::LibraryList list;
    for (int32_t i = 0; i < m_rows; ++i)
        for (int32_t j = 0; j < m_columns; ++j) {
            ColorLibraryViewGroup* view = m_views[size_t(i)][size_t(j)];
            // One entry per cell, also for empty ones, because RestorePreferences works out row
            // and column from the position alone.
            list.selected.push_back(view ? IndexOf(view->GetViewData()) : -1);
        }
    for (CColorLibraryViewData* record : m_libraries)
        list.libraries.push_back({record->libraryPath, record->presentationPath, record->shared});
    list.searchAll = GetSearchAll();
    ColorationsPrefs::WriteLibraryList(list, m_rows, m_columns);
}

namespace {

// The records the list document carries for the library at a place, into its new table.
int16_t ImportListedRecords(const NXML& document, int32_t place, CColorLibraryViewData& record)
{
    constexpr int16_t kUnexpected = ColorLibrarySuperViewGroup::kUnexpected;
    try {
        NXML element;
        // A list that carries no records for this library is no error; the new library simply
        // stays empty.
        if (!FindLibraryListElement(document, place, element))
            return 0;
        const VDBTableRef table = VDBGetOrCreateColorLibTable(record.database);
        return table ? ImportLibraryListRecords(table.get(), element) : kUnexpected;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return kUnexpected;
    }
}

} // namespace

// Creates one library for each entry of the list, fills it with the records the document carries
// and marks it as shared or not. Each one is shown in the same view, so the last one that succeeds
// stays visible there.
int16_t ColorLibrarySuperViewGroup::OpenLibrariesFromList(const NXML& document, ColorLibraryViewGroup* view,
                                                          const std::string& folder, bool shared)
{
    if (!view)
        view = m_views[0][0];
    std::vector<LibraryListEntry> entries;
    int16_t result = ReadLibraryListEntries(document, folder, entries);
    if (result != 0) {
        AlertFailure(result);
        return result;
    }
    for (const LibraryListEntry& entry : entries) {
        result = entry.error;
        int32_t index = -1;
        // An entry that is already in error skips creation, and so its index stays -1 and there is
        // nothing to undo for it.
        if (result == 0)
            result = IsLibraryOpen(entry.path) ? kAlreadyOpen : CreateLibraryAndAdd(entry.path, &index);
        if (result == 0 && index >= 0) {
            CColorLibraryViewData& record = *m_libraries[size_t(index)];
            result = ImportListedRecords(document, entry.element, record);
            // Stored hashed: a setting already in the stored form is kept as it is.
            const std::string& password = m_services.sharedLibraryPassword;
            const std::string stored =
                password.rfind("pbkdf2-sha256$", 0) == 0 ? password : HashLibraryPassword(password);
            // A password is set just for shared libraries, and not when the setting is empty.
            if (shared && !password.empty() && !VDBSetPassword(record.database, stored.c_str()))
                result = kUnexpected;
            record.shared = shared;
            if (result == 0) {
                GiveViewPresentation(view, record);
                Tell(kOpened, &record);
                SendTo(view, kShow, &record);
                ColorLibraryViewGroup::ViewMessage with{view, nullptr};
                Tell(kActiveView, &with);
                continue;
            }
        }
        AlertFailure(result);
        if (index >= 0)
            CloseLibrary(index);
        // A refused name is that entry's failure alone; the list goes on.
        if (entry.error != 0)
            continue;
        // Any other failure ends the list. The libraries opened before it stay open, and the
        // failed one has been removed above.
        break;
    }
    // This is the result of the entry handled last, or 0 for a list without entries.
    return result;
}

bool ColorLibrarySuperViewGroup::ChooseNewLibraryPath(const std::string& proposedName, std::string& path)
{
    if (m_services.chooseNewLibrary)
        return m_services.chooseNewLibrary(proposedName, path);
    static const FileDialogFilter kLibraries[] = {{"Colour libraries", "vdb"}};
    path = proposedName;
    wxWindow* window = m_dialog ? m_dialog->GetDialog() : nullptr;
    if (RunSaveFileDialog(window, m_plugin, path, kLibraries, 1, 0, nullptr) != 0)
        return false;
    // "Reds" becomes "Reds.vdb" and "Reds.v2" becomes "Reds.v2.vdb", while "Reds.VDB" is kept. A
    // path from the supplied chooser is returned above without this step.
    if (UpperExtension(path) != "VDB")
        path += ".vdb";
    return true;
}

int16_t ColorLibrarySuperViewGroup::NewFromTemplate(ColorLibraryViewGroup* view,
                                                    const std::string& templatePath)
{
    std::string chosen;
    if (!ChooseNewLibraryPath(std::filesystem::path(templatePath).stem().string(), chosen))
        return psapi::kPSUserCanceledErr;
    int16_t result = 0;
    CColorLibraryViewData* templateRecord = nullptr;
    std::unique_ptr<CColorLibraryViewData> forTheMoment;
    int32_t index = -1;
    // The copy may go neither onto the template itself nor onto a library that is open here. Both
    // paths are normalised before they are compared.
    if (Nfd(chosen) == Nfd(templatePath) || IsLibraryOpen(chosen))
        result = kSamePath;
    // A template that is already open is used as it stands and stays open. Otherwise it is opened
    // for the copy alone, outside the list of libraries.
    if (result == 0 && !IsLibraryOpen(templatePath, &templateRecord)) {
        result = OpenColorLibrary(m_services.open, forTheMoment, templatePath, false);
        templateRecord = forTheMoment.get();
    }
    // The last argument is false, so the template's structure is copied without its records.
    if (result == 0 &&
        !(templateRecord &&
          VDBDuplicateDatabase(templateRecord->database, NString(chosen, NString::kEncodingUTF8), false)))
        result = kCopyFailed;
    if (result == 0)
        result = OpenLibraryAndAdd(chosen, &index);
    // Closed on success and failure alike. The record itself is deleted by its unique_ptr.
    if (forTheMoment)
        CloseColorLibraryRecord(*forTheMoment);
    CColorLibraryViewData* added = AddedOrUndone(result, index);
    if (!added)
        return result != 0 ? result : kUnexpected;
    CColorLibraryViewData& record = *added;
    // The new library starts without a password, whatever the template had.
    VDBSetPassword(record.database, "");
    GiveViewPresentation(view, record);
    Announce(view, &record, true);
    Tell(kChanged, nullptr);
    Tell(kWidthChanged, nullptr);
    return 0;
}

int16_t ColorLibrarySuperViewGroup::CopyViewLibrary(ColorLibraryViewGroup* view,
                                                    const std::string& destination, bool withRecords)
{
    CColorLibraryViewData* source = view->GetViewData();
    if (!source)
        return kBadRecord;
    int16_t result = 0;
    int32_t index = -1;
    if (IsLibraryOpen(destination))
        result = kAlreadyOpen;
    else if (!VDBDuplicateDatabase(source->database, NString(destination, NString::kEncodingUTF8),
                                   withRecords))
        result = kCopyFailed;
    else
        result = OpenLibraryAndAdd(destination, &index);
    CColorLibraryViewData* added = AddedOrUndone(result, index);
    if (!added)
        return result != 0 ? result : kUnexpected;
    CColorLibraryViewData& record = *added;
    CVDBColorManagementInfo* from = VDBGetForeignPluginObject(source->database);
    CVDBColorManagementInfo* to = VDBGetForeignPluginObject(record.database);
    // Profile and output settings are set twice, in the colour management object that is in use
    // and in the database, so that the two agree. If either library lacks such an object, the step
    // is left out and the copy still counts as a success.
    if (from && to) {
        to->SetProfileEntry(from->GetProfileEntry());
        VDBSetProfileName(record.database, from->GetProfileEntry().m_name.c_str());
        to->SetRipSettingsName(from->GetRipSettingsName());
        VDBSetRipSettingsName(record.database, from->GetRipSettingsName());
        to->SetRipSettingsEnable(from->GetRipSettingsEnable());
        VDBSetRipSettingsEnable(record.database, from->GetRipSettingsEnable());
    }
    VDBSetPassword(record.database, "");
    GiveViewPresentation(view, record);
    Announce(view, &record, true);
    Tell(kChanged, nullptr);
    return 0;
}

// The common end of the commands that add a library. It returns the new record, still owned by the
// list, or closes a half-added library, reports the error and returns null. A result of 0 without
// an index gives null and no alert, which the callers turn into kUnexpected.
CColorLibraryViewData* ColorLibrarySuperViewGroup::AddedOrUndone(int16_t result, int32_t index)
{
    if (result == 0 && index >= 0)
        return m_libraries[size_t(index)];
    if (index >= 0)
        CloseLibrary(index);
    AlertFailure(result);
    return nullptr;
}

int16_t ColorLibrarySuperViewGroup::ImportFile(ColorLibraryViewGroup* view, const std::string& path,
                                               bool swatches)
{
    constexpr int32_t kImportingText = 16904;
    std::string chosen;
    if (!ChooseNewLibraryPath(std::filesystem::path(path).stem().string(), chosen))
        return psapi::kPSUserCanceledErr;
    int32_t index = -1;
    int16_t result = IsLibraryOpen(chosen) ? kAlreadyOpen : CreateLibraryAndAdd(chosen, &index);
    if (result == 0 && index >= 0) {
        CColorLibraryViewData& record = *m_libraries[size_t(index)];
        const VDBTableRef table = VDBGetOrCreateColorLibTable(record.database);
        const std::string progress = GetPluginString(m_plugin, kImportingText);
        const NPath file(NString(path, NString::kEncodingUTF8));
        // An exception during the import becomes an error code, so that the partly filled library
        // is removed below like after any other failure.
        try {
            if (swatches) {
                result = ImportSwatchFile(table.get(), file, false, nullptr, progress.c_str());
            } else {
                const int16_t detected = DetectTextColorBookSpace(file);
                // The detected 1024 becomes kLibraryInksetFlag, 2 and 3 pass unchanged, and any
                // other value becomes 0.
                const int16_t space = detected == 1024                 ? kLibraryInksetFlag
                                      : detected == 2 || detected == 3 ? detected
                                                                       : int16_t(0);
                std::string name;
                bool ok = false;
                if (m_services.assignProfile) {
                    ok = m_services.assignProfile(space, name);
                } else {
                    ColorLibraryAssingProfileDialog dialog(space, NString(), 0);
                    wxDialog* parent = m_dialog ? m_dialog->GetDialog() : nullptr;
                    ok = dialog.Modal(m_plugin, nullptr, kAssignProfileDialogID, 0, 0, parent) == 1;
                    name = dialog.currentName.GetUtf8();
                }
                // Without Ok nothing is imported and the new, empty library stays open.
                if (!ok) {
                    GiveViewPresentation(view, record);
                    Announce(view, &record, true);
                    Tell(kChanged, nullptr);
                    Tell(kWidthChanged, nullptr);
                    return 0;
                }
                // The profile is assigned before the ink table is fetched and the colours are
                // read, so that both steps work with the user's choice.
                result = AssignLibraryProfile(record.database, space, name);
                const InkSchemeTable* inks = nullptr;
                if (CVDBColorManagementInfo* info = VDBGetForeignPluginObject(record.database))
                    if (space & kLibraryInksetFlag)
                        inks = info->GetRipInkTable();
                if (result == 0)
                    result =
                        ImportTextColorBook(table.get(), file, false, nullptr, 0, progress.c_str(), inks);
            }
        } catch (...) {
            tvrk::TellCurrentFailure("ColorLibrarySuperViewGroup::ImportFile");
            result = kUnexpected;
        }
        // AddLibrary chose a presentation for the library while it was still empty. It is chosen
        // again because the import may have brought in fields that suit another one.
        if (result == 0)
            result = SetStandardPresentation(index);
    }
    CColorLibraryViewData* added = AddedOrUndone(result, index);
    if (!added)
        return result != 0 ? result : kUnexpected;
    GiveViewPresentation(view, *added);
    Announce(view, added, true);
    Tell(kChanged, nullptr);
    Tell(kWidthChanged, nullptr);
    return 0;
}

// A negative index means all libraries. One without a colour management object is passed over.
void ColorLibrarySuperViewGroup::ApplyProofing(int32_t index)
{
    for (size_t i = 0; i < m_libraries.size(); ++i) {
        if (index >= 0 && size_t(index) != i)
            continue;
        if (CVDBColorManagementInfo* info = VDBGetForeignPluginObject(m_libraries[i]->database))
            info->AssignProofingInfo(*m_proofing);
    }
}

// Closes the shared libraries, fetches the current list and opens what it names; libraries that
// are not shared stay open throughout.
int16_t ColorLibrarySuperViewGroup::RefreshSharedLibraries()
{
    int16_t result = 0;
    for (size_t i = 0; i < m_libraries.size() && result == 0;) {
        CColorLibraryViewData* record = m_libraries[i];
        if (!record->shared) {
            ++i;
            continue;
        }
        Tell(kClosing, record);
        // The place is not advanced here, because closing moves the next library into it. With two
        // shared libraries and then an own one, the loop stays at 0 twice and then steps to 1. The
        // first failure ends it.
        result = CloseLibrary(int32_t(i));
    }
    if (result == 0 && m_services.syncSharedLibraries) {
        const std::string list = m_services.syncSharedLibraries();
        // An empty path means there is no list to open, and the refresh still counts as done.
        // Otherwise the new libraries go into the folder the list lies in.
        if (!list.empty()) {
            std::ifstream stream(list, std::ios::binary);
            NXML document;
            if (!stream || !LoadLibraryListDocument(stream, document))
                result = kListUnreadable;
            else
                result = OpenLibrariesFromList(document, nullptr,
                                               std::filesystem::path(list).parent_path().string(), true);
        }
    }
    if (result != 0)
        Alert(kRefreshFailedText, result);
    // Sent after a failure as well, since some libraries may already have been closed or opened by
    // then.
    Tell(kWidthChanged, nullptr);
    Tell(kChanged, nullptr);
    return result;
}
