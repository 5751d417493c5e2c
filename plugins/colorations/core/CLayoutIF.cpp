/*
 * Walks a grid of equal cells over the destination's bounds and renders one data set element into
 * each. FilterTile measures the cell, finds the grid line at or before the bounds, and for each
 * cell asks CellNumber for a number and LayoutCellElement for the element behind it. It then moves
 * the shared output origin, has the filler load the template and renders the template's children.
 * One template serves all cells, so each must be rendered before the next is filled. Two scope
 * objects undo the origin change and the fill pass.
 */
#include "plugins/colorations/core/CLayoutIF.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/utilities/Boundary.h"
#include "plugins/colorations/core/LayoutEnvelopeCalls.h"

#include <cstdint>
#include <limits>

namespace {

constexpr int32_t kMarkNoCell = 4;
constexpr int32_t kMarkHidden = 8;
constexpr int32_t kBackShown = 0x1000000; // the set's flag that keeps its first element
constexpr int16_t kGridTooLarge = -50;

bool Fits32(int64_t value)
{
    return value >= std::numeric_limits<int32_t>::min() && value <= std::numeric_limits<int32_t>::max();
}

// Rounds down to a multiple of step above origin.
int64_t AlignDown(int64_t value, int64_t origin, int64_t step)
{
    // Division truncates toward zero, so a negative remainder needs one more step down. With value
    // 5, origin 20 and step 10, -15 / 10 gives -1, which is lowered to -2, and the result is 0
    // rather than 10.
    int64_t cells = (value - origin) / step;
    if ((value - origin) % step < 0)
        --cells;
    return origin + cells * step;
}

// The layout engine's output origin as found, put back however the drawing ends.
class OutputOriginKept
{
public:
    // Read and restored at the same scale of 1.0, whatever scale the drawing uses, so the values
    // go back unconverted.
    OutputOriginKept() : m_h(GetOutputOriginHUnits(1.0)), m_v(GetOutputOriginVUnits(1.0)) {}
    ~OutputOriginKept() { Restore(); }
    OutputOriginKept(const OutputOriginKept&) = delete;
    OutputOriginKept& operator=(const OutputOriginKept&) = delete;
    void Restore() const { SetOutputOriginUnits(m_h, m_v, 1.0); }

private:
    double m_h;
    double m_v;
};

// A pass over the data set and the filler, ended however the drawing ends.
class FillPass
{
public:
    FillPass(CContainerMarked& set, CLayoutFillData* filler, CLayoutContainer* cell)
        : m_set(set), m_filler(filler)
    {
        // The set is locked before the filler begins, and the destructor runs in reverse, so the
        // filler's whole pass happens under the lock.
        m_set.Lock();
        if (m_filler)
            m_filler->BeginFill(cell);
    }
    ~FillPass()
    {
        if (m_filler)
            m_filler->EndFill();
        m_set.Unlock();
    }
    FillPass(const FillPass&) = delete;
    FillPass& operator=(const FillPass&) = delete;

private:
    CContainerMarked& m_set;
    CLayoutFillData* m_filler;
};

} // namespace

bool LayoutCellNumbering::FirstElement(int64_t& first) const
{
    first = 0;
    // With either limit missing there is no page size to multiply, so the page number has no
    // effect.
    if (rows < 0 || columns < 0)
        return true;
    const int64_t perPage = int64_t(rows) * columns;
    if (!Fits32(perPage))
        return false;
    // With 5 rows, 4 columns and page 3, a page holds 20 elements and the first is 40.
    first = (int64_t(page) - 1) * perPage; // both factors below 2^32: no 64-bit overflow
    return Fits32(first);
}

int64_t LayoutCellNumbering::CellNumber(int64_t column, int64_t row, int64_t first) const
{
    // With rows unlimited, elements can only run along the rows, and with columns unlimited only
    // down the columns; byRows is not consulted in either case. With both unlimited the column
    // test fails for every cell, giving -1.
    if (rows < 0)
        return column < columns ? row * columns + column + first : -1;
    if (columns < 0)
        return row < rows ? column * rows + row + first : -1;
    if (column >= columns || row >= rows)
        return -1;
    // With 5 rows, 4 columns and first 40, the cell at column 1, row 2 is 2 x 4 + 1 + 40 = 49 by
    // rows, or 1 x 5 + 2 + 40 = 47 down the columns.
    return (byRows ? row * columns + column : column * rows + row) + first;
}

int64_t LayoutCellElement(const CContainerMarked& set, int64_t number, bool compact, bool hideBack)
{
    const int64_t count = set.GetCount();
    const int32_t first = set.GetFirstIndex();
    if (number < 0 || number >= count)
        return -1;
    const bool skipBack = hideBack && (set.GetUserValue() & kBackShown) == 0;
    // For the last number this can equal count when the back is skipped, so the caller has to
    // check the upper end again.
    if (!compact)
        return number + (skipBack ? 1 : 0);
    // A back that is marked 4 is already passed over by the loop, so it must not be counted a
    // second time. With an unmarked back to skip and element 1 marked, number 0 starts with toPass
    // 1: element 0 uses it up, element 1 is passed over, and 2 is returned.
    int64_t toPass = number + (skipBack && !set.IsMarked(first, kMarkNoCell) ? 1 : 0);
    for (int64_t j = 0; j < count; ++j) {
        if (set.IsMarked(static_cast<int32_t>(first + j), kMarkNoCell))
            continue;
        if (toPass == 0)
            return j;
        --toPass;
    }
    return -1;
}

