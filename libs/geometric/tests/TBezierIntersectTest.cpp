#include "libs/geometric/IntervalLists.h"
#include "libs/geometric/TBezier.h"
#include "libs/geometric/tests/BezierTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

// Consecutive pieces meet exactly (a joint is one point for both).
void ExpectChained(const std::vector<TBezier>& pieces)
{
    for (size_t k = 1; k < pieces.size(); ++k) {
        EXPECT_EQ(pieces[k - 1].P3().x, pieces[k].P0().x) << "joint " << k;
        EXPECT_EQ(pieces[k - 1].P3().y, pieces[k].P0().y) << "joint " << k;
    }
}

TIntervalBezier Piece(double x0, double y0, double x3, double y3, double t0, double t1, int index = 0)
{
    const TPoint p0{x0, y0};
    const TPoint p3{x3, y3};
    return TIntervalBezier(p0, p0 + (1.0 / 3) * (p3 - p0), p0 + (2.0 / 3) * (p3 - p0), p3, t0, t1, index);
}

TEST(IntervalBezier, HalveSetAndChords)
{
    const TBezier c = Curve(0, 0, 10, 20, 30, 20, 40, 0);
    TIntervalBezier piece(c.P0(), c.P1(), c.P2(), c.P3(), 0.25, 0.5, 3);
    piece.SetMarked(1);
    TIntervalBezier first;
    TIntervalBezier second;
    piece.Halve(first, second);
    EXPECT_EQ(first.T0(), 0.25);
    EXPECT_EQ(first.T1(), 0.375);
    EXPECT_EQ(first.Index(), 7);
    EXPECT_EQ(second.T0(), 0.375);
    EXPECT_EQ(second.T1(), 0.5);
    EXPECT_EQ(second.Index(), 6);
    EXPECT_EQ(first.Marked(), 0);
    EXPECT_EQ(second.Marked(), 0);
    ExpectNear(first.P3(), c.Evaluate(0.5));
    EXPECT_EQ(first.Bottom(), 15);

    // P1 left of and above P0: the box still holds all four points.
    const TIntervalBezier odd({5, 5}, {-2, -3}, {8, 1}, {6, 9}, 0, 1, 0);
    EXPECT_EQ(odd.Left(), -2);
    EXPECT_EQ(odd.Top(), -3);
    EXPECT_EQ(odd.Right(), 8);
    EXPECT_EQ(odd.Bottom(), 9);

    // Chords meeting only at a shared end: that end on both.
    const TIntervalBezier a = Piece(0, 0, 10, 0, 0.2, 0.4);
    const TIntervalBezier b = Piece(10, 0, 10, 10, 0.6, 0.8);
    double t = 0;
    double u = 0;
    a.IntersectChords(b, t, u);
    EXPECT_EQ(t, 0.4);
    EXPECT_EQ(u, 0.6);
    const TIntervalBezier far = Piece(20, 0, 20, 10, 0, 1);
    a.IntersectChords(far, t, u);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(u, -1);
}

TEST(IntervalBezier, MatchEnd)
{
    // Parallel chords 0.5 apart: no end on the other chord; the first
    // perpendicular from the start meets the other chord at its start.
    const TIntervalBezier a = Piece(0, 0, 10, 0, 0, 0.5);
    const TIntervalBezier b = Piece(2, 0.5, 12, 0.5, 0.5, 1);
    double t = 0;
    double u = 0;
    double q = 0;
    EXPECT_EQ(a.MatchEnd(b, t, u, 1, q), 0);
    EXPECT_NEAR(q, 0.25, 1e-12);
    EXPECT_NEAR(t, 0.1, 1e-9); // n = 0.2 of [0, 0.5]
    EXPECT_NEAR(u, 0.5, 1e-9);

    // An end lying on the other chord: that end and its foot.
    const TIntervalBezier c = Piece(5, 0, 15, 0, 0, 1);
    EXPECT_EQ(a.MatchEnd(c, t, u, 0, q), 0);
    EXPECT_EQ(t, 0.5);
    EXPECT_NEAR(u, 0.5, 1e-12);
    EXPECT_NEAR(q, 0, 1e-12);

    // Chords that do not overlap along their direction: -1 everywhere.
    const TIntervalBezier d = Piece(20, 1, 30, 1, 0, 1);
    EXPECT_EQ(a.MatchEnd(d, t, u, 0, q), -1);
    EXPECT_EQ(t, -1);
    EXPECT_EQ(u, -1);
    EXPECT_EQ(q, -1);
}

