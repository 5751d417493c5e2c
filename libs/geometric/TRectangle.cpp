/*
 * Keeps four edge coordinates, with top as the smaller y, and combines rectangles by taking the
 * larger or smaller of matching edges. An intersection that does not exist shows up as reversed
 * edges, which NotEmpty detects for both SetIntersection and Intersects. The path methods turn the
 * edges into outline or ellipse points and return the number of points needed even when they write
 * nothing. Segment tests build the four edges as TSegment objects and use their crossing
 * parameters.
 */
#include "libs/geometric/TRectangle.h"

#include "libs/geometric/TSegment.h"

#include <algorithm>
#include <cfloat>
#include <utility>

N_IMPLEMENT_CLASSINFO(TRectangle, TElementGeom)

TRectangle::TRectangle() = default;

TRectangle::TRectangle(double left, double top, double right, double bottom)
    : m_left(left), m_top(top), m_right(right), m_bottom(bottom)
{
}

TRectangle::TRectangle(const TRectangle& other)
    : TElementGeom(other), m_left(other.m_left), m_top(other.m_top), m_right(other.m_right),
      m_bottom(other.m_bottom)
{
}

TRectangle& TRectangle::operator=(const TRectangle& other)
{
    Set(other.m_left, other.m_top, other.m_right, other.m_bottom);
    return *this;
}

TRectangle::~TRectangle() = default;

const TRectangle& TRectangle::Empty()
{
    // These extremes make it the neutral start of a union: the minimum of DBL_MAX and any left
    // edge is that edge. Accumulate into a copy, since one constant object is shared by the
    // callers.
    static const TRectangle empty(DBL_MAX, DBL_MAX, -DBL_MAX, -DBL_MAX);
    return empty;
}

const TRectangle& TRectangle::Unbounded()
{
    // The neutral start for intersections, as the other rectangle's edges win each max and min.
    // Its width and height exceed the range of double and come out infinite.
    static const TRectangle unbounded(-DBL_MAX, -DBL_MAX, DBL_MAX, DBL_MAX);
    return unbounded;
}

TRectangle* TRectangle::Clone() const
{
    return new TRectangle(*this);
}

int TRectangle::Transform(const TMatrix& m)
{
    // Four corners are needed because a rotation can make any of them the extreme one. Turning (0,
    // 0, 4, 2) by (x, y) -> (-y, x) gives left -2, top 0, right 0 and bottom 4.
    TPoint corners[4] = {{m_left, m_top}, {m_right, m_top}, {m_left, m_bottom}, {m_right, m_bottom}};
    for (TPoint& corner : corners)
        m.TransformPoint(corner);
    // Starting from a real corner keeps the point (0, 0) out of the box unless the corners span
    // it. The edges come out ordered even if they were reversed before.
    m_left = m_right = corners[0].x;
    m_top = m_bottom = corners[0].y;
    for (const TPoint& corner : corners) {
        m_left = std::min(m_left, corner.x);
        m_right = std::max(m_right, corner.x);
        m_top = std::min(m_top, corner.y);
        m_bottom = std::max(m_bottom, corner.y);
    }
    return 0;
}

int RectanglePath(double left, double top, double right, double bottom, TPathPoint* out, int capacity)
{
    // With a null or short buffer nothing is written, but the answer is still 5, so a caller can
    // ask for the size first. The fifth point repeats the first to close the outline.
    if (out && capacity >= 5) {
        out[0] = {left, top, kPathStart};
        out[1] = {left, bottom, kPathLineEnd};
        out[2] = {right, bottom, kPathLineEnd};
        out[3] = {right, top, kPathLineEnd};
        out[4] = {left, top, kPathLineEnd};
    }
    return 5;
}

int TRectangle::GetPathPoints(TPathPoint* out) const
{
    // No capacity is passed in here, so a non-null out must have room for 5 points.
    return RectanglePath(m_left, m_top, m_right, m_bottom, out, out ? 5 : 0);
}

int TRectangle::GetPathPoints(TPathPoint* out, int capacity) const
{
    return RectanglePath(m_left, m_top, m_right, m_bottom, out, capacity);
}

int TRectangle::GetEllipsePath(TPathPoint* out, int capacity) const
{
    // 13 is one start point plus three points for each of the four curves.
    if (!out || capacity < 13)
        return 13;
    // Handle length of each quarter: k of the way from the centre line to the
    // corner (not the usual 0.5523).
    constexpr double k = 0.55076;
    // kc is 1 - k, so k · edge + kc · centre blends the two. With left 0 and right 200, cx is 100
    // and the left control point lies at 44.924, which is 55.076 from the centre.
    constexpr double kc = 0.44924;
    const double cx = (m_left + m_right) / 2;
    const double cy = (m_top + m_bottom) / 2;
    const uint16_t s = kPathSymmetric;
    // The bitwise or yields an int, so the result is narrowed back to the 16-bit flag type.
    const auto flags = [s](int kind) { return static_cast<uint16_t>(s | kind); };
    // The path starts at the top centre and runs by way of the left, bottom and right edge centres
    // back to the top, the same turning sense as the outline.
    out[0] = {cx, m_top, flags(kPathStart)};
    out[1] = {k * m_left + kc * cx, m_top, flags(kPathControl1)};
    out[2] = {m_left, k * m_top + kc * cy, flags(kPathControl2)};
    out[3] = {m_left, cy, flags(kPathCurveEnd)};
    out[4] = {m_left, k * m_bottom + kc * cy, flags(kPathControl1)};
    out[5] = {k * m_left + kc * cx, m_bottom, flags(kPathControl2)};
    out[6] = {cx, m_bottom, flags(kPathCurveEnd)};
    out[7] = {k * m_right + kc * cx, m_bottom, flags(kPathControl1)};
    out[8] = {m_right, k * m_bottom + kc * cy, flags(kPathControl2)};
    out[9] = {m_right, cy, flags(kPathCurveEnd)};
    out[10] = {m_right, k * m_top + kc * cy, flags(kPathControl1)};
    out[11] = {k * m_right + kc * cx, m_top, flags(kPathControl2)};
    out[12] = {cx, m_top, flags(kPathCurveEnd)};
    return 13;
}

