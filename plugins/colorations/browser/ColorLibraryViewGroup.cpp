/*
 * Builds and runs one view of a colour library: a swatch grid with its scroll bar, toolbar
 * buttons, title, count, lock icon and two in-place editors. The constructor makes a pane for each
 * dialog item that exists, AttachListeners then connects them, and SetViewData binds the grid to
 * the records, presentation and filler of a library. Messages from the grid, title, open and
 * presentation panes arrive in ListenToMessage, which handles them or tells them on, often wrapped
 * with this view so that a listener knows the sender. Layout places the panes inside a rectangle,
 * while CalcWidth and MinimumWidth snap the view's width to whole columns, using the chrome width
 * that the last layout or wiring measured.
 */
#include "plugins/colorations/browser/ColorLibraryViewGroup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/StaticTextPane.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryCountSTextPane.h"
#include "plugins/colorations/browser/ColorLibraryMenus.h"
#include "plugins/colorations/browser/ColorLibraryOpenBtnPane.h"
#include "plugins/colorations/browser/ColorLibraryPlayBtnPane.h"
#include "plugins/colorations/browser/ColorLibrarySortBtnPane.h"
#include "plugins/colorations/browser/ColorLibraryTitlePopupPane.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/cards/CLayoutFillFromVDB.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/instruments/EditLayoutColorSpectrometerPro.h"
#include "plugins/colorations/library/CVDBMarked.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <wx/dialog.h>

namespace {

// Button messages 17200 to 17207 leave the view raised by the offset, as 17208 to 17215, so the
// incoming and outgoing ranges never overlap.
constexpr int32_t kFirstButtonMessage = 17200, kLastButtonMessage = 17207, kPanelButtonOffset = 8;
constexpr int32_t kTargetView = 17221, kNoMatchesInView = 17222;
constexpr int32_t kPresentationClick = 18150, kPresentationChosen = 17207;

// Screen units times the panel's scale, rounded half away from zero.
int32_t X(double units)
{
    // With a scale of 1.5, 29 units give 43.5 and so 44 pixels; with 1.25 they give 36.25 and so
    // 36.
    return int32_t(std::lround(units * GetPanelScaleX()));
}
int32_t Y(double units)
{
    return int32_t(std::lround(units * GetPanelScaleY()));
}

int16_t Clamp16(int64_t v)
{
    // Pane coordinates are 16-bit. Callers add up in 64 bits first, so an oversized sum ends at
    // the limit (40000 becomes 32767) instead of wrapping to a negative position.
    return int16_t(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

PaneRect BoundsOf(ItemPane* pane)
{
    // A missing pane counts as an empty rectangle at 0,0, which lets the layout code measure
    // optional panes without testing each one.
    PaneRect r{};
    if (pane)
        pane->GetBounds(r);
    return r;
}

void Place(ItemPane* pane, int64_t left, int64_t top, int64_t width, int64_t height)
{
    if (!pane)
        return;
    pane->MoveTo(Clamp16(left), Clamp16(top));
    // A view smaller than its fixed bands yields negative widths or heights here; they become 0.
    pane->SizeTo(Clamp16(std::max<int64_t>(width, 0)), Clamp16(std::max<int64_t>(height, 0)));
}

int32_t Width(const PaneRect& r)
{
    return r.right - r.left;
}
int32_t Height(const PaneRect& r)
{
    return r.bottom - r.top;
}

wxControl* ItemOf(BaseADMDialog* dialog, int32_t id)
{
    // An id of 0 stands for an item the dialog does not have. The null result makes the
    // constructor leave out that pane.
    return dialog && id != 0 ? sADMDialog.GetItem(dialog->GetDialog(), id) : nullptr;
}

template <class Pane> Pane* CloneOf(Pane* pane)
{
    // The cast holds only while the pane's class overrides Clone to return its own type; a
    // subclass that merely inherited Clone would come back as its base class and be used wrongly.
    return pane ? static_cast<Pane*>(pane->Clone()) : nullptr;
}

} // namespace

// --- LayoutPushButtonPane ------------------------------------------------------------

LayoutPushButtonPane::LayoutPushButtonPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                                           int32_t disabledPicture, SPPlugin* plugin, bool enabled,
                                           bool buttonStyle)
    : PicturePushButtonPane(item, normalPicture, pressedPicture, disabledPicture, plugin, enabled,
                            buttonStyle),
      m_plugin(plugin)
{
    m_clickedMessage = kPresentationClick;
}

ItemPane* LayoutPushButtonPane::Clone()
{
    return CloneAs<LayoutPushButtonPane>();
}

void LayoutPushButtonPane::RenameMessage(int32_t oldMessage, int32_t newMessage)
{
    // The message changes only if it is still the expected old one, so a second call with the same
    // old number does nothing.
    if (m_clickedMessage == oldMessage)
        m_clickedMessage = newMessage;
}

std::string LayoutPushButtonPane::StartFolder() const
{
    return StoredFolderOrPluginFolder(ColorationsKeys::kFoldersLayouts, m_plugin);
}

// Asks for a presentation file, through the chooser when one is set and the file dialog otherwise,
// and sends the path as the clicked message. A nonzero result or an empty path ends it with no
// message and the stored folder unchanged.
void LayoutPushButtonPane::Broadcast()
{
    const std::string folder = StartFolder();
    std::string path;
    int16_t result = 0;
    if (m_chooser) {
        result = m_chooser(folder, path);
    } else {
        FileDialogFilter filters[2] = {};
        std::snprintf(filters[0].extension, sizeof filters[0].extension, "lyt");
        std::snprintf(filters[1].extension, sizeof filters[1].extension, "txt");
        // The path carries the start folder into the dialog and the chosen file out of it, hence
        // the closing slash that marks it as a folder.
        path = folder.empty() ? std::string() : folder + "/";
        result = RunOpenFileDialog(sADMItem.GetDialog(m_item), nullptr, path, filters, 2, 1, nullptr);
    }
    if (result != 0 || path.empty())
        return;
    // Only the folder is remembered: for "/a/b/card.lyt" the stored text is "/a/b", where the next
    // dialog starts.
    ColorationsPrefs::WriteText(ColorationsKeys::kFoldersLayouts,
                                std::filesystem::path(path).parent_path().string());
    // The parameter points into a local string, so a listener that needs the path after the
    // broadcast must copy it.
    BroadcastQuietly(m_clickedMessage, path.data());
}

ItemPane* ColorLibraryLayoutBtnPane::Clone()
{
    return CloneAs<ColorLibraryLayoutBtnPane>();
}

void ColorLibraryLayoutBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    // The parameter is the grid's new record set; without one there is nothing to present, so the
    // button is disabled.
    if (message == ColorLibraryViewContainerPane::kLibraryChanged) {
        m_initialEnabled = parameter ? 1 : 0;
        sADMItem.Enable(m_item, m_initialEnabled);
        return;
    }
    LayoutPushButtonPane::ListenToMessage(message, parameter);
}