TIntervalList MarkedList(const std::vector<int>& marks)
{
    TIntervalList list;
    for (size_t i = 0; i < marks.size(); ++i) {
        list.push_back(Piece(static_cast<double>(i), 0, static_cast<double>(i) + 1, 0, 0, 1));
        list.back().SetMarked(marks[i]);
    }
    return list;
}

TEST(IntervalLists, FillIntervalGaps)
{
    const struct
    {
        std::vector<int> marks;
        std::vector<int> expected;
    } cases[] = {
        {{1, 0, 0, 0, 1}, {1, 1, 1, 1, 1}},
        {{1, 0, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 0, 0, 1}},
        {{0, 0, 1}, {0, 0, 1}},
        {{1, 0, 0}, {1, 0, 0}},
        {{1, 0, 1, 0, 0, 0, 0, 1}, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const auto& c : cases) {
        TIntervalList list = MarkedList(c.marks);
        FillIntervalGaps(list, 4);
        for (size_t i = 0; i < list.size(); ++i)
            EXPECT_EQ(list[i].Marked(), c.expected[i]) << "piece " << i << " of case " << c.marks.size();
    }
}

TEST(IntervalLists, SubdivideIntervals)
{
    // Rounds 0: only the final marking and filtering.
    TIntervalList a{Piece(0, 0, 10, 10, 0, 1)};
    TIntervalList b{Piece(0, 10, 10, 0, 0, 0.5), Piece(20, 20, 30, 30, 0.5, 1)};
    SubdivideIntervals(a, b, 0, 0);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].T1(), 0.5);

    // Self mode: neighbours that only touch are not marked, nor a piece by itself.
    TIntervalList self{Piece(0, 0, 10, 10, 0, 0.5), Piece(10, 10, 20, 20, 0.5, 1)};
    SubdivideIntervals(self, self, 0, 1);
    EXPECT_TRUE(self.empty());

    // Two crossing straight pieces: after three rounds, the pieces around the crossing.
    a = {Piece(0, 0, 8, 8, 0, 1)};
    b = {Piece(0, 8, 8, 0, 0, 1)};
    SubdivideIntervals(a, b, 3, 0);
    ASSERT_FALSE(a.empty());
    for (const TIntervalBezier& p : a)
        EXPECT_TRUE(p.T0() <= 0.5 + 1e-12 && p.T1() >= 0.5 - 1e-12) << p.T0() << " " << p.T1();
}

TEST(IntervalLists, ResolveOverlapRunEndsClearsAFarRun)
{
    // A stretch whose ends lie 0.5 apart (q = 0.25): flag cleared, nothing added.
    const TBezier curveA = Curve(0, 0, 10, 0, 20, 0, 30, 0);
    const TIntervalList a{Piece(0, 0, 10, 0, 0.2, 0.4), Piece(10, 0, 20, 0, 0.4, 0.6)};
    const TIntervalList b{Piece(0, 0.5, 10, 0.5, 0.2, 0.4), Piece(10, 0.5, 20, 0.5, 0.4, 0.6)};
    std::vector<TOverlapRun> runs{{0, 1, 0, 1, 1}};
    std::vector<double> pa{9};
    std::vector<double> pb;
    std::vector<TCrossing> records;
    ResolveOverlapRunEnds(curveA, a, b, runs, pa, pb, records);
    EXPECT_EQ(runs[0].flag, 0);
    EXPECT_TRUE(pa.empty());
    EXPECT_TRUE(pb.empty());
    EXPECT_TRUE(records.empty());
}

