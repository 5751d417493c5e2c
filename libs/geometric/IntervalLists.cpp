/*
 * Narrows two curves' piece lists down to the places where their boxes meet, and finds and settles
 * the stretches where the curves run together. Subdivision works through marks: meeting pieces are
 * marked, marked ones are halved, and a last marking decides what stays. Overlap search groups
 * each list into runs of neighbouring pieces, seeds a matching pair and grows it both ways; the
 * resulting index ranges refer to the lists they were found in, so those lists must stay unchanged
 * until the runs have been tested and their ends resolved. Joint snapping comes after the curves
 * have been split.
 */
#include "libs/geometric/IntervalLists.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {
bool Meet(const TIntervalBezier& a, const TIntervalBezier& b, int strict)
{
    return a.Intersects(b, strict) != 0;
}

// In self mode each pair is tried once and the strict test is used, because consecutive pieces
// share an end point and would otherwise mark each other by touching alone.
void MarkMeeting(TIntervalList& a, TIntervalList& b, bool self)
{
    if (self) {
        for (size_t j = 0; j < a.size(); ++j)
            for (size_t l = j + 1; l < a.size(); ++l)
                if (Meet(a[j], a[l], 1)) {
                    a[j].SetMarked(1);
                    a[l].SetMarked(1);
                }
        return;
    }
    for (TIntervalBezier& x : a)
        for (TIntervalBezier& y : b)
            if (Meet(x, y, 0)) {
                x.SetMarked(1);
                y.SetMarked(1);
            }
}

// Unmarked pieces are dropped and the two halves take the place of their parent, so the list stays
// in order along the curve. A list with no marks comes out empty.
void HalveMarked(TIntervalList& list)
{
    TIntervalList halves;
    halves.reserve(list.size() * 2);
    TIntervalBezier first;
    TIntervalBezier second;
    for (const TIntervalBezier& piece : list)
        if (piece.Marked()) {
            piece.Halve(first, second);
            halves.push_back(first);
            halves.push_back(second);
        }
    list.swap(halves);
}

void KeepMarked(TIntervalList& list)
{
    list.erase(std::remove_if(list.begin(), list.end(), [](const TIntervalBezier& p) { return !p.Marked(); }),
               list.end());
}
} // namespace

int SubdivideIntervals(TIntervalList& a, TIntervalList& b, int rounds, int selfMode)
{
    const bool self = selfMode != 0;
    TIntervalList& other = self ? a : b;
    for (int round = 0; round < rounds; ++round) {
        // An empty list has nothing left to meet, so further rounds could not bring a piece back.
        if (a.empty() || other.empty())
            break;
        MarkMeeting(a, other, self);
        HalveMarked(a);
        if (!self)
            HalveMarked(b);
    }
    MarkMeeting(a, other, self);
    // Gaps must be filled before the unmarked pieces are removed, or the long lists would break up
    // into separate stretches. Sizes of 16 and 15 make 31 and are filled; 15 and 15 are not.
    if (!self && a.size() + b.size() > 30) {
        FillIntervalGaps(a, 4);
        FillIntervalGaps(b, 4);
    }
    KeepMarked(a);
    if (!self)
        KeepMarked(b);
    return 0;
}

void FillIntervalGaps(TIntervalList& list, int maxGap)
{
    const size_t n = list.size();
    size_t i = 0;
    while (i < n) {
        if (list[i].Marked()) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < n && !list[end].Marked())
            ++end;
        // Only a gap with a marked piece on both sides is filled. With maxGap 4 the marks 0 1 0 0
        // 1 0 become 0 1 1 1 1 0; a negative maxGap fills nothing.
        if (i > 0 && end < n && end - i <= static_cast<size_t>(std::max(maxGap, 0)))
            for (size_t k = i; k < end; ++k)
                list[k].SetMarked(1);
        i = end;
    }
}

