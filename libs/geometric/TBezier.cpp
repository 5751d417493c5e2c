/*
 * Evaluates, measures, bounds, halves and extends a cubic curve held as four control points.
 * Splitting and extending work by repeated interpolation between control points and store their
 * results through SetPoints. The bounding box comes from the two ends plus the curve points at the
 * inner roots that DerivativeRoots finds for x and then y. The comparison functions at the end
 * order doubles with the geometric tolerance.
 */
#include "libs/geometric/TBezier.h"

#include <cmath>

N_IMPLEMENT_CLASSINFO(TBezier, TElementGeom)

TBezier::TBezier() = default;

TBezier::TBezier(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3)
    : m_p0(p0), m_p1(p1), m_p2(p2), m_p3(p3)
{
}

TBezier::TBezier(const TBezier& other)
    : TElementGeom(other), m_p0(other.m_p0), m_p1(other.m_p1), m_p2(other.m_p2), m_p3(other.m_p3)
{
}

TBezier& TBezier::operator=(const TBezier& other)
{
    SetPoints(other.m_p0, other.m_p1, other.m_p2, other.m_p3);
    return *this;
}

TBezier::~TBezier() = default;

TBezier* TBezier::Clone() const
{
    return new TBezier(*this);
}

int TBezier::Transform(const TMatrix& m)
{
    m.TransformPoint(m_p0);
    m.TransformPoint(m_p1);
    m.TransformPoint(m_p2);
    m.TransformPoint(m_p3);
    return 0;
}

// A null out yields the count alone; otherwise out needs room for four records.
int TBezier::GetPathPoints(TPathPoint* out) const
{
    if (out) {
        out[0] = {m_p0.x, m_p0.y, kPathStart};
        out[1] = {m_p1.x, m_p1.y, kPathControl1};
        out[2] = {m_p2.x, m_p2.y, kPathControl2};
        out[3] = {m_p3.x, m_p3.y, kPathCurveEnd};
    }
    return 4;
}

// The arguments are references read one after another, so passing this curve's own points in
// another order would read values already overwritten. Copy them first, as SplitHalf does with the
// end points.
void TBezier::SetPoints(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3)
{
    m_p0 = p0;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
}

namespace {
double Cubic(double t, double a, double b, double c, double d)
{
    const double u = 1 - t;
    // The Bernstein sum nested in t; at t = 0.5 the weights of a, b, c, d are 1/8, 3/8, 3/8, 1/8.
    return ((3 * u * c + t * d) * t + 3 * u * u * b) * t + u * u * u * a;
}
} // namespace

TPoint TBezier::Evaluate(double t) const
{
    return {Cubic(t, m_p0.x, m_p1.x, m_p2.x, m_p3.x), Cubic(t, m_p0.y, m_p1.y, m_p2.y, m_p3.y)};
}

TPoint TBezier::Derivative(double t) const
{
    const auto d = [t](double a, double b, double c, double e) {
        // The weights reduce to 3(b - a) at t = 0 and 3(e - c) at t = 1, the end tangents.
        return 3 * (((2 - 3 * t) * c + t * e) * t + (3 * t * t - 4 * t + 1) * b + ((2 - t) * t - 1) * a);
    };
    return {d(m_p0.x, m_p1.x, m_p2.x, m_p3.x), d(m_p0.y, m_p1.y, m_p2.y, m_p3.y)};
}

void TBezier::GetDerivative(double t, TPoint& out) const
{
    out = Derivative(t);
}

TPoint TBezier::SecondDerivative(double t) const
{
    const auto d = [t](double a, double b, double c, double e) {
        return 6 * ((1 - 3 * t) * c + t * e + (3 * t - 2) * b + (1 - t) * a);
    };
    return {d(m_p0.x, m_p1.x, m_p2.x, m_p3.x), d(m_p0.y, m_p1.y, m_p2.y, m_p3.y)};
}

void TBezier::GetSecondDerivative(double t, TPoint& out) const
{
    out = SecondDerivative(t);
}

