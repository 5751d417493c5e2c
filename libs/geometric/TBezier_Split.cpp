// TBezier: reversing, splitting, parameters and the arc test.
#include "libs/geometric/TArc.h"
#include "libs/geometric/TBezier.h"

#include <algorithm>
#include <cmath>

void TBezier::Reverse()
{
    std::swap(m_p0, m_p3);
    std::swap(m_p1, m_p2);
}

int TBezier::Split(double t, TBezier& first, TBezier& second) const
{
    // Works from a copy, so first or second may be this curve itself.
    const TBezier whole = *this;
    // A cut at an end still fills both outputs: one is the whole curve, the other has all four
    // points on that end.
    if (IsGeomZero(t)) {
        first.SetPoints(whole.m_p0, whole.m_p0, whole.m_p0, whole.m_p0);
        second = whole;
        return 0;
    }
    if (IsGeomEqual(t, 1)) {
        first = whole;
        second.SetPoints(whole.m_p3, whole.m_p3, whole.m_p3, whole.m_p3);
        return 0;
    }
    const double u = 1 - t;
    const auto mix = [u, t](const TPoint& p, const TPoint& q) {
        return TPoint{u * p.x + t * q.x, u * p.y + t * q.y};
    };
    // De Casteljau's construction. Both halves receive the same m, so they join without a gap.
    const TPoint a = mix(whole.m_p0, whole.m_p1);
    const TPoint b = mix(whole.m_p1, whole.m_p2);
    const TPoint c = mix(whole.m_p2, whole.m_p3);
    const TPoint m = whole.Evaluate(t);
    first.SetPoints(whole.m_p0, a, mix(a, b), m);
    second.SetPoints(m, mix(b, c), c, whole.m_p3);
    return 0;
}

// Sorts and compacts params in place and lowers count to the distinct cuts, which give count + 1
// pieces. With no cut it adds nothing, so the caller must handle the whole curve.
int TBezier::SplitAt(double* params, int& count, std::vector<TBezier>& pieces) const
{
    if (count <= 0)
        return 0;
    // An exact sort is one of the orders the tolerant comparison allows (and a
    // strict weak order, which that comparison is not); the merge below joins
    // what lies within 1e-7.
    if (count > 1)
        std::sort(params, params + count);
    int kept = 1;
    for (int i = 1; i < count; ++i)
        if (!IsGeomEqual(params[i], params[kept - 1]))
            params[kept++] = params[i];
    count = kept;

    TBezier left;
    TBezier right;
    TBezier a;
    TBezier b;
    if (count == 1) {
        Split(params[0], left, right);
        pieces.push_back(left);
        pieces.push_back(right);
    } else if (count == 2) {
        Split(params[1], left, right);
        // left covers only 0 to params[1], so the first cut is rescaled to it: 0.2 and 0.8 give
        // 0.25.
        left.Split(params[0] / params[1], a, b);
        pieces.push_back(a);
        pieces.push_back(b);
        pieces.push_back(right);
    } else if (count == 3) {
        Split(params[1], left, right);
        left.Split(params[0] / params[1], a, b);
        TBezier c;
        TBezier d;
        // right starts at params[1]: for cuts at 0.2, 0.5 and 0.8 the last becomes 0.3 / 0.5 =
        // 0.6.
        right.Split((params[2] - params[1]) / (1 - params[1]), c, d);
        pieces.push_back(a);
        pieces.push_back(b);
        pieces.push_back(c);
        pieces.push_back(d);
    } else {
        std::vector<double> q(params, params + count);
        std::vector<TBezier> front;
        TBezier current = *this;
        // Cuts from the last parameter backwards. The remainder then ends at q[j], so earlier
        // values are divided by it: 0.2, 0.4, 0.6 become 0.25, 0.5, 0.75 after the cut at 0.8. The
        // pieces are collected last first and reversed afterwards.
        for (int j = count - 1; j >= 0; --j) {
            current.Split(q[static_cast<size_t>(j)], left, right);
            front.push_back(right);
            for (int i = 0; i < j; ++i)
                q[static_cast<size_t>(i)] /= q[static_cast<size_t>(j)];
            current = left;
        }
        front.push_back(current);
        std::reverse(front.begin(), front.end());
        pieces.insert(pieces.begin(), front.begin(), front.end());
    }
    return 0;
}

