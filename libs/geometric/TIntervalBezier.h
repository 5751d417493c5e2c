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

    // The halves at the piece's own parameter 0.5: first over [T0, m] with index
    // 2·Index + 1, second over [m, T1] with 2·Index; both unmarked.
    void Halve(TIntervalBezier& first, TIntervalBezier& second) const;
    // The parent parameters where the chords (P0 → P3) of the two pieces cross,
    // ends matched first; -1 for a side without a crossing.
    void IntersectChords(const TIntervalBezier& other, double& tThis, double& tOther) const;
    // The parent parameters that correspond at the start ends (atStart non-zero)
    // or finish ends of two pieces running along each other, with the squared
    // gap: an end on the other chord, else a scan of perpendiculars in steps of
    // 0.01 from that end. 0, or -1 with every output -1.
    int MatchEnd(const TIntervalBezier& other, double& tThis, double& tOther, int atStart,
                 double& squaredDistance) const;

    TBezier Curve() const { return TBezier(m_p0, m_p1, m_p2, m_p3); }
    const TPoint& P0() const { return m_p0; }
    const TPoint& P1() const { return m_p1; }
    const TPoint& P2() const { return m_p2; }
    const TPoint& P3() const { return m_p3; }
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
