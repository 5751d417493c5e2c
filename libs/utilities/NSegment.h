#pragma once
// NSegment: an NLine bounded by two end points, with their bounding box.

#include "libs/utilities/NLine.h"

class NSegment : public NLine
{
    N_DECLARE_CLASSINFO(NSegment)
public:
    NSegment();
    NSegment(double x1, double y1, double x2, double y2);
    ~NSegment() override;

    void SetPoints(double x1, double y1, double x2, double y2) override;
    // A crossing inside this segment's bounding box gives 0, outside 0x8000;
    // 1 and 2 as for lines.
    int32_t Intersect(const NLine& line, double* x, double* y) const override;

    virtual void GetEndpoints(double* x1, double* y1, double* x2, double* y2) const;
    virtual void GetBounds(double* minX, double* minY, double* maxX, double* maxY) const;
    virtual bool IsOnSegment(double x, double y, double tolerance) const;
    // 0 when the crossing lies inside both bounding boxes, else 0x8000; 2 for
    // parallel lines; on the same line 1 when both have the same end points in
    // the same order, else 0x8001.
    virtual int32_t IntersectSegment(const NSegment& other, double* x, double* y) const;

private:
    bool InBounds(double x, double y) const;

    double m_x1 = 0;
    double m_y1 = 0;
    double m_x2 = 0;
    double m_y2 = 0;
    double m_minX = 0;
    double m_minY = 0;
    double m_maxX = 0;
    double m_maxY = 0;
};
