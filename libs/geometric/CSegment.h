#pragma once
// A segment of the grid models: a CLine with its end points and bounds. Only
// SetFromPoints sets the end points; the other setters change the line alone.
//
// Crossing codes: 0 inside the bounds, -32768 (kCrossOutside) a crossing
// outside them, -32767 (kSameLineOtherEnds) the same line with other end
// points, 1 and 2 as for lines.

#include "libs/geometric/CLine.h"

class CSegment : public CLine
{
public:
    static constexpr int kCrossOutside = -32768;
    static constexpr int kSameLineOtherEnds = -32767;

    CSegment();
    CSegment(double x1, double y1, double x2, double y2);
    CSegment(const CSegment&) = default;
    CSegment& operator=(const CSegment&) = default;
    ~CSegment() override;

    void SetFromPoints(double x1, double y1, double x2, double y2) override;
    // The crossing with a line, limited to this segment's bounds (the point is
    // written also when it lies outside).
    int Intersect(const CLine& line, double& x, double& y) const override;
    virtual void GetEndPoints(double& x1, double& y1, double& x2, double& y2) const;
    virtual void GetBounds(double& minX, double& minY, double& maxX, double& maxY) const;
    // On the line within the tolerance and inside the bounds widened by it.
    virtual bool IsNear(double x, double y, double tolerance) const;
    virtual int IntersectSegment(const CSegment& other, double& x, double& y) const;

private:
    double m_x1 = 0;
    double m_y1 = 0;
    double m_x2 = 0;
    double m_y2 = 0;
    double m_minX = 0;
    double m_minY = 0;
    double m_maxX = 0;
    double m_maxY = 0;
};