double TBezier::Flatness() const
{
    // With coinciding ends the chord has no direction to measure from, so distances from P0 stand
    // in.
    if (m_p0.Matches(m_p3)) {
        const TPoint a = m_p1 - m_p0;
        const TPoint b = m_p2 - m_p0;
        return std::max(a.x * a.x + a.y * a.y, b.x * b.x + b.y * b.y);
    }
    TRecta chord;
    chord.SetFromPointAndDirection(m_p0, m_p3 - m_p0);
    return std::max(chord.SquaredDistance(m_p1), chord.SquaredDistance(m_p2));
}

bool TBezier::IsPoint() const
{
    return m_p0.Matches(m_p1) && m_p1.Matches(m_p2) && m_p2.Matches(m_p3);
}

namespace {
bool SaneCoordinate(double v)
{
    const double m = std::fabs(v);
    // NaN fails every comparison here and infinity fails the upper bound, so both are rejected.
    return m <= kGeomEpsilon || (m > 1e-49 && m < 1e51);
}

double SquaredLeg(const TPoint& a, const TPoint& b)
{
    const TPoint d = b - a;
    return d.x * d.x + d.y * d.y;
}
} // namespace

bool TBezier::IsValid() const
{
    for (const TPoint* p : {&m_p0, &m_p1, &m_p2, &m_p3})
        if (!SaneCoordinate(p->x) || !SaneCoordinate(p->y))
            return false;
    // A squared leg of 1e51 is a length of about 3.2e25, a far tighter limit than the one on
    // single coordinates.
    return SquaredLeg(m_p0, m_p1) <= 1e51 && SquaredLeg(m_p1, m_p2) <= 1e51 && SquaredLeg(m_p2, m_p3) <= 1e51;
}

int TBezier::InnerExtremumParameters(double out[4]) const
{
    int n = 0;
    const double xs[4] = {m_p0.x, m_p1.x, m_p2.x, m_p3.x};
    const double ys[4] = {m_p0.y, m_p1.y, m_p2.y, m_p3.y};
    for (const double* v : {xs, ys}) {
        double r[2] = {0, 0};
        int count = 0;
        // The status can be ignored because count stays 0 when there is no real root. Two roots
        // per axis at most keep n within out[4].
        DerivativeRoots(v[0], v[1], v[2], v[3], r[0], r[1], count);
        for (int i = 0; i < count; ++i)
            if (IsInsideSegmentParameter(r[i]))
                out[n++] = r[i];
    }
    return n;
}

TLimits TBezier::GetLimits() const
{
    TLimits limits;
    limits.Add(m_p0.x, m_p0.y);
    limits.Add(m_p3.x, m_p3.y);
    double roots[4];
    const int n = InnerExtremumParameters(roots);
    // A root of one axis adds a whole curve point; its other coordinate lies on the curve too, so
    // the box never grows beyond the true bounds.
    for (int i = 0; i < n; ++i) {
        const TPoint p = Evaluate(roots[i]);
        limits.Add(p.x, p.y);
    }
    return limits;
}

int TBezier::SubdivisionLevels(double tolerance) const
{
    const double l =
        (m_p1 - m_p0).Length() + (m_p2 - m_p1).Length() + (m_p3 - m_p2).Length() + (m_p0 - m_p3).Length();
    if (l <= 10.0000001)
        return 0;
    if (IsGeomEqual(tolerance, -1))
        tolerance = kDefaultTolerance;
    // Long curves get a coarser tolerance: a polygon length of 300000 raises e to at least 2.
    const double e = std::max(tolerance, l / 150000);
    const double dx1 = std::fabs(m_p0.x - 2 * m_p1.x + m_p2.x);
    const double dy1 = std::fabs(m_p0.y - 2 * m_p1.y + m_p2.y);
    const double m1 = dy1 > dx1 + kGeomEpsilon ? dy1 : dx1;
    const double dx2 = std::fabs(m_p1.x - 2 * m_p2.x + m_p3.x);
    const double dy2 = std::fabs(m_p1.y - 2 * m_p2.y + m_p3.y);
    const double m2 = dy2 > dx2 + kGeomEpsilon ? dy2 : dx2;
    const double m = m2 > m1 + kGeomEpsilon ? m2 : m1;
    // Halving a cubic cuts its second differences to a quarter or less, hence the logarithm to
    // base 4. With m = 10 and e = 0.1, r is about 106.07 and its logarithm 3.36, giving 4 levels.
    const double r = std::sqrt(2.0) * 6 * m / (8 * e);
    const double levels = std::ceil(std::fabs(std::log(r) / std::log(4.0)));
    // Evenly spaced points on a line (r = 0) or a curve out of all proportion:
    // no finite count; 0 halvings serve then.
    if (!std::isfinite(levels) || levels > 1e9)
        return 0;
    return static_cast<int>(levels);
}