// --- The view ------------------------------------------------------------------------

ColorLibraryViewGroup::ColorLibraryViewGroup(BaseADMDialog* dialog, SPPlugin* plugin,
                                             ColorLibrarySuperViewGroup* panel,
                                             std::vector<CColorLibraryViewData*>* viewDataList)
    : GroupPane(dialog), m_dialog(dialog), m_plugin(plugin), m_panel(panel), m_viewDataList(viewDataList)
{
}

// The order matters: the grid comes first because the scroll bar is placed from its bounds, and
// the wiring comes last because it skips panes that do not exist yet. A view with only some of the
// items is valid; the other pane pointers stay null.
ColorLibraryViewGroup::ColorLibraryViewGroup(
    BaseADMDialog* dialog, SPPlugin* plugin, ColorLibrarySuperViewGroup* panel,
    std::vector<CColorLibraryViewData*>* viewDataList, const ColorLibraryGridModel& model,
    const ColorLibraryViewItems& items, const std::array<const char*, 4>& captions, CDataContainer* clipboard)
    : ColorLibraryViewGroup(dialog, plugin, panel, viewDataList)
{
    if (wxControl* item = ItemOf(dialog, items.grid)) {
        // The grid starts without records, presentation and filler; ApplyViewData supplies them
        // once the view has data.
        m_grid = new ColorLibraryViewContainerPane(item, model.controller, nullptr, nullptr, nullptr,
                                                   captions, clipboard, model.options);
        m_grid->SetDragEnabled(true);
        m_grid->SetReorderAllowed(false);
        m_grid->SetCellDropAllowed(false);
        m_grid->SetContainerDropAllowed(false);
        // Of the drop kinds set here only insertion is on: a colour dropped in becomes a new
        // record, while swatches cannot be reordered or dropped onto cells.
        m_grid->SetInsertAllowed(true);
        m_grid->SetFillOrder(1);
        m_grid->SetSingleSelection(false);
        m_grid->SetColumns(1);
        m_grid->SetBackgroundColor(*GetPanelColor(18));
        m_grid->SetCellColor(*GetPanelColor(11));
        m_grid->SetGridColor(*GetPanelColor(1));
        m_grid->SetSelectionColor(*GetPanelColor(20));
        m_grid->SetContentColor(*GetPanelColor(29));
        // This notification comes back to the view as 17447, which ListenToMessage passes on as
        // the request to make this view the target.
        m_grid->RemapMessage(18104, 17447);
        AddPane(m_grid);
    }
    if (wxControl* item = ItemOf(dialog, items.scrollBar)) {
        m_scrollBar = new ScrollBarVPane(item, nullptr);
        // The same shift by 620 that the grid applies to its list notifications (18021 becomes
        // 17401), so the grid and its scroll bar keep using matching numbers.
        for (const auto& [from, to] :
             {std::pair{18021, 17401}, {18023, 17403}, {18025, 17405}, {18027, 17407}, {18029, 17409}})
            m_scrollBar->ChangeMessage(from, to);
        AddPane(m_scrollBar);
        const PaneRect grid = BoundsOf(m_grid);
        m_scrollBar->MoveTo(Clamp16(int64_t{grid.right} + X(1) - 1), grid.top);
    }
    if (wxControl* item = ItemOf(dialog, items.play.item)) {
        m_play = new ColorLibraryPlayBtnPane(item, items.play.normal, items.play.pressed, items.play.disabled,
                                             plugin);
        AddPane(m_play);
        m_play->SizeTo(Clamp16(X(29)), Clamp16(Y(16)));
    }
    if (wxControl* item = ItemOf(dialog, items.newColor.item)) {
        m_new = new ColorLibraryNewBtnPane(item, model.controller, items.newColor.normal,
                                           items.newColor.pressed, items.newColor.disabled);
        AddPane(m_new);
        m_new->SizeTo(Clamp16(X(29)), Clamp16(Y(16)));
    }
    if (wxControl* item = ItemOf(dialog, items.sort.item)) {
        m_sort =
            new ColorLibrarySortBtnPane(item, items.sort.normal, items.sort.pressed, items.sort.disabled);
        AddPane(m_sort);
        m_sort->SizeTo(Clamp16(X(29)), Clamp16(Y(16)));
    }
    if (wxControl* item = ItemOf(dialog, items.space.item)) {
        m_space =
            new ColorLibrarySpaceBtnPane(item, items.space.normal, items.space.pressed, items.space.disabled);
        AddPane(m_space);
        m_space->SizeTo(Clamp16(X(29)), Clamp16(Y(16)));
    }
    if (wxControl* item = ItemOf(dialog, items.presentation.item)) {
        m_presentation =
            new ColorLibraryLayoutBtnPane(item, items.presentation.normal, items.presentation.pressed,
                                          items.presentation.disabled, plugin, true, true);
        AddPane(m_presentation);
        m_presentation->SizeTo(Clamp16(X(29)), Clamp16(Y(16)));
        // The new number, 17207, lies in the button range, so the view forwards a chosen path as
        // 17215 together with itself.
        m_presentation->RenameMessage(kPresentationClick, kPresentationChosen);
    }
    if (wxControl* item = ItemOf(dialog, items.titlePopup)) {
        m_title = new ColorLibraryTitlePopupPane(item, 0, plugin);
        AddPane(m_title);
    }
    if (wxControl* item = ItemOf(dialog, items.open.item)) {
        m_open = new ColorLibraryOpenBtnPane(item, items.open.normal, items.open.pressed, items.open.disabled,
                                             plugin);
        AddPane(m_open);
    }
    if (wxControl* item = ItemOf(dialog, items.countText)) {
        m_count = new ColorLibraryCountSTextPane(item, ADMFont(2), ADMJustify(1), true, plugin);
        AddPane(m_count);
    }
    // The panel's look is read once a pane holds the panel globals.
    if (wxControl* item = ItemOf(dialog, items.lockIcon)) {
        m_lock = new ColorLibraryLockIconPane(item, ColorLibraryLockIconPane::LockPicture(), false);
        AddPane(m_lock);
    }
    if (wxControl* item = ItemOf(dialog, items.textEditor)) {
        // The text editor is not added to the group as a pane. It is reached only through the
        // wiring, and the destructor deletes it without removing it.
        m_textEditor = new EditLayoutTextPane(item, nullptr);
        m_textEditor->RemapMessage(18204, 17434);
        m_textEditor->RemapMessage(18075, 17446);
    }
    // The colour editor needs no dialog item, so it exists even in a view without a grid. Both
    // editors get the grid's numbers for these two notifications.
    m_colorEditor = new EditLayoutColorSpectrometerPro(plugin);
    m_colorEditor->RemapMessage(18204, 17434);
    m_colorEditor->RemapMessage(18075, 17446);
    AttachListeners();
}

