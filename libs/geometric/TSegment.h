#pragma once
// A line segment: the origin is its start, origin + direction its end, and the
// parameters 0 .. 1 cover it.
//
// End-exclusion flags of the crossings: bit 0 excludes t at 0, bit 1 t at 1,
// bit 2 u at 0, bit 3 u at 1 (t along this segment, u along the other; each
// within 1e-7).

#include "libs/geometric/TRecta.h"

#include <vector>

class TSegment : public TRecta
{
    N_DECLARE_CLASSINFO(TSegment)
public:
    TSegment();
    // The origin and direction of any line.
    TSegment(const TRecta& line);
    TSegment(const TSegment& other);
    TSegment(const TPoint& start, const TPoint& end);
    TSegment& operator=(const TSegment& other);
    ~TSegment() override;

    TSegment* Clone() const override;

    // To the nearest point of the segment.
    double SquaredDistance(const TPoint& p) const;
    // 1 when p lies within the squared tolerance (+ 1e-7) of the segment; t
    // (when not null) receives its parameter.
    int ContainsPoint(const TPoint& p, double squaredTolerance, double* t) const;
    // Moved sideways by |distance|: to the side of (u.y, -u.x) for distance >
    // 1e-7, else the other (0 moves nothing). Degenerate: -1, out unchanged.
    TSegment GetOffset(double distance) const;
    int GetOffset(double distance, TSegment& out) const;
    // Start and end swapped; always 0.
    int Reverse();
    // 1 with t when the segments cross (see the flags above). With matchEnds
    // the end points are matched first (start-start, start-end, end-start,
    // end-end; a later match wins). t is written even when the answer is 0.
    int IntersectParameter(const TSegment& o, double& t, int flags, int matchEnds) const;
    int Intersect(const TSegment& o, TPoint& p, int flags) const;
    // Against an infinite line: only the t range and flag bits 0 and 1 apply.
    int IntersectLineParameter(const TRecta& line, double& t, int flags) const;
    int IntersectLine(const TRecta& line, TPoint& p, int flags) const;
    // Both on one line and o's start within this segment.
    int TouchesCollinear(const TSegment& o) const;
    // Appends the pieces this segment falls into where o touches it (1 to 3, in
    // increasing order); always 0.
    int SplitBy(const TSegment& o, std::vector<TSegment>& out) const;
    // 1 with the sub-range of 0 .. 1 inside r.
    int ClipParameters(const TRectangle& r, double& t0, double& t1) const;
    int Clip(const TRectangle& r, TSegment& out) const;

    TPoint Start() const { return Origin(); }
};