TEST(IntervalLists, OverlapRuns)
{
    // Codes of neighbours differing by more than 10: no runs at all.
    TIntervalList spread;
    for (int i = 0; i < 5; ++i)
        spread.push_back(Piece(i, 0, i + 1, 0, i / 5.0, (i + 1) / 5.0, i * 11));
    std::vector<TIntervalRun> groups;
    GroupIntervalRuns(spread, groups);
    EXPECT_TRUE(groups.empty());
    std::vector<TOverlapRun> runs;
    FindOverlapRuns(spread, spread, runs);
    EXPECT_TRUE(runs.empty());

    // Two chains whose boxes overlap all along: one run over both.
    TIntervalList a;
    TIntervalList b;
    for (int i = 0; i < 8; ++i) {
        a.push_back(Piece(i, 0, i + 1, 0.2, i / 8.0, (i + 1) / 8.0, i));
        b.push_back(Piece(i, 0.1, i + 1, 0.3, i / 8.0, (i + 1) / 8.0, i));
    }
    GroupIntervalRuns(a, groups);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].first, 0);
    EXPECT_EQ(groups[0].last, 7);
    FindOverlapRuns(a, b, runs);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].aFirst, 0);
    EXPECT_EQ(runs[0].aLast, 7);
    EXPECT_EQ(runs[0].bFirst, 0);
    EXPECT_EQ(runs[0].bLast, 7);

    // A single-interval match gives no run: b's chain meets a only at one piece.
    TIntervalList lone;
    lone.push_back(Piece(3.2, -1, 3.4, 1, 0, 0.5, 0));
    lone.push_back(Piece(3.4, 1, 3.4, 5, 0.5, 1, 1));
    runs.clear();
    FindOverlapRuns(a, lone, runs);
    EXPECT_TRUE(runs.empty());

    // A run of 100 or more intervals on both sides stays without a test.
    TIntervalList longA;
    TIntervalList longB;
    for (int i = 0; i < 120; ++i) {
        longA.push_back(Piece(i, 0, i + 1, 0, i / 120.0, (i + 1) / 120.0, i));
        longB.push_back(Piece(i, 5, i + 1, 5, i / 120.0, (i + 1) / 120.0, i));
    }
    std::vector<TOverlapRun> kept{{0, 110, 0, 110, 1}};
    DiscardOverlapRuns(longA, longB, kept);
    EXPECT_EQ(kept.size(), 1u);
    // The same run over ten intervals, apart: its copies stop meeting and it goes.
    std::vector<TOverlapRun> apart{{0, 10, 0, 10, 1}};
    DiscardOverlapRuns(longA, longB, apart);
    EXPECT_TRUE(apart.empty());
}

TEST(IntervalLists, FindOverlapRunsCursorIsNotReset)
{
    // The first run of a finds no partner: the cursor runs to the end, so the
    // second run of a (which would match) is not tried either.
    TIntervalList a;
    TIntervalList b;
    for (int i = 0; i < 4; ++i)
        a.push_back(Piece(100 + i, 0, 101 + i, 0.2, i / 8.0, (i + 1) / 8.0, i));
    for (int i = 0; i < 4; ++i)
        a.push_back(Piece(i, 0, i + 1, 0.2, (i + 4) / 8.0, (i + 5) / 8.0, 100 + i));
    for (int i = 0; i < 4; ++i)
        b.push_back(Piece(i, 0.1, i + 1, 0.3, i / 4.0, (i + 1) / 4.0, i));
    std::vector<TOverlapRun> runs;
    FindOverlapRuns(a, b, runs);
    EXPECT_TRUE(runs.empty());
    // With the runs of a swapped, the matching run comes first and is found.
    TIntervalList swapped(a.begin() + 4, a.end());
    swapped.insert(swapped.end(), a.begin(), a.begin() + 4);
    FindOverlapRuns(swapped, b, runs);
    EXPECT_EQ(runs.size(), 1u);
}

