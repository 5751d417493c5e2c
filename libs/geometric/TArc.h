#pragma once
// A circular arc: centre, radius, a start angle and a signed sweep (positive
// from +x towards +y). The point at angle a is centre + radius (cos a, sin a);
// the end point lies at NormalizeAngle(start + sweep). An arc cannot be
// transformed and has no path points.
//
// The empty full circle (centre 0, radius 0, sweep 6.2831853072, start 0) is
// what the three-point constructor gives for points that define no arc.

#include "libs/geometric/TAngle.h"
#include "libs/geometric/TElementGeom.h"

class TArc : public TElementGeom
{
    N_DECLARE_CLASSINFO(TArc)
public:
    // The empty full circle.
    TArc();
    TArc(const TArc& other);
    // The four values exactly as given (angles not normalised).
    TArc(const TPoint& center, double radius, const TAngle& sweep, const TAngle& start);
    // From a through b to c; the empty full circle when they define no arc.
    TArc(const TPoint& a, const TPoint& b, const TPoint& c);
    TArc& operator=(const TArc& other);
    ~TArc() override;

    TArc* Clone() const override;
    // -1: nothing changes.
    int Transform(const TMatrix& m) override;
    // 0: nothing written.
    int GetPathPoints(TPathPoint* out) const override;

    // False when two points coincide, the three are collinear, or two of them
    // lie at the same angle from the centre (centre, radius and start may then
    // already be replaced).
    bool SetThroughPoints(const TPoint& a, const TPoint& b, const TPoint& c);
    // Radius or sweep within 1e-7 of 0.
    bool IsEmpty() const;
    TPoint& GetStartPoint(TPoint& out) const;
    TPoint& GetEndPoint(TPoint& out) const;

    const TPoint& Center() const { return m_center; }
    double Radius() const { return m_radius; }
    double Sweep() const { return m_sweep.Value(); }
    double Start() const { return m_start.Value(); }

private:
    TPoint m_center;
    double m_radius = 0;
    TAngle m_sweep{kAnglePeriod};
    TAngle m_start = kAngle0;
};
