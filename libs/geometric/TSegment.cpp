/*
 * Treats a TRecta as the stretch of line between parameters 0 and 1. The inherited line
 * calculations supply unbounded parameters, and the methods here then restrict them to that range.
 * Intersect and IntersectLine convert the parameter from their matching parameter method into a
 * point, and Clip does the same with ClipParameters. SplitBy gathers cut parameters and builds the
 * pieces between neighbours.
 */
#include "libs/geometric/TSegment.h"

#include "libs/geometric/TRectangle.h"

#include <algorithm>
#include <utility>

N_IMPLEMENT_CLASSINFO(TSegment, TRecta)

TSegment::TSegment() = default;

TSegment::TSegment(const TRecta& line) : TRecta(line) {}

TSegment::TSegment(const TSegment& other) = default;

TSegment::TSegment(const TPoint& start, const TPoint& end)
{
    SetFromPoints(start, end);
}

TSegment& TSegment::operator=(const TSegment& other) = default;

TSegment::~TSegment() = default;

TSegment* TSegment::Clone() const
{
    return new TSegment(*this);
}

namespace {
double SquaredLength(const TPoint& v)
{
    return v.x * v.x + v.y * v.y;
}
} // namespace

double TSegment::SquaredDistance(const TPoint& p) const
{
    if (IsDegenerate())
        return SquaredLength(p - Start());
    const double s = ProjectParameter(p);
    // A projection outside the range is replaced by the nearer end. From (0, 0) to (10, 0), the
    // point (13, 4) projects to 1.3, so End() is used and the result is 9 + 16 = 25.
    const TPoint nearest = s < -kGeomEpsilon ? Start() : s > 1.0000001 ? End() : PointAt(s);
    return SquaredLength(p - nearest);
}

int TSegment::ContainsPoint(const TPoint& p, double squaredTolerance, double* t) const
{
    // The 1e-7 is added to a squared distance, so even a squaredTolerance of 0 accepts points up
    // to about 0.0003 away.
    const double tolerance = squaredTolerance + kGeomEpsilon;
    if (IsDegenerate()) {
        if (SquaredLength(p - Start()) > tolerance)
            return 0;
        if (t)
            *t = 0;
        return 1;
    }
    const double s = ProjectParameter(p);
    // The range test comes on top of the distance test: a point past an end is refused even when
    // it is closer to that end than the tolerance.
    if (!IsOnSegmentParameter(s) || SquaredLength(p - PointAt(s)) > tolerance)
        return 0;
    if (t)
        *t = s;
    return 1;
}

TSegment TSegment::GetOffset(double distance) const
{
    // Starting from a copy means a degenerate segment is returned as it was, since the other
    // overload leaves out unchanged then.
    TSegment out(*this);
    GetOffset(distance, out);
    return out;
}

int TSegment::GetOffset(double distance, TSegment& out) const
{
    TPoint u = Direction();
    if (u.IsDegenerate())
        return -1;
    u = (1 / u.Length()) * u;
    // The sign of distance is used up in choosing the side, so the shift below takes its absolute
    // value. For (0, 0) to (10, 0), distance 2 moves the segment to y = -2 and distance -2 to y =
    // 2.
    const TPoint side = distance > kGeomEpsilon ? TPoint{u.y, -u.x} : TPoint{-u.y, u.x};
    const TPoint shift = std::fabs(distance) * side;
    out.Set(m_x0 + shift.x, m_y0 + shift.y, m_dx, m_dy);
    return 0;
}

int TSegment::Reverse()
{
    // The arguments are evaluated before Set overwrites the members. A point that had parameter t
    // now has 1 - t.
    Set(m_x0 + m_dx, m_y0 + m_dy, -m_dx, -m_dy);
    return 0;
}

namespace {
// Flag bits 0/1 exclude t at 0/1, bits 2/3 u at 0/1.
bool HitsExcludedEnd(double t, double u, int flags)
{
    // Bits combine freely: flags 5 = 1 + 4 rejects a crossing at the start of either segment.
    return ((flags & 1) && IsGeomZero(t)) || ((flags & 2) && IsGeomEqual(t, 1)) ||
           ((flags & 4) && IsGeomZero(u)) || ((flags & 8) && IsGeomEqual(u, 1));
}
} // namespace

