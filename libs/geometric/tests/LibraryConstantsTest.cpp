// The library-wide constants of the geometric primitives and the curve-map kinds.
#include "libs/geometric/GeomAngles.h"
#include "libs/geometric/NCurveACV.h"
#include "libs/geometric/NCurveLUT.h"
#include "libs/geometric/NCurveMap.h"
#include "libs/geometric/TAngle.h"
#include "libs/geometric/TLimits.h"
#include "libs/geometric/TRectangle.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

// The order of the kinds is part of the check, not just their presence: index 0 is ACV and index 1
// is LUT.
TEST(LibraryConstants, CurveMapKindsAreAcvThenLut)
{
    const auto& kinds = NCurveMap::GetKinds();
    ASSERT_EQ(kinds.size(), 2u);
    EXPECT_EQ(kinds[0], NCurveACV::GetThisClass());
    EXPECT_EQ(kinds[1], NCurveLUT::GetThisClass());
    for (const NClassInfo* kind : kinds) {
        // The created object belongs to the caller, so the unique_ptr releases it at the end of
        // each pass.
        const std::unique_ptr<NBaseObject> made(kind->CreateObject());
        ASSERT_NE(made, nullptr);
        EXPECT_TRUE(made->IsKindOf(NCurveMap::GetThisClass()));
    }
}

TEST(LibraryConstants, AnglesAreNormalised)
{
    const struct
    {
        TAngle angle;
        double value;
    } rows[] = {
        {kAngle0, 0.0}, {kAngle90, 1.5707963268}, {kAngle180, 3.1415926536}, {kAngle270, 4.7123889804}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        // Compared exactly, so the constants must equal these ten-decimal values. A full-precision
        // pi / 2 would fail here.
        EXPECT_EQ(row.angle.Value(), row.value);
        // Normalising must leave the constants bit for bit as they are, including 0.
        EXPECT_EQ(NormalizeAngle(row.angle.Value()), row.angle.Value());
        EXPECT_EQ(TAngle(row.value, 1).Value(), row.value);
    }
}

TEST(LibraryConstants, WholePlaneAndInvertedRectangles)
{
    // Both classes are read through TRectangle pointers, so one loop checks the same four bounds
    // for each.
    const TRectangle* wholes[] = {&TRectangle::Unbounded(), &TLimits::Unbounded()};
    for (const TRectangle* r : wholes) {
        EXPECT_EQ(r->Left(), -DBL_MAX);
        EXPECT_EQ(r->Top(), -DBL_MAX);
        EXPECT_EQ(r->Right(), DBL_MAX);
        EXPECT_EQ(r->Bottom(), DBL_MAX);
    }
    // The empty rectangle is inverted: its left and top are the largest double and its right and
    // bottom the most negative, so left lies beyond right.
    const TRectangle* empties[] = {&TRectangle::Empty(), &TLimits::Empty()};
    for (const TRectangle* r : empties) {
        EXPECT_EQ(r->Left(), DBL_MAX);
        EXPECT_EQ(r->Top(), DBL_MAX);
        EXPECT_EQ(r->Right(), -DBL_MAX);
        EXPECT_EQ(r->Bottom(), -DBL_MAX);
    }
    // The bounds above are the same for both classes, so only the class info shows that each
    // constant has its own type.
    EXPECT_EQ(TLimits::Empty().GetClassInfo(), TLimits::GetThisClass());
    EXPECT_EQ(TRectangle::Unbounded().GetClassInfo(), TRectangle::GetThisClass());
}
