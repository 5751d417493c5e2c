/*
 * Checks an affine matrix type: building, composing, inverting, scaling lengths, recognising
 * simple transforms and splitting one into angles. The expected values fix the convention that a
 * point maps to x' = a*x + c*y + e and y' = b*x + d*y + f, so e and f hold the translation.
 * Several tests reuse one matrix or one set of output variables across calls, so the order of
 * their statements matters. Outputs are often preset to -9 or -1 so that a value left alone can be
 * told from a written one.
 */
#include "libs/geometric/TMatrix.h"
#include "libs/geometric/GeomAngles.h"
#include "libs/geometric/TRectangle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

// The tolerance is absolute and absorbs rounding from sines, tangents and divisions. EXPECT_NEAR
// is non-fatal, so one call can report several wrong coefficients.
void ExpectMatrix(const TMatrix& m, const TMatrix& expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(m.a, expected.a, tolerance);
    EXPECT_NEAR(m.b, expected.b, tolerance);
    EXPECT_NEAR(m.c, expected.c, tolerance);
    EXPECT_NEAR(m.d, expected.d, tolerance);
    EXPECT_NEAR(m.e, expected.e, tolerance);
    EXPECT_NEAR(m.f, expected.f, tolerance);
}

TEST(TMatrix, Builders)
{
    TMatrix m;
    ExpectMatrix(m, {1, 0, 0, 1, 0, 0});
    const double quarter = std::numbers::pi / 2;
    m.SetRotation(10, 0, &quarter);
    TPoint p{11, 0};
    m.TransformPoint(p);
    EXPECT_NEAR(p.x, 10, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);

    // The centre of a scale stays fixed, so e = 4 * (1 - 2) = -4 and f = 6 * (1 - 3) = -12.
    m.SetScale(4, 6, 2, 3);
    ExpectMatrix(m, {2, 0, 0, 3, -4, -12});
    const double ax = 0.25;
    const double ay = -0.5;
    // The point (2, 3) must stay in place: its x gains tan(ax) * 3 from the skew, which e takes
    // away again, and f does the same for tan(ay) * 2.
    m.SetSkew(2, 3, &ax, &ay);
    ExpectMatrix(m, {1, std::tan(ay), std::tan(ax), 1, -std::tan(ax) * 3, -std::tan(ay) * 2});
    m.SetAxes({5, 6}, {1, 2}, {3, 4});
    ExpectMatrix(m, {1, 2, 3, 4, 5, 6});
    // Width 10 becomes 20 and height 20 becomes 10, hence the factors 2 and 0.5. The source corner
    // is the origin, so e and f equal the target corner.
    m.SetRectToRect(TRectangle(0, 0, 10, 20), TRectangle(5, 5, 25, 15));
    ExpectMatrix(m, {2, 0, 0, 0.5, 5, 5});
    const TMatrix before = m;
    m.SetRectToRect(TRectangle(0, 0, 10, 0), TRectangle(0, 0, 1, 1));
    EXPECT_TRUE(m == before) << "a zero-height source leaves the matrix";
    // A width of 1e-8 is refused like a zero one; the factor would be 1 / 1e-8 = 1e8.
    m.SetRectToRect(0, 0, 1e-8, 10, 0, 0, 1, 1);
    EXPECT_TRUE(m == before);
}

