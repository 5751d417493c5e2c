/*
 * Keeps a grid's selection in step with its points. The building calls let the grid lay out its
 * points first and reset the selection only when that succeeded; CopyPoints likewise takes the
 * points before the selection. Pasting, bounds and streams leave the work to the selection base
 * class and shape its answers.
 */
#include "support/drapescope/NFGridSelection.h"

NFGridSelection::NFGridSelection() : TGridSelection(NFGrid::Storage()) {}

NFGridSelection::NFGridSelection(const NFGridSelection& other) : TGridSelection(NFGrid::Storage())
{
    *this = other;
}

NFGridSelection& NFGridSelection::operator=(const NFGridSelection& other)
{
    TGridSelection::operator=(other);
    return *this;
}

NFGridSelection::~NFGridSelection() = default;

// The SetCorners of NFGrid that takes row and column counts calls this virtual method, so it
// resets the selection too without an override of its own.
bool NFGridSelection::SetCornersDivided(PointF tl, PointF tr, PointF bl, PointF br, int32_t rows,
                                        int32_t cols)
{
    return NFGrid::SetCornersDivided(tl, tr, bl, br, rows, cols) && ResetSelection(false);
}

bool NFGridSelection::SetCorners(PointF tl, PointF tr, PointF bl, PointF br)
{
    return NFGrid::SetCorners(tl, tr, bl, br) && ResetSelection(false);
}

bool NFGridSelection::SetPolarArc(PointF centre, double inner, double outer, double sweep, int32_t rings,
                                  int32_t spokes)
{
    return NFGrid::SetPolarArc(centre, inner, outer, sweep, rings, spokes) && ResetSelection(false);
}

bool NFGridSelection::SetPolar(PointF centre, double inner, double outer, int32_t rings, int32_t spokes)
{
    return NFGrid::SetPolar(centre, inner, outer, rings, spokes) && ResetSelection(false);
}

bool NFGridSelection::PasteSelection(const NFGridSelection& other)
{
    const auto add = [](const PointF& node, const PointF& anchor, const PointF& origin) {
        // A node equal to origin lands on anchor, and the others keep their distance from it: with
        // origin (10, 20) and anchor (15, 18), node (12, 25) becomes (17, 23).
        return PointF{node.v + (anchor.v - origin.v), node.h + (anchor.h - origin.h)};
    };
    return PasteFrom(other.Nodes(), other.Selection(), add);
}

void NFGridSelection::GetSelectionBounds(Rect32& bounds) const
{
    bounds = {0, 0, 0, 0};
    double minV = 0;
    double minH = 0;
    double maxV = 0;
    double maxH = 0;
    if (SelectionExtremes(minV, minH, maxV, maxH))
        bounds = {grid::To32(minV), grid::To32(minH), grid::To32(maxV), grid::To32(maxH)};
}

int32_t NFGridSelection::WriteStream(unsigned char* buffer) const
{
    return Flatten(buffer) == 0 ? 0 : -1;
}

int32_t NFGridSelection::ReadStream(const unsigned char* buffer, int32_t length)
{
    if (buffer == nullptr || length < 0)
        return -1;
    return Unflatten(buffer, length) == 0 ? 0 : -1;
}

void NFGridSelection::CopyPoints(const NFGridSelection& other)
{
    if (&other == this)
        return;
    // The qualified name matters: a plain CopyPoints(other) would pick this overload again and
    // never end. The points go first because they set the shape the selection bytes belong to.
    NFGrid::CopyPoints(other);
    CopySelection(other.Selection());
}