ColorLibraryViewGroup::~ColorLibraryViewGroup()
{
    // Each pane leaves the group before it is deleted, so the group never holds a pointer to a
    // destroyed pane. The two editors were never added and are only deleted.
    for (ItemPane* pane :
         std::initializer_list<ItemPane*>{m_grid, m_scrollBar, m_play, m_new, m_sort, m_space, m_presentation,
                                          m_title, m_open, m_count, m_lock})
        if (pane)
            RemovePane(pane);
    delete m_grid;
    delete m_scrollBar;
    delete m_play;
    delete m_new;
    delete m_sort;
    delete m_space;
    delete m_presentation;
    delete m_title;
    delete m_open;
    delete m_count;
    delete m_lock;
    delete m_textEditor;
    delete m_colorEditor;
}

ItemPane* ColorLibraryViewGroup::Clone()
{
    // The copy shares the dialog, plugin, panel and view data list, but the library shown here is
    // not handed over; it needs its own SetViewData. Listeners are attached after the panes are
    // copied, since the connections must join the copies and not the originals.
    auto* view = new ColorLibraryViewGroup(m_dialog, m_plugin, m_panel, m_viewDataList);
    CopyPanesInto(*view);
    view->AttachListeners();
    return view;
}

void ColorLibraryViewGroup::CopyPanesInto(ColorLibraryViewGroup& other)
{
    other.m_textEditor = CloneOf(m_textEditor);
    other.m_grid = CloneOf(m_grid);
    other.m_scrollBar = CloneOf(m_scrollBar);
    other.m_play = CloneOf(m_play);
    other.m_new = CloneOf(m_new);
    other.m_sort = CloneOf(m_sort);
    other.m_space = CloneOf(m_space);
    other.m_presentation = CloneOf(m_presentation);
    other.m_title = CloneOf(m_title);
    other.m_open = CloneOf(m_open);
    other.m_count = CloneOf(m_count);
    other.m_lock = CloneOf(m_lock);
    for (ItemPane* pane : std::initializer_list<ItemPane*>{
             other.m_grid, other.m_scrollBar, other.m_play, other.m_new, other.m_sort, other.m_space,
             other.m_presentation, other.m_title, other.m_open, other.m_count, other.m_lock})
        if (pane)
            other.AddPane(pane);
    // Made anew rather than cloned, so the renumbering done in the constructor has to be repeated;
    // a change there belongs here too.
    other.m_colorEditor = new EditLayoutColorSpectrometerPro(m_plugin);
    other.m_colorEditor->RemapMessage(18204, 17434);
    other.m_colorEditor->RemapMessage(18075, 17446);
}