int TSegment::IntersectParameter(const TSegment& o, double& t, int flags, int matchEnds) const
{
    double s = 0;
    double u = 0;
    bool matched = false;
    // Matching ends first lets collinear segments meet, which IntersectParameters would report as
    // parallel. The indexes serve as parameters: (0, 0)-(5, 0) and (5, 0)-(9, 0) match with i = 1,
    // j = 0, so s = 1 and u = 0, and flag 2 or 4 would still exclude the hit.
    if (matchEnds) {
        const TPoint ends[2] = {Start(), End()};
        const TPoint otherEnds[2] = {o.Start(), o.End()};
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                if (ends[i].Matches(otherEnds[j])) {
                    s = i;
                    u = j;
                    matched = true;
                }
    }
    if (!matched && !IntersectParameters(o, s, u))
        return 0;
    t = s;
    if (!IsOnSegmentParameter(s) || !IsOnSegmentParameter(u))
        return 0;
    return HitsExcludedEnd(s, u, flags) ? 0 : 1;
}

int TSegment::Intersect(const TSegment& o, TPoint& p, int flags) const
{
    double t = 0;
    if (!IntersectParameter(o, t, flags, 0))
        return 0;
    p = PointAt(t);
    return 1;
}

int TSegment::IntersectLineParameter(const TRecta& line, double& t, int flags) const
{
    double s = 0;
    double u = 0;
    if (!IntersectParameters(line, s, u))
        return 0;
    t = s;
    if (!IsOnSegmentParameter(s))
        return 0;
    // 0.5 stands in for u, far from both ends, and the mask drops the two bits that concern the
    // other segment.
    return HitsExcludedEnd(s, 0.5, flags & 3) ? 0 : 1;
}

int TSegment::IntersectLine(const TRecta& line, TPoint& p, int flags) const
{
    double t = 0;
    if (!IntersectLineParameter(line, t, flags))
        return 0;
    p = PointAt(t);
    return 1;
}

int TSegment::TouchesCollinear(const TSegment& o) const
{
    if (!IsCoincident(o))
        return 0;
    double t = 0;
    const TPoint start = o.Start();
    return ParameterOf(start.x, start.y, t) && IsOnSegmentParameter(t) ? 1 : 0;
}

int TSegment::SplitBy(const TSegment& o, std::vector<TSegment>& out) const
{
    // Four slots suffice: the start 0, at most two cuts and the end 1. count starts at 1 because
    // the start is already in place.
    double splits[4] = {0, 0, 0, 0};
    int count = 1;
    if (TouchesCollinear(o)) {
        for (const TPoint& end : {o.Start(), o.End()}) {
            double t = 0;
            if (ContainsPoint(end, 0, &t) && IsInsideSegmentParameter(t))
                splits[count++] = t;
        }
        // o may run against this segment. For (0, 0)-(10, 0) and o from (8, 0) to (3, 0) the cuts
        // arrive as 0.8, 0.3 and are swapped, giving pieces 0 .. 0.3, 0.3 .. 0.8 and 0.8 .. 1.
        if (count == 3 && splits[1] > splits[2] + kGeomEpsilon)
            std::swap(splits[1], splits[2]);
    } else {
        double t = 0;
        double u = 0;
        TPoint crossing;
        if (IntersectParameters(o, t, u) && IsOnSegmentParameter(t) && IsOnSegmentParameter(u)) {
            crossing = PointAt(t);
            double at = 0;
            if (ParameterOf(crossing.x, crossing.y, at) && IsInsideSegmentParameter(at))
                splits[count++] = at;
        }
    }
    if (count == 1) {
        out.push_back(*this);
        return 0;
    }
    splits[count++] = 1;
    // This segment must not be an element of out, because growing the vector could move it while
    // PointAt is still being called.
    for (int i = 0; i + 1 < count; ++i)
        out.emplace_back(PointAt(splits[i]), PointAt(splits[i + 1]));
    return 0;
}

int TSegment::ClipParameters(const TRectangle& r, double& t0, double& t1) const
{
    double s0 = 0;
    double s1 = 0;
    if (!ClipToRectangle(r, s0, s1))
        return 0;
    // The line's interval is cut down to the segment. From (20, 5) to (40, 5) with r spanning x 0
    // .. 10, the line gives -1 .. -0.5, so t0 = 0 and t1 = -0.5 and the answer is 0, with both
    // values already written.
    t0 = std::max(s0, 0.0);
    t1 = std::min(s1, 1.0);
    return t0 > t1 + kGeomEpsilon ? 0 : 1;
}

int TSegment::Clip(const TRectangle& r, TSegment& out) const
{
    double t0 = 0;
    double t1 = 0;
    if (!ClipParameters(r, t0, t1))
        return 0;
    out.SetFromPoints(PointAt(t0), PointAt(t1));
    return 1;
}
