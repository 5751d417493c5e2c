/*
 * Stores a line as an origin and an unnormalised direction and answers questions about it through
 * the parameter t. Construction and transformation end in Set, which stores the four numbers even
 * when it reports a degenerate direction. The crossing code rests on IntersectParameters:
 * Intersect turns its t into a point, and the two clip methods turn crossings with edges into a
 * parameter interval. Results go to out parameters, which the crossing and clip methods leave
 * untouched when they answer 0.
 */
#include "libs/geometric/TRecta.h"

#include "libs/geometric/TLimits.h"
#include "libs/geometric/TSegment.h"

#include <algorithm>
#include <cmath>

N_IMPLEMENT_CLASSINFO(TRecta, TElementGeom)

TRecta::TRecta() = default;

TRecta::TRecta(const TRecta& other)
    : TElementGeom(other), m_x0(other.m_x0), m_y0(other.m_y0), m_dx(other.m_dx), m_dy(other.m_dy)
{
}

TRecta::TRecta(double a, double b, double c)
{
    // The comparisons with 0 are exact, so a tiny b still goes to the last branch. For 2x + 4y - 8
    // = 0 that branch gives origin (0, 2) and direction (1, -0.5); P(2) = (2, 1) satisfies the
    // equation.
    if (a == 0)
        Set(0, -c / b, 1, 0);
    else if (b == 0)
        Set(-c / a, 0, 0, 1);
    else
        Set(0, -c / b, 1, -a / b);
}

TRecta& TRecta::operator=(const TRecta& other)
{
    m_x0 = other.m_x0;
    m_y0 = other.m_y0;
    m_dx = other.m_dx;
    m_dy = other.m_dy;
    return *this;
}

TRecta::~TRecta() = default;

int TRecta::Set(double x0, double y0, double dx, double dy)
{
    m_x0 = x0;
    m_y0 = y0;
    m_dx = dx;
    m_dy = dy;
    return IsDegenerate() ? -1 : 0;
}

int TRecta::SetFromPoints(const TPoint& p, const TPoint& q)
{
    return Set(p.x, p.y, q.x - p.x, q.y - p.y);
}

int TRecta::SetFromPointAndDirection(const TPoint& p, const TPoint& v)
{
    return Set(p.x, p.y, v.x, v.y);
}

TRecta* TRecta::Clone() const
{
    return new TRecta(*this);
}

int TRecta::Transform(const TMatrix& m)
{
    // Both points are taken before SetFromPoints overwrites the members. Moving P(1) as a point
    // and subtracting the new origin cancels any translation, which would otherwise be added to
    // the direction.
    TPoint origin = Origin();
    TPoint end = End();
    m.TransformPoint(origin);
    m.TransformPoint(end);
    SetFromPoints(origin, end);
    return 0;
}

int TRecta::GetPathPoints(TPathPoint* out) const
{
    if (out) {
        out[0] = {m_x0, m_y0, kPathStart};
        out[1] = {m_x0 + m_dx, m_y0 + m_dy, kPathLineEnd};
    }
    return 2;
}

int TRecta::GetParallel(double distance, TRecta& out) const
{
    // The normal is scaled to length 1 so that distance is in coordinate units, not in parameter
    // units. Direction (0, 2) gives n = (1, 0), so a distance of 3 moves the origin by (3, 0). A
    // degenerate direction is not divided by its length, which could be 0.
    TPoint n{m_dy, -m_dx};
    if (!n.IsDegenerate())
        n = (1 / n.Length()) * n;
    out.Set(m_x0 + distance * n.x, m_y0 + distance * n.y, m_dx, m_dy);
    return 0;
}

int TRecta::GetParallelThrough(const TPoint& p, TRecta& out) const
{
    out.Set(p.x, p.y, m_dx, m_dy);
    return 0;
}

int TRecta::GetPerpendicular(const TPoint& p, int clockwise, TRecta& out) const
{
    // Swapping the components and negating one keeps the length, so the parameter scale of the
    // result equals that of this line.
    if (clockwise)
        out.Set(p.x, p.y, m_dy, -m_dx);
    else
        out.Set(p.x, p.y, -m_dy, m_dx);
    return 0;
}

double TRecta::SquaredDistance(const TPoint& p) const
{
    const TPoint nearest = IsDegenerate() ? Origin() : PointAt(ProjectParameter(p));
    const TPoint d = p - nearest;
    return d.x * d.x + d.y * d.y;
}

