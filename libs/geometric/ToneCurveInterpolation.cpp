/*
 * Evaluates curves given as parallel arrays of x and y values, by three independent methods. The
 * table functions share one template that differs only in element type and computes in double. The
 * polynomial is built up from the nearest point by successive corrections, and the smooth curve is
 * read by crossing one Bézier segment with a vertical line. The smooth evaluation falls back on
 * straight lines, using the table reader when there are just two points.
 */
#include "libs/geometric/ToneCurveInterpolation.h"

#include "libs/geometric/TBezier.h"
#include "libs/geometric/TRecta.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

template <typename T> double InterpolateLinear(const T* xs, const T* ys, int n, double x)
{
    for (int k = 0; k <= n - 2; ++k) {
        const double x0 = xs[k];
        const double x1 = xs[k + 1];
        if (x0 <= x && x <= x1) {
            // Equal neighbours would divide zero by zero, so the earlier point's value is taken.
            if (x1 == x0)
                return ys[k];
            // For points (10, 100) and (20, 50), x = 15 gives t = 0.5 and the result 75.
            const double t = (x - x0) / (x1 - x0);
            return (1 - t) * ys[k] + t * ys[k + 1];
        }
    }
    return 0;
}

} // namespace

double InterpolateTable8(const uint8_t* xs, const uint8_t* ys, int n, double x)
{
    return InterpolateLinear(xs, ys, n, x);
}

double InterpolateTable16(const uint16_t* xs, const uint16_t* ys, int n, double x)
{
    return InterpolateLinear(xs, ys, n, x);
}

double InterpolateTable(const double* xs, const double* ys, int n, double x)
{
    return InterpolateLinear(xs, ys, n, x);
}

double PolynomialInterpolate(const double* xs, const double* ys, int n, double x, double* error)
{
    if (n < 1)
        return 0;
    // Points numbered 1 .. n as in Neville's scheme.
    std::vector<double> c(static_cast<size_t>(n) + 1);
    std::vector<double> d(static_cast<size_t>(n) + 1);
    int ns = 1;
    double nearest = std::fabs(x - xs[0]);
    for (int i = 1; i <= n; ++i) {
        const double distance = std::fabs(x - xs[i - 1]);
        // The strict comparison keeps the earlier of two equally near points.
        if (distance < nearest) {
            ns = i;
            nearest = distance;
        }
        c[static_cast<size_t>(i)] = ys[i - 1];
        d[static_cast<size_t>(i)] = ys[i - 1];
    }
    double y = ys[ns - 1];
    // From here ns indexes the correction arrays; 0 means that no d entry is left to use.
    --ns;
    double correction = 0;
    // Each pass raises the degree by one and overwrites c and d in place. Ascending i is required,
    // since c[i + 1] must still hold the previous pass's value. For (0, 0), (1, 1), (2, 4) at x =
    // 1.5, y starts at 1 and gains 0.5, then 0.75, reaching 2.25.
    for (int m = 1; m <= n - 1; ++m) {
        for (int i = 1; i <= n - m; ++i) {
            const double ho = xs[i - 1] - x;
            const double hp = xs[i + m - 1] - x;
            const double w = c[static_cast<size_t>(i) + 1] - d[static_cast<size_t>(i)];
            const double den = ho - hp;
            if (den == 0) {
                // Two equal inputs: no polynomial passes both; keep what was reached.
                if (error)
                    *error = 0;
                return y;
            }
            d[static_cast<size_t>(i)] = hp * w / den;
            c[static_cast<size_t>(i)] = ho * w / den;
        }
        // Chooses the correction that keeps the path through the table centred on x.
        if (2 * ns < n - m) {
            correction = c[static_cast<size_t>(ns) + 1];
        } else {
            correction = d[static_cast<size_t>(ns)];
            --ns;
        }
        y += correction;
    }
    if (error)
        *error = correction;
    return y;
}

double EvaluateCurveAt(const double* xs, const double* ys, int n, double x)
{
    if (n < 2)
        return 0;
    // The table reader returns 0 outside its points, so x is clamped first to hold the end values.
    if (n == 2)
        return InterpolateTable(xs, ys, 2, std::clamp(x, std::min(xs[0], xs[1]), std::max(xs[0], xs[1])));
    TBezier segment;
    int k = 0;
    double s = 0;
    segment.FromSplineSegment(xs, ys, n, x, k, s);
    // The segment's x at fraction s: between 40 and 80, s = 0.25 gives 50.
    const double a = (1 - s) * xs[k] + s * xs[k + 1];
    TRecta vertical;
    vertical.SetFromPoints(TPoint{a, 0}, TPoint{a, 255});
    int count = 0;
    double* params = nullptr;
    TPoint* points = segment.CrossingsWithLine(vertical, count, params, -1);
    // Chord value at the same fraction, kept unless a crossing replaces it.
    double y = (1 - s) * ys[k] + s * ys[k + 1];
    if (points != nullptr && count > 0)
        y = points[0].y;
    // Both arrays are released here, whether or not a crossing was used; delete[] accepts null.
    delete[] points;
    delete[] params;
    return y;
}
