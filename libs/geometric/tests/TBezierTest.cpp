/*
 * Checks the numeric results of TBezier, its free helper functions and TIntervalBezier against
 * values that can be worked out by hand or by evaluating the unsplit curve. Splitting, extending
 * and reversing are tested by comparing points of the result with points of the source curve at
 * the matching parameter. Several cases sit just inside and just outside a small tolerance near
 * 1e-7, which decides whether parameters or points count as equal. Outputs often start from values
 * no correct result has, so an argument left unwritten shows up. The tests share only the constant
 * kArch and can run in any order.
 */
#include "libs/geometric/TBezier.h"
#include "libs/geometric/TIntervalBezier.h"
#include "libs/geometric/tests/BezierTestSupport.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Compares control points in order, which is stricter than comparing the drawn path: a curve and
// its reverse do not pass unless their points happen to agree.
void ExpectSameCurve(const TBezier& a, const TBezier& b, double tolerance = 1e-12)
{
    ExpectNear(a.P0(), b.P0(), tolerance);
    ExpectNear(a.P1(), b.P1(), tolerance);
    ExpectNear(a.P2(), b.P2(), tolerance);
    ExpectNear(a.P3(), b.P3(), tolerance);
}

// Here x(t) = 300t and y(t) = 300t(1 - t), so expected values are easy to derive: t = 0.5 gives
// (150, 75). Changing these points invalidates the numbers in many tests below.
const TBezier kArch = Curve(0, 0, 100, 100, 200, 100, 300, 0);

TEST(TBezier, DefaultToleranceIsTheComputedDouble)
{
    // Comparing the bits pins the exact double, so even a last-digit change from reordering the
    // arithmetic would fail.
    EXPECT_EQ(std::bit_cast<uint64_t>(kDefaultTolerance), 0x3FD224489122448Au);
    EXPECT_EQ(kDefaultTolerance, 0.1 / 25.4 * 72);
}

