/*
 * Edits paths whose anchors carry in their flags the kind of the segment that arrives at them, so
 * reordering points also means moving flags. Joining builds a new array, while reversing,
 * restarting and smoothing work in place. Smoothing goes from SmoothPath, which picks the anchors,
 * through SmoothAnchorAt, which decides from the kinds what may move, to SmoothAnchor, which does
 * the geometry.
 */
#include "libs/geometric/GeomPaths.h"

#include "libs/geometric/GeomAngles.h"

#include <algorithm>
#include <cmath>
#include <utility>

std::vector<TPathPoint> PathPointsToVector(const TPathPoint* pts, int n)
{
    return n > 0 ? std::vector<TPathPoint>(pts, pts + n) : std::vector<TPathPoint>();
}

int PathPointsEqual(const std::vector<TPathPoint>& a, const std::vector<TPathPoint>& b)
{
    if (a.size() != b.size())
        return 0;
    for (size_t i = 0; i < a.size(); ++i)
        if (!IsGeomEqual(a[i].x, b[i].x) || !IsGeomEqual(a[i].y, b[i].y))
            return 0;
    return 1;
}

std::vector<TPathPoint>& InsertPathPointsFromEnd(std::vector<TPathPoint>& dst,
                                                 const std::vector<TPathPoint>& src)
{
    const auto n = static_cast<std::ptrdiff_t>(src.size());
    for (std::ptrdiff_t k = 0; k < n; ++k) {
        const std::ptrdiff_t i = n - 1 - k;
        // dst grows with each insertion, so the index is taken from its current size. Inserting x,
        // y, z into A, B gives z A B, then z A y B, then z A y B x.
        const std::ptrdiff_t at = std::max<std::ptrdiff_t>(static_cast<std::ptrdiff_t>(dst.size()) - i, 0);
        dst.insert(dst.begin() + at, src[static_cast<size_t>(i)]);
    }
    return dst;
}

TPathPoint* JoinPaths(const TPathPoint* a, int na, const TPathPoint* b, int nb, int* outCount, int flags)
{
    na = std::max(na, 0);
    nb = std::max(nb, 0);
    // The counts are tested first, so neither array is read when empty. A control that happens to
    // lie on a's last point is kept, since it shapes the curve that follows.
    if ((flags & 1) && na > 0 && nb > 0 && IsGeomEqual(b[0].x, a[na - 1].x) &&
        IsGeomEqual(b[0].y, a[na - 1].y) && (b[0].Kind() == kPathStart || b[0].Kind() == kPathLineEnd)) {
        ++b;
        --nb;
    }
    *outCount = na + nb;
    auto* out = new TPathPoint[static_cast<size_t>(na + nb)];
    std::copy(a, a + na, out);
    std::copy(b, b + nb, out + na);
    if (na + nb > 0)
        out[0].SetKind(kPathStart);
    if (nb > 0 && out[na].Kind() == kPathStart)
        out[na].SetKind(kPathLineEnd);
    return out;
}

void ReversePath(TPathPoint* pts, int n)
{
    // Flags first, walking from the end: each anchor takes the old flags of the
    // anchor met just before it on this walk.
    uint16_t previousAnchor = 0;
    // Reversed, a segment arrives at its other end, so its kind has to move there. Start A,
    // controls c1 and c2, curve end B, line end C become start C, line end B, controls c2 and c1,
    // curve end A.
    for (int j = n - 1; j >= 0; --j) {
        TPathPoint& p = pts[j];
        const uint16_t old = p.flags;
        switch (p.Kind()) {
        case kPathControl1:
            p.SetKind(kPathControl2);
            break;
        case kPathControl2:
            p.SetKind(kPathControl1);
            break;
        case kPathStart:
        case kPathCurveEnd:
        case kPathLineEnd:
            p.flags = previousAnchor;
            // Saved from the old flags, because p.flags has just been overwritten. Only kind and
            // smoothness travel; other bits are dropped.
            previousAnchor = static_cast<uint16_t>(old & (kPathKindMask | kPathSmoothnessMask));
            break;
        default:
            p.flags = 0;
            break;
        }
    }
    // The old last point starts the reversed path.
    if (n > 0)
        pts[n - 1].flags = 0;
    std::reverse(pts, pts + std::max(n, 0));
}

TPathPoint* RotatePathStart(TPathPoint* pts, int n, int start)
{
    if (start <= 0 || start >= n || !pts[start].IsAnchor())
        return pts;
    // Copied before the rotations move it, and with its old kind, which the closing point needs to
    // describe the segment arriving there.
    const TPathPoint anchor = pts[start];
    // p0, p1 .. p[start-1], p[start] .. p[n-1]  ->  p[start] .. p[n-1], p1 .. p[start-1], p0
    std::rotate(pts + 1, pts + start, pts + n);
    // With n = 5 and start = 2 the two rotations give p2 p3 p4 p1 p0. In a closed path p0 repeats
    // p4, so its slot is free for the copy of p2 that closes the path again: p2 p3 p4 p1 p2.
    std::rotate(pts, pts + 1, pts + n);
    pts[n - 1] = anchor;
    pts[0].SetKind(kPathStart);
    return pts;
}