namespace {
// Twice the signed area; its sign tells the turning direction. (0, 0), (1, 0), (0, 1) gives 1.
double DoubleArea(const TPoint& p0, const TPoint& p1, const TPoint& p2)
{
    return p0.x * p1.y + p1.x * p2.y + p2.x * p0.y - (p0.y * p1.x + p1.y * p2.x + p2.y * p0.x);
}

int AreaClass(double area)
{
    if (IsGeomZero(area))
        return 0;
    return area < 0 ? -1 : 1;
}
} // namespace

// Compares the turn at the second control point with the turn at the third; a flat triangle is a
// class of its own.
bool TBezier::IsSShaped() const
{
    if (m_p0.Matches(m_p1) || m_p1.Matches(m_p2) || m_p2.Matches(m_p3))
        return false;
    // The second point of each triangle as its leg gives it.
    TRecta leg;
    leg.SetFromPoints(m_p0, m_p1);
    const double s1 = DoubleArea(m_p0, leg.End(), m_p2);
    leg.SetFromPoints(m_p1, m_p2);
    const double s2 = DoubleArea(m_p1, leg.End(), m_p3);
    return AreaClass(s1) != AreaClass(s2);
}

// Halving search that yields an estimate even when p is off the curve. tolerance is compared with
// squared distances.
int TBezier::ParameterOfPoint(double& t, const TPoint& p, double t0, double t1, double tolerance) const
{
    if (Evaluate(t0).Matches(p)) {
        t = t0;
        return 0;
    }
    if (Evaluate(t1).Matches(p)) {
        t = t1;
        return 0;
    }
    const auto distance = [this, &p](double s) {
        const TPoint d = Evaluate(s) - p;
        return d.x * d.x + d.y * d.y;
    };
    double lo = t0;
    double hi = t1;
    double m = (lo + hi) / 2;
    double g = distance(m);
    double f = 0;
    // Each round halves the interval; after 200 the interval cannot shrink further.
    for (int round = 0; round < 200 && g > tolerance && std::fabs(f - g) > tolerance; ++round) {
        // Samples the middle of each half, 0.25 and 0.75 in the first round over 0 to 1, and keeps
        // the nearer half; a tie keeps the lower one.
        if (distance((lo + m) / 2) > distance((m + hi) / 2) + kGeomEpsilon)
            lo = m;
        else
            hi = m;
        f = g;
        m = (lo + hi) / 2;
        g = distance(m);
    }
    t = m;
    return 0;
}

// Without an inner extremum pieces is empty, count is 0 and params is untouched. Otherwise params
// needs room for up to four values.
int TBezier::SplitMonotone(std::vector<TBezier>& pieces, int* count, double* params) const
{
    pieces.clear();
    if (count)
        *count = 0;
    double found[4];
    int n = InnerExtremumParameters(found);
    if (n == 0)
        return 0;
    SplitAt(found, n, pieces);
    if (count)
        *count = n;
    if (params)
        std::copy(found, found + n, params);
    return 0;
}

bool TBezier::IsArc(TArc* arc, double tolerance) const
{
    // The curve's point at parameter 0.5, where the cubic weights are 1, 3, 3 and 1 eighths.
    const TPoint m{(m_p0.x + 3 * m_p1.x + 3 * m_p2.x + m_p3.x) / 8,
                   (m_p0.y + 3 * m_p1.y + 3 * m_p2.y + m_p3.y) / 8};
    TArc working;
    if (!working.SetThroughPoints(m_p0, m, m_p3))
        return false;
    TCircleCheck circle;
    circle.centerX = working.Center().x;
    circle.centerY = working.Center().y;
    circle.radius = working.Radius();
    // The root turns the squared tolerance into a distance: 0.04 allows 0.2.
    circle.tolerance = std::sqrt(std::max(tolerance, 0.0));
    if (FlattenChords(tolerance, IsOnCircle, &circle) < 0)
        return false;
    if (arc)
        *arc = working;
    return true;
}
