/*
 * Holds a line both as a*x + b*y + c = 0 and as slope and intercept, and draws integer lines into
 * point arrays. Each setter fills both forms and resets the norm and angle, so ComputeNorm must
 * run again before DistanceToPoint, and ComputeAngle before GetAngle, AngleTo or PointAtDistance.
 * A slope of -1 serves as the mark of a vertical line. The rasterizing functions are independent
 * of the class and share one template.
 */
#include "libs/utilities/NLine.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {
constexpr double kHalfPi = 1.5707963268;
constexpr double kPi = 3.1415926536;

void Put(double* out, double value)
{
    if (out != nullptr)
        *out = value;
}
} // namespace

N_IMPLEMENT_CLASSINFO(NLine, NBaseObject)

NLine::NLine() = default;

NLine::NLine(double slope, double intercept)
{
    NLine::SetSlopeIntercept(slope, intercept);
}

NLine::NLine(double a, double b, double c)
{
    NLine::SetCoefficients(a, b, c);
}

NLine::NLine(double x1, double y1, double x2, double y2)
{
    NLine::SetPoints(x1, y1, x2, y2);
}

NLine::~NLine() = default;

// Norm 0 means "not computed" and is tested by DistanceToPoint. The angle values describe a
// horizontal direction until ComputeAngle runs.
void NLine::ResetDerived()
{
    m_norm = 0;
    m_angle = 0;
    m_cosAngle = 1;
    m_sinAngle = 0;
}

void NLine::SetSlopeIntercept(double slope, double intercept)
{
    if (slope == -1) {
        m_a = 1;
        m_b = 0;
    } else {
        // Slope 2 and intercept 3 give a = -2, b = 1, c = -3. Zero is handled apart because
        // negating it would store -0.0.
        m_a = slope == 0 ? 0 : -slope;
        m_b = 1;
    }
    m_c = -intercept;
    m_slope = slope;
    m_intercept = intercept;
    ResetDerived();
}

void NLine::SetCoefficients(double a, double b, double c)
{
    m_a = a;
    m_b = b;
    m_c = c;
    if (b != 0) {
        m_slope = -a / b;
        m_intercept = -c / b;
    } else {
        m_slope = -1;
        m_intercept = -1;
    }
    ResetDerived();
}

void NLine::SetPoints(double x1, double y1, double x2, double y2)
{
    if (x1 != x2) {
        // Points (1, 3) and (3, 7) give a = -2 and c = -3 + 2 = -1, hence slope 2 and intercept 1.
        m_a = y1 == y2 ? 0 : -((y1 - y2) / (x1 - x2));
        m_b = 1;
        m_c = -y1 - x1 * m_a;
    } else {
        // Equal x values would divide by zero above. Two identical points also come here and yield
        // the vertical line through them.
        m_a = 1;
        m_b = 0;
        m_c = -x1;
    }
    if (m_b != 0) {
        m_slope = -m_a;
        m_intercept = -m_c;
    } else {
        m_slope = -1;
        m_intercept = -1;
    }
    ResetDerived();
}

void NLine::SetSlopeAndPoint(double slope, double x, double y)
{
    if (slope == -1) {
        m_a = 1;
        m_b = 0;
    } else {
        m_a = slope == 0 ? 0 : -slope;
        m_b = 1;
    }
    // Solves the equation for c so that the given point lies on the line: slope 2 through (1, 3)
    // gives c = 2 - 3 = -1.
    m_c = -m_a * x - m_b * y;
    m_slope = slope;
    m_intercept = m_b != 0 ? -m_c : -1;
    ResetDerived();
}

double NLine::ComputeNorm()
{
    m_norm = std::sqrt(m_a * m_a + m_b * m_b);
    return m_norm;
}

void NLine::ComputeAngle()
{
    if (m_slope != -1) {
        m_angle = std::atan(m_slope);
        m_cosAngle = std::cos(m_angle);
        m_sinAngle = std::sin(m_angle);
    } else {
        // A vertical line has no finite slope for atan, so its exact values are set directly.
        m_angle = kHalfPi;
        m_cosAngle = 0;
        m_sinAngle = 1;
    }
}

void NLine::GetCoefficients(double* a, double* b, double* c) const
{
    Put(a, m_a);
    Put(b, m_b);
    Put(c, m_c);
}

double NLine::GetSlope() const
{
    return m_slope;
}
double NLine::GetIntercept() const
{
    return m_intercept;
}
double NLine::GetAngle() const
{
    return m_angle;
}

double NLine::XAtY(double y) const
{
    // A horizontal line has no single x for a given y and answers -1.
    return m_a != 0 ? (-m_c - y * m_b) / m_a : -1;
}

double NLine::YAtX(double x) const
{
    return m_slope != -1 ? m_slope * x + m_intercept : -1;
}

bool NLine::ContainsPoint(double x, double y, double tolerance) const
{
    // With both coefficients zero there is no line, and the divisions below would have no usable
    // divisor.
    if (m_a == 0 && m_b == 0)
        return false;
    if (m_a == 0) {
        const double lineY = -m_c / m_b;
        return y >= lineY - tolerance && y <= lineY + tolerance;
    }
    if (m_b == 0) {
        const double lineX = -m_c / m_a;
        return x >= lineX - tolerance && x <= lineX + tolerance;
    }
    // The tolerance is measured along the axis the line is less steep against.
    if (m_slope > -1 && m_slope < 1) {
        const double lineY = (-m_a * x - m_c) / m_b;
        return y >= lineY - tolerance && y <= lineY + tolerance;
    }
    const double lineX = (-m_b * y - m_c) / m_a;
    return x >= lineX - tolerance && x <= lineX + tolerance;
}