void ColorLibraryViewGroup::AttachListeners()
{
    // A connection with a missing end is skipped and not made up for later, so every pane must
    // exist before this runs.
    const auto wire = [](CBroadcaster* from, CListener* to) {
        if (from && to)
            from->AddListener(to);
    };
    // These four panes report to the view, which decides what to tell further.
    wire(m_grid, this);
    wire(m_title, this);
    wire(m_open, this);
    wire(m_presentation, this);
    wire(m_grid, m_textEditor);
    // The printout button follows the grid's library, presentation and filler.
    wire(m_grid, m_play);
    wire(m_grid, m_colorEditor);
    // The opposite direction: the scroll bar, buttons and editors act on the grid directly. The
    // presentation button is heard by both the grid and the view.
    for (CBroadcaster* source : std::initializer_list<CBroadcaster*>{
             m_scrollBar, m_new, m_sort, m_space, m_presentation, m_textEditor, m_colorEditor})
        wire(source, m_grid);
    // The title and open button hear what the view tells, such as a change of view data.
    wire(this, m_title);
    wire(this, m_open);
    // The edit button's shortcuts are taken while this view's grid is the target.
    if (m_new)
        m_new->SetView(m_grid);
    UpdateChromeWidth();
}

void ColorLibraryViewGroup::UpdateChromeWidth()
{
    // Measures what the view needs in width beyond the grid itself. With the grid at 0 to 200 and
    // the bar at 200 to 216, the span is 216 and the chrome 16.
    const PaneRect grid = BoundsOf(m_grid), bar = BoundsOf(m_scrollBar);
    if (!m_grid) {
        m_chromeWidth = 0;
        return;
    }
    const int32_t left = m_scrollBar ? std::min(grid.left, bar.left) : grid.left;
    const int32_t right = m_scrollBar ? std::max(grid.right, bar.right) : grid.right;
    m_chromeWidth = (right - left) - Width(grid);
}

