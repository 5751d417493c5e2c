#pragma once
// The flattened chain of a curve (TBezier::CollectPolyline) as an owner that
// frees its arrays on every path.

#include "libs/geometric/TBezier.h"

#include <memory>

struct TBezierChain
{
    std::unique_ptr<TPoint[]> points;
    std::unique_ptr<double[]> params;
    int count = 0;

    TBezierChain(const TBezier& curve, double tolerance)
    {
        TPoint* p = nullptr;
        double* t = nullptr;
        curve.CollectPolyline(tolerance, p, t, count);
        points.reset(p);
        params.reset(t);
    }
    const TPoint& operator[](int i) const { return points[static_cast<size_t>(i)]; }
    double Param(int i) const { return params[static_cast<size_t>(i)]; }
    // The chord from point i to point i + 1.
    TSegment Chord(int i) const { return TSegment((*this)[i], (*this)[i + 1]); }
};