TEST(TMatrix, AlgebraAndInversion)
{
    TMatrix translate{1, 0, 0, 1, 1, 0};
    TMatrix scale{2, 0, 0, 2, 0, 0};
    TMatrix out;
    // The argument acts first and the receiver second: (0, 0) moves to (1, 0) and is then doubled
    // to (2, 0). The opposite order would give (1, 0).
    scale.Multiply(out, translate);
    TPoint p{0, 0};
    out.TransformPoint(p);
    EXPECT_DOUBLE_EQ(p.x, 2);
    EXPECT_DOUBLE_EQ(p.y, 0);
    TMatrix inPlace = scale;
    inPlace *= translate;
    EXPECT_TRUE(inPlace == out);
    // A plain number scales the translation too: e drops from 2 to 1 along with a and d.
    inPlace *= 0.5;
    ExpectMatrix(inPlace, {1, 0, 0, 1, 1, 0});
    ExpectMatrix(translate + scale, {3, 0, 0, 3, 1, 0});

    TMatrix singular{1, 2, 2, 4, 0, 0};
    EXPECT_EQ(singular.Invert(), -1);
    EXPECT_TRUE(singular == (TMatrix{1, 2, 2, 4, 0, 0}));
    // The determinant is 1e-7, not zero, and still counts as singular.
    TMatrix nearlySingular{1, 0, 0, 1e-7, 0, 0};
    EXPECT_EQ(nearlySingular.Invert(), -1);
    TMatrix m{2, 0, 0, 4, 2, 4};
    EXPECT_EQ(m.Invert(), 0);
    ExpectMatrix(m, {0.5, 0, 0, 0.25, -1, -1});

    // Inverse application undoes the forward one.
    const TMatrix general{2, 1, -1, 3, 5, -7};
    TPoint q{3, 4};
    general.TransformPoint(q);
    general.InverseTransformPoint(q);
    EXPECT_NEAR(q.x, 3, 1e-12);
    EXPECT_NEAR(q.y, 4, 1e-12);
    // Vectors skip e and f: x = 2*1 - 1*1 = 1 and y = 1*1 + 3*1 = 4.
    TPoint v{1, 1};
    general.TransformVector(v);
    EXPECT_DOUBLE_EQ(v.x, 1);
    EXPECT_DOUBLE_EQ(v.y, 4);
    general.InverseTransformVector(v);
    EXPECT_NEAR(v.x, 1, 1e-12);
    EXPECT_NEAR(v.y, 1, 1e-12);
}

TEST(TMatrix, Lengths)
{
    // The translation of 7 must not show up in any row, because lengths only scale.
    const TMatrix scale{2, 0, 0, 3, 7, 7};
    struct Row
    {
        // The length is replaced in place, and the return value is 1 when the result is negative,
        // 0 otherwise, zero included.
        int (TMatrix::*op)(double&) const;
        double in, out;
        int negative;
    };
    const Row rows[] = {
        {&TMatrix::TransformLengthX, -3, -6, 1},      {&TMatrix::TransformLengthX, 3, 6, 0},
        {&TMatrix::TransformLengthY, 2, 6, 0},        {&TMatrix::TransformLengthY, -2, -6, 1},
        {&TMatrix::InverseTransformLengthX, 4, 2, 0}, {&TMatrix::InverseTransformLengthY, -6, -2, 1},
        {&TMatrix::TransformLengthX, 0, 0, 0},
    };
    for (const Row& row : rows) {
        double len = row.in;
        EXPECT_EQ((scale.*row.op)(len), row.negative) << row.in;
        EXPECT_NEAR(len, row.out, 1e-12) << row.in;
    }
}