TEST(IntervalLists, SnapSplitJointsStopsAtTheLastPiece)
{
    const TBezier c = Curve(0, 0, 10, 20, 30, 20, 40, 0);
    std::vector<TBezier> pieces;
    double params[] = {0.3, 0.3 + 1e-9};
    int n = 2;
    c.SplitAt(params, n, pieces);
    ASSERT_EQ(n, 1);
    ASSERT_EQ(pieces.size(), 2u);
    std::vector<TCrossing> records(3);
    records[0].t = 0.3;
    records[0].joint = {1, 1};
    records[1].t = 0.3 + 1e-9;
    records[1].joint = {2, 2};
    records[2].t = 0.7; // more records than joints
    records[2].joint = {3, 3};
    SnapSplitJoints(pieces, records, 0);
    ExpectNear(pieces[0].P3(), {1, 1}, 0);
    ExpectNear(pieces[1].P0(), {1, 1}, 0);
    ExpectNear(pieces[1].P3(), c.P3(), 0);
}

TEST(IntervalLists, DropSharedEndIntervals)
{
    TIntervalList a{Piece(0, 0, 1, 1, 0, 0.5), Piece(1, 1, 2, 0, 0.5, 1)};
    TIntervalList b{Piece(5, 5, 3, 3, 0, 0.5), Piece(3, 3, 2, 0, 0.5, 1)};
    DropSharedEndIntervals(a, b);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].T0(), 0);
    EXPECT_EQ(b[0].T0(), 0);
}

TEST(TBezierIntersect, CurvePairs)
{
    const TBezier arch = Curve(0, 0, 10, 20, 30, 20, 40, 0);
    const TBezier dip = Curve(0, 20, 10, 0, 30, 0, 40, 20);
    struct Case
    {
        const char* name;
        TBezier a;
        TBezier b;
        size_t piecesA;
        size_t piecesB;
    };
    TBezier reversed = arch;
    reversed.Reverse();
    TBezier nearly = arch;
    nearly.SetPoints({0, 0.00005}, arch.P1(), arch.P2(), arch.P3());
    const Case cases[] = {
        {"equal", arch, arch, 1, 1},
        {"equal within 1e-4", arch, nearly, 1, 1},
        {"reversed", arch, reversed, 1, 1},
        {"two crossings", arch, dip, 3, 3},
        {"shared end only", arch, Curve(40, 0, 50, 10, 60, 10, 70, 0), 1, 1},
        {"apart", arch, Curve(0, 100, 10, 110, 30, 110, 40, 100), 1, 1},
        {"one crossing", Curve(0, 0, 10, 0, 20, 10, 30, 10), Curve(0, 10, 10, 10, 20, 0, 30, 0), 2, 2},
    };
    for (const Case& c : cases) {
        std::vector<TBezier> pa;
        std::vector<TBezier> pb;
        TBezier::Intersect(c.a, c.b, pa, pb);
        EXPECT_EQ(pa.size(), c.piecesA) << c.name;
        EXPECT_EQ(pb.size(), c.piecesB) << c.name;
        ExpectChained(pa);
        ExpectChained(pb);
    }
}

TEST(TBezierIntersect, OneCrossingMeetsAtTheMidpointJoint)
{
    const TBezier a = Curve(0, 0, 10, 0, 20, 10, 30, 10);
    const TBezier b = Curve(0, 10, 10, 10, 20, 0, 30, 0);
    std::vector<TBezier> pa;
    std::vector<TBezier> pb;
    TBezier::Intersect(a, b, pa, pb);
    ASSERT_EQ(pa.size(), 2u);
    ASSERT_EQ(pb.size(), 2u);
    // Symmetric curves: they cross at (15, 5), both at parameter 0.5.
    ExpectNear(pa[0].P3(), {15, 5}, 1e-3);
    EXPECT_EQ(pa[0].P3().x, pb[0].P3().x);
    EXPECT_EQ(pa[0].P3().y, pb[0].P3().y);
    EXPECT_EQ(pa[1].P0().x, pb[1].P0().x);
    EXPECT_EQ(pa[1].P0().y, pb[1].P0().y);
    ExpectNear(pa[0].P0(), a.P0(), 0);
    ExpectNear(pb[1].P3(), b.P3(), 0);
}

