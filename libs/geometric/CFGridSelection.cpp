/*
 * Keeps the selection flags in step with the float mesh they belong to. The overrides that rebuild
 * the mesh run CFGrid's builder by its qualified name, which avoids calling themselves again, and
 * then reset the selection. The assigning methods take the nodes over first and the flags second.
 */
#include "libs/geometric/CFGridSelection.h"

#include <climits>

CFGridSelection::CFGridSelection(CMemoryController* controller) : TGridSelection(controller) {}

CFGridSelection::CFGridSelection(const CFGridSelection& other) = default;

CFGridSelection& CFGridSelection::operator=(const CFGridSelection& other) = default;

CFGridSelection::~CFGridSelection() = default;

bool CFGridSelection::SetFromRect(const Rect32* rect, int32_t rows, int32_t cols)
{
    // CFGrid's version calls the virtual SetCornersDivided, which lands in the override below, so
    // the selection has already been reset once when this returns.
    CFGrid::SetFromRect(rect, rows, cols);
    return ResetSelection(false);
}

bool CFGridSelection::SetCornersDivided(PointF tl, PointF tr, PointF bl, PointF br, int32_t rows,
                                        int32_t cols)
{
    CFGrid::SetCornersDivided(tl, tr, bl, br, rows, cols);
    return ResetSelection(false);
}

bool CFGridSelection::SetCorners(PointF tl, PointF tr, PointF bl, PointF br)
{
    CFGrid::SetCorners(tl, tr, bl, br);
    return ResetSelection(false);
}

bool CFGridSelection::BuildPolarSector(PointF centre, int16_t rLast, int16_t rFirst, double span,
                                       int32_t rings, int32_t spokes)
{
    CFGrid::BuildPolarSector(centre, static_cast<double>(rLast), static_cast<double>(rFirst), span, rings,
                             spokes);
    return ResetSelection(false);
}

bool CFGridSelection::BuildPolar(PointF centre, int16_t rLast, int16_t rFirst, int32_t rings, int32_t spokes)
{
    CFGrid::BuildPolar(centre, static_cast<double>(rLast), static_cast<double>(rFirst), rings, spokes);
    return ResetSelection(false);
}

bool CFGridSelection::PasteSelected(const CFGridSelection& source)
{
    // Shifts a node by the distance from origin to anchor: v 5 with origin 3 and anchor 20 becomes
    // 22, and a node at the origin lands on the anchor.
    const auto add = [](const PointF& node, const PointF& anchor, const PointF& origin) {
        return PointF{node.v + (anchor.v - origin.v), node.h + (anchor.h - origin.h)};
    };
    return PasteFrom(source.Nodes(), source.Selection(), add);
}

void CFGridSelection::GetSelectionBounds(Rect32& bounds) const
{
    // Written first, so these values stand when SelectionExtremes finds nothing.
    bounds = {INT_MIN, INT_MIN, INT_MIN, INT_MIN};
    double minV = 0;
    double minH = 0;
    double maxV = 0;
    double maxH = 0;
    if (SelectionExtremes(minV, minH, maxV, maxH))
        bounds = {grid::To32(minV), grid::To32(minH), grid::To32(maxV), grid::To32(maxH)};
}

void CFGridSelection::AssignFromGridSelection(const CGridSelection& other)
{
    AssignFromGrid(other);
    CopySelection(other.Selection());
}

void CFGridSelection::AssignSelection(const CFGridSelection& other)
{
    Assign(other);
    CopySelection(other.Selection());
}