TEST(TBezier, EvaluationDerivativesAndHalves)
{
    ExpectNear(kArch.Evaluate(0), {0, 0});
    ExpectNear(kArch.Evaluate(1), {300, 0});
    ExpectNear(kArch.Evaluate(0.5), {150, 75});
    // The end derivatives are three times the end legs: 3(P1 - P0) = (300, 300), and 3(P3 - P2) =
    // (300, -300) at t = 1.
    ExpectNear(kArch.Derivative(0), {300, 300});
    ExpectNear(kArch.Derivative(1), {300, -300});
    TPoint d;
    kArch.GetDerivative(0.5, d);
    ExpectNear(d, {300, 0});
    // 6[(1-t)(P0 - 2P1 + P2) + t(P1 - 2P2 + P3)]
    ExpectNear(kArch.SecondDerivative(0.25), {0, 6 * (0.75 * -100 + 0.25 * -100)});
    // At t = 0 only 6(P0 - 2P1 + P2) remains: y is 6(0 - 200 + 100) = -600.
    kArch.GetSecondDerivative(0, d);
    ExpectNear(d, {0, -600});

    TBezier left;
    TBezier right;
    kArch.SplitHalf(left, right);
    ExpectNear(left.P3(), kArch.Evaluate(0.5));
    ExpectNear(right.P0(), kArch.Evaluate(0.5));
    // Each half runs over its own 0 to 1, so 0.5 on the left half is 0.25 on the whole curve.
    ExpectNear(left.Evaluate(0.5), kArch.Evaluate(0.25));

    // A null buffer asks only for the number of points. NewPathPoints below allocates the array
    // itself, and the caller has to free it with delete[], hence the array form of unique_ptr.
    EXPECT_EQ(kArch.GetPathPoints(nullptr), 4);
    int count = 0;
    const std::unique_ptr<TPathPoint[]> points(kArch.NewPathPoints(count));
    ASSERT_EQ(count, 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(points[i].flags, i);
    EXPECT_EQ(kArch.GetClassInfo()->className, "TBezier");
    EXPECT_EQ(kArch.GetClassInfo()->getBaseClass(), TElementGeom::GetThisClass());
}

TEST(TBezier, Flatness)
{
    // Flatness is a squared distance: P1 and P2 lie 100 from the chord y = 0, giving 10000.
    EXPECT_DOUBLE_EQ(kArch.Flatness(), 10000);
    // Ends that coincide: the larger squared distance of P1 and P2 from P0.
    EXPECT_DOUBLE_EQ(Curve(0, 0, 3, 4, 1, 1, 0, 5e-8).Flatness(), 25);
    EXPECT_EQ(Curve(1, 1, 1, 1, 1, 1, 1, 1).Flatness(), 0);
    EXPECT_TRUE(Curve(1, 1, 1, 1 + 5e-8, 1, 1, 1, 1).IsPoint());
    EXPECT_FALSE(Curve(1, 1, 1, 1 + 2e-7, 1, 1, 1, 1).IsPoint());
}

TEST(TBezier, Validity)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row
    {
        const char* what;
        TBezier curve;
        bool valid;
    };
    // The rows separate two limits. The 5e50 point has zero-length legs, so only its coordinates
    // are tried, while the 1e26 row has modest coordinates but a leg whose square is 1e52. Very
    // small values, such as 1e-49, do not make a curve invalid.
    const Row rows[] = {
        {"ordinary", kArch, true},
        {"all points (5e50, 1e-8)", Curve(5e50, 1e-8, 5e50, 1e-8, 5e50, 1e-8, 5e50, 1e-8), true},
        {"a coordinate of 1e51", Curve(0, 0, 1e51, 0, 0, 0, 0, 0), false},
        {"a NaN", Curve(0, 0, nan, 0, 0, 0, 0, 0), false},
        {"an infinity", Curve(0, 0, 0, 0, 0, std::numeric_limits<double>::infinity(), 0, 0), false},
        {"a squared leg of 1e52", Curve(0, 0, 1e26, 0, 1e26, 0, 1e26, 0), false},
        {"a coordinate of 1e-49", Curve(1e-49, 0, 0, 0, 0, 0, 0, 0), true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.curve.IsValid(), row.valid) << row.what;
}

TEST(TBezier, ExactLimitsAndSubdivisionLevels)
{
    const TLimits box = kArch.GetLimits();
    EXPECT_DOUBLE_EQ(box.Left(), 0);
    EXPECT_DOUBLE_EQ(box.Right(), 300);
    EXPECT_DOUBLE_EQ(box.Top(), 0);
    EXPECT_DOUBLE_EQ(box.Bottom(), 75) << "the y extremum at t = 0.5";
    // dx/dt vanishes at t = 1e-8 (and 2/3 - 1e-8 roughly); the root at the end is ignored.
    const TBezier nearEnd = Curve(0, 0, 1e-8, 0, 0, 0, 1, 0);
    const TLimits nearBox = nearEnd.GetLimits();
    EXPECT_DOUBLE_EQ(nearBox.Left(), 0);
    EXPECT_LE(nearBox.Right(), 1);

    EXPECT_EQ(Curve(0, 0, 1, 1, 2, 0, 3, 1).SubdivisionLevels(0.01), 0) << "a short polygon";
    const TBezier big = Curve(0, 0, 100, 300, 200, -300, 300, 0);
    // A negative tolerance selects kDefaultTolerance.
    EXPECT_EQ(big.SubdivisionLevels(-1), big.SubdivisionLevels(kDefaultTolerance));
    EXPECT_GT(big.SubdivisionLevels(-1), big.SubdivisionLevels(10));
    EXPECT_GT(Curve(0, 0, 100, 0.001, 200, 0, 300, 0).SubdivisionLevels(1), 0) << "very flat still halves";
    // Evenly spaced points on a line have zero second differences (0 - 200 + 200 = 0), so no
    // halving is needed. In the case above, the 0.001 offset leaves a difference of -0.002 in y,
    // enough for at least one level.
    EXPECT_EQ(Curve(0, 0, 100, 0, 200, 0, 300, 0).SubdivisionLevels(1), 0) << "M = 0";
}

TEST(TBezier, ExtendCoversTheWiderRange)
{
    TBezier curve = kArch;
    EXPECT_EQ(curve.Extend(5e-8), 0);
    ExpectSameCurve(curve, kArch, 0);
    // The new curve covers the old parameters -0.25 to 1.25. Its middle maps to -0.25 + 0.5 * 1.5
    // = 0.5, so that point stays where it was.
    curve.Extend(0.25);
    ExpectNear(curve.P0(), kArch.Evaluate(-0.25), 1e-9);
    ExpectNear(curve.P3(), kArch.Evaluate(1.25), 1e-9);
    ExpectNear(curve.Evaluate(0.5), kArch.Evaluate(0.5), 1e-9);
}

TEST(TBezier, DerivativeRoots)
{
    struct Row
    {
        double a, b, c, d;
        int result, count;
        double r1, r2;
    };
    // The derivative divided by 3 is et² + ft + g with e = -a + 3b - 3c + d, f = 2(a - 2b + c), g
    // = b - a. Row one gives the constant 1, so no root; row two gives -2t + 1, so 0.5; row three
    // gives 10t² - 10t + 2, whose larger root comes first.
    const Row rows[] = {
        {0, 1, 2, 3, 0, 0, 0, 0},
        {0, 1, 1, 0, 0, 1, 0.5, 0},
        {0, 2, -1, 1, 0, 2, 0.7236067977499789, 0.276393202250021},
    };
    for (const Row& row : rows) {
        double r1 = -9;
        double r2 = -9;
        int count = -1;
        EXPECT_EQ(DerivativeRoots(row.a, row.b, row.c, row.d, r1, r2, count), row.result);
        EXPECT_EQ(count, row.count);
        if (row.count >= 1) {
            EXPECT_NEAR(r1, row.r1, 1e-15);
        }
        if (row.count == 2) {
            EXPECT_NEAR(r2, row.r2, 1e-15);
        }
    }
    // e = 1, f = 0, g = -2.5e-9: the discriminant f² - 4eg is 1e-8.
    double r1 = 0;
    double r2 = 0;
    int count = -1;
    // a = 0, b = -2.5e-9, c = 2b, d = 1 + 3b: e = 1, f = 0, g = b.
    EXPECT_EQ(DerivativeRoots(0, -2.5e-9, -5e-9, 1 - 7.5e-9, r1, r2, count), -1);
    // The count is written even when the result is -1: it started at -1 and must now be 0.
    EXPECT_EQ(count, 0);
}

TEST(TBezier, SplitAtOneParameter)
{
    TBezier first;
    TBezier second;
    kArch.Split(0.5, first, second);
    TBezier left;
    TBezier right;
    kArch.SplitHalf(left, right);
    ExpectSameCurve(first, left, 1e-12);
    ExpectSameCurve(second, right, 1e-12);

    // A parameter this close to an end does not cut: one side becomes a point at that end and the
    // other is the unchanged curve.
    kArch.Split(5e-8, first, second);
    ExpectSameCurve(first, Curve(0, 0, 0, 0, 0, 0, 0, 0), 0);
    ExpectSameCurve(second, kArch, 0);
    kArch.Split(0.9999999, first, second);
    ExpectSameCurve(first, kArch, 0);
    ExpectSameCurve(second, Curve(300, 0, 300, 0, 300, 0, 300, 0), 0);

    // A curve split into itself.
    TBezier self = kArch;
    self.Split(0.25, self, second);
    ExpectNear(self.P3(), kArch.Evaluate(0.25));
    // Holds only if the source's P3 is read before self is overwritten, because the first piece
    // ends at parameter 0.25.
    ExpectNear(second.P3(), kArch.P3());

    TBezier reversed = kArch;
    reversed.Reverse();
    ExpectNear(reversed.Evaluate(0.2), kArch.Evaluate(0.8), 1e-9);
}

TEST(TBezier, SplitAtListsSortsMergesAndPlacesPieces)
{
    struct Row
    {
        std::vector<double> params;
        std::vector<double> merged;
    };
    // A value is merged by its distance from the last one kept, not from its neighbour. In row
    // four 0.30000006 joins 0.3, but 0.30000012 is 1.2e-7 from 0.3 and stays, though only 6e-8
    // from the dropped value.
    const Row rows[] = {
        {{0.5, 0.25}, {0.25, 0.5}},
        {{0.3, 0.30000005}, {0.3}},
        {{0.3, 0.30000004, 0.30000008}, {0.3}},
        {{0.3, 0.30000006, 0.30000012}, {0.3, 0.30000012}},
        {{0.75, 0.5, 0.25}, {0.25, 0.5, 0.75}},
        {{0.8, 0.2, 0.6, 0.4}, {0.2, 0.4, 0.6, 0.8}},
        {{0.1, 0.9, 0.5, 0.3, 0.7}, {0.1, 0.3, 0.5, 0.7, 0.9}},
    };
    // Already in the list before the split, so its final position shows on which side the new
    // pieces were inserted.
    const TBezier marker = Curve(-1, -1, -1, -1, -1, -1, -1, -1);
    for (const Row& row : rows) {
        // SplitAt sorts and merges the array in place and lowers count to match, so it works on a
        // copy of the row.
        std::vector<double> params = row.params;
        int count = static_cast<int>(params.size());
        std::vector<TBezier> pieces{marker};
        EXPECT_EQ(kArch.SplitAt(params.data(), count, pieces), 0);
        ASSERT_EQ(count, static_cast<int>(row.merged.size()));
        for (int i = 0; i < count; ++i)
            EXPECT_DOUBLE_EQ(params[static_cast<size_t>(i)], row.merged[static_cast<size_t>(i)]);
        // n cuts give n + 1 pieces, plus the marker.
        ASSERT_EQ(pieces.size(), row.merged.size() + 2);
        // Fewer than four values append after what was there; four or more go in front.
        const bool front = count >= 4;
        const size_t first = front ? 0 : 1;
        ExpectSameCurve(pieces[front ? pieces.size() - 1 : 0], marker, 0);
        std::vector<double> ends = row.merged;
        ends.push_back(1);
        double start = 0;
        for (size_t i = 0; i < ends.size(); ++i) {
            const TBezier& piece = pieces[first + i];
            ExpectNear(piece.P0(), kArch.Evaluate(start), 1e-6);
            ExpectNear(piece.P3(), kArch.Evaluate(ends[i]), 1e-6);
            // Matching ends alone would accept a piece of the wrong shape, so the middle is
            // checked as well.
            ExpectNear(piece.Evaluate(0.5), kArch.Evaluate((start + ends[i]) / 2), 1e-6);
            start = ends[i];
        }
    }
    int none = 0;
    std::vector<TBezier> pieces;
    EXPECT_EQ(kArch.SplitAt(nullptr, none, pieces), 0);
    EXPECT_TRUE(pieces.empty());
}

TEST(TBezier, SplitMonotone)
{
    // Starts non-empty to show that SplitMonotone replaces the list's contents, where SplitAt
    // keeps them. An already monotone curve leaves the list empty rather than holding the curve
    // itself.
    std::vector<TBezier> pieces{kArch};
    int count = -1;
    // Four slots suffice: the derivative of a cubic is quadratic, so x and y have at most two
    // extrema each.
    double params[4] = {-1, -1, -1, -1};
    const TBezier monotone = Curve(0, 0, 1, 1, 2, 2, 3, 3);
    EXPECT_EQ(monotone.SplitMonotone(pieces, &count, params), 0);
    EXPECT_TRUE(pieces.empty());
    EXPECT_EQ(count, 0);
    EXPECT_EQ(params[0], -1);

    kArch.SplitMonotone(pieces, &count, params);
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(params[0], 0.5);
    EXPECT_EQ(pieces.size(), 2u);

    // x and y extrema at the same parameter 0.5: one split, not two.
    const TBezier both = Curve(0, 0, 100, 100, 100, 100, 0, 0);
    both.SplitMonotone(pieces, &count, params);
    EXPECT_EQ(count, 1);
    EXPECT_DOUBLE_EQ(params[0], 0.5);
    both.SplitMonotone(pieces, nullptr, nullptr);
    EXPECT_EQ(pieces.size(), 2u);

    // An S: x monotone, y extrema at two parameters.
    const TBezier s = Curve(0, 0, 100, 100, 200, -100, 300, 0);
    // y' = 300(6t² - 6t + 1) vanishes near 0.211 and 0.789. The parameters come back ascending,
    // unlike the roots from DerivativeRoots.
    s.SplitMonotone(pieces, &count, params);
    EXPECT_EQ(count, 2);
    EXPECT_LT(params[0], params[1]);
    EXPECT_EQ(pieces.size(), 3u);
}

TEST(TBezier, SShapeAndComparators)
{
    // The legs (1, 1), (1, -2), (1, 1) turn one way and then the other; in the next case both
    // turns go the same way.
    EXPECT_TRUE(Curve(0, 0, 1, 1, 2, -1, 3, 0).IsSShaped());
    EXPECT_FALSE(Curve(0, 0, 1, 1, 2, 1, 3, 0).IsSShaped());
    EXPECT_FALSE(Curve(0, 0, 0, 0, 2, -1, 3, 0).IsSShaped()) << "P1 on P0";
    EXPECT_TRUE(Curve(0, 0, 1, 1, 2, 2, 3, 0).IsSShaped())
        << "a straight turn then a bend counts as a change";

    const double a = 0.1;
    const double near = 0.10000005;
    const double far = 0.1000002;
    EXPECT_EQ(CompareDoubles(&a, &near), 0);
    EXPECT_EQ(CompareDoubles(&a, &far), -1);
    EXPECT_EQ(CompareDoubles(&far, &a), 1);
    // The first elements would order the pairs the other way, so -1 shows that only the second
    // ones count.
    const double pairA[2] = {9, 0.1};
    const double pairB[2] = {-9, 0.1000002};
    EXPECT_EQ(CompareSecondDoubles(pairA, pairB), -1);
}

TEST(TBezier, ParameterOfPoint)
{
    double t = -1;
    EXPECT_EQ(kArch.ParameterOfPoint(t, kArch.Evaluate(0), 0, 1, 1e-9), 0);
    EXPECT_EQ(t, 0);
    EXPECT_EQ(kArch.ParameterOfPoint(t, kArch.Evaluate(1), 0, 1, 1e-9), 0);
    EXPECT_EQ(t, 1);
    EXPECT_EQ(kArch.ParameterOfPoint(t, kArch.Evaluate(0.3), 0, 1, 1e-9), 0);
    EXPECT_NEAR(t, 0.3, 1e-6);
}

TEST(TIntervalBezier, BoxOfItsControlPointsAndACloneOfTheBox)
{
    const TIntervalBezier empty;
    EXPECT_EQ(empty.Left(), std::numeric_limits<double>::max());
    const TIntervalBezier piece({0, 0}, {100, 100}, {200, 100}, {300, -5}, 0.25, 0.5, 3);
    EXPECT_EQ(piece.Left(), 0);
    EXPECT_EQ(piece.Top(), -5);
    EXPECT_EQ(piece.Bottom(), 100) << "the control points' box, not the curve's";
    EXPECT_EQ(piece.T0(), 0.25);
    EXPECT_EQ(piece.Index(), 3);
    EXPECT_EQ(piece.Marked(), 0);
    // TIntervalBezier reports the class record of TLimits, so class info cannot tell the two
    // apart; only dynamic_cast can.
    EXPECT_EQ(piece.GetClassInfo(), TLimits::GetThisClass());
    // Clone yields a plain TLimits owned by the caller: the box survives, but the curve,
    // parameters and index do not. Assignment, tested below, keeps them.
    const std::unique_ptr<TElementGeom> clone(piece.Clone());
    EXPECT_EQ(clone->GetClassInfo(), TLimits::GetThisClass());
    EXPECT_EQ(dynamic_cast<TIntervalBezier*>(clone.get()), nullptr);
    EXPECT_EQ(static_cast<TLimits*>(clone.get())->Bottom(), 100);
    TIntervalBezier copy;
    copy = piece;
    EXPECT_EQ(copy.T0(), 0.25);
    ExpectNear(copy.Curve().P3(), {300, -5});
}

} // namespace