int32_t ColorLibraryViewGroup::CellWidth(CLayout* presentation)
{
    CLayoutContainer* body = presentation && presentation->HasBody() ? presentation->GetBody() : nullptr;
    // The width is taken at 72 pixels per inch, as the grid does when it fits its columns. A
    // result of 0 means there is no body to measure, and the callers then do not snap to columns.
    return body ? body->GetWidthPixels(72.0, 1.0, 0) : 0;
}

int32_t ColorLibraryViewGroup::MinimumWidthFor(CLayout* presentation)
{
    const int32_t m = X(141), e = m_chromeWidth;
    const int32_t c = CellWidth(presentation);
    if (c <= 0)
        return m + e;
    // The fewest whole columns, at least one, that are not narrower than the minimum.
    const int64_t columns = std::max<int64_t>(1, (int64_t{m} - 1 + c) / (c + 1));
    // Each column takes the cell plus one pixel, and one more pixel closes the row. With a minimum
    // of 141, chrome 16 and cells of 40, (140 + 40) / 41 gives 4 columns and a width of 16 + 1 +
    // 164 = 181; three columns would leave the grid only 124 wide.
    return int32_t(std::min<int64_t>(int64_t{e} + 1 + columns * (c + 1), INT32_MAX));
}

int32_t ColorLibraryViewGroup::MinimumWidth()
{
    if (!m_viewData)
        return X(141) + m_chromeWidth;
    return MinimumWidthFor(m_viewData->presentation.get());
}

// Snaps the proposed width down to whole columns, in place. It stays as it was when there is no
// view data or cell width, and becomes 0 when no acceptable width fits.
void ColorLibraryViewGroup::CalcWidth(int32_t& width, int32_t, int32_t maximum)
{
    if (!m_viewData)
        return;
    const int32_t c = CellWidth(m_viewData->presentation.get());
    if (c <= 0)
        return;
    const int32_t e = m_chromeWidth;
    int64_t columns = (int64_t{width} - e - 1) / (c + 1);
    int64_t snapped = e + 1 + columns * (c + 1);
    // A maximum of 0 means no limit. With chrome 16 and cells of 40, a width of 250 gives 5
    // columns and 222; a maximum of 200 takes one column away and gives 181.
    while (maximum != 0 && snapped > maximum && columns > 0) {
        --columns;
        snapped = e + 1 + columns * (c + 1);
    }
    // A width under the minimum is refused rather than raised: with those numbers a maximum of 150
    // leaves 3 columns, 140 pixels, and so the answer 0.
    width = columns < 1 || snapped < MinimumWidth() ? 0 : int32_t(snapped);
}