void CLayoutIF::SetParameters(const void* params)
{
    if (!params)
        return;
    // The data set, envelope and filler are kept as bare pointers, so they must outlive every
    // FilterTile call that uses them.
    const auto& p = *static_cast<const Parameters*>(params);
    m_parameters.dataSet = p.dataSet;
    m_parameters.envelope = p.envelope;
    m_parameters.filler = p.filler;
    m_parameters.numbering = p.numbering;
    m_parameters.compact = p.compact;
    m_parameters.hideBack = p.hideBack;
    m_parameters.gapH = p.gapH;
    m_parameters.gapV = p.gapV;
    m_parameters.scale = p.scale;
    m_parameters.hostMode = p.hostMode;
    m_parameters.profileName = p.profileName;
    m_parameters.drawFlag = p.drawFlag;
    m_parameters.renderingIntent = p.renderingIntent;
    m_parameters.blackPoint = p.blackPoint;
}

int16_t CLayoutIF::FilterTile(const TImageRect*, const TImageRect* destination, const VRect*,
                              const VRect* destinationArea)
{
    const Parameters& p = m_parameters;
    if (!destination || !destinationArea)
        return -1;
    CLayoutContainer* cell = p.envelope ? p.envelope->GetCellTemplate() : nullptr;
    if (!cell || !p.dataSet)
        return 0;
    const double resolution = p.envelope->GetEnvelopeResolution();
    const int64_t cellWidth = int64_t(cell->GetWidthPixels(resolution, p.scale, 0)) + p.gapH;
    const int64_t cellHeight = int64_t(cell->GetHeightPixels(resolution, p.scale, 0)) + p.gapV;
    // The gaps may be negative, so the sum can reach zero or less. Such a cell would break the
    // divisions and the loops below, which rely on a positive step.
    if (cellWidth <= 0 || cellHeight <= 0)
        return 0;
    int64_t first = 0;
    // Checked before the origin is saved or the set locked, so a refused grid leaves nothing to
    // undo.
    if (!p.numbering.FirstElement(first))
        return kGridTooLarge;

    // Declared before the fill pass and so destroyed after it: the filler ends and the set is
    // unlocked first, then the origin goes back.
    const OutputOriginKept origin;
    // The grid's origin is read once here, because drawCell moves the engine's output origin for
    // each cell.
    const int64_t originH = GetOutputOriginH(resolution, p.scale);
    const int64_t originV = GetOutputOriginV(resolution, p.scale);
    CContainerMarked& set = *p.dataSet;
    const FillPass pass(set, p.filler, cell);
    const int64_t count = set.GetCount();
    const int32_t firstIndex = set.GetFirstIndex();
    // The walk covers the destination's own bounds; the destination area is only tested for null.
    const VRect& bounds = destination->Bounds;
    // Starting at or before the edge keeps cells that are cut by it: bounds from 250, origin 100
    // and width 60 start at 220.
    const int64_t left0 = AlignDown(bounds.left, originH, cellWidth);
    const int64_t top0 = AlignDown(bounds.top, originV, cellHeight);

    // The render record takes addresses of these 32-bit copies, so they must live until the last
    // cell is drawn.
    const int32_t drawFlag = p.drawFlag, intent = p.renderingIntent, blackPoint = p.blackPoint;
    LayoutRenderPass render;
    render.cell[0] = bounds.top;
    render.cell[1] = bounds.left;
    render.cell[2] = bounds.bottom;
    render.cell[3] = bounds.right;
    render.destination = destination;
    render.mode = p.hostMode;
    render.extra = -1; // no view of its own
    render.scale = p.scale;
    render.profileName = p.profileName.GetStdString().c_str();
    render.values[0] = &drawFlag;
    render.values[1] = &intent;
    render.values[2] = &blackPoint;

    // One cell: 0, or the first code an item returns.
    const auto drawCell = [&](int64_t left, int64_t top) -> int16_t {
        if (left < originH || top < originV)
            return 0; // before the grid's origin
        const int64_t number =
            p.numbering.CellNumber((left - originH) / cellWidth, (top - originV) / cellHeight, first);
        if (number < 0 || number >= count)
            return 0;
        const int64_t element = LayoutCellElement(set, number, p.compact, p.hideBack);
        if (element < 0 || element >= count)
            return 0;
        const auto index = static_cast<int32_t>(firstIndex + element);
        // The origin moves before the fill, so both the filler and the items see it at this cell.
        SetOutputOrigin(resolution, static_cast<int32_t>(left), static_cast<int32_t>(top), p.scale);
        int16_t code = 0;
        // A hidden element still takes its place and leaves a blank cell, and so does one the
        // filler refuses.
        if (!set.IsMarked(index, kMarkHidden) && (!p.filler || p.filler->FillContainer(index, cell, 0)))
            for (int32_t i = 0; i < cell->GetChildCount() && code == 0; ++i)
                if (CLayoutElement* item = cell->GetChild(i))
                    code = item->RenderToOutput(render);
        // Puts the origin back after each cell; if an item throws, the destructor of origin does
        // it.
        origin.Restore();
        return code;
    };
    try {
        // The branch decides only the drawing order, and with it which failing cell's code is
        // returned first; CellNumber decides which element a cell shows.
        if (p.numbering.byRows) {
            for (int64_t top = top0; top < bounds.bottom; top += cellHeight)
                for (int64_t left = left0; left < bounds.right; left += cellWidth)
                    if (const int16_t code = drawCell(left, top))
                        return code;
        } else {
            for (int64_t left = left0; left < bounds.right; left += cellWidth)
                for (int64_t top = top0; top < bounds.bottom; top += cellHeight)
                    if (const int16_t code = drawCell(left, top))
                        return code;
        }
    } catch (...) {
        // Exceptions stop here and become -1, after the cells already drawn have reached the
        // destination.
        tvrk::TellCurrentFailure("CLayoutIF::FilterTile");
        return -1;
    }
    return 0;
}
