/*
 * Checks infinite lines stored as an origin and a direction, where parameter t stands for origin +
 * t * direction, along with the runtime class records of the geometry types. Since t counts
 * direction lengths, a longer direction gives smaller parameters for the same point. Many cases
 * sit just either side of 1e-7, the limit below which directions count as degenerate or parallel.
 * Refused operations are checked to leave their outputs alone, except the setters, which store a
 * degenerate direction and merely report it.
 */
#include "libs/geometric/TRecta.h"
#include "libs/geometric/TLimits.h"
#include "libs/geometric/TSegment.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// The status of Set is dropped on purpose of use: a zero direction is still stored, which lets the
// tests below build degenerate lines through this helper.
TRecta Line(double x0, double y0, double dx, double dy)
{
    TRecta line;
    line.Set(x0, y0, dx, dy);
    return line;
}

void ExpectPoint(const TPoint& p, double x, double y)
{
    EXPECT_NEAR(p.x, x, 1e-12);
    EXPECT_NEAR(p.y, y, 1e-12);
}

TEST(TElementGeom, ClassRecordsChainToTheBase)
{
    struct Row
    {
        const NClassInfo* info;
        const char* name;
        const NClassInfo* base;
    };
    // Each record must point at its direct base, so TSegment leads to TRecta and not straight to
    // TElementGeom.
    const Row rows[] = {
        {TElementGeom::GetThisClass(), "TElementGeom", NBaseObject::GetThisClass()},
        {TRecta::GetThisClass(), "TRecta", TElementGeom::GetThisClass()},
        {TSegment::GetThisClass(), "TSegment", TRecta::GetThisClass()},
        {TRectangle::GetThisClass(), "TRectangle", TElementGeom::GetThisClass()},
        {TLimits::GetThisClass(), "TLimits", TRectangle::GetThisClass()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.info->className, row.name);
        EXPECT_EQ(row.info->schema, 0xFFFFu);
        EXPECT_EQ(row.info->createObject, nullptr);
        EXPECT_EQ(row.info->getBaseClass(), row.base);
    }
    TSegment segment({0, 0}, {1, 1});
    // GetClassInfo reports the dynamic class, while IsKindOf also accepts bases further up the
    // chain; a sibling branch such as TRectangle is rejected.
    EXPECT_EQ(segment.GetClassInfo(), TSegment::GetThisClass());
    EXPECT_TRUE(segment.IsKindOf(TRecta::GetThisClass()));
    EXPECT_FALSE(segment.IsKindOf(TRectangle::GetThisClass()));
    // Cloning through a base reference must still yield a TSegment. The caller owns the copy,
    // hence the unique_ptr.
    const std::unique_ptr<TElementGeom> clone(static_cast<const TElementGeom&>(segment).Clone());
    EXPECT_EQ(clone->GetClassInfo(), TSegment::GetThisClass());
    const std::unique_ptr<TElementGeom> limits(TLimits(1, 2, 3, 4).Clone());
    EXPECT_EQ(limits->GetClassInfo(), TLimits::GetThisClass());
}

TEST(TRecta, SettersReportDegenerateDirectionsButStoreThem)
{
    struct Row
    {
        double apart;
        int status;
    };
    for (const Row& row : {Row{5e-8, -1}, Row{1e-7, -1}, Row{2e-7, 0}, Row{0, -1}}) {
        TRecta line;
        // With 1e-7 on both axes the direction is about 1.41e-7 long and is still refused, so the
        // limit applies to each component and not to the length.
        EXPECT_EQ(line.SetFromPoints({0, 0}, {row.apart, row.apart}), row.status) << row.apart;
        EXPECT_DOUBLE_EQ(line.Direction().x, row.apart);
        EXPECT_EQ(line.Set(0, 0, row.apart, 0), row.status);
        EXPECT_EQ(line.SetFromPointAndDirection({0, 0}, {0, row.apart}), row.status);
    }
}

