#include "libs/geometric/CRepeaterIterator.h"

#include "libs/rapport/RapportArithmetic.h"

#include <algorithm>
#include <cmath>

namespace {
// v·z rounded half away from zero.
int64_t Zoomed(double v, double zoom)
{
    const double x = v * zoom;
    return static_cast<int64_t>(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5));
}

// v rounded toward minus infinity (within 0.00001 of the integer above).
int64_t Flr(double v)
{
    return static_cast<int64_t>(v < 0 ? std::ceil(v - 0.99999) : std::floor(v));
}

// Indices and positions far outside any image are out of range: refuse them.
constexpr double kIndexLimit = 1e9;
} // namespace

CRepeaterIterator::CRepeaterIterator(const CRepeater& repeater) : m_repeater(repeater) {}

CRepeaterIterator::~CRepeaterIterator() = default;

CRepeaterIterator::Lattice CRepeaterIterator::Scaled(double zoom, bool withNumerators) const
{
    const CRepeater& r = m_repeater;
    Lattice l{};
    l.tileW = Zoomed(r.GetTileWidth(), zoom);
    l.tileH = Zoomed(r.GetTileHeight(), zoom);
    l.originH = Zoomed(r.GetOriginH(), zoom);
    l.originV = Zoomed(r.GetOriginV(), zoom);
    l.stepH = Zoomed(r.GetStepH(), zoom);
    l.dropV = Zoomed(r.GetDropV(), zoom);
    l.brickH = Zoomed(r.GetBrickH(), zoom);
    l.stepV = Zoomed(r.GetStepV(), zoom);
    l.dropDenominator = r.GetDropDenominator();
    l.brickDenominator = r.GetBrickDenominator();
    const int64_t dropNumerator = withNumerators ? r.GetDropNumerator() : 1;
    const int64_t brickNumerator = withNumerators ? r.GetBrickNumerator() : 1;
    // A stored numerator may be far beyond its denominator: the corrections and the
    // positions wrap instead of overflowing (such positions lie far outside any
    // destination and are clipped away).
    using rapport::WrapMul;
    using rapport::WrapSub;
    l.dropCorrection = r.GetDropCorrection() != 0
                           ? WrapSub(WrapMul(dropNumerator, l.stepV), WrapMul(l.dropDenominator - 1, l.dropV))
                           : 0;
    l.brickCorrection = r.GetBrickCorrection() != 0 ? WrapSub(WrapMul(brickNumerator, l.stepH),
                                                              WrapMul(l.brickDenominator - 1, l.brickH))
                                                    : 0;
    return l;
}

void CRepeaterIterator::Position(const Lattice& l, int64_t c, int64_t r, int64_t& x, int64_t& y)
{
    using rapport::WrapAdd;
    using rapport::WrapMul;
    if (l.brickDenominator != 0) {
        const int64_t t = rapport::FloorDiv(r, l.brickDenominator);
        x = WrapAdd(WrapAdd(WrapAdd(l.originH, WrapMul(c, l.stepH)), WrapMul(r - t, l.brickH)),
                    WrapMul(t, l.brickCorrection));
        y = WrapAdd(l.originV, WrapMul(r, l.stepV));
    } else if (l.dropDenominator != 0) {
        const int64_t t = rapport::FloorDiv(c, l.dropDenominator);
        x = WrapAdd(l.originH, WrapMul(c, l.stepH));
        y = WrapAdd(WrapAdd(WrapAdd(l.originV, WrapMul(r, l.stepV)), WrapMul(c - t, l.dropV)),
                    WrapMul(t, l.dropCorrection));
    } else {
        x = WrapAdd(WrapAdd(l.originH, WrapMul(c, l.stepH)), WrapMul(r, l.brickH));
        y = WrapAdd(WrapAdd(l.originV, WrapMul(r, l.stepV)), WrapMul(c, l.dropV));
    }
}

// Cycles are counted floored, as the positions count them: a count truncated toward
// zero puts points left of or above the origin into the next cycle, and where a
// cycle's last shift differs from the others by more than a tile the index range
// then misses tiles that meet the destination.
bool CRepeaterIterator::Lookup(const Lattice& l, double x, double y, int64_t& column, int64_t& row)
{
    double r = 0;
    double c = 0;
    if (l.brickDenominator != 0) {
        r = static_cast<double>(Flr((y - l.originV) / l.stepV));
        const double t = std::floor(r / static_cast<double>(l.brickDenominator));
        c = static_cast<double>(Flr(((x - l.originH) - (r - t) * l.brickH - t * l.brickCorrection) /
                                    static_cast<double>(l.stepH)));
    } else if (l.dropDenominator != 0) {
        c = static_cast<double>(Flr((x - l.originH) / l.stepH));
        const double t = std::floor(c / static_cast<double>(l.dropDenominator));
        r = static_cast<double>(
            Flr(((y - l.originV) - (c - t) * l.dropV - t * l.dropCorrection) / static_cast<double>(l.stepV)));
    } else if (l.brickH == 0) {
        // Columns shifted alone: the column holding x first, as for a fractional drop
        // (the inverse of the shifted grid would give the cell of the parallelogram
        // spanned by the steps, not the tile).
        c = static_cast<double>(Flr((x - l.originH) / l.stepH));
        r = static_cast<double>(Flr(((y - l.originV) - c * l.dropV) / static_cast<double>(l.stepV)));
    } else {
        const double den = static_cast<double>(l.stepV) * l.stepH - static_cast<double>(l.brickH) * l.dropV;
        if (den == 0)
            return false;
        r = static_cast<double>(
            Flr((static_cast<double>(l.stepH) * y - static_cast<double>(l.stepH) * l.originV -
                 static_cast<double>(l.dropV) * x + static_cast<double>(l.dropV) * l.originH) /
                den));
        c = static_cast<double>(Flr(((x - l.originH) - r * l.brickH) / static_cast<double>(l.stepH)));
    }
    if (!(std::fabs(r) < kIndexLimit && std::fabs(c) < kIndexLimit))
        return false;
    column = static_cast<int64_t>(c);
    row = static_cast<int64_t>(r);
    return true;
}