namespace {
// atan2 raised by a period when negative.
double PositiveDirection(const TPoint& v)
{
    const double a = std::atan2(v.y, v.x);
    return a < 0 ? a + kAnglePeriod : a;
}

void MoveFrom(TPathPoint& p, const TPathPoint& node, double length, double direction)
{
    p.x = node.x + length * std::cos(direction);
    p.y = node.y + length * std::sin(direction);
}
} // namespace

void SmoothAnchor(TPathPoint& prev, TPathPoint& node, TPathPoint& next, int adjustPrev, int adjustNode,
                  int adjustNext, double toleranceDegrees)
{
    const TPoint v{node.x - prev.x, node.y - prev.y};
    const TPoint w{next.x - node.x, next.y - node.y};
    bool aligned = false;
    if (!v.IsDegenerate() && !w.IsDegenerate()) {
        // The smaller of the two differences is the turn regardless of side, so directions of 359
        // and 1 degrees are 2 degrees apart.
        const double turn = std::min(NormalizeAngle(DirectionAngle(v) - DirectionAngle(w)),
                                     NormalizeAngle(DirectionAngle(w) - DirectionAngle(v)));
        aligned = turn <= toleranceDegrees * kHalfTurn / 180;
    }
    if (!aligned) {
        if (adjustPrev)
            prev.SetSmoothness(0);
        if (adjustNode)
            node.SetSmoothness(0);
        if (adjustNext)
            next.SetSmoothness(0);
        return;
    }
    // The distances to the node are taken before anything moves; handles are turned about the node
    // and keep their lengths.
    const double r = v.Length();
    const double t = w.Length();
    const double av = PositiveDirection(v);
    const double aw = PositiveDirection(w);
    bool equal = false;
    double nextDirection = aw;
    if (adjustPrev) {
        double prevDirection = av;
        if (adjustNode && adjustNext) {
            // Both handles turn to the mean direction, next along it and prev opposite.
            double m = (av + aw) / 2;
            double opposite = m + kHalfTurn;
            // The plain mean fails when the directions lie on either side of angle 0: 10 and 350
            // degrees average to 180, which points backwards. Swapping the mean with its opposite
            // sends next along 360 and prev along 180.
            const bool straddles = (av >= 0 && av < 0.7853981634 && aw > 2.3561944902) ||
                                   (aw >= 0 && aw < 0.7853981634 && av > 2.3561944902);
            if (straddles)
                std::swap(m, opposite);
            // Symmetric is possible only here, where both handles may move and their lengths
            // differ by at most 1e-4.
            equal = std::fabs(r - t) <= 1e-4;
            prevDirection = opposite > kAnglePeriod ? opposite - kAnglePeriod : opposite;
            nextDirection = m;
        } else if (adjustNode) {
            // next stays fixed, so prev is placed on the straight line through next and node,
            // beyond the node.
            prevDirection = aw + kHalfTurn;
        }
        MoveFrom(prev, node, r, prevDirection);
        prev.SetSmoothness(equal ? kPathSymmetric : kPathSmooth);
    } else if (adjustNode && adjustNext) {
        // prev stays fixed, so next continues the direction from prev to node.
        nextDirection = av;
    }
    if (adjustNode)
        node.SetSmoothness(equal ? kPathSymmetric : kPathSmooth);
    if (adjustNext)
        MoveFrom(next, node, t, nextDirection);
}

void SmoothAnchorAt(TPathPoint& prev, TPathPoint& node, TPathPoint& next, double toleranceDegrees)
{
    const int k = node.Kind();
    const int j = next.Kind();
    if (k == kPathLineEnd && j == kPathLineEnd)
        prev.SetSmoothness(0);
    else if (k == kPathCurveEnd)
        SmoothAnchor(prev, node, next, j == kPathControl1 || j == kPathLineEnd, 1, j == kPathControl1,
                     toleranceDegrees);
}

void SmoothPath(TPathPoint* pts, int n, double toleranceDegrees)
{
    // Compared exactly, unlike the 1e-7 rule elsewhere: ends that differ by a rounding error make
    // an open path. At least 3 points are needed for pts[1] and pts[n - 2].
    const bool closed = n >= 3 && pts[0].x == pts[n - 1].x && pts[0].y == pts[n - 1].y;
    for (int i = 0; i < n; ++i) {
        const int kind = pts[i].Kind();
        if (kind == kPathStart) {
            if (!closed)
                continue;
            // The start of a closed path, against its neighbours in reverse orientation.
            SmoothAnchorAt(pts[1], pts[0], pts[n - 2], toleranceDegrees);
            // The closing point repeats the start, so both carry the same smoothness.
            pts[n - 1].SetSmoothness(pts[0].flags & kPathSmoothnessMask);
        } else if (kind != kPathCurveEnd && kind != kPathLineEnd) {
            continue;
        }
        if (i > 0 && i < n - 1)
            SmoothAnchorAt(pts[i - 1], pts[i], pts[i + 1], toleranceDegrees);
    }
}
