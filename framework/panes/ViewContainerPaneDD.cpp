/*
 * Lays out a model's entries as a scrolling grid of equal cells and turns pane messages into
 * scrolls and edits. Geometry builds upwards: the layout's BODY gives the cell size, the row and
 * column settings give the grid, and both feed hit testing, cell records, scroll limits and
 * drawing. One BODY template serves every cell, so it has to be filled for a cell before it is
 * queried or changed. Start-up is deferred to the first notification or draw, where Init builds
 * the drawers and sets the model again. Changing a source resets the scroll position before new
 * limits go out to the dialog.
 */
#include "framework/panes/ViewContainerPaneDD.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/CLayoutRules.h"
#include "framework/layout/CLytBodyContainerNDrawer.h"
#include "framework/layout/CLytRulesContainerNDrawer.h"
#include "framework/layout/LayoutDrawerParams.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/gui/NDrawer.h"

#include <algorithm>
#include <climits>

namespace {

constexpr int32_t kInsertZone = 6;
constexpr uint32_t kSkipPaintFlag = 2;

// Indexes into m_colors and m_colorSet. GetStoredColor takes the same numbers from outside and
// CopyFrom copies the arrays slot by slot, so renumbering changes what callers get.
enum ColorSlot {
    kBackground = 0,
    kCell = 1,
    kGrid = 2,
    kSelection = 3,
    kContent = 4,
};

// Rounds up, so a partly filled last row or column still counts: 7 entries over 3 give (7 + 2) / 3
// = 3. A divisor of zero or less gives 0 instead of a division fault.
int32_t CeilDiv(int32_t a, int32_t b)
{
    return b <= 0 ? 0 : (a + b - 1) / b;
}

// Cell records hold 16-bit coordinates. A cell far outside the view is pinned to the nearest limit
// here, where a plain cast would wrap it round to the opposite side.
int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

NRGBColor ToNRGB(const _t_ADMRGBColor& c)
{
    NRGBColor n;
    n.red = c.red;
    n.green = c.green;
    n.blue = c.blue;
    return n;
}

_t_ADMRGBColor ToADM(const NRGBColor& n)
{
    return _t_ADMRGBColor{n.red, n.green, n.blue};
}

// 85 % of a channel, the way the darker fills are made.
uint16_t Darken(uint16_t c)
{
    // The product is worked out in int, so a full 16-bit channel does not overflow: 65535 becomes
    // 65535 - 9830 = 55705. The part taken off is truncated, so values below 7 come back
    // unchanged.
    return static_cast<uint16_t>(c - (c * 15) / 100);
}

// A model over a list gives the filler that list. A model over a set of another kind (a
// coloration set, one coloration's channels) has none: the filler keeps the source it was
// made with. The view's own start-up sets its model again at the first draw, which would
// otherwise leave such a list filling no cell at all.
void HandListToFiller(CContainerMarked* model, CLayoutFillData* filler)
{
    if (!model || !filler)
        return;
    if (CList* list = model->GetContainer())
        filler->SetSource(list);
}

} // namespace

// Only stores the borrowed pointers and ties the pane to its item. Init is virtual and a derived
// constructor has not run yet, so it waits, through m_initPending, for the first Notify or draw.
ViewContainerPaneDD::ViewContainerPaneDD(wxControl* item, CMemoryController* controller,
                                         CContainerMarked* model, CLayout* layout, CLayoutFillData* filler,
                                         void* userData)
    : DragAndDropADMPane(item, userData), m_controller(controller), m_model(model), m_layout(layout),
      m_filler(filler)
{
    // The drag pane found through the item's custom data is this container.
    sADMItem.SetCustomData(m_item, static_cast<DragAndDropADMPane*>(this));
    // Cell and band sizes are read from the layout, so it gets the panel scale before any geometry
    // is asked for.
    if (m_layout)
        m_layout->SetScale(GetPanelScaleX());
    sADMItem.SetMask(m_item, -1);
}

// Timers are stopped first so that none fires into a pane being torn down. Virtual calls made here
// resolve to this class's versions, so a derived pane has to free drawers of its own in its own
// destructor.
ViewContainerPaneDD::~ViewContainerPaneDD()
{
    AbortClickTimer();
    AbortEditTimer();
    ReleaseDrawers();
}

ViewContainerPaneDD* ViewContainerPaneDD::ContainerOf(wxControl* item)
{
    // The stored pointer is a void*, so it has to be cast back to exactly the type the constructor
    // stored, DragAndDropADMPane*, before the checked cast. A null item, or a pane of another
    // kind, gives null.
    auto* pane = item ? static_cast<DragAndDropADMPane*>(sADMItem.GetCustomData(item)) : nullptr;
    return dynamic_cast<ViewContainerPaneDD*>(pane);
}

// The copy works on the same model, layout and filler as the source pane, which neither of them
// owns. Its drawers are not shared: m_initPending starts out true, so the clone builds its own.
ItemPane* ViewContainerPaneDD::Clone()
{
    auto* pane = new ViewContainerPaneDD(CloneADMItem(), m_controller, m_model, m_layout, m_filler, nullptr);
    pane->CopyFrom(this);
    return pane;
}

