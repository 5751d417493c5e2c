/*
 * Fills, moves and probes a mesh of float nodes. The builders hand their corners or radii to
 * shared code, and the public hit tests all end in HitNodeMapped or HitEdgeMapped, differing only
 * in the zoom and origin they pass. Whole-mesh loops written here reach the nodes through
 * grid::Locked and touch them only when Ok says the lock succeeded. Bounds are collected in
 * grid::Extremes and rounded at the very end.
 */
#include "libs/geometric/CFGrid.h"

#include "libs/geometric/GridAlgorithms.h"

#include <algorithm>
#include <cmath>

CFGrid::CFGrid(CMemoryController* controller) : TGrid(controller) {}

CFGrid::CFGrid(const CFGrid& other) = default;

CFGrid& CFGrid::operator=(const CFGrid& other) = default;

CFGrid::~CFGrid() = default;

using grid::FloatTraits;

void CFGrid::AssignFromGrid(const CGrid& grid)
{
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    // The nodes take the source's dimensions before either side is locked, so one pair of loop
    // limits serves both. A failed resize or lock ends the copy without a status.
    if (m_nodes->Resize(rows, cols, FloatTraits::kElementSize, false) != 0)
        return;
    grid::Locked<PointF> to(*m_nodes);
    grid::Locked<Point16> from(grid.Nodes());
    if (!to.Ok() || !from.Ok())
        return;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            to.At(r, c) = {static_cast<float>(from.At(r, c).v), static_cast<float>(from.At(r, c).h)};
}

bool CFGrid::BuildPolarSector(PointF centre, double rLast, double rFirst, double span, int32_t rings,
                              int32_t spokes)
{
    // The angle after the span is where column 0 lies, with 180 pointing up: a span of 90 starts
    // at 225 and ends at 135, which centres the fan.
    return grid::BuildPolar<FloatTraits>(*m_nodes, centre.h, centre.v, rLast, rFirst, span, span / 2 + 180,
                                         rings, spokes);
}

bool CFGrid::BuildPolar(PointF centre, double rLast, double rFirst, int32_t rings, int32_t spokes)
{
    // Passes 180 itself so that column 0 points up; the sector's formula would give 360 for a full
    // turn.
    return grid::BuildPolar<FloatTraits>(*m_nodes, centre.h, centre.v, rLast, rFirst, 360, 180, rings,
                                         spokes);
}

bool CFGrid::SetFromRect(const Rect32* r, int32_t rows, int32_t cols)
{
    const auto p = [](int32_t v, int32_t h) { return PointF{static_cast<float>(v), static_cast<float>(h)}; };
    // Corners go in as top left, top right, bottom left, bottom right. The call is virtual, so a
    // derived class that overrides SetCornersDivided receives it.
    return SetCornersDivided(p(r->top, r->left), p(r->top, r->right), p(r->bottom, r->left),
                             p(r->bottom, r->right), rows, cols);
}

bool CFGrid::ScaleNodeBy(int32_t row, int32_t col, PointF origin, float sh, float sv)
{
    PointF node{};
    if (!GetNode(row, col, node))
        return false;
    // With origin 10 and factor 2, a node at 15 moves to 20; a node on the origin stays put.
    node.h = (node.h - origin.h) * sh + origin.h;
    node.v = (node.v - origin.v) * sv + origin.v;
    return SetNode(row, col, node);
}

bool CFGrid::ScaleNode(int32_t row, int32_t col, PointF origin, PointF size, PointF delta)
{
    PointF node{};
    // The zero test comes before the divisions below, and GetNode refuses a node outside the grid.
    if (size.v == 0 || size.h == 0 || !GetNode(row, col, node))
        return false;
    // A size of 100 with a delta of 50 gives the factor 1.5, so a node at 30 with origin 10 moves
    // to 40.
    node.h = (delta.h + size.h) / size.h * (node.h - origin.h) + origin.h;
    node.v = (delta.v + size.v) / size.v * (node.v - origin.v) + origin.v;
    return SetNode(row, col, node);
}

namespace {
// A node's coordinate mapped to the view: float(c · zoom) less the origin's.
float MapToView(float c, double zoom, const float* origin)
{
    // The product is narrowed to float before the origin is taken off. A node at 10 with zoom 2
    // and origin 5 maps to 15.
    const float z = static_cast<float>(c * zoom);
    return origin ? z - *origin : z;
}
} // namespace

void CFGrid::Offset(float dh, float dv)
{
    ForEachNode([dh, dv](PointF& p) {
        p.h += dh;
        p.v += dv;
    });
}

void CFGrid::Scale(double sh, double sv)
{
    // Scales about the point (0, 0). The product is formed in double and narrowed once.
    ForEachNode([sh, sv](PointF& p) {
        p.h = static_cast<float>(static_cast<double>(p.h) * sh);
        p.v = static_cast<float>(static_cast<double>(p.v) * sv);
    });
}

void CFGrid::ScaleUniform(double s)
{
    Scale(s, s);
}