TEST(TRecta, FromCoefficients)
{
    struct Row
    {
        double a, b, c;
        TPoint origin, direction;
    };
    // The coefficients satisfy a*x + b*y + c = 0. When b is not zero the origin is taken at x = 0,
    // as in 1*0 + 1*2 - 2 = 0, and the direction is (1, -a/b). When b is zero the line is
    // vertical, at x = 6 / 3 = 2.
    const Row rows[] = {
        {0, 2, -4, {0, 2}, {1, 0}},
        {3, 0, -6, {2, 0}, {0, 1}},
        {1, 1, -2, {0, 2}, {1, -1}},
    };
    for (const Row& row : rows) {
        const TRecta line(row.a, row.b, row.c);
        ExpectPoint(line.Origin(), row.origin.x, row.origin.y);
        ExpectPoint(line.Direction(), row.direction.x, row.direction.y);
    }
}

TEST(TRecta, CrossingsAtTheParallelBoundary)
{
    const TRecta horizontal = Line(0, 0, 1, 0);
    TPoint p{99, 99};
    double t = 7;
    double u = 7;
    // Cross product 1e-7: parallel, outputs untouched.
    EXPECT_EQ(horizontal.Intersect(Line(0, 1, 1, 1e-7), p), 0);
    EXPECT_EQ(horizontal.IntersectParameters(Line(0, 1, 1, 1e-7), t, u), 0);
    ExpectPoint(p, 99, 99);
    EXPECT_EQ(t, 7);
    EXPECT_EQ(u, 7);
    EXPECT_EQ(horizontal.IsParallel(Line(0, 1, 1, 1e-7)), 1);
    // 1.1e-7: they cross.
    EXPECT_EQ(horizontal.Intersect(Line(0, 1, 1, 1.1e-7), p), 1);
    EXPECT_EQ(horizontal.IsParallel(Line(0, 1, 1, 1.1e-7)), 0);

    // The lines meet at (1, 0), halfway along either direction vector of length 2, so both
    // parameters are 0.5 rather than the distance 1.
    EXPECT_EQ(Line(0, 0, 2, 0).IntersectParameters(Line(1, -1, 0, 2), t, u), 1);
    EXPECT_DOUBLE_EQ(t, 0.5);
    EXPECT_DOUBLE_EQ(u, 0.5);
}

TEST(TRecta, ParallelsPerpendicularsAndDistances)
{
    TRecta out;
    // The flag picks the side: 1 turns (dx, dy) into (dy, -dx), and 0 turns it into (-dy, dx).
    Line(2, 3, 1, 0).GetPerpendicular({2, 3}, 1, out);
    ExpectPoint(out.Origin(), 2, 3);
    ExpectPoint(out.Direction(), 0, -1);
    Line(2, 3, 1, 0).GetPerpendicular({2, 3}, 0, out);
    ExpectPoint(out.Direction(), 0, 1);

    const TRecta vertical = Line(0, 0, 0, 5);
    // A positive distance moves the line towards (dy, -dx), here +x. The shift is normalised,
    // since a direction of length 5 still moves it by exactly 2, and the direction keeps its
    // length.
    vertical.GetParallel(2, out);
    ExpectPoint(out.Origin(), 2, 0);
    ExpectPoint(out.Direction(), 0, 5);
    vertical.GetParallel(-2, out);
    ExpectPoint(out.Origin(), -2, 0);
    vertical.GetParallelThrough({7, 8}, out);
    ExpectPoint(out.Origin(), 7, 8);
    ExpectPoint(out.Direction(), 0, 5);

    // The foot of the perpendicular lies at x = 5, beyond the direction's tip at 2, and the
    // distance is still 3 squared because a line has no ends.
    EXPECT_DOUBLE_EQ(Line(0, 0, 2, 0).SquaredDistance({5, 3}), 9);
    EXPECT_DOUBLE_EQ(Line(1, 1, 0, 0).SquaredDistance({4, 5}), 25)
        << "a degenerate line measures to its origin";
    // The projection is (5*2 + 3*0) / (2*2) = 2.5. For a zero direction that division has no
    // meaning, and the result is 0.
    EXPECT_DOUBLE_EQ(Line(0, 0, 2, 0).ProjectParameter({5, 3}), 2.5);
    EXPECT_EQ(Line(0, 0, 0, 0).ProjectParameter({5, 3}), 0);
}