// Can be called more than once, since the pointers are nulled after deletion; Draw then falls back
// to a plain background until Init builds new drawers.
void ViewContainerPaneDD::ReleaseDrawers()
{
    // Gives up the target while the pane is still whole, so the target is not left pointing at it.
    if (IsTarget(this) && GetTarget() == this)
        SetTarget(nullptr);
    delete m_rulesDrawer;
    m_rulesDrawer = nullptr;
    delete m_bodyDrawer;
    m_bodyDrawer = nullptr;
}

// Builds both drawers from the colours set so far; cell, selection and content slots that are
// unset go in as null, and the grid falls back to a panel colour. The background is not passed
// here because Draw reads it on each paint. Running it again replaces the old drawers.
int32_t ViewContainerPaneDD::Init()
{
    const NRGBColor grid = m_colorSet[kGrid] ? m_colors[kGrid] : ToNRGB(*GetPanelColor(0));
    const NRGBColor* content = m_colorSet[kContent] ? &m_colors[kContent] : nullptr;
    delete m_rulesDrawer;
    delete m_bodyDrawer;
    m_rulesDrawer = new CLytRulesContainerNDrawer(&grid, content);
    m_bodyDrawer =
        new CLytBodyContainerNDrawer(&grid, m_colorSet[kCell] ? &m_colors[kCell] : nullptr,
                                     m_colorSet[kSelection] ? &m_colors[kSelection] : nullptr, content);
    // Cleared before SetModel, so a notification that arrives while its messages go out does not
    // start Init again.
    m_initPending = false;
    // Setting the same model again is deliberate: it resets the scroll position and sends the
    // ranges and the model to the dialog, which the constructor does not do.
    SetModel(m_model);
    return 0;
}

void ViewContainerPaneDD::Notify(jovADMNotifier* notifier)
{
    if (m_initPending)
        Init();
    BaseADMItem::Notify(notifier);
}

// --- Geometry ---------------------------------------------------------------------

CLayoutContainer* ViewContainerPaneDD::Body() const
{
    // Null without a layout or a BODY. The cell size is then 0, which is why the code that divides
    // by it tests for that first.
    return m_layout && m_layout->HasBody() ? m_layout->GetBody() : nullptr;
}

// Includes the gap below the band: a band of 18 pixels with a gap of 1 gives 19. Without RULES it
// is 0, with no gap, so the body starts right at the top.
int32_t ViewContainerPaneDD::GetRulesHeight()
{
    CLayoutRules* rules = m_layout && m_layout->HasRules() ? m_layout->GetRules() : nullptr;
    return rules ? rules->GetHeightPixels(72.0, 1.0, 0) + m_gapV : 0;
}

// This is the pitch from one cell to the next, gap included. A product such as columns times width
// therefore holds one gap too many at the end, which the scroll limits take off again.
int32_t ViewContainerPaneDD::GetCellWidth()
{
    CLayoutContainer* body = Body();
    return body ? body->GetWidthPixels(72.0, 1.0, 0) + m_gapH : 0;
}

int32_t ViewContainerPaneDD::GetCellHeight()
{
    CLayoutContainer* body = Body();
    return body ? body->GetHeightPixels(72.0, 1.0, 0) + m_gapV : 0;
}

// One pixel in from the item's edge on each side, which leaves room for the frame Draw puts around
// the item.
VRect ViewContainerPaneDD::InnerRect()
{
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    return VRect{local.top + 1, local.left + 1, local.bottom - 1, local.right - 1};
}

// Only the size matters; the origin is zero and Draw adds the scroll offset. With an inner width
// of 198, a left column of 22 and one gap of 1, the band is 198 - 23 = 175 wide.
VRect ViewContainerPaneDD::GetRulesRect()
{
    if (!m_layout || !m_layout->HasRules())
        return VRect{};
    const VRect inner = InnerRect();
    const int32_t leftColumn = m_leftColumnWidth + m_gapH * m_leftColumnGaps;
    return VRect{0, 0, GetRulesHeight(), (inner.right - inner.left) - leftColumn};
}

VRect ViewContainerPaneDD::GetBodyRect()
{
    const VRect inner = InnerRect();
    const int32_t leftColumn = m_leftColumnWidth + m_gapH * m_leftColumnGaps;
    return VRect{0, 0, (inner.bottom - inner.top) - GetRulesHeight(),
                 (inner.right - inner.left) - leftColumn};
}

// The one place that ties content coordinates to the item. HitTest and both record builders go
// through it, and Draw places its images at the same point, so a change to the left column or band
// offset must be made in both.
void ViewContainerPaneDD::GetBodyOrigin(int32_t& h, int32_t& v)
{
    const VRect inner = InnerRect();
    h = inner.left + m_leftColumnWidth + m_gapH * m_leftColumnGaps;
    v = inner.top + GetRulesHeight();
}

// A row count of -1 means it is derived: 7 entries in 3 columns need 3 rows. Any other value is
// taken as a fixed grid height, whatever the model holds.
int32_t ViewContainerPaneDD::GetRows()
{
    if (m_rows != -1)
        return m_rows;
    const int32_t columns = GetColumns();
    if (columns <= 0 || !m_model)
        return 0;
    return CeilDiv(m_model->GetCount(), columns);
}

void ViewContainerPaneDD::SetRows(int32_t rows)
{
    m_rows = rows;
}

// Reads m_rows directly rather than calling GetRows, which itself calls this, so the two cannot
// recurse. Columns are derived only when rows are fixed and columns are -1; with both at -1 the
// result is 0 and the grid is empty.
int32_t ViewContainerPaneDD::GetColumns()
{
    if (m_rows == -1 || m_columns != -1)
        return std::max(m_columns, 0);
    if (!m_model)
        return 0;
    return CeilDiv(m_model->GetCount(), m_rows);
}

