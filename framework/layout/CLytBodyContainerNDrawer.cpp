/*
 * Draws a grid of cells in which one layout body is reused to show many entries of a store. For
 * each cell the column and row become a position, the position becomes a store entry, the filler
 * loads that entry into the body, and the body's children are drawn over an optional fill. Because
 * the body is shared, whatever differs between entries has to be set again before each cell is
 * drawn. The store stays locked, and the filler's fill stays open, for the whole walk over the
 * cells.
 */
#include "framework/layout/CLytBodyContainerNDrawer.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLayoutItem.h"
#include "framework/layout/LayoutDrawerParams.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/utilities/gui/NDrawer.h"

#include <vector>

namespace {

constexpr int32_t kHidden = 4;
constexpr int32_t kMarkedEntry = 8;
// In the store's user value: the first entry keeps its cell even with skipFirst.
constexpr int32_t kKeepFirst = 0x1000000;

// The colour and gradient items of a container, nested ones included.
void CollectColourItems(CLayoutContainer* container, std::vector<CLayoutFilterColorItem*>& items)
{
    // The colour test comes first, so a colour item is collected and not searched for children.
    // The list holds plain pointers into the container, which must keep its children while the
    // list is in use.
    for (int32_t i = 0; i < container->GetChildCount(); ++i) {
        CLayoutElement* child = container->GetChild(i);
        if (auto* colour = dynamic_cast<CLayoutFilterColorItem*>(child))
            items.push_back(colour);
        else if (auto* nested = dynamic_cast<CLayoutContainer*>(child))
            CollectColourItems(nested, items);
    }
}

// The store positions that take a cell when hidden entries take none, found once per
// render and only as far as the cells ask.
class ShownEntries
{
public:
    ShownEntries(CContainerMarked* items, CLayoutBody* body, int32_t first, int32_t count, bool skipFirst)
        : m_items(items), m_body(body), m_first(first), m_count(count), m_skipFirst(skipFirst)
    {
    }
    // The entry of the s-th shown position, or -1.
    int64_t Entry(int64_t s)
    {
        if (s < 0 || s >= m_count)
            return -1;
        // The scan resumes where the last call stopped. With five positions, skipFirst set and
        // position 1 hidden, asking for s = 1 passes over 0 and 1, records the entries of 2 and 3
        // and leaves 4 unread. Later calls for s = 0 or 1 are answered from the list.
        while (static_cast<int64_t>(m_entries.size()) <= s && m_next < m_count) {
            const int32_t k = m_next++;
            if (m_skipFirst && k == 0)
                continue;
            // The hidden test asks the entry the ORDER maps the position to; that same
            // entry is drawn.
            const int32_t entry = m_body->MapIndex(m_first + k);
            if (!m_items->IsMarked(entry, kHidden))
                m_entries.push_back(entry);
        }
        return s < static_cast<int64_t>(m_entries.size()) ? m_entries[static_cast<size_t>(s)] : -1;
    }

private:
    CContainerMarked* m_items;
    CLayoutBody* m_body;
    int32_t m_first, m_count;
    bool m_skipFirst;
    int32_t m_next = 0;
    std::vector<int32_t> m_entries;
};

// Locks the store and brackets the fill for one render.
class BodyRenderScope
{
public:
    BodyRenderScope(CContainerMarked* items, CLayoutFillData* filler, CLayoutBody* body)
        : m_items(items), m_filler(filler)
    {
        // The lock is taken before the fill begins, and the destructor undoes both in reverse
        // order, so EndFill still runs on a locked store. The destructor also covers an exception
        // thrown while drawing.
        m_items->Lock();
        if (m_filler)
            m_filler->BeginFill(body);
    }
    BodyRenderScope(const BodyRenderScope&) = delete;
    BodyRenderScope& operator=(const BodyRenderScope&) = delete;
    ~BodyRenderScope()
    {
        if (m_filler)
            m_filler->EndFill();
        m_items->Unlock();
    }

private:
    CContainerMarked* m_items;
    CLayoutFillData* m_filler;
};

} // namespace

CLytBodyContainerNDrawer::CLytBodyContainerNDrawer(const NRGBColor* lineColour,
                                                   const NRGBColor* backgroundColour,
                                                   const NRGBColor* selectionColour,
                                                   const NRGBColor* textColour)
    : m_lineColour(lineColour ? *lineColour : NRGBColor{0xFFFF, 0xFFFF, 0xFFFF}),
      m_hasBackground(backgroundColour != nullptr),
      m_backgroundColour(backgroundColour ? *backgroundColour : NRGBColor{}), m_selectionColour{0, 0, 0},
      m_textColour(textColour ? *textColour : NRGBColor{0, 0, 0})
{
    // A missing line colour becomes white and a missing text colour black, but a missing
    // background means that none is painted. Only a missing selection colour is asked of the host,
    // through its ADM suite.
    if (selectionColour) {
        m_selectionColour = *selectionColour;
    } else {
        _t_ADMRGBColor highlight{0, 0, 0};
        jovADMBasicSuite4().ADMColorToRGBColor(static_cast<ADMColor>(2), &highlight);
        m_selectionColour = NRGBColor{highlight.red, highlight.green, highlight.blue};
    }
}

