/*
 * Reshapes, moves, hit-tests and measures a mesh of 16-bit nodes held in m_nodes. The polar
 * builders and the edge test pass that storage to templates in the grid namespace, together with
 * the 16-bit traits or a coordinate mapping. The public hit tests funnel into two mapped helpers,
 * where a null origin means that no view offset applies. Scans written out here hold a
 * grid::Locked object and check Ok() before they read a node.
 */
#include "libs/geometric/CGrid.h"

#include "libs/geometric/GridAlgorithms.h"

#include <algorithm>

CGrid::CGrid(CMemoryController* controller) : TGrid(controller) {}

CGrid::CGrid(const CGrid& other) = default;

CGrid& CGrid::operator=(const CGrid& other) = default;

CGrid::~CGrid() = default;

using grid::IntTraits;
using grid::To16;

bool CGrid::BuildPolarSector(Point16 centre, int16_t rLast, int16_t rFirst, double span, int32_t rings,
                             int32_t spokes)
{
    // The start angle lies half the span away from 180, the upward direction, which keeps the fan
    // symmetric: a span of 90 starts at 225.
    return grid::BuildPolar<IntTraits>(*m_nodes, centre.h, centre.v, rLast, rFirst, span, span / 2 + 180,
                                       rings, spokes);
}

bool CGrid::BuildPolar(Point16 centre, int16_t rLast, int16_t rFirst, int32_t rings, int32_t spokes)
{
    return grid::BuildPolar<IntTraits>(*m_nodes, centre.h, centre.v, rLast, rFirst, 360, 180, rings, spokes);
}

bool CGrid::SetFromRect(const Rect16& r, int32_t rows, int32_t cols)
{
    // Point16 lists v before h, hence top before left. SetCornersDivided is virtual, so a derived
    // class's override runs from here too.
    return SetCornersDivided({r.top, r.left}, {r.top, r.right}, {r.bottom, r.left}, {r.bottom, r.right}, rows,
                             cols);
}

bool CGrid::ScaleNode(int32_t row, int32_t col, Point16 origin, Point16 size, Point16 delta)
{
    Point16 node{};
    // The zero test must come first, as both sizes are divisors below.
    if (size.v == 0 || size.h == 0 || !GetNode(row, col, node))
        return false;
    const double fv = static_cast<double>(size.v + delta.v) / size.v;
    const double fh = static_cast<double>(size.h + delta.h) / size.h;
    // The scaled distance is rounded before the origin is added. With origin 10, size 100, delta
    // 50 and a node at 30, the factor is 1.5 and the node moves to 10 + 30 = 40.
    node.v = To16(origin.v + To16(fv * (node.v - origin.v)));
    node.h = To16(origin.h + To16(fh * (node.h - origin.h)));
    return SetNode(row, col, node);
}

void CGrid::Offset(int16_t dh, int16_t dv)
{
    ForEachNode([dh, dv](Point16& p) {
        // The sum is formed as an int and cut to 16 bits, so 32767 moved by 1 becomes -32768.
        p.h = static_cast<int16_t>(static_cast<uint16_t>(p.h + dh));
        p.v = static_cast<int16_t>(static_cast<uint16_t>(p.v + dv));
    });
}

void CGrid::Scale(double sh, double sv)
{
    ForEachNode([sh, sv](Point16& p) {
        // Each call rounds the stored node, so scaling back need not restore it: 3 scaled by 0.5
        // is stored as 2, and scaled by 2 becomes 4.
        p.h = To16(p.h * sh);
        p.v = To16(p.v * sv);
    });
}

void CGrid::ScaleUniform(double s)
{
    Scale(s, s);
}

bool CGrid::HitNodeMapped(Point16 point, double zoom, const Point16* origin, int32_t& row, int32_t& col,
                          const int32_t* tolerance) const
{
    // Set before the lock, so that a failed lock also reports -1.
    row = col = -1;
    const int32_t t = tolerance ? *tolerance : 1;
    grid::Locked<Point16> n(*m_nodes);
    if (!n.Ok())
        return false;
    for (int32_t r = 0; r < n.Rows(); ++r)
        for (int32_t c = 0; c < n.Cols(); ++c) {
            const Point16& node = n.At(r, c);
            int16_t h = node.h;
            int16_t v = node.v;
            if (zoom != 1 || origin) {
                // Zoom is applied and rounded before the origin is subtracted: a node at 101 with
                // zoom 0.5 and origin 20 maps to 51 - 20 = 31.
                h = To16(node.h * zoom);
                v = To16(node.v * zoom);
            }
            if (origin) {
                h = static_cast<int16_t>(static_cast<uint16_t>(h - origin->h));
                v = static_cast<int16_t>(static_cast<uint16_t>(v - origin->v));
            }
            const auto lo = [t](int16_t x) { return static_cast<int16_t>(static_cast<uint16_t>(x - t)); };
            const auto hi = [t](int16_t x) { return static_cast<int16_t>(static_cast<uint16_t>(x + t)); };
            // Both ends count as hits, and the first match in row order wins even if a later node
            // is nearer.
            if (lo(h) <= point.h && point.h <= hi(h) && lo(v) <= point.v && point.v <= hi(v)) {
                row = r;
                col = c;
                return true;
            }
        }
    return false;
}