void ViewContainerPaneDD::SetColumns(int32_t columns)
{
    m_columns = columns;
}

// The position counts from zero, so callers holding a model index subtract GetFirstIndex first.
// Position 7 is row 2, column 1 when filling across 3 columns, and row 3, column 1 when filling
// down 4 rows. With an empty grid everything falls on a single line instead of dividing by zero.
void ViewContainerPaneDD::GetCellPosition(int32_t p, int32_t& row, int32_t& column)
{
    if (m_fillOrder == 1) {
        const int32_t columns = GetColumns();
        row = columns > 0 ? p / columns : 0;
        column = columns > 0 ? p % columns : p;
    } else {
        const int32_t rows = GetRows();
        row = rows > 0 ? p % rows : p;
        column = rows > 0 ? p / rows : 0;
    }
}

// Gives a position from zero, without the model's first index. A partly hidden row counts as
// visible: filling across 3 columns of cells 20 high, a vertical scroll of 45 gives row 2 and
// position 6.
int32_t ViewContainerPaneDD::GetFirstVisibleCell()
{
    const int32_t w = GetCellWidth(), h = GetCellHeight();
    const int32_t c = w > 0 ? m_scrollH / w : 0;
    const int32_t r = h > 0 ? m_scrollV / h : 0;
    return m_fillOrder == 1 ? c + GetColumns() * r : r + GetRows() * c;
}

// Counts whole cells and reports at least one each way, so a view smaller than a cell still gives
// a usable number. It is 0 only when the cell size is unknown.
int32_t ViewContainerPaneDD::GetVisibleCellCount()
{
    const int32_t w = GetCellWidth(), h = GetCellHeight();
    if (w <= 0 || h <= 0)
        return 0;
    const VRect content = GetContentRect();
    const int32_t across = std::max((content.right - content.left - m_gapH) / w, 1);
    const int32_t down = std::max((content.bottom - content.top + GetRulesHeight() - m_gapV) / h, 1);
    return across * down;
}

// The item's bounds less the margins, in the coordinates GetBoundsRect uses. GetLocalContentRect
// has the same size but is measured from the item's own corner, so the two are interchangeable for
// sizes and not for positions.
VRect ViewContainerPaneDD::GetContentRect()
{
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(m_item, &b);
    return VRect{b.top + m_marginTop, b.left + m_marginLeft, b.bottom - m_marginBottom,
                 b.right - m_marginRight};
}

VRect ViewContainerPaneDD::GetLocalContentRect()
{
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(m_item, &b);
    return VRect{m_marginTop, m_marginLeft, (b.bottom - b.top) - m_marginBottom,
                 (b.right - b.left) - m_marginRight};
}

void ViewContainerPaneDD::HitTest(int32_t point, int32_t& contentH, int32_t& contentV, int32_t& cell,
                                  int32_t& before, int32_t& after)
{
    int32_t h = 0, v = 0, oh = 0, ov = 0;
    ReadPanePoint(&point, h, v);
    GetBodyOrigin(oh, ov);
    // Adding the scroll offset turns an item point into a content point, which the row and column
    // divisions below rely on.
    contentH = h - oh + m_scrollH;
    contentV = v - ov + m_scrollV;
    cell = -1;
    before = after = -1;
    const int32_t w = GetCellWidth(), ch = GetCellHeight();
    // Negative offsets have to be turned away before dividing: integer division truncates towards
    // zero, so -5 / 20 would be 0 and a point above the body would hit the first row.
    if (w <= 0 || ch <= 0 || contentH < 0 || contentV < 0)
        return;
    const int32_t column = contentH / w, row = contentV / ch;
    const int32_t rh = contentH % w, rv = contentV % ch;
    const int32_t rows = GetRows(), columns = GetColumns();
    // The limit is the grid, not the number of entries: 7 entries in 3 columns make 3 rows, so the
    // last two places of the third row still yield a cell. Callers that need an entry have to
    // check the index.
    if (row >= rows || column >= columns)
        return;
    const int32_t first = m_model ? m_model->GetFirstIndex() : 0;
    // Cells are model indexes, so the first index is added. Filling across 3 columns of 40 by 20
    // cells with a first index of 1, content point (85, 45) is column 2, row 2 and cell 2 * 3 + 1
    // + 2 = 9.
    cell = m_fillOrder == 1 ? row * columns + first + column : column * rows + first + row;
    const int32_t r = m_fillOrder == 1 ? rh : rv;
    const int32_t s = m_fillOrder == 1 ? w : ch;
    // Neighbouring cells follow one another along the fill direction, so only that offset counts.
    // In a cell 40 wide, offsets 0 to 5 mean inserting before it and 35 to 39 after it; in
    // between, both values stay -1. For cell 9 at offset 5 the pair is 8 and 9.
    if (r < kInsertZone) {
        before = cell - 1;
        after = cell;
    } else if (s - r < kInsertZone) {
        before = cell;
        after = cell + 1;
    }
}

