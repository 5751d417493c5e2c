#pragma once
// A straight line in parametric form: P(t) = origin + t · direction. t = 0 is
// the origin and t = 1 the origin plus the direction, whose length is the
// parameter scale (it is not normalised). The setters accept a degenerate
// direction (both components within 1e-7 of 0) and report it with -1.
//
// Not NLine (libs/utilities, the implicit line of the rasterizers) nor the grid
// lines: each family keeps its own rules.

#include "libs/geometric/TElementGeom.h"

class TSegment;
class TRectangle;
class TLimits;

class TRecta : public TElementGeom
{
    N_DECLARE_CLASSINFO(TRecta)
public:
    // Origin and direction 0; every user sets them before use.
    TRecta();
    TRecta(const TRecta& other);
    // The line a·x + b·y + c = 0 (a and b must not both be 0).
    TRecta(double a, double b, double c);
    TRecta& operator=(const TRecta& other);
    ~TRecta() override;

    int Set(double x0, double y0, double dx, double dy);
    int SetFromPoints(const TPoint& p, const TPoint& q);
    int SetFromPointAndDirection(const TPoint& p, const TPoint& v);

    TRecta* Clone() const override;
    // Origin and P(1) transformed as points; always 0.
    int Transform(const TMatrix& m) override;
    // 2: the origin (kind 0) and P(1) (kind 4).
    int GetPathPoints(TPathPoint* out) const override;

    // Moved by distance along the unit normal (dy, -dx); always 0.
    int GetParallel(double distance, TRecta& out) const;
    int GetParallelThrough(const TPoint& p, TRecta& out) const;
    // Through p with direction (dy, -dx) when clockwise, else (-dy, dx); always 0.
    int GetPerpendicular(const TPoint& p, int clockwise, TRecta& out) const;
    // To the infinite line (to the origin for a degenerate line).
    double SquaredDistance(const TPoint& p) const;
    // The parameter of p's projection; 0 for a degenerate line.
    double ProjectParameter(const TPoint& p) const;
    // 1 with the crossing's parameters on this line (t) and on o (u); 0 when parallel.
    int IntersectParameters(const TRecta& o, double& t, double& u) const;
    int Intersect(const TRecta& o, TPoint& p) const;
    // |dy · o.dx - dx · o.dy| <= 1e-7.
    int IsParallel(const TRecta& o) const;
    // Parallel, and o's origin lies on this line.
    int IsCoincident(const TRecta& o) const;
    // 1 with the parameter of (px, py) when that point lies on the line.
    int ParameterOf(double px, double py, double& t) const;
    // dx and dy of the same sign, or both zero.
    int HasPositiveSlope() const;
    TSegment GetSegment(double t0, double t1) const;
    int GetSegment(double t0, double t1, TSegment& out) const;
    // 1 with the parameter interval of the line inside r. A line through two
    // opposite corners crosses four edges and gives 0.
    int ClipToRectangle(const TRectangle& r, double& t0, double& t1) const;
    // 1 with the parameters where the line crosses the lines through l's edges
    // (top and bottom, or left and right for a horizontal line).
    int ClipToLimits(const TLimits& l, double& t0, double& t1) const;

    TPoint Origin() const { return {m_x0, m_y0}; }
    TPoint Direction() const { return {m_dx, m_dy}; }
    // P(1).
    TPoint End() const { return {m_x0 + m_dx, m_y0 + m_dy}; }
    TPoint PointAt(double t) const { return {m_x0 + t * m_dx, m_y0 + t * m_dy}; }
    bool IsDegenerate() const { return ::IsDegenerate(m_dx, m_dy); }

protected:
    double m_x0 = 0;
    double m_y0 = 0;
    double m_dx = 0;
    double m_dy = 0;
};

// The distance from p to a, negative when a and b are distinct and p projects
// beyond a in the direction of b.
double SignedDistanceAlongLine(const TPoint& p, const TPoint& a, const TPoint& b);