// Places the panes from top to bottom, reading back the bounds of each one placed because the next
// depends on them: the title positions the open button and grid, the grid positions the scroll bar
// and toolbar, and the toolbar positions the lock and count.
void ColorLibraryViewGroup::Layout(const PaneRect& r)
{
    const int32_t width = Width(r), height = Height(r);
    int32_t bottomBand = 0;
    // A narrow view has no room for the count beside the buttons, so its bottom band is 14 units
    // taller and holds the count on a line of its own.
    if (width < X(260)) {
        m_layoutMode = kNarrowMode;
        bottomBand = Y(37);
    } else {
        m_layoutMode = kWideMode;
        bottomBand = Y(23);
    }
    const PaneRect title0 = BoundsOf(m_title);
    // The title is at most 300 units wide and otherwise leaves 19 units on the right, enough for
    // the 17-unit open button that follows it.
    Place(m_title, r.left, int64_t{r.top} + Y(2), std::min(X(300), width - X(3) - X(16)), Height(title0));
    const PaneRect title = BoundsOf(m_title);
    Place(m_open, title.right, int64_t{title.top} + Y(2), X(17), Y(11));
    const int32_t titleHeight = Height(title);
    // The 2-unit gap above the grid is not taken off its height, so it comes out of the bottom
    // band. At scale 1, with a height of 400 and a title of 20 in wide mode, the grid covers 25 to
    // 379 and leaves 21 pixels for the toolbar.
    Place(m_grid, r.left, int64_t{r.top} + titleHeight + Y(3) + Y(2), int64_t{width} - X(16) - 1,
          int64_t{height} - titleHeight - Y(3) - bottomBand);
    const PaneRect grid = BoundsOf(m_grid);
    Place(m_scrollBar, int64_t{grid.right} + X(1) - 1, grid.top, Width(BoundsOf(m_scrollBar)), Height(grid));
    // The toolbar: the new button right-aligned with the grid, each next button to the
    // left of the one before, overlapping it by one pixel.
    const int32_t buttonTop = grid.bottom + Y(2);
    int64_t right = grid.right;
    for (ItemPane* b : std::initializer_list<ItemPane*>{m_new, m_sort, m_space, m_presentation, m_play}) {
        if (!b)
            continue;
        const PaneRect bounds = BoundsOf(b);
        Place(b, right - Width(bounds), buttonTop, Width(bounds), Height(bounds));
        // With the grid ending at 200 and buttons 29 wide, the first covers 171 to 200 and the
        // second 143 to 172. A missing button leaves no gap, because the edge does not move for
        // it.
        right = right - Width(bounds) + 1;
    }
    const PaneRect added = BoundsOf(m_new);
    Place(m_lock, int64_t{added.right} + X(2), added.top, X(14), Y(14));
    const PaneRect count = BoundsOf(m_count);
    if (m_layoutMode == kNarrowMode) {
        Place(m_count, r.left, int64_t{r.bottom} - Y(14), int64_t{width} - X(16) - 1, Height(count));
    } else {
        const PaneRect play = BoundsOf(m_play);
        // In wide mode the count fills the space left of the play button, the leftmost in the row,
        // so the toolbar must already be placed.
        Place(m_count, r.left, int64_t{play.top} + Y(4), int64_t{play.left} - r.left, Height(count));
    }
    if (m_grid && m_grid->GetLayout()) {
        const int32_t c = CellWidth(m_grid->GetLayout());
        // The division drops a partial column: a grid of 199 with cells of 40 shows 199 / 41 = 4.
        // A grid narrower than one cell still gets one column.
        if (c > 0)
            m_grid->SetColumns(std::max(1, Width(BoundsOf(m_grid)) / (c + 1)));
    }
    // The grid and bar have just moved, and the next width calculation relies on the chrome
    // measured from them.
    UpdateChromeWidth();
}

void ColorLibraryViewGroup::SetViewData(CColorLibraryViewData* data)
{
    // The view only borrows the data and never deletes it, so the owner must keep it alive until
    // other data or null is set here.
    m_viewData = data;
    ApplyViewData();
    if (m_grid)
        sADMItem.Invalidate(m_grid->GetItem());
}