// Builds a record from a known cell index, where HitTestCellRecord starts from a point. The
// rectangle is in item coordinates with the scroll taken off, so it can lie partly or wholly
// outside the view.
void ViewContainerPaneDD::FillCellRecord(int32_t element, int32_t cell, int32_t modifiers,
                                         ViewCellRecord& record)
{
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(m_item, &b);
    record.itemBounds = ViewCellRect{Clamp16(b.top), Clamp16(b.left), Clamp16(b.bottom), Clamp16(b.right)};
    record.cell = cell;
    int32_t row = 0, column = 0, oh = 0, ov = 0;
    GetCellPosition(cell - (m_model ? m_model->GetFirstIndex() : 0), row, column);
    GetBodyOrigin(oh, ov);
    // Widened to 64 bits because column times width can exceed 32 bits in a long list; Clamp16
    // then narrows the result.
    const int64_t left = oh + int64_t{column} * GetCellWidth() - m_scrollH;
    const int64_t top = ov + int64_t{row} * GetCellHeight() - m_scrollV;
    record.cellRect = ViewCellRect{Clamp16(top), Clamp16(left), Clamp16(top + GetCellHeight()),
                                   Clamp16(left + GetCellWidth())};
    record.modifiers = static_cast<uint16_t>(modifiers);
    record.element = LayoutChildInfo{};
    record.element.index = element;
    if (m_layout) {
        // The shared BODY still holds whichever cell was filled last, so it is loaded with this
        // one before the element is described.
        if (m_filler)
            FillBody(cell);
        if (CLayoutContainer* body = Body(); body && element >= 0)
            body->GetChildInfo(element, record.element, nullptr);
    }
    // The receiver's reply field. It starts at 0 so that a request nobody takes up reads as
    // declined in BroadcastItemEdit.
    record.accepted = 0;
}

// Finds the cell's corner by taking the offset inside the cell off the content point. With cells
// 40 wide, an origin of 1 and no scroll, contentH 85 leaves 5 and the left edge is 1 + 85 - 5 =
// 81, the same as column 2 in FillCellRecord.
void ViewContainerPaneDD::HitTestCellRecord(int32_t contentH, int32_t contentV, int32_t cell,
                                            int32_t modifiers, ViewCellRecord& record)
{
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(m_item, &b);
    record.itemBounds = ViewCellRect{Clamp16(b.top), Clamp16(b.left), Clamp16(b.bottom), Clamp16(b.right)};
    const int32_t w = GetCellWidth(), h = GetCellHeight();
    int32_t oh = 0, ov = 0;
    GetBodyOrigin(oh, ov);
    const int32_t rh = w > 0 ? contentH % w : 0, rv = h > 0 ? contentV % h : 0;
    const int64_t left = oh + int64_t{contentH} - rh - m_scrollH;
    const int64_t top = ov + int64_t{contentV} - rv - m_scrollV;
    record.cellRect = ViewCellRect{Clamp16(top), Clamp16(left), Clamp16(top + h), Clamp16(left + w)};
    record.modifiers = static_cast<uint16_t>(modifiers);
    record.cell = cell;
    record.element = LayoutChildInfo{};
    record.element.index = -1;
    if (m_layout) {
        FillBody(cell);
        // The point is passed relative to the cell, vertical first. The index stays -1 when there
        // is no BODY to search.
        if (CLayoutContainer* body = Body())
            record.element.index = body->FindChildAt(Clamp16(rv), Clamp16(rh), record.element);
    }
    record.accepted = 0;
}

bool ViewContainerPaneDD::FillBody(int32_t cell)
{
    return FillLayoutCell(m_filler, Body(), cell);
}

// Passes one child of the filled BODY back through the filler for the given cell. The BODY must
// already hold that cell. An element outside the child range, including -1, is ignored.
void ViewContainerPaneDD::StoreBack(int32_t cell, int32_t element)
{
    CLayoutContainer* body = Body();
    if (m_filler && body && element >= 0 && element < body->GetChildCount())
        m_filler->FillItem(cell, body->GetChild(element), 1, -1);
}

// --- Drawing ----------------------------------------------------------------------

bool ViewContainerPaneDD::BeginContainerDraw(NDrawer* drawer)
{
    // Comes before the visibility test, so a hidden item is initialised too and the dialog gets
    // its scroll ranges.
    if (m_initPending)
        Init();
    if (!sADMItem.IsVisible(m_item))
        return false;
    if (m_editOutstanding) {
        // The in-place editor stays over an unchanged picture.
        if (uint32_t* flags = drawer->GetFlagsPtr())
            *flags |= kSkipPaintFlag;
        return false;
    }
    return true;
}

