#include "libs/geometric/TArc.h"
#include "libs/geometric/TBezier.h"
#include "libs/geometric/tests/BezierTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

// Quarter circles about the origin, from the x axis to the y axis.
TBezier Quarter(double r)
{
    const double k = 0.55 * r;
    return Curve(r, 0, r, k, k, r, 0, r);
}

TEST(TBezierOffset, ControlPolygon)
{
    TPoint q[4];
    // A straight curve by 2: every leg parallel, the feet on the moved lines.
    EXPECT_TRUE(Curve(0, 0, 1, 0, 2, 0, 3, 0).OffsetControlPolygon(2, q[0], q[1], q[2], q[3]));
    const TPoint straight[] = {{0, -2}, {1, -2}, {2, -2}, {3, -2}};
    for (int i = 0; i < 4; ++i)
        ExpectNear(q[i], straight[i]);

    // P1 = P0: the first leg runs from P0 to P2.
    EXPECT_TRUE(Curve(0, 0, 0, 0, 10, 10, 20, 0).OffsetControlPolygon(1, q[0], q[1], q[2], q[3]));
    const double s = std::sqrt(0.5);
    ExpectNear(q[0], {s, -s});
    // q1 lies on the first leg's moved line.
    EXPECT_NEAR(q[1].y - q[1].x, -2 * s, 1e-9);

    // A point-like curve: false, its own points.
    const TBezier dot = Curve(4, 5, 4, 5, 4, 5, 4, 5);
    EXPECT_FALSE(dot.OffsetControlPolygon(3, q[0], q[1], q[2], q[3]));
    for (const TPoint& p : q)
        ExpectNear(p, {4, 5}, 0);
}

TEST(TBezierOffset, OffsetTowardsTheCentre)
{
    const struct
    {
        double distance;
        bool accepted;
    } cases[] = {{-5, true}, {-9, false}, {-7.9, true}, {-8.1, false}, {3, true}, {20, true}};
    for (const auto& c : cases) {
        TBezier q = Quarter(10);
        EXPECT_EQ(q.Offset(c.distance), c.accepted) << c.distance;
        if (!c.accepted) {
            ExpectNear(q.P1(), Quarter(10).P1(), 0);
            continue;
        }
        // The offset starts on the start normal; its middle stays near the circle
        // of radius 10 + distance (the chain's chords, at 0.1 mm squared, are
        // long on so small a circle).
        ExpectNear(q.P0(), {10 + c.distance, 0}, 1e-9);
        EXPECT_NEAR(q.Evaluate(0.5).Length(), 10 + c.distance, 0.3) << c.distance;
    }
}

TEST(TBezierOffset, ShortCurvesRetryFinerChains)
{
    // A quarter circle of radius 1 flattens to one chord at the default
    // tolerance; the finer chain lets the fit follow the radius-0.5 circle.
    TBezier small = Quarter(1);
    EXPECT_TRUE(small.Offset(-0.5));
    EXPECT_NEAR(small.Evaluate(0.5).Length(), 0.5, 0.05); // a straight cubic: 0.354
    // A tiny straight curve never gets more points: the retries end.
    TBezier tiny = Curve(0, 0, 0.001, 0, 0.002, 0, 0.003, 0);
    EXPECT_TRUE(tiny.Offset(1));
    ExpectNear(tiny.P0(), {0, -1}, 1e-9);
    ExpectNear(tiny.P3(), {0.003, -1}, 1e-9);
}

TEST(TBezierOffset, LegsBeyondTheDoubleRangeEnd)
{
    // Legs whose lengths add up past the double range make the chain tolerance
    // infinite, and dividing it never reaches the finest one: the offset still
    // ends, on either side.
    const double inf = std::numeric_limits<double>::infinity();
    const TBezier curves[] = {Curve(0, 0, inf, 0, 0, inf, 1, 1),
                              Curve(-1e308, 0, 1e308, 0, -1e308, 1, 1e308, 1)};
    for (const TBezier& curve : curves)
        for (double distance : {2.0, -2.0}) {
            TBezier c = curve;
            EXPECT_TRUE(c.Offset(distance)) << distance;
        }
}

TEST(TBezierOffset, ZeroStartNormalAndChords)
{
    // P0 = P1: no start normal, the offset starts at P0 itself.
    TBezier c = Curve(0, 0, 0, 0, 10, 10, 20, 0);
    EXPECT_TRUE(c.Offset(2));
    ExpectNear(c.P0(), {0, 0}, 0);

    // Mitred chords of a quarter circle: near the moved circle; straight chords
    // in line (parallel offsets) still give finite points.
    TBezier q = Quarter(100);
    EXPECT_EQ(q.OffsetByChords(10), 1);
    for (double t : {0.0, 0.5, 1.0})
        EXPECT_NEAR(q.Evaluate(t).Length(), 110, 0.5) << t;
    TBezier line = Curve(0, 0, 100, 0, 200, 0, 300, 0);
    EXPECT_EQ(line.OffsetByChords(5), 1);
    ExpectNear(line.P0(), {0, -5}, 1e-9);
    ExpectNear(line.P3(), {300, -5}, 1e-9);
    EXPECT_TRUE(std::isfinite(line.P1().x) && std::isfinite(line.P2().x));
}