void TBezier::SplitHalf(TBezier& left, TBezier& right) const
{
    const auto mid = [](const TPoint& a, const TPoint& b) {
        return TPoint{(a.x + b.x) / 2, (a.y + b.y) / 2};
    };
    const TPoint m01 = mid(m_p0, m_p1);
    const TPoint m12 = mid(m_p1, m_p2);
    const TPoint m23 = mid(m_p2, m_p3);
    const TPoint m012 = mid(m01, m12);
    const TPoint m123 = mid(m12, m23);
    const TPoint m = mid(m012, m123);
    // The ends are copied before anything is written, so left or right may be this curve itself.
    const TPoint p0 = m_p0;
    const TPoint p3 = m_p3;
    left.SetPoints(p0, m01, m012, m);
    right.SetPoints(m, m123, m23, p3);
}

namespace {
// a + s (b - a) as a line through the two points gives it.
TPoint Along(const TPoint& a, const TPoint& b, double s)
{
    TRecta line;
    line.SetFromPoints(a, b);
    return line.PointAt(s);
}
} // namespace

int TBezier::Extend(double x)
{
    if (IsGeomZero(x))
        return 0;
    // The first six interpolations at s = 1 + x make P0, q1, q2, q3 the cubic over [0, 1 + x]. The
    // next six, at u, cut that curve at the old parameter -x and keep the part from there on. With
    // x = 0.5, s = 1.5 and u = -1/3, and -1/3 of 1.5 is -0.5. x must not be -1, where u divides by
    // zero.
    const double s = 1 + x;
    const TPoint q1 = Along(m_p0, m_p1, s);
    const TPoint r = Along(m_p1, m_p2, s);
    const TPoint sp = Along(m_p2, m_p3, s);
    const TPoint q2 = Along(q1, r, s);
    const TPoint r2 = Along(r, sp, s);
    const TPoint q3 = Along(q2, r2, s);
    const double u = -x / (1 + x);
    const TPoint a = Along(m_p0, q1, u);
    const TPoint b = Along(q1, q2, u);
    const TPoint c = Along(q2, q3, u);
    const TPoint d = Along(a, b, u);
    const TPoint e = Along(b, c, u);
    const TPoint f = Along(d, e, u);
    SetPoints(f, e, c, q3);
    return 0;
}

int DerivativeRoots(double a, double b, double c, double d, double& r1, double& r2, int& count)
{
    count = 0;
    // A third of the derivative is e t² + f t + g. Values 0, 2, -1, 1 give 10t² - 10t + 2, with
    // roots near 0.724 and 0.276.
    const double e = 3 * b - 3 * c + d - a;
    const double f = 2 * a - 4 * b + 2 * c;
    const double g = b - a;
    // Without a square term one root remains: 0, 1, 1, 0 gives f = -2, g = 1 and r1 = 0.5. If f
    // vanishes too, the derivative is constant and count stays 0. r2 is not written here.
    if (IsGeomZero(e)) {
        if (!IsGeomZero(f)) {
            count = 1;
            r1 = -g / f;
        }
        return 0;
    }
    const double disc = f * f - 4 * e * g;
    if (disc <= kGeomEpsilon)
        return -1;
    const double s = std::sqrt(disc);
    r1 = (s - f) / (2 * e);
    r2 = (-s - f) / (2 * e);
    count = 2;
    return 0;
}

// Equality within a tolerance is not transitive: 0 equals 0.8e-7 and that equals 1.6e-7, yet 0
// sorts before 1.6e-7. Chains of close values therefore have no strict order.
int CompareDoubles(const double* a, const double* b)
{
    if (IsGeomEqual(*a, *b))
        return 0;
    return *a < *b - kGeomEpsilon ? -1 : 1;
}

// Both pointers must address at least two doubles; the first of each is ignored.
int CompareSecondDoubles(const double* a, const double* b)
{
    return CompareDoubles(a + 1, b + 1);
}