// Renders the band and the body into offscreen images at panel resolution, then places them at
// their item positions. If the model, layout, filler or a drawer is missing, it only paints the
// background.
void ViewContainerPaneDD::Draw(NDrawer* drawer)
{
    if (!BeginContainerDraw(drawer))
        return;
    jovADMDrawerSuite5 draw;
    const VRect inner = InnerRect();
    const double r = GetPanelResolution() > 0 ? GetPanelResolution() : 72.0;
    // Layout sizes are for 72 dots per inch. At a resolution of 144 the factor is 2, so a body 100
    // wide scrolled by 30 is rendered from 60 to 260.
    const double k = r / 72.0;
    const NRGBColor* background = m_colorSet[kBackground] ? &m_colors[kBackground] : nullptr;
    const int32_t leftColumn = m_leftColumnWidth + m_gapH * m_leftColumnGaps;
    const int32_t rulesHeight = GetRulesHeight();
    if (m_model && m_layout && m_filler && m_rulesDrawer && m_bodyDrawer) {
        const bool hasRules = m_layout->HasRules();
        if (hasRules) {
            VRect rules = GetRulesRect();
            // The band follows horizontal scrolling only, so its headings stay above their columns
            // while the rows move beneath it.
            rules.left += m_scrollH;
            rules.right += m_scrollH;
            const VRect scaled{int32_t(rules.top * k), int32_t(rules.left * k), int32_t(rules.bottom * k),
                               int32_t(rules.right * k)};
            if (scaled.right > scaled.left && scaled.bottom > scaled.top) {
                LayoutRulesParams params;
                params.layout = m_layout;
                params.gapH = m_gapH;
                params.gapV = m_gapV;
                params.scale = k;
                params.columnLimit = GetColumns();
                m_rulesDrawer->Render(scaled, &params, background, r);
            }
        }
        VRect body = GetBodyRect();
        body.left += m_scrollH;
        body.right += m_scrollH;
        body.top += m_scrollV;
        body.bottom += m_scrollV;
        const VRect scaled{int32_t(body.top * k), int32_t(body.left * k), int32_t(body.bottom * k),
                           int32_t(body.right * k)};
        // A view smaller than its band or left column gives a zero or negative size, which must
        // not reach the drawer.
        if (scaled.right > scaled.left && scaled.bottom > scaled.top) {
            LayoutBodyParams params;
            params.items = m_model;
            params.layout = m_layout;
            params.filler = m_filler;
            params.rowLimit = GetRows();
            params.columnLimit = GetColumns();
            params.page = 1;
            params.acrossFirst = m_fillOrder == 1;
            params.skipHidden = m_skipHidden;
            params.skipFirst = m_skipFirst;
            params.gapH = m_gapH;
            params.gapV = m_gapV;
            params.scale = k;
            params.drawFills = true;
            // The selection colour depends on being the target, which is why TargetGained and
            // TargetLost invalidate the item.
            params.colourSelection = IsTarget(this);
            m_bodyDrawer->Render(scaled, &params, background, r);
        }
        if (hasRules) {
            m_offscreen.Draw(drawer, inner.left + leftColumn, inner.top, m_rulesDrawer->GetOffscreen());
            draw.SetRGBColor(drawer, GetPanelColor(11));
            const _t_ADMRect corner{inner.left - 1, inner.top - 1, inner.left + leftColumn,
                                    inner.top + rulesHeight};
            draw.DrawRect(drawer, &corner, 1.0f, 0);
        }
        m_offscreen.Draw(drawer, inner.left + leftColumn, inner.top + rulesHeight,
                         m_bodyDrawer->GetOffscreen());
    } else {
        const _t_ADMRect area{inner.left, inner.top, inner.right, inner.bottom};
        if (background) {
            const _t_ADMRGBColor c = ToADM(*background);
            draw.SetRGBColor(drawer, &c);
            draw.FillRect(drawer, &area);
        } else {
            draw.ClearRect(drawer, &area);
        }
    }
    // The frame goes on last, so the images placed before it cannot cover it.
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    draw.SetRGBColor(drawer, GetPanelColor(11));
    draw.DrawRect(drawer, &local, 1.0f, 0);
}

// --- Messages ---------------------------------------------------------------------

void ViewContainerPaneDD::Quietly(int32_t message, void* parameter)
{
    // Listening is off while the message goes out. The scroll and cell-changed numbers are both
    // sent and obeyed by this pane, so without that it would answer its own messages, and the one
    // sent while handling cellChanged would call straight back into the handler.
    BroadcastQuietly(message, parameter);
}

void ViewContainerPaneDD::BroadcastCellSelected(int32_t cell)
{
    Quietly(m_messages.cellSelected, &cell);
}

void ViewContainerPaneDD::BroadcastCellDeselected(int32_t cell)
{
    Quietly(m_messages.cellDeselected, &cell);
}

void ViewContainerPaneDD::BroadcastSelectionDelta(int32_t delta)
{
    Quietly(m_messages.selectionDelta, &delta);
}

// Asks for an in-place editor. Nothing is sent when editing is switched off or PrepareEdit turns
// the record down.
void ViewContainerPaneDD::BroadcastItemEdit(ViewCellRecord& record)
{
    if (!m_editingAllowed || !PrepareEdit(record))
        return;
    // Set before the request goes out, because the answer may arrive inside the broadcast and
    // clear it. Setting it afterwards would leave the flag on with no editor open, and Draw would
    // then keep skipping its paint.
    m_editOutstanding = true;
    // Heard with listening on: the colour editor answers inside this broadcast, and a
    // quiet request lost every colour picked for a cell.
    BroadcastMessage(m_messages.editRequest, &record);
    if (!record.accepted)
        m_editOutstanding = false;
}

void ViewContainerPaneDD::BroadcastCellContext(ViewCellRecord& record)
{
    if (PrepareEdit(record))
        Quietly(m_messages.cellContext, &record);
}

void ViewContainerPaneDD::BroadcastCellChanged(ViewCellRecord& record)
{
    Quietly(m_messages.cellChanged, &record);
}

void ViewContainerPaneDD::BroadcastHeld(int32_t cell)
{
    Quietly(m_messages.held, &cell);
}

void ViewContainerPaneDD::BroadcastHoldReleased(int32_t cell)
{
    Quietly(m_messages.holdReleased, &cell);
}

void ViewContainerPaneDD::BroadcastCellMoved(int32_t cell)
{
    Quietly(m_messages.cellMoved, &cell);
}

