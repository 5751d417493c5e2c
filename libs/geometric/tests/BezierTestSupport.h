#pragma once
// Curves written out coordinate by coordinate, and point comparisons, for the
// Bezier tests.
#include "libs/geometric/TBezier.h"

#include <gtest/gtest.h>

inline TBezier Curve(double x0, double y0, double x1, double y1, double x2, double y2, double x3, double y3)
{
    return TBezier({x0, y0}, {x1, y1}, {x2, y2}, {x3, y3});
}

inline void ExpectNear(const TPoint& p, const TPoint& q, double tolerance = 1e-12)
{
    EXPECT_NEAR(p.x, q.x, tolerance);
    EXPECT_NEAR(p.y, q.y, tolerance);
}