int ResolveOverlapRunEnds(const TBezier& curveA, const TIntervalList& a, const TIntervalList& b,
                          std::vector<TOverlapRun>& runs, std::vector<double>& paramsA,
                          std::vector<double>& paramsB, std::vector<TCrossing>& crossings)
{
    paramsA.clear();
    paramsB.clear();
    crossings.clear();
    // A parameter still at -1 means that no match was set for that curve. Values close to 0 or 1
    // are refused too, since splitting there would leave a tiny piece at the curve's end.
    const auto usable = [](double t, double q) {
        return !IsGeomEqual(t, -1) && t > 0.001 && t < 0.999 && q < 0.1;
    };
    for (TOverlapRun& run : runs) {
        for (int atStart = 1; atStart >= 0; --atStart) {
            const int bEnd = atStart ? run.bFirst : run.bLast;
            int i = atStart ? run.aFirst : run.aLast;
            // When the ends of the same name do not meet, the second curve is taken to run the
            // opposite way, and its end is matched with the other end of the run in a.
            if (!Meet(a[static_cast<size_t>(i)], b[static_cast<size_t>(bEnd)], 0))
                i = atStart ? run.aLast : run.aFirst;
            double tA = -1;
            double tB = -1;
            double q = -1;
            a[static_cast<size_t>(i)].MatchEnd(b[static_cast<size_t>(bEnd)], tA, tB, atStart, q);
            if (q > 0.1)
                run.flag = 0;
            const bool useA = usable(tA, q);
            const bool useB = usable(tB, q);
            if (useA)
                paramsA.push_back(tA);
            if (useB)
                paramsB.push_back(tB);
            // One record per split parameter of either curve, so that the joints
            // of both curves' pieces find theirs.
            if (useA || useB) {
                TCrossing record;
                record.t = useA ? tA : -1;
                record.u = useB ? tB : -1;
                record.joint = curveA.Evaluate(tA);
                record.pointA = record.joint;
                record.pointB = record.joint;
                crossings.push_back(record);
            }
        }
    }
    return 0;
}

// Only direct neighbours are compared, so a run may span far more than 10 in total. Index codes 0,
// 8, 16, 40, 45 give the runs 0 to 2 and 3 to 4; a piece with no close neighbour forms no run.
void GroupIntervalRuns(const TIntervalList& list, std::vector<TIntervalRun>& runs)
{
    runs.clear();
    const auto close = [&list](size_t i) {
        return std::llabs(static_cast<long long>(list[i].Index()) - list[i + 1].Index()) <= 10;
    };
    const size_t n = list.size();
    size_t i = 0;
    while (i + 1 < n) {
        while (i + 1 < n && !close(i))
            ++i;
        if (i + 1 >= n)
            break;
        TIntervalRun run;
        run.first = static_cast<int32_t>(i);
        run.box = list[i];
        while (i + 1 < n && close(i)) {
            run.box.Union(list[i + 1]);
            ++i;
        }
        run.last = static_cast<int32_t>(i);
        runs.push_back(run);
    }
}

// The starting pair is taken as meeting and is not tested again. Each step moves at least one
// index towards its limit, which ends the loop, and no step is taken back. If the diagonal fails,
// a advances alone before b is tried.
void ExtendOverlapForward(const TIntervalList& a, int m, int aLimit, const TIntervalList& b, int c,
                          int bLimit, int& aLast, int& bLast)
{
    const auto meet = [&a, &b](int i, int k) {
        return Meet(a[static_cast<size_t>(i)], b[static_cast<size_t>(k)], 0);
    };
    for (;;) {
        if (m < aLimit) {
            if (c < bLimit && meet(m + 1, c + 1)) {
                ++m;
                ++c;
                continue;
            }
            if (meet(m + 1, c)) {
                ++m;
                continue;
            }
        }
        if (c < bLimit && meet(m, c + 1)) {
            ++c;
            continue;
        }
        break;
    }
    aLast = m;
    bLast = c;
}

void ExtendOverlapBackward(const TIntervalList& a, int m, int aLimit, const TIntervalList& b, int c,
                           int bLimit, int& aFirst, int& bFirst)
{
    const auto meet = [&a, &b](int i, int k) {
        return Meet(a[static_cast<size_t>(i)], b[static_cast<size_t>(k)], 0);
    };
    for (;;) {
        if (m > aLimit) {
            if (c > bLimit && meet(m - 1, c - 1)) {
                --m;
                --c;
                continue;
            }
            if (meet(m - 1, c)) {
                --m;
                continue;
            }
        }
        if (c > bLimit && meet(m, c - 1)) {
            --c;
            continue;
        }
        break;
    }
    aFirst = m;
    bFirst = c;
}