void CRepeaterIterator::TilePosition(int32_t& x, int32_t& y, int32_t column, int32_t row, double zoom) const
{
    int64_t px = 0;
    int64_t py = 0;
    Position(Scaled(zoom, false), column, row, px, py);
    x = static_cast<int32_t>(px);
    y = static_cast<int32_t>(py);
}

void CRepeaterIterator::TileAt(int32_t x, int32_t y, int32_t& column, int32_t& row, double zoom) const
{
    const Lattice l = Scaled(zoom, false);
    int64_t c = 0;
    int64_t r = 0;
    if (l.Usable() && Lookup(l, x, y, c, r)) {
        column = static_cast<int32_t>(c);
        row = static_cast<int32_t>(r);
    }
}

bool CRepeaterIterator::Begin(const VRect& destination, VRect& tilePart, VRect& destinationPart, double zoom)
{
    m_destination = destination;
    m_lattice = Scaled(zoom, true);
    m_order = m_repeater.GetWalkOrder();
    m_firstColumn = 0;
    m_lastColumn = -1;
    if (!m_lattice.Usable() || m_order < 0 || m_order > 3 || VRectIsEmpty(destination))
        return false;
    const Lattice& l = m_lattice;
    const double left = static_cast<double>(destination.left) - l.tileW;
    const double top = static_cast<double>(destination.top) - l.tileH;
    const double right = static_cast<double>(destination.right) - 1 + l.tileW;
    const double bottom = static_cast<double>(destination.bottom) - 1 + l.tileH;
    int64_t c[4] = {};
    int64_t r[4] = {};
    // (left, top), (left, bottom), (right, top), (right, bottom)
    if (!Lookup(l, left, top, c[0], r[0]) || !Lookup(l, left, bottom, c[1], r[1]) ||
        !Lookup(l, right, top, c[2], r[2]) || !Lookup(l, right, bottom, c[3], r[3]))
        return false;
    const CRepeater& rep = m_repeater;
    m_firstColumn = rep.GetColumnsBefore() != -1 ? -int64_t{rep.GetColumnsBefore()} : std::min(c[0], c[1]);
    m_firstRow = rep.GetRowsBefore() != -1 ? -int64_t{rep.GetRowsBefore()} : std::min(r[0], r[2]);
    m_lastColumn = rep.GetColumnsAfter() != -1 ? int64_t{rep.GetColumnsAfter()} : std::max(c[2], c[3]);
    m_lastRow = rep.GetRowsAfter() != -1 ? int64_t{rep.GetRowsAfter()} : std::max(r[1], r[3]);
    if (m_firstColumn > m_lastColumn || m_firstRow > m_lastRow)
        return false;
    m_column = static_cast<int32_t>(m_order >= 2 ? m_lastColumn : m_firstColumn);
    m_row = static_cast<int32_t>(m_order % 2 == 1 ? m_lastRow : m_firstRow);
    Position(l, m_column, m_row, m_x, m_y);
    if (Clip(tilePart, destinationPart))
        return true;
    return Next(tilePart, destinationPart);
}

bool CRepeaterIterator::Step()
{
    const bool down = m_order % 2 == 0;
    const bool right = m_order < 2;
    if (down ? m_row < m_lastRow : m_row > m_firstRow) {
        m_row += down ? 1 : -1;
    } else {
        if (right ? m_column >= m_lastColumn : m_column <= m_firstColumn)
            return false;
        m_column += right ? 1 : -1;
        m_row = static_cast<int32_t>(down ? m_firstRow : m_lastRow);
    }
    Position(m_lattice, m_column, m_row, m_x, m_y);
    return true;
}

bool CRepeaterIterator::Clip(VRect& tilePart, VRect& destinationPart) const
{
    const int64_t top = std::max<int64_t>(m_destination.top, m_y);
    const int64_t left = std::max<int64_t>(m_destination.left, m_x);
    // A tile past the destination is clipped away before its far edges are formed
    // (a wrapped position plus the tile size could overflow).
    if (top >= m_destination.bottom || left >= m_destination.right)
        return false;
    const int64_t bottom = std::min<int64_t>(m_destination.bottom, m_y + m_lattice.tileH);
    const int64_t right = std::min<int64_t>(m_destination.right, m_x + m_lattice.tileW);
    if (left >= right || top >= bottom)
        return false;
    destinationPart = {static_cast<int32_t>(top), static_cast<int32_t>(left), static_cast<int32_t>(bottom),
                       static_cast<int32_t>(right)};
    tilePart = {static_cast<int32_t>(top - m_y), static_cast<int32_t>(left - m_x),
                static_cast<int32_t>(bottom - m_y), static_cast<int32_t>(right - m_x)};
    return true;
}

bool CRepeaterIterator::Next(VRect& tilePart, VRect& destinationPart)
{
    if (m_firstColumn > m_lastColumn)
        return false;
    while (Step())
        if (Clip(tilePart, destinationPart))
            return true;
    m_firstColumn = 0;
    m_lastColumn = -1;
    return false;
}
