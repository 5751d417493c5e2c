// TBezier: crossings of curves with curves, with themselves and with lines, by
// subdividing interval lists of monotone pieces.
#include "libs/geometric/IntervalLists.h"
#include "libs/geometric/TBezier.h"

#include <algorithm>
#include <cmath>

namespace {
// The level count of a genuine curve stays near 10 (the ratio of its second
// differences to the tolerance is bounded); a straight cubic whose inner points
// carry rounding noise gets a tiny ratio and, through its logarithm's absolute
// value, 25 levels and more, which would halve overlapping pieces 2^25 times.
constexpr int kMaxSubdivisionRounds = 12;
} // namespace

// Cuts the curve at its inner extrema and stores one interval per monotone piece, with the
// parameter range it covers on the whole curve and its index. levels becomes the largest
// subdivision count among the pieces. Cuts at 0.3 and 0.7 give the ranges 0 to 0.3, 0.3 to 0.7 and
// 0.7 to 1.
int TBezier::BuildIntervals(TBezier curve, std::vector<TIntervalBezier>& list, int& levels)
{
    list.clear();
    std::vector<TBezier> pieces;
    double params[4] = {0, 0, 0, 0};
    int n = 0;
    curve.SplitMonotone(pieces, &n, params);
    levels = 0;
    // Without an inner extremum SplitMonotone leaves pieces empty, so the uncut curve becomes the
    // single interval from 0 to 1.
    if (n == 0 || pieces.empty()) {
        levels = curve.SubdivisionLevels(-1);
        list.emplace_back(curve.P0(), curve.P1(), curve.P2(), curve.P3(), 0, 1, 0);
        return 0;
    }
    for (size_t k = 0; k < pieces.size(); ++k) {
        const TBezier& p = pieces[k];
        levels = std::max(levels, p.SubdivisionLevels(-1));
        const double t0 = k == 0 ? 0 : params[k - 1];
        const double t1 = k + 1 >= pieces.size() ? 1 : params[k];
        list.emplace_back(p.P0(), p.P1(), p.P2(), p.P3(), t0, t1, static_cast<int>(k));
    }
    return 0;
}

namespace {
bool SameWithin(const TPoint& p, const TPoint& q, double tolerance)
{
    return std::fabs(p.x - q.x) <= tolerance && std::fabs(p.y - q.y) <= tolerance;
}

// Compares the control points in order and then reversed, so a curve and its own reversal count as
// the same. The tolerance applies to x and y separately.
bool SameCurve(const TBezier& a, const TBezier& b)
{
    constexpr double e = 1e-4;
    if (SameWithin(a.P0(), b.P0(), e) && SameWithin(a.P1(), b.P1(), e) && SameWithin(a.P2(), b.P2(), e) &&
        SameWithin(a.P3(), b.P3(), e))
        return true;
    return SameWithin(a.P0(), b.P3(), e) && SameWithin(a.P1(), b.P2(), e) && SameWithin(a.P2(), b.P1(), e) &&
           SameWithin(a.P3(), b.P0(), e);
}

// Removes the intervals of every run still flagged from both lists.
void RemoveRuns(TIntervalList& a, TIntervalList& b, const std::vector<TOverlapRun>& runs)
{
    // The positions are marked first and removed afterwards, because erasing at once would shift
    // the indices that later runs refer to. aLast and bLast are inclusive, hence the + 1.
    std::vector<char> dropA(a.size(), 0);
    std::vector<char> dropB(b.size(), 0);
    for (const TOverlapRun& run : runs) {
        if (!run.flag)
            continue;
        std::fill(dropA.begin() + run.aFirst, dropA.begin() + run.aLast + 1, 1);
        std::fill(dropB.begin() + run.bFirst, dropB.begin() + run.bLast + 1, 1);
    }
    const auto compact = [](TIntervalList& list, const std::vector<char>& drop) {
        TIntervalList kept;
        for (size_t i = 0; i < list.size(); ++i)
            if (!drop[i])
                kept.push_back(list[i]);
        list.swap(kept);
    };
    compact(a, dropA);
    compact(b, dropB);
}

// A crossing parameter within 0.001 of an end is that end (not a split).
double SnapToEnd(double t)
{
    if (std::fabs(t) <= 0.001)
        return 0;
    if (std::fabs(t - 1) <= 0.001)
        return 1;
    return t;
}

// The curve cut at the split parameters (whole when there is none), appended.
// The pieces are cut apart first so that the joints are snapped on them alone.
void CutAt(const TBezier& curve, std::vector<double>& splits, std::vector<TBezier>& cut)
{
    cut.clear();
    if (splits.empty()) {
        cut.push_back(curve);
        return;
    }
    // SplitAt sorts the parameters, merges near-equal ones and lowers n; the resize drops the
    // leftover tail.
    int n = static_cast<int>(splits.size());
    curve.SplitAt(splits.data(), n, cut);
    splits.resize(static_cast<size_t>(n));
}
} // namespace

