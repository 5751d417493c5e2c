// TBezier: offset curves (control polygon, mitred chords, chord normals) and
// the check of the kept distance.
#include "libs/geometric/GeomAngles.h"
#include "libs/geometric/TBezier.h"
#include "libs/geometric/TBezierChain.h"

#include <cmath>
#include <vector>

namespace {
// The unit normal (dy, -dx) of the leg from a to b; left unnormalised (the zero
// vector for coincident points) when shorter than 1e-7.
TPoint LegNormal(const TPoint& a, const TPoint& b)
{
    TPoint n{b.y - a.y, -(b.x - a.x)};
    NormalizeVector(n);
    return n;
}

// The line through a and b moved by the distance.
TRecta MovedLine(const TPoint& a, const TPoint& b, double distance)
{
    TRecta line;
    line.SetFromPoints(a, b);
    TRecta moved;
    line.GetParallel(distance, moved);
    return moved;
}

TPoint Foot(const TRecta& line, const TPoint& p)
{
    return line.PointAt(line.ProjectParameter(p));
}

// Where the two lines cross; the foot of p on the first when they are parallel.
TPoint CrossingOrFoot(const TRecta& line, const TRecta& other, const TPoint& p)
{
    TPoint crossing;
    if (line.Intersect(other, crossing))
        return crossing;
    return Foot(line, p);
}
} // namespace

bool TBezier::OffsetControlPolygon(double distance, TPoint& q0, TPoint& q1, TPoint& q2, TPoint& q3) const
{
    const TBezier c = *this;
    q0 = c.m_p0;
    q1 = c.m_p1;
    q2 = c.m_p2;
    q3 = c.m_p3;
    if (c.IsPoint())
        return false;
    const TPoint& firstEnd = !c.m_p1.Matches(c.m_p0) ? c.m_p1 : !c.m_p2.Matches(c.m_p0) ? c.m_p2 : c.m_p3;
    const TPoint& lastStart = !c.m_p2.Matches(c.m_p3) ? c.m_p2 : !c.m_p1.Matches(c.m_p3) ? c.m_p1 : c.m_p0;
    const TRecta l0 = MovedLine(c.m_p0, firstEnd, distance);
    const TRecta l2 = MovedLine(lastStart, c.m_p3, distance);
    q0 = Foot(l0, c.m_p0);
    q3 = Foot(l2, c.m_p3);
    if (c.m_p1.Matches(c.m_p2)) {
        q1 = CrossingOrFoot(l0, l2, c.m_p1);
        q2 = q1;
        return true;
    }
    const TRecta l1 = MovedLine(c.m_p1, c.m_p2, distance);
    q1 = CrossingOrFoot(l1, l0, c.m_p1);
    q2 = CrossingOrFoot(l1, l2, c.m_p2);
    return true;
}

int TBezier::OffsetByChords(double distance)
{
    const TBezierChain c(*this, PolygonTolerance(1000));
    const int n = c.count;
    if (n < 2)
        return 1; // a point-like curve has no chord to move
    std::vector<TRecta> moved;
    for (int k = 0; k + 1 < n; ++k)
        moved.push_back(MovedLine(c[k], c[k + 1], distance));
    std::vector<TPoint> e(static_cast<size_t>(n));
    e[0] = Foot(moved[0], c[0]);
    for (int k = 1; k + 1 < n; ++k) {
        const TRecta& before = moved[static_cast<size_t>(k) - 1];
        const TRecta& after = moved[static_cast<size_t>(k)];
        // Consecutive chords on one line: the chord end moved along their normal.
        if (!before.Intersect(after, e[static_cast<size_t>(k)]))
            e[static_cast<size_t>(k)] = c[k] + distance * LegNormal(c[k], c[k + 1]);
    }
    e[static_cast<size_t>(n) - 1] = Foot(moved.back(), c[n - 1]);
    TBezier working = *this;
    if (working.FitLeastSquares(e.data(), n, c.params.get()))
        *this = working;
    else
        SetStraight(e.front(), e.back());
    return 1;
}

bool TBezier::Offset(double distance)
{
    double tolerance = PolygonTolerance(5000);
    // A very short curve gets a finer chain, down to 0.0001 mm. A tolerance that
    // is not finite (legs beyond the double range) stays so when divided: the
    // chain at it serves.
    while (std::isfinite(tolerance) && PolylineCount(tolerance) < 4 && tolerance > 0.00028346456692913394)
        tolerance /= 10;
    const TBezierChain c(*this, tolerance);
    const int n = c.count;
    const TPoint w0 = distance * LegNormal(m_p0, m_p1);
    const TPoint w3 = distance * LegNormal(m_p2, m_p3);
    if (distance < 0) {
        TRecta g;
        TRecta h;
        g.SetFromPointAndDirection(m_p0, w0);
        h.SetFromPointAndDirection(m_p3, w3);
        double s = 0;
        double u = 0;
        if (g.IntersectParameters(h, s, u) && s > 0 && u > 0) {
            const TPoint x = g.PointAt(s);
            const double r0 = (c[0] - x).Length();
            const double r3 = (c[n - 1] - x).Length();
            const double reach = std::fabs(distance) - kGeomEpsilon;
            if (reach > r0 - r0 / 5 || reach > r3 - r3 / 5)
                return false;
        }
    }
    std::vector<TPoint> f;
    f.push_back(m_p0 + w0);
    TPoint normal = w0;
    for (int k = 0; k + 1 < n; ++k) {
        const TPoint m = 0.5 * (c[k] + c[k + 1]);
        normal = distance * LegNormal(m, c[k + 1]);
        f.push_back(m + normal);
    }
    f.push_back(c[n - 1] + normal);
    TBezier working = *this;
    if (working.Fit(f.data(), static_cast<int>(f.size()), 20))
        *this = working;
    else
        SetStraight(f.front(), f.back());
    return true;
}

bool TBezier::MatchesOffset(const TPoint& q0, const TPoint& q1, const TPoint& q2, const TPoint& q3,
                            double distance, int samples, double tolerance) const
{
    if (samples < 1)
        return false;
    const TBezier other(q0, q1, q2, q3);
    const double step = 1.0 / samples;
    double t = 0;
    double total = 0;
    double length = 0;
    TPoint previous = q0;
    for (int i = 0; i < samples; ++i) {
        const TPoint q = other.Evaluate(t);
        total += std::fabs(std::fabs(distance) - (Evaluate(t) - q).Length());
        length += (q - previous).Length();
        previous = q;
        t += step;
    }
    return total < length * tolerance;
}
