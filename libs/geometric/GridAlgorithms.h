#pragma once
// The algorithms the integer grids (CGrid) and the float grids (CFGrid) share,
// over their node arrays. Traits give the node type and how coordinates are
// interpolated, halved and converted: the integer grids round half away from
// zero to 16 bits, the float grids keep single-precision values.

#include "libs/geometric/CArray2D.h"
#include "libs/geometric/CSegment.h"
#include "libs/geometric/GridRecords.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace grid {

// Half away from zero, then truncated to 16 bits (non-finite values give 0).
inline int16_t To16(double x)
{
    if (!std::isfinite(x))
        return 0;
    const double r = x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<int64_t>(std::fmod(r, 65536.0)) & 0xFFFF));
}

// Half away from zero into int32; outside the range (or NaN) the nearest limit.
inline int32_t To32(double x)
{
    const double r = x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
    if (!(r > -2147483648.0))
        return INT32_MIN;
    if (r > 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(r);
}

struct IntTraits
{
    using Node = Point16;
    using Coord = int16_t;
    static constexpr int32_t kElementSize = 4;
    static constexpr int kFieldSize = 2;
    static Coord Interpolate(Coord first, Coord last, int32_t i, int32_t n)
    {
        return To16(first + To16(static_cast<double>(last - first) / (n - 1) * i));
    }
    static Coord Middle(Coord a, Coord b) { return To16((a + b) * 0.5); }
    static Coord FromDouble(double x) { return To16(x); }
};

struct FloatTraits
{
    using Node = PointF;
    using Coord = float;
    static constexpr int32_t kElementSize = 8;
    static constexpr int kFieldSize = 4;
    static Coord Interpolate(Coord first, Coord last, int32_t i, int32_t n)
    {
        return (last - first) / static_cast<float>(n - 1) * static_cast<float>(i) + first;
    }
    static Coord Middle(Coord a, Coord b) { return (a + b) * 0.5f; }
    static Coord FromDouble(double x) { return static_cast<float>(x); }
};

// The node array locked for an operation, unlocked on every path.
template <typename Node> class Locked
{
public:
    explicit Locked(const CArray2D& array) : m_array(array), m_data(static_cast<Node*>(array.Lock()))
    {
        array.GetSize(m_rows, m_cols);
    }
    ~Locked()
    {
        if (m_data)
            m_array.Unlock();
    }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;

    bool Ok() const { return m_data != nullptr; }
    Node& At(int32_t r, int32_t c) const { return m_data[static_cast<size_t>(r) * m_cols + c]; }
    int32_t Rows() const { return m_rows; }
    int32_t Cols() const { return m_cols; }

private:
    const CArray2D& m_array;
    Node* m_data;
    int32_t m_rows = 0;
    int32_t m_cols = 0;
};

template <typename T>
bool SetCornersDivided(CArray2D& nodes, const typename T::Node& tl, const typename T::Node& tr,
                       const typename T::Node& bl, const typename T::Node& br, int32_t rows, int32_t cols)
{
    if (rows < 0 || cols < 0 || nodes.Resize(rows + 1, cols + 1, T::kElementSize, false) != 0)
        return false;
    Locked<typename T::Node> n(nodes);
    if (!n.Ok())
        return false;
    n.At(0, 0) = tl;
    n.At(0, cols) = tr;
    n.At(rows, 0) = bl;
    n.At(rows, cols) = br;
    return true;
}

template <typename T> void Regularize(CArray2D& nodes)
{
    Locked<typename T::Node> n(nodes);
    if (!n.Ok())
        return;
    const int32_t rows = n.Rows();
    const int32_t cols = n.Cols();
    const auto fill = [](typename T::Node& at, const typename T::Node& first, const typename T::Node& last,
                         int32_t i, int32_t count) {
        at.v = T::Interpolate(first.v, last.v, i, count);
        at.h = T::Interpolate(first.h, last.h, i, count);
    };
    for (int32_t i = 1; i < rows - 1; ++i) {
        fill(n.At(i, 0), n.At(0, 0), n.At(rows - 1, 0), i, rows);
        fill(n.At(i, cols - 1), n.At(0, cols - 1), n.At(rows - 1, cols - 1), i, rows);
    }
    for (int32_t k = 0; k < rows; ++k)
        for (int32_t j = 1; j < cols - 1; ++j)
            fill(n.At(k, j), n.At(k, 0), n.At(k, cols - 1), j, cols);
}

// The nodes as a plain copy (row-major), with their dimensions.
template <typename Node>
bool Snapshot(const CArray2D& nodes, std::vector<Node>& copy, int32_t& rows, int32_t& cols)
{
    Locked<Node> n(nodes);
    rows = n.Rows();
    cols = n.Cols();
    if (!n.Ok())
        return rows * cols == 0;
    copy.assign(&n.At(0, 0), &n.At(0, 0) + static_cast<size_t>(rows) * cols);
    return true;
}

// Doubles the rows (byRows) or columns: old k at 2k, midpoints between.
template <typename T> bool Insert(CArray2D& nodes, bool byRows)
{
    std::vector<typename T::Node> old;
    int32_t rows = 0;
    int32_t cols = 0;
    if (!Snapshot(nodes, old, rows, cols) || rows < 1 || cols < 1)
        return false;
    const int32_t newRows = byRows ? 2 * rows - 1 : rows;
    const int32_t newCols = byRows ? cols : 2 * cols - 1;
    if (nodes.Resize(newRows, newCols, T::kElementSize, false) != 0)
        return false;
    Locked<typename T::Node> n(nodes);
    if (!n.Ok())
        return false;
    const auto at = [&](int32_t r, int32_t c) { return old[static_cast<size_t>(r) * cols + c]; };
    for (int32_t r = 0; r < newRows; ++r)
        for (int32_t c = 0; c < newCols; ++c) {
            const int32_t i = byRows ? r : c;
            const auto a = byRows ? at(r / 2, c) : at(r, c / 2);
            if (i % 2 == 0) {
                n.At(r, c) = a;
            } else {
                const auto b = byRows ? at(r / 2 + 1, c) : at(r, c / 2 + 1);
                n.At(r, c) = {T::Middle(a.v, b.v), T::Middle(a.h, b.h)};
            }
        }
    return true;
}

// Keeps rows (or columns) 0, 2, 4 ...: only for an odd count (columns: at least 3).
template <typename T> bool RemoveAlternate(CArray2D& nodes, bool byRows)
{
    std::vector<typename T::Node> old;
    int32_t rows = 0;
    int32_t cols = 0;
    if (!Snapshot(nodes, old, rows, cols))
        return false;
    const int32_t count = byRows ? rows : cols;
    if (count % 2 == 0 || (!byRows && count < 3))
        return false;
    const int32_t kept = (count - 1) / 2 + 1;
    const int32_t newRows = byRows ? kept : rows;
    const int32_t newCols = byRows ? cols : kept;
    if (nodes.Resize(newRows, newCols, T::kElementSize, false) != 0)
        return false;
    Locked<typename T::Node> n(nodes);
    if (!n.Ok())
        return newRows * newCols == 0;
    for (int32_t r = 0; r < newRows; ++r)
        for (int32_t c = 0; c < newCols; ++c)
            n.At(r, c) = old[static_cast<size_t>(byRows ? 2 * r : r) * cols + (byRows ? c : 2 * c)];
    return true;
}

// A polar web of rings × spokes cells around the centre (span 360 and offset
// 180 for the full web, a fan of span degrees centred upwards otherwise).
template <typename T>
bool BuildPolar(CArray2D& nodes, double centreH, double centreV, double rLast, double rFirst, double span,
                double startAngle, int32_t rings, int32_t spokes)
{
    if (rings < 1 || spokes < 1 || nodes.Resize(rings + 1, spokes + 1, T::kElementSize, false) != 0)
        return false;
    Locked<typename T::Node> n(nodes);
    if (!n.Ok())
        return false;
    for (int32_t i = 0; i <= rings; ++i) {
        const double r = rFirst - i * (rFirst - rLast) / rings;
        for (int32_t j = 0; j <= spokes; ++j) {
            const double degrees = startAngle - j * span / spokes;
            const double theta = degrees == 0 ? 0.0 : degrees * 3.141592654 / 180;
            double h = 0;
            double v = 0;
            PolarToPoint(theta, r, centreH, centreV, h, v);
            n.At(i, j) = {T::FromDouble(v), T::FromDouble(h)};
        }
    }
    return true;
}

// Edge hit test: horizontal edges row by row, then vertical ones; nodes mapped
// by map(h, v, &x, &y).
template <typename Node, typename Map>
bool HitEdge(const CArray2D& nodes, double ph, double pv, double tolerance, const Map& map, int32_t& row1,
             int32_t& col1, int32_t& row2, int32_t& col2)
{
    row1 = col1 = row2 = col2 = -1;
    Locked<Node> n(nodes);
    if (!n.Ok())
        return false;
    const auto near = [&](const Node& a, const Node& b) {
        double x1 = 0;
        double y1 = 0;
        double x2 = 0;
        double y2 = 0;
        map(a.h, a.v, x1, y1);
        map(b.h, b.v, x2, y2);
        return CSegment(x1, y1, x2, y2).IsNear(ph, pv, tolerance);
    };
    for (int32_t i = 0; i < n.Rows(); ++i)
        for (int32_t j = 0; j + 1 < n.Cols(); ++j)
            if (near(n.At(i, j), n.At(i, j + 1))) {
                row1 = i;
                col1 = j;
                row2 = i;
                col2 = j + 1;
                return true;
            }
    for (int32_t i = 0; i + 1 < n.Rows(); ++i)
        for (int32_t j = 0; j < n.Cols(); ++j)
            if (near(n.At(i, j), n.At(i + 1, j))) {
                row1 = i;
                col1 = j;
                row2 = i + 1;
                col2 = j;
                return true;
            }
    return false;
}

// Rewrites every field of fieldSize bytes between machine order and big-endian.
void SwapFields(unsigned char* bytes, int64_t count, int fieldSize);

// The stream form of a node array with its fields big-endian.
int16_t WriteNodes(const CArray2D& nodes, unsigned char** cursor, int fieldSize);
// Reads a node array of the element size from a block of length bytes into
// fresh (fields back to machine order).
int16_t ReadNodes(CArray2D& fresh, unsigned char** cursor, int32_t length, int32_t elementSize,
                  int fieldSize);

// Selection flags.
bool ResetSelection(CArray2D& selection, const CArray2D& nodes, bool selectAll);
void FillSelection(CArray2D& selection, uint8_t flag);
bool HasSelection(const CArray2D& selection);
// The first selected node in row-major order (false when none).
bool FirstSelected(const CArray2D& selection, int32_t& row, int32_t& col);

} // namespace grid