int32_t NLine::Intersect(const NLine& other, double* x, double* y) const
{
    if (m_slope == other.m_slope)
        return m_intercept == other.m_intercept ? kSameLine : kParallel;
    // Eliminates x between the two equations. For y = 2x + 1 and y = 5 it gives -10 / -2 = 5, and
    // then x = (-5 + 1) / -2 = 2. When this line is horizontal, x comes from the difference of the
    // equations instead. The outputs are written only for kCross.
    const double yy = (other.m_a * m_c - other.m_c * m_a) / (other.m_b * m_a - other.m_a * m_b);
    const double xx =
        m_a != 0 ? (-yy * m_b - m_c) / m_a : ((other.m_b - m_b) * yy - m_c + other.m_c) / (m_a - other.m_a);
    Put(x, xx);
    Put(y, yy);
    return kCross;
}

double NLine::AngleTo(const NLine& other) const
{
    // Both lines need ComputeAngle first. Lines have no direction, so the difference is folded
    // into a quarter turn either way: from 1.4 to -1.4 is -2.8, which becomes about 0.34.
    const double d = other.m_angle - m_angle;
    if (d > kHalfPi)
        return d - kPi;
    if (d < -kHalfPi)
        return d + kPi;
    return d;
}

double NLine::DistanceToPoint(double x, double y) const
{
    if (m_norm == 0)
        return 0;
    // For 3x + 4y - 10 = 0 the norm is 5, so the origin lies at distance 10 / 5 = 2.
    return std::fabs(m_a * x + m_b * y + m_c) / m_norm;
}

void NLine::PointAtDistance(double x, double y, double distance, double* outX, double* outY) const
{
    // Steps from the given point along the line's direction; the point need not lie on the line,
    // and a negative distance goes the opposite way.
    Put(outX, distance * m_cosAngle + x);
    Put(outY, distance * m_sinAngle + y);
}

// ===== rounding and rasterizing ==============================================

int32_t RoundToInt(double x)
{
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
    const double r = x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5);
    // Out of range (and NaN) gives what the processor's conversion gives.
    if (!(r >= -2147483648.0 && r <= 2147483647.0))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

namespace {

template <typename T>
int64_t Rasterize(T* points, int32_t capacity, int32_t hStart, int32_t vStart, int32_t hEnd, int32_t vEnd)
{
    // Widened to 64 bits because the span between two 32-bit coordinates can exceed 32 bits.
    const int64_t dh = int64_t(hEnd) - hStart;
    const int64_t dv = int64_t(vEnd) - vStart;
    const int64_t adh = std::llabs(dh);
    const int64_t adv = std::llabs(dv);
    const int64_t stepH = (dh > 0) - (dh < 0);
    const int64_t stepV = (dv > 0) - (dv < 0);
    // Counts both end points, so h 0 to 5 with v 0 to 2 needs 6 points. Capacity is in points,
    // each taking two array elements; if it is too small, nothing is written.
    const int64_t n = (adh > adv ? adh : adv) + 1;
    if (points == nullptr || capacity < n)
        return -1;
    int64_t h = hStart;
    int64_t v = vStart;
    T* out = points;
    // Each point is stored as v first, then h.
    auto write = [&] {
        *out++ = static_cast<T>(v);
        *out++ = static_cast<T>(h);
    };
    write();
    if (adh >= adv) {
        // The sign of err decides when v moves too. For h 0 to 5 and v 0 to 2 it starts at 4 - 5 =
        // -1, and v runs 0, 0, 1, 1, 2, 2.
        int64_t err = 2 * adv - adh;
        for (int64_t i = 0; i < adh; ++i) {
            h += stepH;
            if (err >= 0) {
                v += stepV;
                err += 2 * (adv - adh);
            } else {
                err += 2 * adv;
            }
            write();
        }
    } else {
        // The same stepping with the axes exchanged, for lines that are steeper than they are
        // wide.
        int64_t err = 2 * adh - adv;
        for (int64_t i = 0; i < adv; ++i) {
            v += stepV;
            if (err >= 0) {
                h += stepH;
                err += 2 * (adh - adv);
            } else {
                err += 2 * adh;
            }
            write();
        }
    }
    return n;
}

} // namespace

int32_t RasterizeLine(int32_t* points, int32_t capacity, int32_t hStart, int32_t vStart, int32_t hEnd,
                      int32_t vEnd)
{
    const int64_t n = Rasterize(points, capacity, hStart, vStart, hEnd, vEnd);
    // The cast cannot overflow, since a successful n is at most capacity. Zero means the points
    // did not fit or the array was null.
    return n < 0 ? 0 : static_cast<int32_t>(n);
}

int32_t RasterizeLine16(int16_t* points, int32_t capacity, int32_t hStart, int32_t vStart, int32_t hEnd,
                        int32_t vEnd)
{
    // Returns only a status. Coordinates are narrowed to 16 bits on storing, so the end points
    // must fit that range.
    return Rasterize(points, capacity, hStart, vStart, hEnd, vEnd) < 0 ? -1 : 0;
}

int32_t RasterizeLine16Count(int16_t* points, int32_t capacity, int32_t hStart, int32_t vStart, int32_t hEnd,
                             int32_t vEnd)
{
    const int64_t n = Rasterize(points, capacity, hStart, vStart, hEnd, vEnd);
    return n < 0 ? 0 : static_cast<int32_t>(n);
}