TEST(TRecta, ParameterOfAPoint)
{
    struct Row
    {
        TRecta line;
        TPoint p;
        int found;
        double t;
    };
    const Row rows[] = {
        {Line(1, 0, 0, 2), {1, 6}, 1, 3},        // vertical: (py - y0) / dy
        {Line(1, 0, 0, 2), {1 + 2e-7, 6}, 0, 0}, // 2e-7 off a vertical line
        {Line(1, 0, 0, 2), {1 + 5e-8, 6}, 1, 3}, // within the tolerance
        {Line(0, 1, 4, 0), {2, 1}, 1, 0.5},      // horizontal
        {Line(0, 1, 4, 0), {2, 1.5}, 0, 0},      // off a horizontal line
        {Line(0, 0, 1, 1), {3, 3}, 1, 3},        // oblique
        {Line(0, 0, 1, 1), {3, 3.000001}, 0, 0}, // oblique, off
        {Line(0, 0, 0, 0), {0, 0}, 0, 0},        // degenerate
    };
    for (const Row& row : rows) {
        // The preset -42 shows that t is written only when the point is found on the line.
        double t = -42;
        EXPECT_EQ(row.line.ParameterOf(row.p.x, row.p.y, t), row.found) << row.p.x << "," << row.p.y;
        EXPECT_DOUBLE_EQ(t, row.found ? row.t : -42);
    }
}

TEST(TRecta, CoincidenceAndSlope)
{
    // Neither the sense nor the length of the direction matters, only whether both describe the
    // same set of points.
    EXPECT_EQ(Line(0, 0, 1, 1).IsCoincident(Line(2, 2, -3, -3)), 1);
    EXPECT_EQ(Line(0, 0, 1, 1).IsCoincident(Line(2, 2.001, 1, 1)), 0);
    EXPECT_EQ(Line(0, 0, 0, 1).IsCoincident(Line(0, 5, 0, 2)), 1);
    EXPECT_EQ(Line(0, 0, 1, 0).IsCoincident(Line(5, 0, -2, 0)), 1);
    EXPECT_EQ(Line(0, 0, 1, 0).IsCoincident(Line(5, 1, -2, 0)), 0);
    EXPECT_EQ(Line(0, 0, 0, 0).IsCoincident(Line(0, 0, 0, 0)), 0)
        << "a degenerate line coincides with nothing";

    EXPECT_EQ(Line(0, 0, 1, 2).HasPositiveSlope(), 1);
    EXPECT_EQ(Line(0, 0, -1, -2).HasPositiveSlope(), 1);
    EXPECT_EQ(Line(0, 0, 1, -2).HasPositiveSlope(), 0);
    // A horizontal line is not positive, yet a degenerate one is, so code branching on this result
    // treats the two differently.
    EXPECT_EQ(Line(0, 0, 1, 0).HasPositiveSlope(), 0);
    EXPECT_EQ(Line(0, 0, 0, 0).HasPositiveSlope(), 1);
}

TEST(TRecta, PathPointsTransformAndSegments)
{
    const TRecta line = Line(1, 2, 3, 4);
    // Passing null asks only for the number of points, so a caller can size its buffer first.
    EXPECT_EQ(line.GetPathPoints(nullptr), 2);
    int count = 0;
    // The array belongs to the caller and must be released with delete[], which the array form of
    // unique_ptr does.
    const std::unique_ptr<TPathPoint[]> points(line.NewPathPoints(count));
    ASSERT_EQ(count, 2);
    EXPECT_EQ(points[0].flags, 0);
    EXPECT_EQ(points[1].flags, 4);
    ExpectPoint({points[1].x, points[1].y}, 4, 6);

    TRecta moved = line;
    TMatrix scale;
    scale.SetScale(0, 0, 2, 3);
    // The origin maps as a point and the direction as a vector: (1, 2) becomes (2, 6) and (3, 4)
    // becomes (6, 12).
    EXPECT_EQ(moved.Transform(scale), 0);
    ExpectPoint(moved.Origin(), 2, 6);
    ExpectPoint(moved.Direction(), 6, 12);
    EXPECT_EQ(moved.InverseTransform(scale), 0);
    ExpectPoint(moved.Origin(), 1, 2);
    TMatrix singular{1, 2, 2, 4, 0, 0};
    // A matrix without an inverse is reported before anything is changed, so the line keeps its
    // previous values.
    EXPECT_EQ(moved.InverseTransform(singular), -1);
    ExpectPoint(moved.Origin(), 1, 2);
    ExpectPoint(moved.Direction(), 3, 4);

    // The arguments are line parameters: t = 1 gives (1 + 3, 2 + 4) and t = 2 gives (1 + 6, 2 +
    // 8).
    const TSegment piece = line.GetSegment(1, 2);
    ExpectPoint(piece.Start(), 4, 6);
    ExpectPoint(piece.End(), 7, 10);
}