void ColorLibraryViewGroup::ApplyViewData()
{
    if (!m_grid)
        return;
    if (!m_viewData) {
        // Without data the grid is unbound, so it keeps no pointers into view data that may be
        // about to go away.
        m_grid->SetSources(nullptr, nullptr, nullptr);
        m_grid->SetLibraryPath(nullptr);
        return;
    }
    CColorLibraryViewData& d = *m_viewData;
    // Binding the sources comes first because it also sets the search field and visible set; the
    // saved scroll position, field, text and find colour are put back on top of that.
    m_grid->SetSources(d.markedSets.get(), d.presentation.get(), d.layoutFiller.get());
    m_grid->SetLayout(d.presentation.get());
    const NString path(d.workingPath, NString::kEncodingUTF8);
    m_grid->SetLibraryPath(&path);
    // ScrollBy takes a distance, so the current position is subtracted: from 40 to a saved 120 it
    // scrolls by 80.
    m_grid->ScrollBy(d.scrollH - m_grid->GetScrollH(), d.scrollV - m_grid->GetScrollV());
    // An empty saved name keeps the field that binding the sources chose.
    if (d.searchFieldName[0] != 0)
        m_grid->SetSearchField(d.searchFieldName);
    m_grid->SetSearchText(d.searchText);
    m_grid->SetFindColor(d.searchColor, d.searchColorSpace, "");
}

void ColorLibraryViewGroup::CopyPresentationTo(CColorLibraryViewData& other)
{
    // The presentation is copied into the other data's existing object, not shared, so a grid
    // bound to that object keeps a valid pointer. Both sides must already have a presentation,
    // else nothing is copied, the path included.
    if (!m_viewData || !m_viewData->presentation || !other.presentation)
        return;
    *other.presentation = *m_viewData->presentation;
    other.presentationPath = m_viewData->presentationPath;
}

void ColorLibraryViewGroup::RebindPresentation()
{
    // Setting the same presentation again makes the grid take up changes made inside the object;
    // message 17220 asks for this.
    if (m_grid && m_viewData)
        m_grid->SetLayout(m_viewData->presentation.get());
}

void ColorLibraryViewGroup::Tell(int32_t message, void* parameter)
{
    BroadcastQuietly(message, parameter);
}

void ColorLibraryViewGroup::ListenToMessage(int32_t message, void* parameter)
{
    if (message >= kFirstButtonMessage && message <= kLastButtonMessage) {
        // The wrapper lives on the stack, here and in the cases below, so listeners may use it
        // only during the broadcast.
        ViewMessage with{this, parameter};
        Tell(message + kPanelButtonOffset, &with);
        return;
    }
    switch (message) {
    case 17217:
    case 17219:
        Tell(message, parameter);
        return;
    case 17218:
        // The grid is bound before the message goes on, so the title and open button hear it when
        // the view already shows the new library.
        SetViewData(static_cast<CColorLibraryViewData*>(parameter));
        Tell(message, parameter);
        return;
    case 17220:
        RebindPresentation();
        return;
    case kTargetView:
        // Coming in, the parameter is the view to be targeted, and every other view ignores the
        // message. Going out, under 17447 below, the same number carries a ViewMessage instead, so
        // the two must not be mixed up.
        if (parameter == this && m_grid)
            m_grid->SetTarget(m_grid);
        return;
    case ColorLibraryViewContainerPane::kRedraw:
    case ColorLibraryViewContainerPane::kRedrawToo:
        if (m_grid)
            sADMItem.Invalidate(m_grid->GetItem());
        return;
    case ColorLibraryViewContainerPane::kNoTextMatches: {
        // The grid's message does not say which view found nothing, so it goes out under another
        // number with the view attached.
        ViewMessage with{this, parameter};
        Tell(kNoMatchesInView, &with);
        return;
    }
    case ColorLibraryViewContainerPane::kSwatchesCut:
    case ColorLibraryViewContainerPane::kSwatchesCopied:
        // The new button's paste entry follows the clipboard.
        if (m_new)
            m_new->ListenToMessage(message, parameter);
        Tell(message, parameter);
        return;
    case 17447: {
        ViewMessage with{this, parameter};
        Tell(kTargetView, &with);
        return;
    }
    case ColorLibraryViewContainerPane::kLibraryReplaced:
        Tell(message, nullptr);
        return;
    default:
        GroupPane::ListenToMessage(message, parameter);
        return;
    }
}