void ViewContainerPaneDD::BroadcastCellInserted(int32_t cell)
{
    Quietly(m_messages.cellInserted, &cell);
}

void ViewContainerPaneDD::BroadcastBecameTarget()
{
    Quietly(m_messages.becameTarget, this);
}

void ViewContainerPaneDD::BroadcastLostTarget()
{
    Quietly(m_messages.lostTarget, this);
}

void ViewContainerPaneDD::TargetGained()
{
    sADMItem.Invalidate(m_item);
    BroadcastBecameTarget();
}

void ViewContainerPaneDD::TargetLost()
{
    sADMItem.Invalidate(m_item);
    BroadcastLostTarget();
}

// Walks the message struct as a plain array of 32-bit numbers. That holds only while every member
// is an int32_t, so a new message must be one too, and the size assertion beside the struct needs
// its count raised.
void ViewContainerPaneDD::RemapMessage(int32_t oldMessage, int32_t newMessage)
{
    auto* fields = reinterpret_cast<int32_t*>(&m_messages);
    for (size_t i = 0; i < sizeof m_messages / sizeof(int32_t); ++i)
        RenumberMessage(fields[i], oldMessage, newMessage);
}

void ViewContainerPaneDD::ListenToMessage(int32_t message, void* parameter)
{
    // Every message obeyed here carries data through the pointer, so a null one has nothing to act
    // on.
    if (!parameter)
        return;
    if (message == m_messages.moveBy || message == m_messages.growBy) {
        int32_t h = 0, v = 0;
        ReadPanePoint(parameter, h, v);
        if (message == m_messages.moveBy)
            MoveBy(h, v);
        else
            ResizeBy(h, v);
    } else if (message == m_messages.scrollH || message == m_messages.scrollV) {
        // The editor sits over a cell that is about to move, so it is told to finish before the
        // content scrolls.
        if (m_editOutstanding)
            Quietly(m_messages.endEdit, nullptr);
        // The message holds an absolute position, while ScrollBy wants a difference. A repeated
        // position gives 0 and causes no repaint.
        const int32_t position = *static_cast<const int32_t*>(parameter);
        if (message == m_messages.scrollH)
            ScrollBy(position - m_scrollH, 0);
        else
            ScrollBy(0, position - m_scrollV);
    } else if (message == m_messages.cellChanged) {
        auto& record = *static_cast<ViewCellRecord*>(parameter);
        // The edit is over before a Tab asks for the next one, which an editor may take
        // at once, inside this call.
        m_editOutstanding = false;
        // Zero flags mean there is nothing to store, and the answer then only ends the edit and
        // repaints. Any other value stores the record, so 2 alone both saves and moves on to the
        // next field.
        if (m_layout && m_filler && record.changeFlags != 0) {
            if (CLayoutContainer* body = Body()) {
                // The order matters: the undo state has to hold the old value, and the BODY may
                // have been filled for another cell since the edit began, so it is reloaded before
                // one child is changed and stored.
                SaveUndoState(true);
                FillBody(record.cell);
                body->SetChildValue(record.element.index, record.value);
                StoreBack(record.cell, record.element.index);
            }
            BroadcastCellChanged(record);
            if (record.changeFlags & 2) {
                // Painting happens now, while no edit is outstanding; once the next editor is
                // open, Draw leaves the picture alone.
                sADMItem.Update(m_item, false);
                EditNextFieldLater(record.element.index, record.cell, record.modifiers);
            }
        }
        sADMItem.Invalidate(m_item);
    }
}

// The ranges depend on the item's bounds, so the base class resizes first. The current scroll
// position is left as it is.
void ViewContainerPaneDD::ResizeBy(int32_t dw, int32_t dh)
{
    DragAndDropADMPane::ResizeBy(dw, dh);
    UpdateScrollBars();
}

// --- Scrolling --------------------------------------------------------------------

void ViewContainerPaneDD::ClampScroll()
{
    // Ten rows of 20 with a gap of 1 in a view 100 high, without a band, allow 200 - 1 - 100 = 99.
    // The upper limit is applied before the lower one, so a negative limit, when everything fits,
    // ends at 0. Nothing is invalidated here; callers see to the repaint.
    const VRect content = GetContentRect();
    const int64_t maxH = int64_t{GetColumns()} * GetCellWidth() - m_gapH - (content.right - content.left);
    const int64_t maxV =
        int64_t{GetRows()} * GetCellHeight() - m_gapV - ((content.bottom - content.top) - GetRulesHeight());
    int64_t h = std::min<int64_t>(m_scrollH, maxH), v = std::min<int64_t>(m_scrollV, maxV);
    m_scrollH = static_cast<int32_t>(std::max<int64_t>(h, 0));
    m_scrollV = static_cast<int32_t>(std::max<int64_t>(v, 0));
    int32_t sh = m_scrollH, sv = m_scrollV;
    Quietly(m_messages.scrollH, &sh);
    Quietly(m_messages.scrollV, &sv);
}

