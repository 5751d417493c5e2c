#pragma once
// The tolerance rules every primitive of the geometric library follows, and
// its angle constants. Coordinates carry no unit; angles are radians.
//
// - a value is zero when |v| <= 1e-7, two values are equal when they differ by
//   at most 1e-7;
// - a vector is degenerate when both components are zero by that rule;
// - a parameter lies on a segment within [-1e-7, 1.0000001], strictly inside
//   above 1e-7 and below 0.9999999.
//
// The angle period and its fractions are ten-digit constants, not pi to full
// precision: angles normalised here match those stored by the older code.

#include <cmath>

inline constexpr double kGeomEpsilon = 1e-7;
// 0.1 mm in points: the default and lowest flattening tolerance.
inline constexpr double kDefaultTolerance = 0.2834645669291339;

inline constexpr double kAnglePeriod = 6.2831853072;
inline constexpr double kQuarterTurn = 1.5707963268;
inline constexpr double kHalfTurn = 3.1415926536;
inline constexpr double kThreeQuarterTurn = 4.7123889804;
// Degrees per radian.
inline constexpr double kDegreesPerRadian = 57.29577951308;

inline bool IsGeomZero(double v)
{
    return std::fabs(v) <= kGeomEpsilon;
}

inline bool IsGeomEqual(double a, double b)
{
    return std::fabs(a - b) <= kGeomEpsilon;
}

inline bool IsDegenerate(double dx, double dy)
{
    return IsGeomZero(dx) && IsGeomZero(dy);
}

inline bool IsOnSegmentParameter(double t)
{
    return t >= -kGeomEpsilon && t <= 1.0000001;
}

inline bool IsInsideSegmentParameter(double t)
{
    return t > kGeomEpsilon && t < 0.9999999;
}
