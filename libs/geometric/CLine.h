#pragma once
// The analytic line of the grid models: a·x + b·y + c = 0 with its slope form
// y = slope·x + intercept. In the grids x is a node's h and y its v.
//
// A slope of -1 marks a vertical line: SetSlopeThroughPoint(-1, x, y) is the
// vertical line through x, and lines of true slope -1 are treated as vertical
// by ComputeAngle, YAt and Intersect. Vertical lines made by SetFromPoints,
// SetCoefficients or SetSlopeThroughPoint carry intercept -1, so Intersect
// reports any two of them as coinciding.
//
// Not NLine (libs/utilities) nor TRecta (the geometric library): each family
// keeps its own rules.

class CLine
{
public:
    static constexpr int kCross = 0;
    static constexpr int kSameLine = 1;
    static constexpr int kParallel = 2;

    CLine();
    CLine(double slope, double intercept);
    CLine(double a, double b, double c);
    CLine(double x1, double y1, double x2, double y2);
    CLine(const CLine&) = default;
    CLine& operator=(const CLine&) = default;
    virtual ~CLine();

    // Slope -1: the vertical line x = intercept.
    virtual void SetSlopeIntercept(double slope, double intercept);
    virtual void SetCoefficients(double a, double b, double c);
    virtual void SetFromPoints(double x1, double y1, double x2, double y2);
    virtual void SetSlopeThroughPoint(double slope, double x, double y);
    virtual double ComputeNorm();
    virtual void ComputeAngle();
    virtual void GetCoefficients(double& a, double& b, double& c) const;
    virtual double GetSlope() const;
    virtual double GetIntercept() const;
    virtual double GetAngle() const;
    // -1 when a = 0.
    virtual double XAt(double y) const;
    // -1 for a vertical line.
    virtual double YAt(double x) const;
    // Within the tolerance, measured vertically for lines flatter than 45
    // degrees and horizontally for steeper ones.
    virtual bool ContainsPoint(double x, double y, double tolerance) const;
    // 0 with the crossing; 2 parallel and distinct; 1 coinciding.
    virtual int Intersect(const CLine& other, double& x, double& y) const;
    // other's angle minus this one, folded into [-pi/2, pi/2].
    virtual double AngleTo(const CLine& other) const;
    // 0 until ComputeNorm.
    virtual double DistanceTo(double x, double y) const;
    virtual void PointAlong(double x0, double y0, double t, double& x, double& y) const;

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

// s = cs + r·sin(angle), c = cc + r·cos(angle): with the centre's h as cs and
// its v as cc, angle 0 points down (larger v) and pi/2 right (larger h).
void PolarToPoint(double angle, double r, double cs, double cc, double& s, double& c);
// The inverse (note the argument order): angle in [0, 2pi), measured as above.
void PointToPolar(double ps, double cc, double cs, double pc, double& angle, double& r);