// Appends the pieces of both curves to the outputs without clearing them; a curve without a split
// is appended whole. Matching curves return early, uncut, since they coincide everywhere and have
// no separate crossings to cut at.
int TBezier::Intersect(TBezier a, TBezier b, std::vector<TBezier>& piecesA, std::vector<TBezier>& piecesB)
{
    if (SameCurve(a, b)) {
        piecesA.push_back(a);
        piecesB.push_back(b);
        return 0;
    }
    TIntervalList la;
    TIntervalList lb;
    int levelsA = 0;
    int levelsB = 0;
    BuildIntervals(a, la, levelsA);
    BuildIntervals(b, lb, levelsB);
    // Both lists are subdivided to one common depth, the larger need of the two, but no deeper
    // than the cap.
    const int levels = std::min(std::max(levelsA, levelsB), kMaxSubdivisionRounds);
    SubdivideIntervals(la, lb, levels, 0);

    std::vector<double> splitsA;
    std::vector<double> splitsB;
    std::vector<TCrossing> records;
    const double full = std::ldexp(1.0, levels);
    // Many surviving intervals, measured against 2^levels, suggest that the curves run along each
    // other. At 10 levels the limit lies between 61 and 62 of 1024; at 4 levels or fewer a single
    // survivor already starts the search.
    if (static_cast<double>(la.size()) / full > 0.06 || static_cast<double>(lb.size()) / full > 0.06) {
        std::vector<TOverlapRun> runs;
        FindOverlapRuns(la, lb, runs);
        if (!runs.empty())
            DiscardOverlapRuns(la, lb, runs);
        if (!runs.empty()) {
            // The run ends must be resolved before RemoveRuns, as the runs hold indices into la
            // and lb as they stand now. What is removed no longer reaches the pairwise loop below.
            ResolveOverlapRunEnds(a, la, lb, runs, splitsA, splitsB, records);
            RemoveRuns(la, lb, runs);
        }
    }
    DropSharedEndIntervals(la, lb);

    for (const TIntervalBezier& x : la)
        for (const TIntervalBezier& y : lb) {
            if (!x.Intersects(y, 0))
                continue;
            double t = -1;
            double u = -1;
            x.IntersectChords(y, t, u);
            // Both parameters start at -1, and a pair that still has -1 in either of them yields
            // no crossing.
            if (IsGeomEqual(t, -1) || IsGeomEqual(u, -1))
                continue;
            TCrossing record;
            record.t = SnapToEnd(t);
            record.u = SnapToEnd(u);
            // The exact comparison asks whether SnapToEnd left the value alone: 0.4 is unchanged
            // and becomes a split, while 0.0004 turns into 0 and does not.
            if (record.t == t)
                splitsA.push_back(t);
            if (record.u == u)
                splitsB.push_back(u);
            record.pointA = a.Evaluate(t);
            record.pointB = b.Evaluate(u);
            // The chord parameters are approximate, so the two evaluated points can differ
            // slightly. An end of a keeps its place, then an end of b; otherwise both sides share
            // the mean, so (10, 0) and (10, 0.02) meet at (10, 0.01).
            if (IsGeomZero(t) || IsGeomEqual(t, 1)) {
                record.pointB = record.pointA;
                record.joint = record.pointA;
            } else if (IsGeomZero(u) || IsGeomEqual(u, 1)) {
                record.pointA = record.pointB;
                record.joint = record.pointB;
            } else {
                record.joint = 0.5 * (record.pointA + record.pointB);
            }
            records.push_back(record);
        }

    std::vector<TBezier> cutA;
    std::vector<TBezier> cutB;
    CutAt(a, splitsA, cutA);
    CutAt(b, splitsB, cutB);
    // Joints are snapped only when both curves were split. The last argument is 0 for the pieces
    // of a and 1 for those of b.
    if (!splitsA.empty() && !splitsB.empty()) {
        SnapSplitJoints(cutA, records, 0);
        SnapSplitJoints(cutB, records, 1);
    }
    piecesA.insert(piecesA.end(), cutA.begin(), cutA.end());
    piecesB.insert(piecesB.end(), cutB.begin(), cutB.end());
    return 0;
}