bool CFGrid::HitNodeMapped(PointF point, double zoom, const PointF* origin, int32_t& row, int32_t& col,
                           const float* tolerance) const
{
    // Set before the lock is tried, so a failed lock also reports -1 for both indices.
    row = col = -1;
    const float t = tolerance ? *tolerance : 1.0f;
    const int32_t ph = grid::To32(point.h);
    const int32_t pv = grid::To32(point.v);
    const bool mapped = zoom != 1 || origin;
    grid::Locked<PointF> n(*m_nodes);
    if (!n.Ok())
        return false;
    // The search runs row by row and stops at the first hit, so where nodes overlap the lowest row
    // wins, then the lowest column.
    for (int32_t r = 0; r < n.Rows(); ++r)
        for (int32_t c = 0; c < n.Cols(); ++c) {
            const PointF& node = n.At(r, c);
            const float h = mapped ? MapToView(node.h, zoom, origin ? &origin->h : nullptr) : node.h;
            const float v = mapped ? MapToView(node.v, zoom, origin ? &origin->v : nullptr) : node.v;
            // The range is half open on rounded values: a node at 10 with tolerance 1 accepts from
            // 9 up to but not including 12, so 9, 10 and 11 hit.
            if (grid::To32(h - t) <= ph && ph < grid::To32(h + t + 1) && grid::To32(v - t) <= pv &&
                pv < grid::To32(v + t + 1)) {
                row = r;
                col = c;
                return true;
            }
        }
    return false;
}

bool CFGrid::HitNodeInView(PointF point, double zoom, PointF origin, int32_t& row, int32_t& col,
                           const float* tolerance) const
{
    return HitNodeMapped(point, zoom, &origin, row, col, tolerance);
}

bool CFGrid::HitNodeZoomed(PointF point, double zoom, int32_t& row, int32_t& col,
                           const float* tolerance) const
{
    return HitNodeMapped(point, zoom, nullptr, row, col, tolerance);
}

bool CFGrid::HitNode(PointF point, int32_t& row, int32_t& col, const float* tolerance) const
{
    return HitNodeMapped(point, 1, nullptr, row, col, tolerance);
}

bool CFGrid::HitEdgeMapped(PointF point, double zoom, const PointF* origin, int32_t& row1, int32_t& col1,
                           int32_t& row2, int32_t& col2, const float* tolerance) const
{
    const float t = tolerance ? *tolerance : 1.0f;
    const bool mapped = zoom != 1 || origin;
    // Unmapped coordinates pass through as doubles; mapped ones go through MapToView and so get
    // the same float rounding as in the node test.
    const auto map = [zoom, origin, mapped](double h, double v, double& x, double& y) {
        x = mapped ? MapToView(static_cast<float>(h), zoom, origin ? &origin->h : nullptr) : h;
        y = mapped ? MapToView(static_cast<float>(v), zoom, origin ? &origin->v : nullptr) : v;
    };
    return grid::HitEdge<PointF>(*m_nodes, point.h, point.v, t, map, row1, col1, row2, col2);
}

bool CFGrid::HitEdgeInView(PointF point, double zoom, PointF origin, int32_t& row1, int32_t& col1,
                           int32_t& row2, int32_t& col2, const float* tolerance) const
{
    return HitEdgeMapped(point, zoom, &origin, row1, col1, row2, col2, tolerance);
}

bool CFGrid::HitEdgeZoomed(PointF point, double zoom, int32_t& row1, int32_t& col1, int32_t& row2,
                           int32_t& col2, const float* tolerance) const
{
    return HitEdgeMapped(point, zoom, nullptr, row1, col1, row2, col2, tolerance);
}

bool CFGrid::HitEdge(PointF point, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2,
                     const float* tolerance) const
{
    return HitEdgeMapped(point, 1, nullptr, row1, col1, row2, col2, tolerance);
}

namespace {
// The rounded extremes; -2147483648 on all sides when nothing was seen.
Rect32 RoundedBounds(const grid::Extremes& e)
{
    if (!e.m_any)
        return {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN};
    return {grid::To32(e.m_minV), grid::To32(e.m_minH), grid::To32(e.m_maxV), grid::To32(e.m_maxH)};
}
} // namespace

void CFGrid::GetCellBounds(int32_t row, int32_t col, Rect32& bounds) const
{
    PointF p[4];
    if (!GetCell(row, col, p[0], p[1], p[2], p[3])) {
        bounds = {0, 0, 0, 0};
        return;
    }
    grid::Extremes e;
    for (const PointF& q : p)
        e.Add(q.v, q.h);
    bounds = RoundedBounds(e);
}

void CFGrid::GetBounds(Rect32& bounds) const
{
    grid::Locked<PointF> n(*m_nodes);
    grid::Extremes e;
    // Ok sits in the loop condition, so a failed lock visits no node and gives the same result as
    // an empty grid.
    for (int32_t r = 0; n.Ok() && r < n.Rows(); ++r)
        for (int32_t c = 0; c < n.Cols(); ++c) {
            const PointF& q = n.At(r, c);
            e.Add(q.v, q.h);
        }
    bounds = RoundedBounds(e);
}
