#pragma once
// NLine: a straight line a·x + b·y + c = 0, kept together with its slope form
// y = slope·x + intercept. A slope of -1 marks a vertical line, so a line of
// true slope -1 set through the slope setters is vertical.
//
// Intersection codes: 0 the lines cross (inside the segments for the segment
// forms), 1 the same line, 2 parallel and distinct, 0x8000 crossing outside a
// segment's bounding box, 0x8001 the same line with other end points.

#include "libs/utilities/NBaseObject.h"

#include <cstdint>

class NLine : public NBaseObject
{
    N_DECLARE_CLASSINFO(NLine)
public:
    static constexpr int32_t kCross = 0;
    static constexpr int32_t kSameLine = 1;
    static constexpr int32_t kParallel = 2;
    static constexpr int32_t kCrossOutside = 0x8000;
    static constexpr int32_t kSameLineOtherEnds = 0x8001;

    NLine();
    NLine(double slope, double intercept);
    NLine(double a, double b, double c);
    NLine(double x1, double y1, double x2, double y2);
    ~NLine() override;

    virtual void SetSlopeIntercept(double slope, double intercept);
    virtual void SetCoefficients(double a, double b, double c);
    virtual void SetPoints(double x1, double y1, double x2, double y2);
    virtual void SetSlopeAndPoint(double slope, double x, double y);
    virtual double ComputeNorm();
    virtual void ComputeAngle();
    virtual void GetCoefficients(double* a, double* b, double* c) const;
    virtual double GetSlope() const;
    virtual double GetIntercept() const;
    virtual double GetAngle() const;
    virtual double XAtY(double y) const;
    virtual double YAtX(double x) const;
    virtual bool ContainsPoint(double x, double y, double tolerance) const;
    virtual int32_t Intersect(const NLine& other, double* x, double* y) const;
    virtual double AngleTo(const NLine& other) const;
    // 0 until ComputeNorm has been called.
    virtual double DistanceToPoint(double x, double y) const;
    // Moves along the direction stored by ComputeAngle.
    virtual void PointAtDistance(double x, double y, double distance, double* outX, double* outY) const;

protected:
    void ResetDerived();

    double m_a = 0;
    double m_b = 0;
    double m_c = 0;
    double m_slope = 0;
    double m_intercept = 0;
    double m_norm = 0;
    double m_angle = 0;
    double m_cosAngle = 1;
    double m_sinAngle = 0;
};

// Nearest integer, halves away from zero (2.5 gives 3, -2.5 gives -3). A value
// outside the 32-bit range, or NaN, gives INT32_MIN.
int32_t RoundToInt(double x);

// Rasterizers: every integer point of the straight run from (hStart, vStart)
// to (hEnd, vEnd), the first included, written as (v, h) pairs. A buffer of
// fewer than max(|dh|, |dv|) + 1 points is refused and left untouched.
// Number of points written; 0 when the capacity is too small.
int32_t RasterizeLine(int32_t* points, int32_t capacity, int32_t hStart, int32_t vStart, int32_t hEnd,
                      int32_t vEnd);
// 16-bit pairs (the low halves); 0 on success, -1 when the capacity is too small.
int32_t RasterizeLine16(int16_t* points, int32_t capacity, int32_t hStart, int32_t vStart, int32_t hEnd,
                        int32_t vEnd);
// 16-bit pairs; number of points written, 0 when the capacity is too small.
int32_t RasterizeLine16Count(int16_t* points, int32_t capacity, int32_t hStart, int32_t vStart, int32_t hEnd,
                             int32_t vEnd);
