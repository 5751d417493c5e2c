/*
 * Holds a line both as a·x + b·y + c = 0 and as slope and intercept, and answers geometric queries
 * from whichever form suits. The setters fill both forms and clear the derived norm and angle.
 * ComputeNorm must therefore run again before DistanceTo, and ComputeAngle before GetAngle,
 * AngleTo or PointAlong. A slope of -1 marks a vertical line. Two free functions convert between
 * polar and plane coordinates.
 */
#include "libs/geometric/CLine.h"

#include <cmath>

namespace {
constexpr double kHalfPi = 1.570796327;
constexpr double kPi = 3.141592654;
constexpr double kTwoPi = 6.283185308;

// -x, but 0 rather than -0.
double Negate(double x)
{
    return x == 0 ? 0.0 : -x;
}
} // namespace

CLine::CLine() = default;

CLine::CLine(double slope, double intercept)
{
    SetSlopeIntercept(slope, intercept);
}

CLine::CLine(double a, double b, double c)
{
    SetCoefficients(a, b, c);
}

CLine::CLine(double x1, double y1, double x2, double y2)
{
    SetFromPoints(x1, y1, x2, y2);
}

CLine::~CLine() = default;

void CLine::ResetDerived()
{
    // A norm of 0 means not computed; the angle values describe a horizontal direction.
    m_norm = 0;
    m_angle = 0;
    m_cosAngle = 1;
    m_sinAngle = 0;
}

void CLine::SetSlopeIntercept(double slope, double intercept)
{
    ResetDerived();
    // For the vertical mark the intercept is an x: -1 with 5 gives x = 5. Otherwise slope 2 with
    // intercept 3 gives a = -2, b = 1, c = -3.
    if (slope == -1) {
        m_a = 1;
        m_b = 0;
    } else {
        m_b = 1;
        m_a = Negate(slope);
    }
    m_slope = slope;
    m_c = Negate(intercept);
    m_intercept = intercept;
}

void CLine::SetCoefficients(double a, double b, double c)
{
    ResetDerived();
    m_a = a;
    m_b = b;
    m_c = c;
    if (b != 0) {
        m_slope = -(a / b);
        m_intercept = -(c / b);
    } else {
        m_slope = -1;
        m_intercept = -1;
    }
}

void CLine::SetFromPoints(double x1, double y1, double x2, double y2)
{
    ResetDerived();
    if (x1 != x2) {
        // Points (1, 5) and (3, 9) give a = -2, c = -3 and so slope 2, intercept 3.
        m_a = y1 == y2 ? 0.0 : -((y1 - y2) / (x1 - x2));
        m_b = 1;
        m_c = -y1 - x1 * m_a;
        m_slope = Negate(m_a);
        m_intercept = Negate(m_c);
    } else {
        m_a = 1;
        m_b = 0;
        m_c = Negate(x1);
        m_slope = -1;
        m_intercept = -1;
    }
}

void CLine::SetSlopeThroughPoint(double slope, double x, double y)
{
    ResetDerived();
    if (slope == -1) {
        m_a = 1;
        m_b = 0;
    } else {
        m_b = 1;
        m_a = Negate(slope);
    }
    m_slope = slope;
    m_c = -(m_a * x) - m_b * y;
    // Turns -0 into 0.
    if (m_c == 0)
        m_c = 0;
    m_intercept = m_b != 0 ? Negate(m_c) : -1;
}

double CLine::ComputeNorm()
{
    m_norm = std::sqrt(m_a * m_a + m_b * m_b);
    return m_norm;
}

void CLine::ComputeAngle()
{
    if (m_slope == -1) {
        // Set directly, because atan of the mark -1 would give a diagonal.
        m_angle = kHalfPi;
        m_cosAngle = 0;
        m_sinAngle = 1;
    } else {
        m_angle = std::atan(m_slope);
        m_cosAngle = std::cos(m_angle);
        m_sinAngle = std::sin(m_angle);
    }
}

void CLine::GetCoefficients(double& a, double& b, double& c) const
{
    a = m_a;
    b = m_b;
    c = m_c;
}

double CLine::GetSlope() const
{
    return m_slope;
}

double CLine::GetIntercept() const
{
    return m_intercept;
}

double CLine::GetAngle() const
{
    return m_angle;
}

double CLine::XAt(double y) const
{
    return m_a == 0 ? -1 : (-m_c - m_b * y) / m_a;
}

double CLine::YAt(double x) const
{
    return m_slope == -1 ? -1 : m_slope * x + m_intercept;
}

bool CLine::ContainsPoint(double x, double y, double tolerance) const
{
    if (m_a == 0 && m_b == 0)
        return false;
    if (m_a == 0)
        return std::fabs(y - (-m_c / m_b)) <= tolerance;
    if (m_b == 0)
        return std::fabs(x - (-m_c / m_a)) <= tolerance;
    // The tolerance is measured along one axis, not at right angles to the line: along y for
    // shallow lines, along x for steep ones.
    if (m_slope > -1 && m_slope < 1)
        return std::fabs(y - (-(m_a * x) - m_c) / m_b) <= tolerance;
    return std::fabs(x - (-(m_b * y) - m_c) / m_a) <= tolerance;
}

int CLine::Intersect(const CLine& other, double& x, double& y) const
{
    // Slopes are compared exactly, and x and y stay untouched on this return.
    if (m_slope == other.m_slope)
        return m_intercept != other.m_intercept ? kParallel : kSameLine;
    const double a1 = m_a;
    const double b1 = m_b;
    const double c1 = m_c;
    const double a2 = other.m_a;
    const double b2 = other.m_b;
    const double c2 = other.m_c;
    // Eliminates x from both equations. For y = 2x + 3 and y = 5 this gives -10 / -2 = 5, then x =
    // 1.
    const double cy = (a2 * c1 - c2 * a1) / (b2 * a1 - a2 * b1);
    // With a1 = 0 the first equation holds no x, so the difference of the two is solved instead.
    x = a1 != 0 ? (-c1 - b1 * cy) / a1 : ((b2 - b1) * cy - c1 + c2) / (a1 - a2);
    y = cy;
    return kCross;
}

double CLine::AngleTo(const CLine& other) const
{
    const double d = other.m_angle - m_angle;
    // Lines have no direction, so the difference is folded into a quarter turn either way: from 80
    // to -80 degrees is 20, not -160.
    if (d > kHalfPi)
        return d - kPi;
    if (d < -kHalfPi)
        return d + kPi;
    return d;
}

double CLine::DistanceTo(double x, double y) const
{
    if (m_norm == 0)
        return 0;
    return std::fabs(m_a * x + m_b * y + m_c) / m_norm;
}

void CLine::PointAlong(double x0, double y0, double t, double& x, double& y) const
{
    x = x0 + t * m_cosAngle;
    y = y0 + t * m_sinAngle;
}

void PolarToPoint(double angle, double r, double cs, double cc, double& s, double& c)
{
    // The angle starts at the c axis and grows towards s.
    s = cs + r * std::sin(angle);
    c = cc + r * std::cos(angle);
}

void PointToPolar(double ps, double cc, double cs, double pc, double& angle, double& r)
{
    const double ds = ps - cs;
    const double dc = pc - cc;
    r = std::sqrt(ds * ds + dc * dc);
    // atan covers only half a turn, so the signs choose the rest: ds = dc = -1 gives 45 degrees,
    // raised to 225. When dc is 0, a non-zero ds divides to infinity and atan yields a quarter
    // turn.
    double a = std::atan(ds / dc);
    if (dc < 0)
        a += kPi;
    else if (ds < 0)
        a += kTwoPi;
    angle = a;
}