TEST(TBezierIntersect, CrossingNearAnEndSplitsOnlyTheOther)
{
    // a crosses b at a's parameter 0.0005 (x = 0.015), in the middle of b.
    const TBezier a = Curve(0, 0, 10, 0, 20, 0, 30, 0);
    const TBezier b = Curve(0.015, -10, 0.015, -3, 0.015, 3, 0.015, 10);
    std::vector<TBezier> pa;
    std::vector<TBezier> pb;
    TBezier::Intersect(a, b, pa, pb);
    EXPECT_EQ(pa.size(), 1u);
    EXPECT_EQ(pb.size(), 2u);
    if (pb.size() == 2) {
        EXPECT_NEAR(pb[0].P3().y, 0, 1e-6);
    }
}

TEST(TBezierIntersect, NearlyCoincidentCurves)
{
    // 0.01 apart all along: the shared stretch is recognised and removed, so no
    // crowd of crossings comes back.
    const TBezier arch = Curve(0, 0, 100, 100, 200, 100, 300, 0);
    const TBezier above = Curve(0, 0.01, 100, 100.01, 200, 100.01, 300, 0.01);
    std::vector<TBezier> pa;
    std::vector<TBezier> pb;
    TBezier::Intersect(arch, above, pa, pb);
    EXPECT_LE(pa.size(), 3u);
    EXPECT_LE(pb.size(), 3u);
    ExpectChained(pa);
    ExpectChained(pb);

    // A pair found by a sweep over small perturbations on which the chord search
    // records far more than 20 crossings and split parameters: all are kept.
    const TBezier a = Curve(-129, -4859, 488, 4474, 2258, -4392, 6957, 6528);
    const TBezier b = Curve(-129.412, -4859.61, 487.38, 4474.296, 2257.901, -4392.3, 6957.113, 6527.945);
    pa.clear();
    pb.clear();
    TBezier::Intersect(a, b, pa, pb);
    EXPECT_GT(pa.size(), 21u);
    EXPECT_GT(pb.size(), 21u);
    ExpectChained(pa);
    ExpectChained(pb);
    ASSERT_FALSE(pa.empty());
    ExpectNear(pa.front().P0(), a.P0(), 0);
    ExpectNear(pa.back().P3(), a.P3(), 0);
    ExpectNear(pb.front().P0(), b.P0(), 0);
    ExpectNear(pb.back().P3(), b.P3(), 0);
}

TEST(TBezierIntersect, NoisyStraightCubicsStayFewPieces)
{
    // The rounded thirds of this straight cubic give a level count of 27; the
    // subdivision stops at 12 rounds, so the overlapping straight piece does
    // not halve the pair into a crowd of pieces.
    const TPoint p{1.2464334092505851, -239.07356727839937};
    const TPoint q{-1.0377500158721773, -483.76660194571298};
    TBezier a;
    a.SetStraight(p, q);
    ASSERT_GT(a.SubdivisionLevels(-1), 20);
    TBezier b;
    b.SetStraight(p + 0.25 * (q - p), q + TPoint{0.001, 0});
    std::vector<TBezier> pa;
    std::vector<TBezier> pb;
    TBezier::Intersect(a, b, pa, pb);
    EXPECT_LE(pa.size(), 3u);
    EXPECT_LE(pb.size(), 3u);
    ExpectChained(pa);
    std::vector<TBezier> self;
    a.SelfIntersect(self);
    EXPECT_TRUE(self.empty());
}

TEST(TBezierIntersect, RandomCrossingPairsChainAndCoverBothCurves)
{
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coordinate(-100, 100);
    for (int trial = 0; trial < 200; ++trial) {
        TPoint p[8];
        for (TPoint& q : p)
            q = {std::round(coordinate(rng)), std::round(coordinate(rng))};
        const TBezier a(p[0], p[1], p[2], p[3]);
        const TBezier b(p[4], p[5], p[6], p[7]);
        std::vector<TBezier> pa;
        std::vector<TBezier> pb;
        TBezier::Intersect(a, b, pa, pb);
        char text[256];
        std::snprintf(text, sizeof text,
                      "a (%g,%g) (%g,%g) (%g,%g) (%g,%g) b (%g,%g) (%g,%g) (%g,%g) (%g,%g)", p[0].x, p[0].y,
                      p[1].x, p[1].y, p[2].x, p[2].y, p[3].x, p[3].y, p[4].x, p[4].y, p[5].x, p[5].y, p[6].x,
                      p[6].y, p[7].x, p[7].y);
        SCOPED_TRACE(text);
        ASSERT_FALSE(pa.empty());
        ASSERT_FALSE(pb.empty());
        ExpectChained(pa);
        ExpectChained(pb);
        ExpectNear(pa.front().P0(), a.P0(), 0);
        ExpectNear(pa.back().P3(), a.P3(), 0);
        // Two cubics cross at most nine times; a pair of joints per crossing.
        EXPECT_LE(pa.size(), 10u);
        EXPECT_LE(pb.size(), 10u);
        // Every interior joint of a is a joint of b too (the pieces meet there).
        for (size_t k = 1; k < pa.size(); ++k) {
            bool shared = false;
            for (size_t l = 1; l < pb.size(); ++l)
                shared = shared || pa[k].P0().Matches(pb[l].P0());
            EXPECT_TRUE(shared || pb.size() == 1) << "joint " << k;
        }
    }
}