int64_t CLytBodyContainerNDrawer::GridPosition(const LayoutBodyParams& p, int64_t column, int64_t row)
{
    // A negative limit means that direction is open. A cell beyond a set limit has no position and
    // stays empty.
    const bool hasColumns = p.columnLimit >= 0;
    const bool hasRows = p.rowLimit >= 0;
    if ((hasColumns && column >= p.columnLimit) || (hasRows && row >= p.rowLimit))
        return -1;
    if (hasColumns && hasRows) {
        // Pages count from 1, and the cast widens the product before it can overflow 32 bits. With
        // 3 columns, 4 rows and page 2 the page starts at 12; column 1, row 2 is then 12 + 3 * 2 +
        // 1 = 19 going across first, or 12 + 4 * 1 + 2 = 18 going down first.
        const int64_t pageStart = static_cast<int64_t>(p.page - 1) * p.rowLimit * p.columnLimit;
        return pageStart + (p.acrossFirst ? p.columnLimit * row + column : p.rowLimit * column + row);
    }
    // With one open direction there are no pages, and the set limit alone fixes the order: 3
    // columns put column 1, row 2 at 7, whatever acrossFirst says. With both open no position can
    // be given.
    if (hasColumns)
        return p.columnLimit * row + column;
    if (hasRows)
        return p.rowLimit * column + row;
    return -1;
}

int32_t CLytBodyContainerNDrawer::DrawContent(const VRect& rect, NDrawer* drawer, const void* params)
{
    const auto& p = *static_cast<const LayoutBodyParams*>(params);
    CLayoutBody* body = p.layout && p.layout->HasBody() ? p.layout->GetBody() : nullptr;
    if (!body || !p.items)
        return 0;
    NRGBColor selection = m_selectionColour;
    // The weights add up to 1 and the 0.5 rounds, so white stays at 65535 and pure red becomes
    // 19595.
    if (!p.colourSelection) {
        const auto grey = static_cast<uint16_t>(selection.red * 0.299 + 0.5 + selection.green * 0.587 +
                                                selection.blue * 0.114);
        selection = NRGBColor{grey, grey, grey};
    }
    // Keeps the high byte of each channel, with red in bits 24-31, green in 16-23 and blue in
    // 8-15, the layout that the text items' DrawOnColor reads.
    const uint32_t packedSelection = (static_cast<uint32_t>(selection.red / 256) << 24) |
                                     (static_cast<uint32_t>(selection.green / 256) << 16) |
                                     (static_cast<uint32_t>(selection.blue / 256) << 8);
    const double res = p.layout->GetResolution();
    // The cell size includes the gaps and sets the spacing of the grid.
    const int32_t cellW = body->GetWidthPixels(res, p.scale, p.gapH);
    const int32_t cellH = body->GetHeightPixels(res, p.scale, p.gapV);
    // A cell of no size would divide by zero: background only.
    if (cellW <= 0 || cellH <= 0)
        return 0;
    // The fills cover the cell without its gaps.
    const int32_t fillW = body->GetWidthPixels(res, p.scale, 0);
    const int32_t fillH = body->GetHeightPixels(res, p.scale, 0);
    const int32_t count = p.items->GetCount();
    const int32_t first = p.items->GetFirstIndex();
    const bool skipFirst = p.skipFirst && (p.items->GetUserValue() & kKeepFirst) == 0;
    std::vector<CLayoutFilterColorItem*> colourItems;
    CollectColourItems(body, colourItems);
    // The constructor only stores its arguments. The scan of hidden entries runs during the walk,
    // when the scope below holds the lock.
    ShownEntries shown(p.items, body, first, count, skipFirst);
    BodyRenderScope scope(p.items, p.filler, body);
    const LayoutCellWalk walk(rect, cellW, cellH);
    walk.Walk(drawer, p.acrossFirst, [&](int32_t column, int32_t row) {
        // The walk's column and row are relative to its first cell, so firstCol and firstRow are
        // added to get the place in the whole grid.
        int64_t s = GridPosition(p, static_cast<int64_t>(walk.firstCol) + column,
                                 static_cast<int64_t>(walk.firstRow) + row);
        if (s < 0)
            return;
        int64_t entry = -1;
        if (p.skipHidden) {
            entry = shown.Entry(s);
        } else {
            // With skipFirst every position moves on by one: for a count of 5, s = 0 shows the
            // second entry, and s = 4 becomes 5, which is past the end and leaves the cell empty.
            s += skipFirst ? 1 : 0;
            entry = s < count ? first + s : -1;
        }
        if (entry < 0)
            return;
        const auto index = static_cast<int32_t>(entry);
        // The items serve every cell: the state is set for each one, on or off.
        const bool marked = p.items->IsMarked(index, kMarkedEntry);
        for (CLayoutFilterColorItem* item : colourItems)
            item->SetMarked(marked);
        // A filler that returns false leaves the cell blank: no fill, no children and no lines.
        if (p.filler && !p.filler->FillContainer(index, body, 0))
            return;
        const bool selected = p.items->IsMarked(index, CContainerMarked::kSelected);
        // The selection colour takes the place of the background, and with drawFills off neither
        // is painted. The rectangle starts at 0, 0 because drawing here is relative to the cell.
        if (p.drawFills && (selected || m_hasBackground)) {
            drawer->SetForeColor(selected ? selection : m_backgroundColour);
            drawer->PaintRect(NDrawerRect{0, 0, fillH, fillW});
        }
        for (int32_t i = 0; i < body->GetChildCount(); ++i) {
            CLayoutElement* child = body->GetChild(i);
            if (!child->IsVisible())
                continue;
            // Set after the filler has run, so this text colour replaces one the filler may have
            // given a direct child. It stays on the body's items after the render.
            if (auto* item = dynamic_cast<CLayoutItem*>(child))
                item->SetForeColor(m_textColour);
            DrawLayoutElementClipped(drawer, child, res, p.scale, selected, packedSelection);
        }
        // The lines are drawn after the children, at the cell size with gaps, and only when there
        // is a gap in at least one direction.
        if (p.gapH != 0 || p.gapV != 0)
            DrawLayoutCellLines(drawer, m_lineColour, cellW, cellH);
    });
    return 0;
}