double TRecta::ProjectParameter(const TPoint& p) const
{
    if (IsDegenerate())
        return 0;
    // Dot product over squared length, which needs no square root and is not limited to 0 .. 1.
    // With origin (1, 1), direction (2, 0) and p = (4, 5) it gives 6 / 4 = 1.5.
    return ((p.x - m_x0) * m_dx + (p.y - m_y0) * m_dy) / (m_dx * m_dx + m_dy * m_dy);
}

int TRecta::IntersectParameters(const TRecta& o, double& t, double& u) const
{
    // The cross product of the directions scales with both lengths, so two very short directions
    // can count as parallel even at an angle.
    const double den = m_dy * o.m_dx - m_dx * o.m_dy;
    if (IsGeomZero(den))
        return 0;
    const double inverse = 1 / den;
    const double ex = o.m_x0 - m_x0;
    const double ey = o.m_y0 - m_y0;
    // Both values come from solving origin + t · direction = o's origin + u · o's direction. For
    // (0, 0) + t(2, 0) and (1, -1) + u(0, 4), den is -8, t = -4 / -8 = 0.5 and u = -2 / -8 = 0.25;
    // both give (1, 0).
    t = (o.m_dx * ey - o.m_dy * ex) * inverse;
    u = (m_dx * ey - m_dy * ex) * inverse;
    return 1;
}

int TRecta::Intersect(const TRecta& o, TPoint& p) const
{
    double t = 0;
    double u = 0;
    if (!IntersectParameters(o, t, u))
        return 0;
    p = PointAt(t);
    return 1;
}

int TRecta::IsParallel(const TRecta& o) const
{
    return IsGeomZero(m_dy * o.m_dx - m_dx * o.m_dy) ? 1 : 0;
}

int TRecta::IsCoincident(const TRecta& o) const
{
    if (!IsParallel(o))
        return 0;
    const double ex = o.m_x0 - m_x0;
    const double ey = o.m_y0 - m_y0;
    // An axis-parallel line is compared by its one fixed coordinate, which avoids dividing by a
    // component near 0. A line whose two components are both near 0 coincides with nothing.
    if (IsGeomZero(m_dx))
        return !IsGeomZero(m_dy) && IsGeomZero(ex) ? 1 : 0;
    if (IsGeomZero(m_dy))
        return IsGeomZero(ey) ? 1 : 0;
    // The offset to o's origin must amount to the same parameter on both axes: direction (2, 1)
    // and offset (4, 2) give 2 and 2. The tolerance therefore applies to parameters here, not to
    // distances.
    return IsGeomZero(ex / m_dx - ey / m_dy) ? 1 : 0;
}

int TRecta::ParameterOf(double px, double py, double& t) const
{
    if (IsGeomZero(m_dx)) {
        if (IsGeomZero(m_dy) || !IsGeomZero(px - m_x0))
            return 0;
        t = (py - m_y0) / m_dy;
        return 1;
    }
    if (IsGeomZero(m_dy)) {
        if (!IsGeomZero(py - m_y0))
            return 0;
        t = (px - m_x0) / m_dx;
        return 1;
    }
    // Each axis yields its own parameter and the point is on the line when they agree. Origin (1,
    // 1), direction (2, 4) and point (2, 3) give 0.5 twice. t is written after the check, so a
    // miss leaves it alone.
    const double s = (px - m_x0) / m_dx;
    if (!IsGeomEqual(s, (py - m_y0) / m_dy))
        return 0;
    t = s;
    return 1;
}

int TRecta::HasPositiveSlope() const
{
    const bool zeroX = IsGeomZero(m_dx);
    const bool zeroY = IsGeomZero(m_dy);
    if (zeroX || zeroY)
        return zeroX && zeroY ? 1 : 0;
    return (m_dx > 0) == (m_dy > 0) ? 1 : 0;
}

TSegment TRecta::GetSegment(double t0, double t1) const
{
    TSegment segment;
    GetSegment(t0, t1, segment);
    return segment;
}

int TRecta::GetSegment(double t0, double t1, TSegment& out) const
{
    out.SetFromPoints(PointAt(t0), PointAt(t1));
    return 0;
}