int FindOverlapRuns(const TIntervalList& a, const TIntervalList& b, std::vector<TOverlapRun>& runs)
{
    std::vector<TIntervalRun> ra;
    std::vector<TIntervalRun> rb;
    GroupIntervalRuns(a, ra);
    GroupIntervalRuns(b, rb);
    if (ra.empty() || rb.empty())
        return 0;
    // The cursor into rb is reset only after a match: once a run of a finds no
    // partner from the cursor on, no later run of a is matched either.
    long j = -1;
    while (!ra.empty() && !rb.empty()) {
        const TIntervalRun runA = ra.front();
        bool boxesMeet = false;
        while (j + 1 < static_cast<long>(rb.size())) {
            ++j;
            if (rb[static_cast<size_t>(j)].box.Intersects(runA.box, 0)) {
                boxesMeet = true;
                break;
            }
        }
        if (!boxesMeet) {
            ra.erase(ra.begin());
            ++j;
            continue;
        }
        const TIntervalRun runB = rb[static_cast<size_t>(j)];
        // The middle piece of runA is the seed, so that the stretch can then grow in both
        // directions from it.
        const int m = runA.first + (runA.last - runA.first) / 2;
        int c = runB.first;
        while (c < runB.last && !Meet(a[static_cast<size_t>(m)], b[static_cast<size_t>(c)], 0))
            ++c;
        if (c >= runB.last)
            continue;
        TOverlapRun run;
        ExtendOverlapForward(a, m, runA.last, b, c, runB.last, run.aLast, run.bLast);
        ExtendOverlapBackward(a, m, runA.first, b, c, runB.first, run.aFirst, run.bFirst);
        // A stretch needs at least two pieces on each side. Once accepted, both runs leave their
        // lists so that neither is matched twice; otherwise the same runA goes on to the next run
        // of b.
        if (run.aLast - run.aFirst > 0 && run.bLast - run.bFirst > 0) {
            run.flag = 1;
            runs.push_back(run);
            rb.erase(rb.begin() + j);
            ra.erase(ra.begin());
            j = -1;
        }
    }
    return 0;
}

int DiscardOverlapRuns(const TIntervalList& a, const TIntervalList& b, std::vector<TOverlapRun>& runs)
{
    // The work lists collect the copies of every run tested so far.
    TIntervalList ca;
    TIntervalList cb;
    // Going backwards keeps the indices of the runs still to be tested valid when one is erased.
    for (size_t r = runs.size(); r-- > 0;) {
        const TOverlapRun run = runs[r];
        ca.insert(ca.end(), a.begin() + run.aFirst, a.begin() + run.aLast);
        cb.insert(cb.end(), b.begin() + run.bFirst, b.begin() + run.bLast);
        const auto na = static_cast<double>(ca.size());
        const auto nb = static_cast<double>(cb.size());
        if (na >= 100 && nb >= 100)
            continue;
        SubdivideIntervals(ca, cb, 4, 0);
        // Four halvings can turn one piece into as many as 16. With na = 10 the first condition
        // holds for up to 38 remaining pieces (10 / 39 is above 0.25) and fails from 39 on (10 /
        // 40 is not), so a run is kept when either list stays that full.
        if (na / (static_cast<double>(ca.size()) + 1) > 0.25 &&
            nb / (static_cast<double>(cb.size()) + 1) > 0.25)
            runs.erase(runs.begin() + static_cast<long>(r));
    }
    return 0;
}

// The four pairings of curve ends are tried in turn, each on what the previous ones left, so
// emptiness is checked every time. Two lists of one piece each lose it at the first match and the
// rest is skipped.
void DropSharedEndIntervals(TIntervalList& a, TIntervalList& b)
{
    const auto both = [&a, &b] { return !a.empty() && !b.empty(); };
    if (both() && a.front().P0().Matches(b.front().P0())) {
        a.erase(a.begin());
        b.erase(b.begin());
    }
    if (both() && a.front().P0().Matches(b.back().P3())) {
        a.erase(a.begin());
        b.pop_back();
    }
    if (both() && a.back().P3().Matches(b.front().P0())) {
        a.pop_back();
        b.erase(b.begin());
    }
    if (both() && a.back().P3().Matches(b.back().P3())) {
        a.pop_back();
        b.pop_back();
    }
}

void SnapSplitJoints(std::vector<TBezier>& pieces, std::vector<TCrossing>& records, int which)
{
    const auto key = [which](const TCrossing& r) { return which ? r.u : r.t; };
    // An exact order (the tolerant comparison is not a strict weak order);
    // values within 1e-7 merge below as the split merged them.
    std::stable_sort(records.begin(), records.end(),
                     [&key](const TCrossing& x, const TCrossing& y) { return key(x) < key(y); });
    size_t k = 0;
    bool snapped = false;
    double last = 0;
    for (const TCrossing& record : records) {
        const double p = key(record);
        // Skipped records do not advance k, which keeps joints and parameters in step. The sorted
        // keys -1, 0.25, 0.25, 0.7 move joint 0 to the first 0.25 record and joint 1 to the 0.7
        // record.
        if (!IsInsideSegmentParameter(p) || (snapped && IsGeomEqual(p, last)))
            continue;
        if (k + 1 >= pieces.size())
            break;
        TBezier& before = pieces[k];
        TBezier& after = pieces[k + 1];
        // Both pieces get the same point, so the curve stays connected; their inner control points
        // are left as they were.
        before.SetPoints(before.P0(), before.P1(), before.P2(), record.joint);
        after.SetPoints(record.joint, after.P1(), after.P2(), after.P3());
        ++k;
        snapped = true;
        last = p;
    }
}