void ViewContainerPaneDD::UpdateScrollBars()
{
    const VRect content = GetContentRect();
    const int32_t width = content.right - content.left, height = content.bottom - content.top;
    // A maximum can be negative when the cells fit: 3 rows of 20 with a gap of 1 in 100 pixels
    // give 60 - 1 - 100 = -41. The values must stay in step with the message list below, since
    // they are paired by index.
    int32_t values[8] = {
        0,      GetColumns() * GetCellWidth() - m_gapH - width,
        width,  GetCellWidth(),
        0,      GetRows() * GetCellHeight() - m_gapV - (height - GetRulesHeight()),
        height, GetCellHeight(),
    };
    const int32_t messages[8] = {m_messages.minH, m_messages.maxH, m_messages.pageH, m_messages.stepH,
                                 m_messages.minV, m_messages.maxV, m_messages.pageV, m_messages.stepV};
    for (int i = 0; i < 8; ++i)
        Quietly(messages[i], &values[i]);
}

// Applies the difference as given, without clamping. The item is redrawn at once, so dragging a
// scroll bar shows each step, and then the new positions are sent. False means there was no
// movement.
bool ViewContainerPaneDD::ScrollBy(int32_t dh, int32_t dv)
{
    if (dh == 0 && dv == 0)
        return false;
    m_scrollH += dh;
    m_scrollV += dv;
    sADMItem.Invalidate(m_item);
    sADMItem.Update(m_item, false);
    int32_t sh = m_scrollH, sv = m_scrollV;
    Quietly(m_messages.scrollH, &sh);
    Quietly(m_messages.scrollV, &sv);
    return true;
}

// Takes a position counted from zero, unlike MakeCellVisible, which takes a model index. The cell
// goes to the top left where the limits allow it; near the end of the list ClampScroll stops short
// of that.
void ViewContainerPaneDD::ScrollToCell(int32_t position)
{
    int32_t row = 0, column = 0;
    GetCellPosition(position, row, column);
    m_scrollH = column * GetCellWidth();
    m_scrollV = row * GetCellHeight();
    ClampScroll();
}

// Scrolls by the smallest amount that brings the cell in and returns true if it had to. It does
// not invalidate, so the caller repaints on true. In a view 100 high without a band, with cells of
// 20, a gap of 1 and no scroll, row 6 ends at 139 against a visible end of 101, so the view moves
// by 38.
bool ViewContainerPaneDD::MakeCellVisible(int32_t cell)
{
    const VRect content = GetLocalContentRect();
    const int64_t visLeft = m_scrollH, visTop = m_scrollV;
    const int64_t visRight = visLeft + (content.right - content.left) + m_gapH;
    const int64_t visBottom = visTop + (content.bottom - content.top) + m_gapV;
    int32_t row = 0, column = 0;
    GetCellPosition(cell - (m_model ? m_model->GetFirstIndex() : 0), row, column);
    const int64_t left = int64_t{column} * GetCellWidth(), right = left + GetCellWidth() - m_gapH;
    const int64_t top = int64_t{row} * GetCellHeight(), bottom = top + GetCellHeight() - m_gapV;
    if (left >= visLeft && right <= visRight && top >= visTop && bottom <= visBottom)
        return false;
    int64_t h = m_scrollH, v = m_scrollV;
    if (left < visLeft)
        h += left - visLeft;
    if (right > visRight)
        h += right - visRight;
    if (top < visTop)
        v += top - visTop;
    if (bottom > visBottom)
        v += bottom - visBottom;
    m_scrollH = static_cast<int32_t>(std::clamp<int64_t>(h, INT32_MIN, INT32_MAX));
    m_scrollV = static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    ClampScroll();
    return true;
}

// --- Sources and settings ---------------------------------------------------------

void ViewContainerPaneDD::SetSources(CContainerMarked* model, CLayout* layout, CLayoutFillData* filler)
{
    // All three pointers are in place before anything is worked out from them, and the layout is
    // scaled before ClampScroll reads cell sizes from it. The old position means nothing in the
    // new list, so it goes back to 0.
    m_model = model;
    m_layout = layout;
    m_filler = filler;
    // The anchor is a cell of the list that was shown.
    m_anchor = -1;
    HandListToFiller(m_model, m_filler);
    if (m_layout)
        m_layout->SetScale(GetPanelScaleX());
    m_scrollH = m_scrollV = 0;
    ClampScroll();
    UpdateScrollBars();
    sADMItem.Invalidate(m_item);
    Quietly(m_messages.modelChanged, m_model);
    Quietly(m_messages.layoutChanged, m_layout);
}

void ViewContainerPaneDD::SetModel(CContainerMarked* model)
{
    m_model = model;
    m_anchor = -1;
    HandListToFiller(m_model, m_filler);
    m_scrollH = m_scrollV = 0;
    ClampScroll();
    UpdateScrollBars();
    sADMItem.Invalidate(m_item);
    Quietly(m_messages.modelChanged, m_model);
}

void ViewContainerPaneDD::SetLayout(CLayout* layout)
{
    m_layout = layout;
    if (m_layout)
        m_layout->SetScale(GetPanelScaleX());
    m_scrollH = m_scrollV = 0;
    ClampScroll();
    UpdateScrollBars();
    sADMItem.Invalidate(m_item);
    Quietly(m_messages.layoutChanged, m_layout);
}

// Only the contents change, not the grid, so the scroll position and ranges stay. The new filler
// keeps whatever source it came with; SetSources and SetModel are what hand it the model's list.
void ViewContainerPaneDD::SetFiller(CLayoutFillData* filler)
{
    m_filler = filler;
    sADMItem.Invalidate(m_item);
}

