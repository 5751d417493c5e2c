#pragma once
// A piece of a parent curve: its own four control points, the interval [T0, T1]
// of the parent it covers and, as its TLimits box, the bounding box of its
// control points (which contains the piece). Marked and Index serve the
// intersection of two lists of pieces. Cloning through TLimits copies the box only.

#include "libs/geometric/TBezier.h"
#include "libs/geometric/TLimits.h"

#include <cstdint>

class TIntervalBezier : public TLimits
{
public:
    // No points: an empty box.
    TIntervalBezier();
    TIntervalBezier(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, double t0,
                    double t1, int index);
    TIntervalBezier(const TIntervalBezier& other);
    TIntervalBezier& operator=(const TIntervalBezier& other);
    ~TIntervalBezier() override;

    // Points, interval and index; Marked 0; the box of the control points.
    void Set(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3, double t0, double t1,
             int index);

    TBezier Curve() const { return TBezier(m_p0, m_p1, m_p2, m_p3); }
    double T0() const { return m_t0; }
    double T1() const { return m_t1; }
    int32_t Marked() const { return m_marked; }
    void SetMarked(int32_t marked) { m_marked = marked; }
    int32_t Index() const { return m_index; }

private:
    TPoint m_p0;
    TPoint m_p1;
    TPoint m_p2;
    TPoint m_p3;
    double m_t0 = 0;
    double m_t1 = 0;
    int32_t m_marked = 0;
    int32_t m_index = 0;
};