TEST(TMatrix, Recognisers)
{
    double tx = -9;
    double ty = -9;
    EXPECT_EQ(TMatrix{}.IsTranslation(tx, ty), 0);
    EXPECT_EQ((TMatrix{1, 0, 0, 1, 3, 0}).IsTranslation(tx, ty), 1);
    EXPECT_EQ(tx, 3);
    EXPECT_EQ(ty, 0);
    tx = -9;
    EXPECT_EQ((TMatrix{2, 0, 0, 1, 3, 0}).IsTranslation(tx, ty), 0);
    EXPECT_EQ(tx, -9) << "nothing written when the matrix is not a translation";

    TMatrix m;
    m.SetScale(4, 6, 2, 3);
    double cx = -9;
    double cy = -9;
    double sx = -9;
    double sy = -9;
    // The centre is recovered from the translation: cx = -4 / (1 - 2) = 4 and cy = -12 / (1 - 3) =
    // 6.
    EXPECT_EQ(m.IsScale(cx, cy, sx, sy), 1);
    EXPECT_DOUBLE_EQ(sx, 2);
    EXPECT_DOUBLE_EQ(sy, 3);
    EXPECT_DOUBLE_EQ(cx, 4);
    EXPECT_DOUBLE_EQ(cy, 6);
    // Unlike IsTranslation, a refusal here still overwrites the outputs, so callers can't rely on
    // their old values surviving.
    EXPECT_EQ((TMatrix{1, 0, 0, 1, 5, 5}).IsScale(cx, cy, sx, sy), 0);
    EXPECT_EQ(sx, 1);
    EXPECT_EQ(sy, 1);
    EXPECT_EQ(cx, 0);

    const double quarter = kQuarterTurn;
    m.SetRotation(10, 0, &quarter);
    double angle = -9;
    EXPECT_EQ(m.IsRotation(cx, cy, angle), 1);
    EXPECT_NEAR(angle, 1.5707963, 1e-7);
    EXPECT_NEAR(cx, 10, 1e-9);
    EXPECT_NEAR(cy, 0, 1e-9);
    EXPECT_EQ(TMatrix{}.IsRotation(cx, cy, angle), 0);
    EXPECT_EQ((TMatrix{1, 0, 0, 1, 4, 4}).IsRotation(cx, cy, angle), 0) << "a translation is no rotation";

    const double ax = 0.3;
    const double ay = 0.2;
    m.SetSkew(5, 7, &ax, &ay);
    double kx = -9;
    double ky = -9;
    EXPECT_EQ(m.IsSkew(cx, cy, kx, ky), 1);
    EXPECT_NEAR(kx, 0.3, 1e-12);
    EXPECT_NEAR(ky, 0.2, 1e-12);
    EXPECT_NEAR(cx, 5, 1e-12);
    EXPECT_NEAR(cy, 7, 1e-12);
    EXPECT_EQ(TMatrix{}.IsSkew(cx, cy, kx, ky), 0);

    // The angles reach all four quadrants, so the sine and cosine take both signs.
    for (double a : {0.0, 0.3, 1.0, 2.5, 4.0, 6.0}) {
        m.SetRotation(1, 2, &a);
        EXPECT_EQ(m.IsConformal(), 1) << a;
        m *= 3.0;
        EXPECT_EQ(m.IsConformal(), 1) << "uniform scale " << a;
    }
    // Conformal means a rotation with a uniform, non-zero scale: a mirror flips orientation,
    // unequal factors distort angles, and a zero factor flattens the plane.
    EXPECT_EQ((TMatrix{1, 0, 0, -1, 0, 0}).IsConformal(), 0) << "a mirror";
    EXPECT_EQ((TMatrix{2, 0, 0, 3, 0, 0}).IsConformal(), 0);
    EXPECT_EQ((TMatrix{1, 0, 0, 0, 0, 0}).IsConformal(), 0);
}

TEST(TMatrix, DecomposeGivesAnglesAndTheTransform)
{
    const double size[2] = {100, 50};
    struct Row
    {
        const char* what;
        TMatrix m;
        double angle1, angle2, angle3;
    };
    const double thirty = 30 / kDegreesPerRadian;
    TMatrix rotation;
    rotation.SetRotation(0, 0, &thirty);
    const double skewX = 20 / kDegreesPerRadian;
    const double none = 0;
    TMatrix skew;
    skew.SetSkew(0, 0, &skewX, &none);
    const Row rows[] = {
        {"identity", TMatrix{}, 0, 0, 0},
        {"rotation by 30 degrees", rotation, 30, 0, 0},
        {"scale", TMatrix{2, 0, 0, 3, 1, 1}, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        TMatrix out;
        double a1 = -1;
        double a2 = -1;
        double a3 = -1;
        // Angles come back in degrees although the matrices are built from radians.
        row.m.Decompose(out, a1, a2, a3, size, 0.01);
        EXPECT_NEAR(a1, row.angle1, 1e-6);
        EXPECT_NEAR(a2, row.angle2, 1e-6);
        EXPECT_NEAR(a3, row.angle3, 1e-6);
        EXPECT_TRUE(out == row.m);
    }
    TMatrix out;
    double a1 = 0;
    double a2 = 0;
    double a3 = 0;
    skew.Decompose(out, a1, a2, a3, size, 0.01);
    EXPECT_TRUE(out == skew);
    EXPECT_NEAR(a2, -20, 1e-6) << "the y axis leans by the skew angle";
    EXPECT_NEAR(a3, 0, 1e-6);
}

} // namespace
