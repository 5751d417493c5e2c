#pragma once
// Lists of curve pieces (TIntervalBezier, in parameter order along their parent)
// and what the intersection of curves does with them: subdivision against the
// other list, gap filling, the shared stretches where two curves run along each
// other, and the snapping of split joints onto crossing points.
//
// Boxes meet by TRectangle::Intersects: strictly (overlap beyond 1e-7 in both
// directions) between pieces of one curve, tolerantly (touching counts) between
// two curves. Every store here grows as needed: any number of crossings, split
// parameters and runs is kept.

#include "libs/geometric/TIntervalBezier.h"

#include <cstdint>
#include <vector>

using TIntervalList = std::vector<TIntervalBezier>;

// A stretch where two curves run along each other: intervals aFirst .. aLast of
// the first list and bFirst .. bLast of the second (inclusive). flag 1 when
// found; cleared when the stretch's ends do not meet closely enough.
struct TOverlapRun
{
    int32_t aFirst = 0;
    int32_t aLast = 0;
    int32_t bFirst = 0;
    int32_t bLast = 0;
    int32_t flag = 0;
};

// A crossing: t on the first curve, u on the second (-1 for a side that is not
// split there), the two curves at those parameters and the joint where their
// pieces are joined.
struct TCrossing
{
    double t = 0;
    double u = 0;
    TPoint pointA;
    TPoint pointB;
    TPoint joint;
};

// Neighbouring intervals whose index codes differ by at most 10, with the union
// of their boxes.
struct TIntervalRun
{
    int32_t first = 0;
    int32_t last = 0;
    TLimits box;
};

// Halves, rounds times, the pieces of a and b whose boxes meet a box of the
// other list and keeps those that still meet. In self mode a and b are one list
// and a piece never meets itself. 0.
int SubdivideIntervals(TIntervalList& a, TIntervalList& b, int rounds, int selfMode);
// Marks every run of at most maxGap unmarked pieces between two marked ones.
void FillIntervalGaps(TIntervalList& list, int maxGap);
// Settles both ends of every run: a usable parameter (0.001 < t < 0.999) is
// appended to its curve's split parameters, with one crossing record per end
// (t or u -1 for a curve not split there; joint: curveA at the matched
// parameter). A run whose ends lie more than 0.1 (squared) apart loses its flag. 0.
int ResolveOverlapRunEnds(const TBezier& curveA, const TIntervalList& a, const TIntervalList& b,
                          std::vector<TOverlapRun>& runs, std::vector<double>& paramsA,
                          std::vector<double>& paramsB, std::vector<TCrossing>& crossings);

// Shared stretches of two curves.
void GroupIntervalRuns(const TIntervalList& list, std::vector<TIntervalRun>& runs);
int FindOverlapRuns(const TIntervalList& a, const TIntervalList& b, std::vector<TOverlapRun>& runs);
// Grows a matched pair (m, c) towards the limits, the diagonal step first.
void ExtendOverlapForward(const TIntervalList& a, int m, int aLimit, const TIntervalList& b, int c,
                          int bLimit, int& aLast, int& bLast);
void ExtendOverlapBackward(const TIntervalList& a, int m, int aLimit, const TIntervalList& b, int c,
                           int bLimit, int& aFirst, int& bFirst);
// Removes the runs whose copies stop meeting under four more halvings (runs of
// 100 or more intervals on both sides stay untested). 0.
int DiscardOverlapRuns(const TIntervalList& a, const TIntervalList& b, std::vector<TOverlapRun>& runs);

// Removes end intervals the two lists share (an end point common to both curves).
void DropSharedEndIntervals(TIntervalList& a, TIntervalList& b);
// Moves the joints of consecutive pieces onto the records' joints, in the order
// of the selected parameter (which 0: t, 1: u; sorts the records). Records whose
// parameter is not strictly inside (0, 1), or within 1e-7 of the previous joint's
// (merged when the curve was split), move nothing; no joint beyond the last piece moves.
void SnapSplitJoints(std::vector<TBezier>& pieces, std::vector<TCrossing>& records, int which);
