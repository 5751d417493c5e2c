/*
 * Keeps the per-node selection in step with a CGrid whose shape changes. Each reshaping override
 * runs the CGrid version first and then resets the selection, because the flags are sized from the
 * finished grid. Pasting and bounds rely on the shared selection template and add only the 16-bit
 * arithmetic.
 */
#include "libs/geometric/CGridSelection.h"

CGridSelection::CGridSelection(CMemoryController* controller) : TGridSelection(controller) {}

CGridSelection::CGridSelection(const CGridSelection& other) = default;

CGridSelection& CGridSelection::operator=(const CGridSelection& other) = default;

CGridSelection::~CGridSelection() = default;

bool CGridSelection::BuildPolarSector(Point16 centre, int16_t rLast, int16_t rFirst, double span,
                                      int32_t rings, int32_t spokes)
{
    CGrid::BuildPolarSector(centre, rLast, rFirst, span, rings, spokes);
    return ResetSelection(false);
}

bool CGridSelection::BuildPolar(Point16 centre, int16_t rLast, int16_t rFirst, int32_t rings, int32_t spokes)
{
    CGrid::BuildPolar(centre, rLast, rFirst, rings, spokes);
    return ResetSelection(false);
}

bool CGridSelection::SetFromRect(const Rect16& rect, int32_t rows, int32_t cols)
{
    // The base method calls the virtual SetCornersDivided, which lands in the override below, so
    // the selection is already reset once before the next line.
    CGrid::SetFromRect(rect, rows, cols);
    return ResetSelection(false);
}

bool CGridSelection::SetCornersDivided(Point16 tl, Point16 tr, Point16 bl, Point16 br, int32_t rows,
                                       int32_t cols)
{
    CGrid::SetCornersDivided(tl, tr, bl, br, rows, cols);
    return ResetSelection(false);
}

bool CGridSelection::SetCorners(Point16 tl, Point16 tr, Point16 bl, Point16 br)
{
    CGrid::SetCorners(tl, tr, bl, br);
    return ResetSelection(false);
}

bool CGridSelection::PasteSelected(const CGridSelection& source)
{
    const auto add = [](const Point16& node, const Point16& anchor, const Point16& origin) {
        // Moves a node by anchor minus origin: v 50 with anchor 100 and origin 20 gives 130.
        return Point16{static_cast<int16_t>(static_cast<uint16_t>(node.v + anchor.v - origin.v)),
                       static_cast<int16_t>(static_cast<uint16_t>(node.h + anchor.h - origin.h))};
    };
    return PasteFrom(source.Nodes(), source.Selection(), add);
}

void CGridSelection::GetSelectionBounds(Rect16& bounds) const
{
    bounds = {32767, 32767, -32768, -32768};
    double minV = 0;
    double minH = 0;
    double maxV = 0;
    double maxH = 0;
    // The doubles hold extremes of 16-bit nodes, so casting them back loses nothing.
    if (SelectionExtremes(minV, minH, maxV, maxH))
        bounds = {static_cast<int16_t>(minV), static_cast<int16_t>(minH), static_cast<int16_t>(maxV),
                  static_cast<int16_t>(maxH)};
}

void CGridSelection::AssignSelection(const CGridSelection& other)
{
    // The grid goes first, since the flags must match its node count.
    Assign(other);
    CopySelection(other.Selection());
}
