#pragma once
// A bounding box grown point by point. A new one is empty (left = top =
// +DBL_MAX, right = bottom = -DBL_MAX), so that the first Add makes it the point.

#include "libs/geometric/TRectangle.h"

class TLimits : public TRectangle
{
    N_DECLARE_CLASSINFO(TLimits)
public:
    TLimits();
    TLimits(double left, double top, double right, double bottom);
    TLimits(const TLimits& other);
    TLimits& operator=(const TLimits& other);
    ~TLimits() override;

    static const TLimits& Empty();
    static const TLimits& Unbounded();

    TLimits* Clone() const override;
    void Add(double x, double y);
};