TEST(TBezierOffset, MatchesOffset)
{
    const TBezier line = Curve(0, 0, 10, 0, 20, 0, 30, 0);
    EXPECT_TRUE(line.MatchesOffset({0, 5}, {10, 5}, {20, 5}, {30, 5}, 5, 10, 1e-9));
    EXPECT_FALSE(line.MatchesOffset({0, 5}, {10, 5}, {20, 5}, {30, 5}, 5, 0, 1));
    EXPECT_FALSE(line.MatchesOffset({0, 6}, {10, 6}, {20, 6}, {30, 6}, 5, 10, 0.01));
    // Concentric quarter circles keep their distance at equal parameters.
    const TBezier inner = Quarter(5);
    EXPECT_TRUE(Quarter(10).MatchesOffset(inner.P0(), inner.P1(), inner.P2(), inner.P3(), -5, 20, 0.01));
    EXPECT_FALSE(Quarter(10).MatchesOffset(inner.P0(), inner.P1(), inner.P2(), inner.P3(), -4, 20, 0.01));
}

struct Piece
{
    std::string kind;
    double t0;
    double t1;
    TPoint start;
    TPoint end;
};

int Record(const TElementGeom* piece, double t0, double t1, void* data)
{
    auto* pieces = static_cast<std::vector<Piece>*>(data);
    Piece p{piece->GetClassInfo()->className, t0, t1, {}, {}};
    if (const auto* s = dynamic_cast<const TSegment*>(piece)) {
        p.start = s->Start();
        p.end = s->End();
    } else if (const auto* a = dynamic_cast<const TArc*>(piece)) {
        a->GetStartPoint(p.start);
        a->GetEndPoint(p.end);
    }
    pieces->push_back(p);
    return static_cast<int>(pieces->size());
}

int StopAtOnce(const TElementGeom*, double, double, void* data)
{
    ++*static_cast<int*>(data);
    return -1;
}

void ExpectGapless(const std::vector<Piece>& pieces)
{
    ASSERT_FALSE(pieces.empty());
    EXPECT_EQ(pieces.front().t0, 0);
    EXPECT_EQ(pieces.back().t1, 1);
    for (size_t k = 1; k < pieces.size(); ++k)
        EXPECT_EQ(pieces[k - 1].t1, pieces[k].t0) << k;
}

TEST(TBezierLinesArcs, Pieces)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct
    {
        const char* name;
        TBezier curve;
        double x;
        size_t count;
        const char* kind;
    } cases[] = {
        {"straight", Curve(0, 0, 1, 0, 2, 0, 3, 0), 0.01, 1, "TSegment"},
        {"reversed inner points", Curve(0, 0, 2, 0, 1, 0, 3, 0), 0.01, 2, "TSegment"},
        {"quarter circle, x = 1", Curve(100, 0, 100, 55.228, 55.228, 100, 0, 100), 1, 1, "TArc"},
        {"point", Curve(2, 2, 2, 2, 2, 2, 2, 2), 0.01, 1, "TSegment"},
        {"not finite", Curve(0, 0, nan, 1, 2, 2, 3, 3), 0.01, 1, "TSegment"},
    };
    for (const auto& c : cases) {
        std::vector<Piece> pieces;
        c.curve.ToLinesAndArcs(Record, &pieces, c.x);
        ASSERT_EQ(pieces.size(), c.count) << c.name;
        for (const Piece& p : pieces)
            EXPECT_EQ(p.kind, c.kind) << c.name;
        ExpectGapless(pieces);
    }
}

TEST(TBezierLinesArcs, FineToleranceGivesSeveralArcs)
{
    const TBezier quarter = Curve(100, 0, 100, 55.228, 55.228, 100, 0, 100);
    std::vector<Piece> coarse;
    EXPECT_EQ(quarter.ToLinesAndArcs(Record, &coarse, 1), 1);
    ASSERT_EQ(coarse.size(), 1u);
    std::vector<Piece> fine;
    quarter.ToLinesAndArcs(Record, &fine, 1e-6);
    EXPECT_GT(fine.size(), 1u);
    ExpectGapless(fine);
    // Each piece starts where the previous one ended, on the curve.
    for (size_t k = 0; k < fine.size(); ++k) {
        ExpectNear(fine[k].start, quarter.Evaluate(fine[k].t0), 1e-3);
        ExpectNear(fine[k].end, quarter.Evaluate(fine[k].t1), 1e-3);
    }
    // A negative tolerance counts as 0 and ends.
    std::vector<Piece> zero;
    Curve(10, 0, 10, 5.5, 5.5, 10, 0, 10).ToLinesAndArcs(Record, &zero, -1);
    ExpectGapless(zero);
}

TEST(TBezierLinesArcs, NegativeCallbackStops)
{
    int calls = 0;
    EXPECT_EQ(Curve(0, 0, 2, 0, 1, 0, 3, 0).ToLinesAndArcs(StopAtOnce, &calls, 0.01), -1);
    EXPECT_EQ(calls, 1);
}

} // namespace