int TRecta::ClipToRectangle(const TRectangle& r, double& t0, double& t1) const
{
    const TSegment left({r.Left(), r.Top()}, {r.Left(), r.Bottom()});
    const TSegment right({r.Right(), r.Top()}, {r.Right(), r.Bottom()});
    const TSegment bottom({r.Left(), r.Bottom()}, {r.Right(), r.Bottom()});
    const TSegment top({r.Left(), r.Top()}, {r.Right(), r.Top()});
    const double length = Direction().Length();
    // A line running along an edge is parallel to it, so IntersectParameters would not report that
    // edge; its interval comes straight from the coordinates. IsCoincident refuses a zero
    // direction, which keeps length above 0 in these divisions.
    if (IsCoincident(left) || IsCoincident(right)) {
        if (m_dy > kGeomEpsilon) {
            t0 = (r.Top() - m_y0) / length;
            t1 = (r.Bottom() - m_y0) / length;
        } else {
            // The line runs towards smaller y, so it meets the bottom first. With m_y0 = 10, m_dy
            // = -5, top 0 and bottom 20, t0 = -2 and t1 = 2, which keeps t0 <= t1.
            t0 = (m_y0 - r.Bottom()) / length;
            t1 = (m_y0 - r.Top()) / length;
        }
        return 1;
    }
    if (IsCoincident(bottom) || IsCoincident(top)) {
        if (m_dx > kGeomEpsilon) {
            t0 = (r.Left() - m_x0) / length;
            t1 = (r.Right() - m_x0) / length;
        } else {
            t0 = (m_x0 - r.Right()) / length;
            t1 = (m_x0 - r.Left()) / length;
        }
        return 1;
    }
    double found[2] = {0, 0};
    int count = 0;
    for (const TSegment* edge : {&left, &right, &bottom, &top}) {
        double t = 0;
        double u = 0;
        // IntersectParameters treats the edge as an infinite line, so u must also lie within the
        // edge itself.
        if (IntersectParameters(*edge, t, u) && IsOnSegmentParameter(u)) {
            // count runs on past the two slots of found, so further crossings are noticed below
            // without being stored.
            if (count < 2)
                found[count] = t;
            ++count;
        }
    }
    if (count != 2)
        return 0;
    // The edges are visited in a fixed order that has nothing to do with the line's direction, so
    // the two parameters are sorted here.
    t0 = std::min(found[0], found[1]);
    t1 = std::max(found[0], found[1]);
    return 1;
}

namespace {
// Builds a line from origin and direction; the constructor with three numbers takes equation
// coefficients instead.
TRecta Line(double x0, double y0, double dx, double dy)
{
    TRecta line;
    line.Set(x0, y0, dx, dy);
    return line;
}
} // namespace

int TRecta::ClipToLimits(const TLimits& l, double& t0, double& t1) const
{
    const TRecta atTop = Line(0, l.Top(), 1, 0);
    const TRecta atBottom = Line(0, l.Bottom(), 1, 0);
    TPoint a;
    TPoint b;
    if (IsGeomZero(m_dx)) {
        if (!Intersect(atTop, a) || !Intersect(atBottom, b))
            return 0;
    } else if (IsGeomZero(m_dy)) {
        const TRecta atLeft = Line(l.Left(), 0, 0, 1);
        const TRecta atRight = Line(l.Right(), 0, 0, 1);
        if (!Intersect(atLeft, a) || !Intersect(atRight, b))
            return 0;
    } else {
        TPoint c;
        TPoint d;
        if (!Intersect(atTop, c) || !Intersect(atBottom, d))
            return 0;
        // With top < bottom, a becomes the crossing with the smaller x. t0 is therefore not always
        // the smaller parameter: origin (10, 0), direction (-1, 1), top 0 and bottom 10 give t0 =
        // 10 and t1 = 0.
        a = HasPositiveSlope() ? c : d;
        b = HasPositiveSlope() ? d : c;
    }
    double s0 = 0;
    double s1 = 0;
    if (!ParameterOf(a.x, a.y, s0) || !ParameterOf(b.x, b.y, s1))
        return 0;
    t0 = s0;
    t1 = s1;
    return 1;
}

double SignedDistanceAlongLine(const TPoint& p, const TPoint& a, const TPoint& b)
{
    const double distance = (p - a).Length();
    // Equal points define no direction, so the distance stays positive.
    if (a.Matches(b))
        return distance;
    TRecta line;
    line.SetFromPoints(a, b);
    // The size is the straight distance to a, not its projection; the line decides just the sign.
    // With a = (0, 0) and b = (10, 0), p = (3, 4) gives -5 and p = (-3, 4) gives 5.
    return line.ProjectParameter(p) > kGeomEpsilon ? -distance : distance;
}
