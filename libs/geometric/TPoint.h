#pragma once
// A point or a direction vector of the geometric library.

#include "libs/geometric/GeomTolerance.h"

struct TPoint
{
    double x = 0;
    double y = 0;

    bool IsDegenerate() const { return ::IsDegenerate(x, y); }
    // Both coordinates equal within 1e-7.
    bool Matches(const TPoint& o) const { return IsGeomEqual(x, o.x) && IsGeomEqual(y, o.y); }
    double Length() const { return std::hypot(x, y); }
};

inline TPoint operator+(const TPoint& p, const TPoint& q)
{
    return {p.x + q.x, p.y + q.y};
}

inline TPoint operator-(const TPoint& p, const TPoint& q)
{
    return {p.x - q.x, p.y - q.y};
}

inline TPoint operator*(double k, const TPoint& p)
{
    return {k * p.x, k * p.y};
}