bool CGrid::HitNodeInView(Point16 point, double zoom, Point16 origin, int32_t& row, int32_t& col,
                          const int32_t* tolerance) const
{
    return HitNodeMapped(point, zoom, &origin, row, col, tolerance);
}

bool CGrid::HitNodeZoomed(Point16 point, double zoom, int32_t& row, int32_t& col,
                          const int32_t* tolerance) const
{
    return HitNodeMapped(point, zoom, nullptr, row, col, tolerance);
}

bool CGrid::HitNode(Point16 point, int32_t& row, int32_t& col, const int32_t* tolerance) const
{
    return HitNodeMapped(point, 1, nullptr, row, col, tolerance);
}

bool CGrid::HitEdgeMapped(Point16 point, double zoom, const Point16* origin, int32_t& row1, int32_t& col1,
                          int32_t& row2, int32_t& col2, const int32_t* tolerance) const
{
    const float t = static_cast<float>(tolerance ? *tolerance : 1);
    const bool mapped = zoom != 1 || origin;
    const auto map = [zoom, origin, mapped](double h, double v, double& x, double& y) {
        if (!mapped) {
            x = h;
            y = v;
            return;
        }
        // Unlike in HitNodeMapped, fractions survive the zoom: 101 at 0.5 stays 50.5.
        float fx = static_cast<float>(h * zoom);
        float fy = static_cast<float>(v * zoom);
        if (origin) {
            fx -= static_cast<float>(origin->h);
            fy -= static_cast<float>(origin->v);
        }
        x = fx;
        y = fy;
    };
    return grid::HitEdge<Point16>(*m_nodes, point.h, point.v, t, map, row1, col1, row2, col2);
}

bool CGrid::HitEdgeInView(Point16 point, double zoom, Point16 origin, int32_t& row1, int32_t& col1,
                          int32_t& row2, int32_t& col2, const int32_t* tolerance) const
{
    return HitEdgeMapped(point, zoom, &origin, row1, col1, row2, col2, tolerance);
}

bool CGrid::HitEdgeZoomed(Point16 point, double zoom, int32_t& row1, int32_t& col1, int32_t& row2,
                          int32_t& col2, const int32_t* tolerance) const
{
    return HitEdgeMapped(point, zoom, nullptr, row1, col1, row2, col2, tolerance);
}

bool CGrid::HitEdge(Point16 point, int32_t& row1, int32_t& col1, int32_t& row2, int32_t& col2,
                    const int32_t* tolerance) const
{
    return HitEdgeMapped(point, 1, nullptr, row1, col1, row2, col2, tolerance);
}

void CGrid::GetCellBounds(int32_t row, int32_t col, Rect16& bounds) const
{
    Point16 p[4];
    if (!GetCell(row, col, p[0], p[1], p[2], p[3])) {
        bounds = {0, 0, 0, 0};
        return;
    }
    // Starting inside out lets the first corner replace all four sides. Every corner is compared
    // with every side because a deformed cell may have its corners in any order.
    bounds = {32767, 32767, -32768, -32768};
    for (const Point16& q : p) {
        bounds.top = std::min(bounds.top, q.v);
        bounds.left = std::min(bounds.left, q.h);
        bounds.bottom = std::max(bounds.bottom, q.v);
        bounds.right = std::max(bounds.right, q.h);
    }
}

void CGrid::GetBounds(Rect16& bounds) const
{
    bounds = {32767, 32767, -32768, -32768};
    grid::Locked<Point16> n(*m_nodes);
    // A failed lock leaves the inside-out rectangle, the same answer as for an empty grid.
    if (!n.Ok())
        return;
    for (int32_t r = 0; r < n.Rows(); ++r)
        for (int32_t c = 0; c < n.Cols(); ++c) {
            const Point16& q = n.At(r, c);
            bounds.top = std::min(bounds.top, q.v);
            bounds.left = std::min(bounds.left, q.h);
            bounds.bottom = std::max(bounds.bottom, q.v);
            bounds.right = std::max(bounds.right, q.h);
        }
}
