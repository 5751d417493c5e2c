/*
 * Turns vectors into angles within one period and builds tests and constructions on them.
 * Directions come from DirectionAngle, which passes atan2 through NormalizeAngle, and differences
 * of two directions are wrapped the same way. The functions keep no state, so they can be called
 * in any order.
 */
#include "libs/geometric/GeomAngles.h"

#include <algorithm>
#include <cmath>

double NormalizeAngle(double a)
{
    // fmod keeps the sign of a, so the remainder is less than one period either way and a single
    // raise is enough: -1 becomes 5.2831853072. Remainders from -1e-7 to 0 stay negative, which is
    // why the tests below start at -1e-7.
    const double r = std::fmod(a, kAnglePeriod);
    return r < -kGeomEpsilon ? r + kAnglePeriod : r;
}

double DirectionAngle(const TPoint& v)
{
    return NormalizeAngle(std::atan2(v.y, v.x));
}

int AngleQuadrant(const double* a)
{
    const double v = *a;
    // The limits lie 1e-7 below the quarter turns, so an angle a rounding error short of one
    // counts in the next quadrant.
    if (v >= -kGeomEpsilon && v < 1.5707962268)
        return 1;
    if (v >= 1.5707962268 && v < 3.1415925536)
        return 2;
    return v < 4.7123888804 ? 3 : 4;
}

int AngleHalfSign(const double* a)
{
    return *a >= -kGeomEpsilon && *a < 3.1415925536 ? 1 : -1;
}

double* AngleComplementInQuadrant(const double* a, double* out)
{
    static constexpr double kQuadrantEnd[] = {kQuarterTurn, kHalfTurn, kThreeQuarterTurn, kAnglePeriod};
    const int q = AngleQuadrant(a);
    *out = NormalizeAngle(kQuadrantEnd[q - 1] - *a);
    return out;
}

double* MirrorAngle(const double* a, double* out)
{
    *out = NormalizeAngle((AngleHalfSign(a) == 1 ? kHalfTurn : kAnglePeriod) - *a);
    return out;
}

int AngleInRange(const double* a, const double* start, const double* end)
{
    // For start 6, end 1 and a 0.5, the swapped call tests 0.5 against (1, 6), gives 0, and the
    // answer is 1. The swapped range no longer wraps, so the recursion is one level deep.
    if (*start > *end + kGeomEpsilon && *start < 6.2831852072)
        return AngleInRange(a, end, start) ? 0 : 1;
    return *end > *a + kGeomEpsilon && *a > *start + kGeomEpsilon ? 1 : 0;
}

double AngleBetween(const TPoint& v, const TPoint& w)
{
    if (v.IsDegenerate() || w.IsDegenerate())
        return 0;
    return NormalizeAngle(DirectionAngle(v) - DirectionAngle(w));
}

double AngleFromTo(const TPoint& v, const TPoint& w)
{
    if (v.IsDegenerate() || w.IsDegenerate())
        return 0;
    return NormalizeAngle(DirectionAngle(w) - DirectionAngle(v));
}

int NormalizeVector(TPoint& v)
{
    const double length = v.Length();
    if (length <= kGeomEpsilon)
        return 0;
    v = {v.x / length, v.y / length};
    return 1;
}

int Bisector(const TPoint& v, const TPoint& w, TPoint& out)
{
    if (v.IsDegenerate() || w.IsDegenerate())
        return -1;
    TPoint s = (1 / v.Length()) * v + (1 / w.Length()) * w;
    // Opposite unit vectors cancel and leave no direction to normalise; the perpendicular used
    // instead keeps the length of w.
    if (s.IsDegenerate()) {
        out = {-w.y, w.x};
        return 0;
    }
    NormalizeVector(s);
    out = s;
    return 0;
}

TPoint* RotatePoint(const TPoint& p, TPoint& out, double angle)
{
    const double r = NormalizeAngle(angle);
    const double cs = std::cos(r);
    const double sn = std::sin(r);
    out = {p.x * cs - p.y * sn, p.x * sn + p.y * cs};
    return &out;
}

TPoint* PointTowards(const TPoint& a, TPoint& out, const TPoint& b, double distance)
{
    if (a.Matches(b)) {
        out = b;
        return &out;
    }
    TPoint u = b - a;
    NormalizeVector(u);
    out = a + distance * u;
    return &out;
}

int ClassifyJoin(const TPoint& a, const TPoint& b, const TPoint& c, double toleranceDegrees)
{
    const TPoint v = b - a;
    const TPoint w = c - b;
    if (v.IsDegenerate() || w.IsDegenerate())
        return 0;
    const double base = DirectionAngle({1, 0});
    const double dv = NormalizeAngle(DirectionAngle(v) - base);
    const double dw = NormalizeAngle(DirectionAngle(w) - base);
    if (std::fabs(dv - dw) > toleranceDegrees / kDegreesPerRadian)
        return 0;
    const double lv = v.Length();
    const double lw = w.Length();
    // Lengths 9 and 10 give 0.9 and so 1; 9.8 and 10 give 0.98 and so 2.
    return std::min(lv, lw) / std::max(lv, lw) < 0.95 ? 1 : 2;
}

int IsClosedPolygon(const TPoint* pts, int n)
{
    return n > 3 && pts[0].Matches(pts[n - 1]) ? 1 : 0;
}

int PointInPolygon(const TPoint& p, const TPoint* pts, int n)
{
    if (!IsClosedPolygon(pts, n))
        return 0;
    int inside = 0;
    for (int i = 0; i < n; ++i) {
        const TPoint& cur = pts[i];
        const TPoint& prev = pts[i == 0 ? n - 1 : i - 1];
        // Half-open in y, so a vertex level with p is not counted for both edges of a passing
        // outline. Horizontal edges never span, which keeps the division below from having a zero
        // divisor.
        const bool spans = (p.y >= cur.y && p.y < prev.y) || (p.y >= prev.y && p.y < cur.y);
        if (spans && p.x < (prev.x - cur.x) * (p.y - cur.y) / (prev.y - cur.y) + cur.x)
            inside ^= 1;
    }
    return inside;
}