// Clears pieces first and leaves it empty when the curve does not cross itself, unlike Intersect,
// which hands back an uncut curve whole.
int TBezier::SelfIntersect(std::vector<TBezier>& pieces) const
{
    pieces.clear();
    TIntervalList list;
    int levels = 0;
    BuildIntervals(*this, list, levels);
    // The same list is passed on both sides, with 1 as the last argument where Intersect passes 0.
    SubdivideIntervals(list, list, std::min(levels, kMaxSubdivisionRounds), 1);
    std::vector<double> splits;
    std::vector<TCrossing> records;
    for (size_t i = 0; i < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j) {
            if (!list[i].Intersects(list[j], 1))
                continue;
            double f = -1;
            double g = -1;
            list[i].IntersectChords(list[j], f, g);
            // Neighbouring pieces meet at their common end: the same parameter
            // twice is no crossing.
            if (!IsInsideSegmentParameter(f) || !IsInsideSegmentParameter(g) || IsGeomEqual(f, g))
                continue;
            TCrossing record;
            record.joint = 0.5 * (Evaluate(f) + Evaluate(g));
            record.pointA = Evaluate(f);
            record.pointB = Evaluate(g);
            splits.push_back(f);
            splits.push_back(g);
            record.t = f;
            record.u = g;
            records.push_back(record);
            // One crossing cuts this curve twice, so it is recorded from both sides. With f = 0.2
            // and g = 0.8 the records are (0.2, 0.8) and (0.8, 0.2), and both joints can be found
            // by t.
            record.t = g;
            record.u = f;
            std::swap(record.pointA, record.pointB);
            records.push_back(record);
        }
    if (splits.empty())
        return 0;
    int n = static_cast<int>(splits.size());
    SplitAt(splits.data(), n, pieces);
    SnapSplitJoints(pieces, records, 0);
    return 0;
}

// Reduces the unbounded line to the part inside a box around the control points. A cubic stays
// within the hull of its control points, so no crossing lies outside that box.
int TBezier::IntersectLine(const TRecta& line, std::vector<TBezier>& pieces, int& count,
                           TPoint*& points) const
{
    count = 0;
    points = nullptr;
    TLimits box;
    for (const TPoint* p : {&m_p0, &m_p1, &m_p2, &m_p3})
        box.Add(p->x, p->y);
    // The box grows by a fifth of its width on all four sides: 10 wide and 4 high gains 2 each
    // way. A box without width or height is not enlarged.
    const double margin = box.Width() > 0 && box.Height() > 0 ? box.Width() : 0;
    box.Set(box.Left() - 0.2 * margin, box.Top() - 0.2 * margin, box.Right() + 0.2 * margin,
            box.Bottom() + 0.2 * margin);
    double p = 0;
    double q = 0;
    if (!line.ClipToLimits(box, p, q)) {
        // No segment to intersect with (a degenerate direction): the curve whole.
        pieces.push_back(*this);
        return 0;
    }
    const TPoint start = line.PointAt(p);
    TSegment segment;
    segment.SetFromPointAndDirection(start, line.PointAt(q) - start);
    return IntersectSegment(segment, pieces, count, points);
}

// Treats the segment as a straight cubic so that Intersect can do the work. The curve's pieces are
// appended to pieces; points is a new array that the caller frees with delete[], or null when
// count is 0.
int TBezier::IntersectSegment(const TSegment& segment, std::vector<TBezier>& pieces, int& count,
                              TPoint*& points) const
{
    TBezier straight;
    straight.SetStraight(segment.Origin(), segment.End(), 0.25, 0.75);
    std::vector<TBezier> segmentPieces;
    Intersect(straight, *this, segmentPieces, pieces);
    count = static_cast<int>(segmentPieces.size()) - 1;
    points = nullptr;
    if (count <= 0) {
        count = 0;
        return 0;
    }
    points = new TPoint[static_cast<size_t>(count)];
    // The joints are the ends of all segment pieces but the last, whose end is the segment's own.
    // Three pieces thus give two points, ordered from the segment's origin.
    for (int k = 0; k < count; ++k)
        points[k] = segmentPieces[static_cast<size_t>(k)].P3();
    return 0;
}

int TBezier::SplitSegmentAtCrossings(const TSegment& segment, std::vector<TBezier>& pieces,
                                     std::vector<TSegment>& segmentPieces) const
{
    int count = 0;
    TPoint* points = nullptr;
    IntersectSegment(segment, pieces, count, points);
    // Without a crossing segmentPieces gains nothing, though pieces still receives the curve. Two
    // crossings add three segments, the last one running to the segment's end.
    if (count > 0) {
        TPoint from = segment.Origin();
        for (int k = 0; k < count; ++k) {
            segmentPieces.emplace_back(from, points[k]);
            from = points[k];
        }
        segmentPieces.emplace_back(from, segment.End());
    }
    delete[] points;
    return 0;
}