// Darkens on the way in, so handing back a colour read from GetStoredColor would darken it a
// second time.
void ViewContainerPaneDD::SetBackgroundColor(const _t_ADMRGBColor& color)
{
    m_colors[kBackground] =
        ToNRGB(_t_ADMRGBColor{Darken(color.red), Darken(color.green), Darken(color.blue)});
    m_colorSet[kBackground] = true;
}

void ViewContainerPaneDD::SetCellColor(const _t_ADMRGBColor& color)
{
    m_colors[kCell] = ToNRGB(_t_ADMRGBColor{Darken(color.red), Darken(color.green), Darken(color.blue)});
    m_colorSet[kCell] = true;
}

void ViewContainerPaneDD::SetGridColor(const _t_ADMRGBColor& color)
{
    m_colors[kGrid] = ToNRGB(color);
    m_colorSet[kGrid] = true;
}

void ViewContainerPaneDD::SetSelectionColor(const _t_ADMRGBColor& color)
{
    m_colors[kSelection] = ToNRGB(color);
    m_colorSet[kSelection] = true;
}

void ViewContainerPaneDD::SetContentColor(const _t_ADMRGBColor& color)
{
    m_colors[kContent] = ToNRGB(color);
    m_colorSet[kContent] = true;
}

const NRGBColor* ViewContainerPaneDD::GetStoredColor(int32_t which) const
{
    // The range test comes first and guards both array reads. A slot that was never set gives
    // null, which callers can tell apart from black.
    return which >= 0 && which < 5 && m_colorSet[which] ? &m_colors[which] : nullptr;
}

void ViewContainerPaneDD::SetSkipHiddenCells(bool skip)
{
    m_skipHidden = skip;
}

void ViewContainerPaneDD::SetSkipFirstCell(bool skip)
{
    m_skipFirst = skip;
}

void ViewContainerPaneDD::SetUserFieldsOnly(bool only)
{
    m_userFieldsOnly = only;
}

// Stores the values only. Margins set the size of the view, so after a change on a live pane the
// ranges are stale until UpdateScrollBars runs.
void ViewContainerPaneDD::SetMargins(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    m_marginTop = top;
    m_marginLeft = left;
    m_marginBottom = bottom;
    m_marginRight = right;
}

// The gaps are part of the cell pitch, so changing them shifts every cell, hit test and scroll
// limit. As with the margins, nothing is sent or repainted from here.
void ViewContainerPaneDD::SetGaps(int16_t vertical, int16_t horizontal)
{
    m_gapV = vertical;
    m_gapH = horizontal;
}

void ViewContainerPaneDD::SetLeftColumn(int16_t width, int16_t gapCount)
{
    m_leftColumnWidth = width;
    m_leftColumnGaps = gapCount;
}

// Takes over settings only. The sources, drawers, scroll position and anchor stay this pane's own.
void ViewContainerPaneDD::CopyFrom(ViewContainerPaneDD* other)
{
    DragAndDropADMPane::CopyFrom(other);
    m_marginTop = other->m_marginTop;
    m_marginLeft = other->m_marginLeft;
    m_marginBottom = other->m_marginBottom;
    m_marginRight = other->m_marginRight;
    m_gapV = other->m_gapV;
    m_gapH = other->m_gapH;
    m_leftColumnWidth = other->m_leftColumnWidth;
    m_leftColumnGaps = other->m_leftColumnGaps;
    m_rows = other->m_rows;
    m_columns = other->m_columns;
    m_fillOrder = other->m_fillOrder;
    m_singleSelection = other->m_singleSelection;
    m_keepSelection = other->m_keepSelection;
    m_toggleMode = other->m_toggleMode;
    // Copied straight from the slots, because going through the setters would darken the
    // background and cell colours again.
    std::copy(std::begin(other->m_colors), std::end(other->m_colors), std::begin(m_colors));
    std::copy(std::begin(other->m_colorSet), std::end(other->m_colorSet), std::begin(m_colorSet));
    m_messages = other->m_messages;
    m_reorder = other->m_reorder;
    m_insert = other->m_insert;
    m_containerDrop = other->m_containerDrop;
    m_cellDrop = other->m_cellDrop;
}

// --- Undo -------------------------------------------------------------------------

int16_t ViewContainerPaneDD::SaveUndoState(bool clearRedo)
{
    // Without a model there is nothing to save and the result is 0, whereas Undo and Redo report 1
    // in that case and so beep.
    return m_model ? m_model->SaveUndoState(clearRedo) : 0;
}

void ViewContainerPaneDD::DropUndoState()
{
    if (m_model)
        m_model->DropUndoState();
}

int16_t ViewContainerPaneDD::Undo()
{
    return AnnounceUndo(m_model ? m_model->Undo() : 1);
}

int16_t ViewContainerPaneDD::Redo()
{
    return AnnounceUndo(m_model ? m_model->Redo() : 1);
}

// Shared end of Undo and Redo. Any code but 0 is a failure: it beeps and passes the code on
// without telling the dialog anything.
int16_t ViewContainerPaneDD::AnnounceUndo(int16_t result)
{
    if (result != 0) {
        sADMBasic.Beep();
        return result;
    }
    ViewCellRecord empty;
    // An undo can touch several cells, so the record names none; listeners must take -1 as a
    // general change and not use it as an index.
    empty.cell = -1;
    BroadcastCellChanged(empty);
    sADMItem.Invalidate(m_item);
    return 0;
}

void ViewContainerPaneDD::ClearRedo()
{
    if (m_model)
        m_model->ClearRedo();
}