int EllipsePath(double cx, double cy, double rx, double ry, TPathPoint* out, int capacity)
{
    // A temporary rectangle around the ellipse supplies the points, so both functions share one
    // set of curve constants.
    return TRectangle(cx - rx, cy - ry, cx + rx, cy + ry).GetEllipsePath(out, capacity);
}

void TRectangle::Set(double left, double top, double right, double bottom)
{
    m_left = left;
    m_top = top;
    m_right = right;
    m_bottom = bottom;
}

void TRectangle::Offset(double dx, double dy)
{
    m_left += dx;
    m_right += dx;
    m_top += dy;
    m_bottom += dy;
}

void TRectangle::Normalize()
{
    // Each axis is ordered separately. Do not call this on an empty result: a copy of Empty()
    // would turn into the unbounded rectangle.
    if (m_left > m_right)
        std::swap(m_left, m_right);
    if (m_top > m_bottom)
        std::swap(m_top, m_bottom);
}

namespace {
bool NotEmpty(double l, double t, double r, double b, int strict)
{
    // For spans 0 .. 10 and 10 .. 20 the overlap is l = 10, r = 10: strict asks for 10 < 10 - 1e-7
    // and fails, tolerant asks for 10 <= 10 + 1e-7 and passes.
    if (strict)
        return l < r - kGeomEpsilon && t < b - kGeomEpsilon;
    return l <= r + kGeomEpsilon && t <= b + kGeomEpsilon;
}
} // namespace

int TRectangle::SetIntersection(const TRectangle& a, const TRectangle& b, int strict)
{
    // The four values are computed before Set stores anything, so a or b may be this rectangle.
    // When the two are apart the stored edges are reversed, hence the answer should be checked
    // before use.
    Set(std::max(a.m_left, b.m_left), std::max(a.m_top, b.m_top), std::min(a.m_right, b.m_right),
        std::min(a.m_bottom, b.m_bottom));
    return NotEmpty(m_left, m_top, m_right, m_bottom, strict) ? 1 : 0;
}

int TRectangle::Intersects(const TRectangle& o, int strict) const
{
    return NotEmpty(std::max(m_left, o.m_left), std::max(m_top, o.m_top), std::min(m_right, o.m_right),
                    std::min(m_bottom, o.m_bottom), strict)
               ? 1
               : 0;
}

void TRectangle::SetUnion(const TRectangle& a, const TRectangle& b)
{
    Set(std::min(a.m_left, b.m_left), std::min(a.m_top, b.m_top), std::max(a.m_right, b.m_right),
        std::max(a.m_bottom, b.m_bottom));
}

void TRectangle::Union(const TRectangle& o)
{
    // Passing *this as a source works because SetUnion evaluates its minima and maxima before it
    // writes.
    SetUnion(*this, o);
}

double TRectangle::OverlapArea(const TRectangle& o) const
{
    if (o.m_left > m_right || o.m_right < m_left || o.m_top > m_bottom || m_top > o.m_bottom)
        return 0;
    // (0, 0, 4, 3) and (2, 1, 6, 5) overlap by height 3 - 1 = 2 and width 4 - 2 = 2, an area of 4.
    // A shared edge gives a factor of 0.
    const double height = std::min(m_bottom, o.m_bottom) - std::max(m_top, o.m_top);
    const double width = std::min(m_right, o.m_right) - std::max(m_left, o.m_left);
    // Two reversed spans pass the tests above and would multiply into a positive area.
    if (height < 0 || width < 0)
        return 0;
    return height * width;
}

int TRectangle::IntersectsSegment(const TSegment& s) const
{
    const auto inside = [this](const TPoint& p) {
        return p.x >= m_left - kGeomEpsilon && p.x <= m_right + kGeomEpsilon && p.y >= m_top - kGeomEpsilon &&
               p.y <= m_bottom + kGeomEpsilon;
    };
    // A segment wholly inside crosses no edge, so the ends are tested first.
    if (inside(s.Start()) || inside(s.End()))
        return 1;
    const TSegment edges[4] = {
        TSegment({m_left, m_top}, {m_left, m_bottom}), TSegment({m_right, m_top}, {m_right, m_bottom}),
        TSegment({m_left, m_bottom}, {m_right, m_bottom}), TSegment({m_left, m_top}, {m_right, m_top})};
    // A segment lying along an edge is parallel to it but still meets the two edges at right
    // angles: from (-5, 0) to (15, 0) over a square 0 .. 10 it crosses the left edge at t = 0.25,
    // u = 0.
    for (const TSegment& edge : edges) {
        double t = 0;
        double u = 0;
        if (s.IntersectParameters(edge, t, u) && IsOnSegmentParameter(t) && IsOnSegmentParameter(u))
            return 1;
    }
    return 0;
}