TEST(TBezierIntersect, SelfIntersect)
{
    const TBezier loop = Curve(0, 0, 100, 100, -50, 100, 50, 0);
    std::vector<TBezier> pieces{loop};
    loop.SelfIntersect(pieces);
    ASSERT_EQ(pieces.size(), 3u);
    ExpectChained(pieces);
    // The first piece ends where the third starts: the loop's crossing.
    EXPECT_EQ(pieces[0].P3().x, pieces[2].P0().x);
    EXPECT_EQ(pieces[0].P3().y, pieces[2].P0().y);
    ExpectNear(pieces[0].P0(), loop.P0(), 0);
    ExpectNear(pieces[2].P3(), loop.P3(), 0);

    const TBezier arch = Curve(0, 0, 10, 20, 30, 20, 40, 0);
    arch.SelfIntersect(pieces);
    EXPECT_TRUE(pieces.empty());
}

TEST(TBezierIntersect, SegmentsAndLines)
{
    const TBezier arch = Curve(0, 0, 10, 20, 30, 20, 40, 0);
    // A segment at y = 5 crossing twice: three segments in order along it.
    const TSegment across({-10, 5}, {50, 5});
    std::vector<TBezier> pieces;
    std::vector<TSegment> cuts;
    arch.SplitSegmentAtCrossings(across, pieces, cuts);
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_EQ(pieces.size(), 3u);
    ExpectNear(cuts[0].Start(), {-10, 5}, 0);
    EXPECT_LT(cuts[0].End().x, cuts[1].End().x);
    // The joint is the midpoint of the crossing on both: within the method's
    // accuracy of the line.
    EXPECT_NEAR(cuts[0].End().y, 5, 0.1);
    EXPECT_NEAR(cuts[1].End().y, 5, 0.1);
    ExpectNear(cuts[2].End(), {50, 5}, 1e-9);
    for (const TSegment& s : cuts)
        EXPECT_GT(s.Direction().x, 0);

    // A segment that does not reach the curve, a line that misses the grown box.
    int count = -1;
    TPoint* points = nullptr;
    pieces.clear();
    arch.IntersectSegment(TSegment({-10, 50}, {50, 50}), pieces, count, points);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, nullptr);
    ASSERT_EQ(pieces.size(), 1u);
    TRecta line;
    line.SetFromPoints({-10, 100}, {50, 100});
    pieces.clear();
    arch.IntersectLine(line, pieces, count, points);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, nullptr);
    EXPECT_EQ(pieces.size(), 1u);

    // A line through the arch: two crossings.
    line.SetFromPoints({0, 5}, {1, 5});
    pieces.clear();
    arch.IntersectLine(line, pieces, count, points);
    std::unique_ptr<TPoint[]> owned(points);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(pieces.size(), 3u);

    // A degenerate line direction: the curve whole, no points.
    TRecta degenerate;
    degenerate.Set(3, 3, 0, 0);
    pieces.clear();
    arch.IntersectLine(degenerate, pieces, count, points);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(points, nullptr);
    ASSERT_EQ(pieces.size(), 1u);
    ExpectNear(pieces[0].P2(), arch.P2(), 0);
}

} // namespace