namespace grid {

// The least and greatest v and h of the points added so far; m_any stays false
// (and the extremes 0) until the first point.
struct Extremes
{
    bool m_any = false;
    double m_minV = 0;
    double m_minH = 0;
    double m_maxV = 0;
    double m_maxH = 0;

    void Add(double v, double h)
    {
        if (!m_any) {
            m_minV = m_maxV = v;
            m_minH = m_maxH = h;
            m_any = true;
        }
        m_minV = std::min(m_minV, v);
        m_maxV = std::max(m_maxV, v);
        m_minH = std::min(m_minH, h);
        m_maxH = std::max(m_maxH, h);
    }
};

// The least and greatest v and h over the selected nodes and their existing
// neighbours; false (outputs untouched) when nothing is selected.
template <typename Node>
bool SelectionExtremes(const CArray2D& nodes, const CArray2D& selection, double& minV, double& minH,
                       double& maxV, double& maxH)
{
    Locked<Node> n(nodes);
    if (!n.Ok())
        return false;
    Extremes e;
    int32_t selRows = 0;
    int32_t selCols = 0;
    selection.GetSize(selRows, selCols);
    for (int32_t i = 0; i < n.Rows() && i < selRows; ++i)
        for (int32_t j = 0; j < n.Cols() && j < selCols; ++j) {
            uint8_t flag = 0;
            if (!selection.GetAt(i, j, &flag) || flag == 0)
                continue;
            for (int32_t r = i - 1; r <= i + 1; ++r)
                for (int32_t c = j - 1; c <= j + 1; ++c) {
                    if (r < 0 || c < 0 || r >= n.Rows() || c >= n.Cols())
                        continue;
                    const Node& node = n.At(r, c);
                    e.Add(node.v, node.h);
                }
        }
    if (!e.m_any)
        return false;
    minV = e.m_minV;
    minH = e.m_minH;
    maxV = e.m_maxV;
    maxH = e.m_maxH;
    return true;
}

// Copies the source's selected nodes, from its first selected node rightwards
// and downwards, onto this grid at its first selected node, moved by the offset
// between the two (add(node, anchor, origin) gives the moved node).
template <typename Node, typename Add>
bool PasteSelected(CArray2D& nodes, const CArray2D& selection, const CArray2D& sourceNodes,
                   const CArray2D& sourceSelection, const Add& add)
{
    int32_t anchorRow = 0;
    int32_t anchorCol = 0;
    int32_t originRow = 0;
    int32_t originCol = 0;
    Node anchor{};
    Node origin{};
    if (!FirstSelected(selection, anchorRow, anchorCol) || !nodes.GetAt(anchorRow, anchorCol, &anchor))
        return false;
    if (!FirstSelected(sourceSelection, originRow, originCol) ||
        !sourceNodes.GetAt(originRow, originCol, &origin))
        return false;
    int32_t rows = 0;
    int32_t cols = 0;
    sourceNodes.GetSize(rows, cols);
    bool copied = false;
    for (int32_t r = originRow; r < rows; ++r)
        for (int32_t c = originCol; c < cols; ++c) {
            uint8_t flag = 0;
            Node node{};
            if (!sourceSelection.GetAt(r, c, &flag) || flag == 0 || !sourceNodes.GetAt(r, c, &node))
                continue;
            const Node moved = add(node, anchor, origin);
            if (nodes.SetAt(anchorRow + r - originRow, anchorCol + c - originCol, &moved))
                copied = true;
        }
    return copied;
}

} // namespace grid
