// TBezier: the curve handed on as straight segments and circular arcs.
#include "libs/geometric/TArc.h"
#include "libs/geometric/TBezier.h"

#include <algorithm>
#include <cmath>

namespace {
// As deep as the flatteners halve.
constexpr int kMaxPieceDepth = 24;
} // namespace

int TBezier::ToLinesAndArcs(TPieceFunc fn, void* data, double x) const
{
    return ToLinesAndArcsRange(fn, data, 0, 1, x);
}

// t0 and t1 do not cut the curve; they are the parameters reported for its two ends. A negative x
// is raised to 0.
int TBezier::ToLinesAndArcsRange(TPieceFunc fn, void* data, double t0, double t1, double x) const
{
    return ToLinesAndArcsLevel(fn, data, t0, t1, std::max(x, 0.0), 0);
}

int TBezier::ToLinesAndArcsLevel(TPieceFunc fn, void* data, double t0, double t1, double x, int depth) const
{
    TSegment segment(m_p0, m_p3);
    // At the depth limit the chord is emitted whatever its deviation, which ends the recursion. fn
    // receives a local object, valid only during the call.
    if (IsPoint() || depth >= kMaxPieceDepth || !std::isfinite(Flatness()))
        return fn(&segment, t0, t1, data);
    if (IsStraight(&segment, x))
        return fn(&segment, t0, t1, data);
    TArc arc;
    if (IsArc(&arc, x))
        return fn(&arc, t0, t1, data);
    TBezier left;
    TBezier right;
    SplitHalf(left, right);
    const double m = (t0 + t1) * 0.5;
    // The left half goes first, so pieces arrive in curve order; a negative result from fn stops
    // the rest.
    const int r = left.ToLinesAndArcsLevel(fn, data, t0, m, x, depth + 1);
    if (r < 0)
        return r;
    return right.ToLinesAndArcsLevel(fn, data, m, t1, x, depth + 1);
}
