/*
 * Cuts cubic pieces of a parent curve in half and estimates where two pieces meet, with their
 * chords standing in for the curves. The full constructor and Halve both go through Set, so
 * points, interval, mark and box are renewed together. Meeting points are found as fractions along
 * a chord and scaled linearly into the piece's interval, so the parent parameters are approximate
 * while a piece is still bent.
 */
#include "libs/geometric/TIntervalBezier.h"

TIntervalBezier::TIntervalBezier() = default;

TIntervalBezier::TIntervalBezier(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3,
                                 double t0, double t1, int index)
{
    Set(p0, p1, p2, p3, t0, t1, index);
}

TIntervalBezier::TIntervalBezier(const TIntervalBezier& other) = default;

TIntervalBezier& TIntervalBezier::operator=(const TIntervalBezier& other) = default;

TIntervalBezier::~TIntervalBezier() = default;

void TIntervalBezier::Set(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, double t0,
                          double t1, int index)
{
    m_p0 = p0;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
    m_t0 = t0;
    m_t1 = t1;
    m_marked = 0;
    m_index = index;
    // Add can only grow the box, so a reused piece has to drop its old extent first.
    TLimits::operator=(TLimits::Empty());
    for (const TPoint* p : {&p0, &p1, &p2, &p3})
        Add(p->x, p->y);
}

// A piece over [0, 1] with index 1 gives index 3 over [0, 0.5] and index 2 over [0.5, 1]. first
// must be another object than this piece, because m_t1 is read again after first is written.
void TIntervalBezier::Halve(TIntervalBezier& first, TIntervalBezier& second) const
{
    TBezier left;
    TBezier right;
    Curve().SplitHalf(left, right);
    const double m = (m_t1 - m_t0) * 0.5 + m_t0;
    // Deep halving would overflow a signed code; the codes wrap instead.
    const auto code = static_cast<uint32_t>(m_index) * 2u;
    first.Set(left.P0(), left.P1(), left.P2(), left.P3(), m_t0, m, static_cast<int32_t>(code + 1u));
    second.Set(right.P0(), right.P1(), right.P2(), right.P3(), m, m_t1, static_cast<int32_t>(code));
}

void TIntervalBezier::IntersectChords(const TIntervalBezier& other, double& tThis, double& tOther) const
{
    const TSegment s(m_p0, m_p3);
    const TSegment o(other.m_p0, other.m_p3);
    double a = 0;
    // A fraction of 0.5 on a piece covering [0.5, 0.75] becomes 0.625.
    tThis = s.IntersectParameter(o, a, 0, 1) ? m_t0 + (m_t1 - m_t0) * a : -1;
    double b = 0;
    tOther = o.IntersectParameter(s, b, 0, 1) ? other.m_t0 + (other.m_t1 - other.m_t0) * b : -1;
}

namespace {
double SquaredGap(const TPoint& a, const TPoint& b)
{
    const TPoint d = a - b;
    return d.x * d.x + d.y * d.y;
}
} // namespace

int TIntervalBezier::MatchEnd(const TIntervalBezier& other, double& tThis, double& tOther, int atStart,
                              double& squaredDistance) const
{
    tThis = tOther = squaredDistance = -1;
    const TSegment s(m_p0, m_p3);
    const TSegment o(other.m_p0, other.m_p3);
    const TPoint e = atStart ? m_p0 : m_p3;
    const TPoint f = atStart ? other.m_p0 : other.m_p3;
    // The piece whose end is tested keeps its exact T0 or T1; only the other side is projected.
    if (o.ContainsPoint(e, 0, nullptr)) {
        const double u = o.ProjectParameter(e);
        squaredDistance = SquaredGap(e, o.PointAt(u));
        tOther = other.m_t0 + (other.m_t1 - other.m_t0) * u;
        tThis = atStart ? m_t0 : m_t1;
        return 0;
    }
    if (s.ContainsPoint(f, 0, nullptr)) {
        const double u = s.ProjectParameter(f);
        squaredDistance = SquaredGap(f, s.PointAt(u));
        tThis = m_t0 + (m_t1 - m_t0) * u;
        tOther = atStart ? other.m_t0 : other.m_t1;
        return 0;
    }
    const double step = atStart ? 0.01 : -0.01;
    // The bounds are slightly widened so that rounding in the repeated additions does not lose the
    // step at the far end. The first perpendicular to meet the other chord wins, which keeps the
    // match near the chosen end.
    for (double n = atStart ? 0 : 1; n >= -kGeomEpsilon && n <= 1.0000001; n += step) {
        const TPoint d = s.PointAt(n);
        TRecta perpendicular;
        s.GetPerpendicular(d, 1, perpendicular);
        double u = 0;
        if (o.IntersectLineParameter(perpendicular, u, 0)) {
            tOther = other.m_t0 + (other.m_t1 - other.m_t0) * u;
            tThis = m_t0 + (m_t1 - m_t0) * n;
            squaredDistance = SquaredGap(d, o.PointAt(u));
            return 0;
        }
    }
    return -1;
}