TEST(TRecta, SignedDistanceAlongLine)
{
    // The size is the full distance from the point to a, 5 for (3, 4), and not its projection of
    // 3. The sign turns negative when the point projects beyond a on the side the third argument
    // indicates.
    EXPECT_DOUBLE_EQ(SignedDistanceAlongLine({3, 4}, {0, 0}, {1, 0}), -5);
    EXPECT_DOUBLE_EQ(SignedDistanceAlongLine({3, 4}, {0, 0}, {-1, 0}), 5);
    EXPECT_DOUBLE_EQ(SignedDistanceAlongLine({3, 4}, {0, 0}, {0, 0}), 5);
    EXPECT_DOUBLE_EQ(SignedDistanceAlongLine({0, 4}, {0, 0}, {1, 0}), 4) << "projection 0 is not beyond a";
}

TEST(TRecta, ClipToRectangleAndLimits)
{
    const TRectangle box(0, 0, 10, 10);
    double t0 = -1;
    double t1 = -1;
    EXPECT_EQ(Line(0, 5, 1, 0).ClipToRectangle(box, t0, t1), 1);
    EXPECT_DOUBLE_EQ(t0, 0);
    EXPECT_DOUBLE_EQ(t1, 10);
    // x reaches 0 at t = 5/2 and 10 at t = 15/2, where y is 4.5 and 9.5, so both crossings lie on
    // the vertical sides.
    EXPECT_EQ(Line(-5, 2, 2, 1).ClipToRectangle(box, t0, t1), 1);
    EXPECT_DOUBLE_EQ(t0, 2.5);
    EXPECT_DOUBLE_EQ(t1, 7.5);
    // Along an edge: the coincident branch.
    EXPECT_EQ(Line(0, 3, 0, 1).ClipToRectangle(box, t0, t1), 1);
    EXPECT_DOUBLE_EQ(t0, -3);
    EXPECT_DOUBLE_EQ(t1, 7);
    // Here y = 3 - t, so the far edge y = 10 comes first at t = -7. The results are ordered by t
    // and not by coordinate.
    EXPECT_EQ(Line(10, 3, 0, -1).ClipToRectangle(box, t0, t1), 1);
    EXPECT_DOUBLE_EQ(t0, -7);
    EXPECT_DOUBLE_EQ(t1, 3);
    // Through two opposite corners: four crossings, refused; a miss too. Outputs untouched.
    t0 = t1 = -1;
    EXPECT_EQ(Line(-1, -1, 1, 1).ClipToRectangle(box, t0, t1), 0);
    EXPECT_EQ(Line(0, 20, 1, 0).ClipToRectangle(box, t0, t1), 0);
    EXPECT_EQ(t0, -1);
    EXPECT_EQ(t1, -1);

    const TLimits limits(0, 0, 10, 10);
    // For a vertical line only the y range is used, so x = 50 does not matter and t runs from 0 to
    // 10.
    EXPECT_EQ(Line(50, 0, 0, 1).ClipToLimits(limits, t0, t1), 1) << "a vertical line outside still crosses";
    EXPECT_DOUBLE_EQ(t0, 0);
    EXPECT_DOUBLE_EQ(t1, 10);
    EXPECT_EQ(Line(0, 4, 2, 0).ClipToLimits(limits, t0, t1), 1);
    EXPECT_DOUBLE_EQ(t0, 0);
    EXPECT_DOUBLE_EQ(t1, 5);
    // The diagonal through two corners, which ClipToRectangle refuses, is accepted here.
    EXPECT_EQ(Line(0, 0, 1, 1).ClipToLimits(limits, t0, t1), 1);
    EXPECT_DOUBLE_EQ(t0, 0);
    EXPECT_DOUBLE_EQ(t1, 10);
    EXPECT_EQ(Line(0, 10, 1, -1).ClipToLimits(limits, t0, t1), 1) << "negative slope: A is the lower x";
    EXPECT_DOUBLE_EQ(t0, 0);
    EXPECT_DOUBLE_EQ(t1, 10);
    t0 = t1 = -1;
    EXPECT_EQ(Line(0, 0, 0, 0).ClipToLimits(limits, t0, t1), 0);
    EXPECT_EQ(t0, -1);
}

} // namespace
