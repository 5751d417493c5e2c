// The curves tone-curve tables and readings are built from.
#include "libs/geometric/GeomAngles.h"
#include "libs/geometric/TBezier.h"

#include <algorithm>
#include <cmath>

namespace {

// The unit bisector of two chord directions; the first direction (made unit)
// when the bisector cannot be formed (a chord of zero length), and nothing
// (a zero vector, the handle stays at its point) when that is zero too.
TPoint TangentOrChord(const TPoint& chord, const TPoint& other)
{
    TPoint tangent = chord;
    if (NormalizeVector(tangent) == 0)
        tangent = {0, 0};
    Bisector(chord, other, tangent);
    return tangent;
}

} // namespace

TBezier::TBezier(const uint16_t* xs, const uint16_t* ys, int n, int i)
{
    const TPoint p0{static_cast<double>(xs[i]), static_cast<double>(ys[i])};
    const TPoint p3{static_cast<double>(xs[i + 1]), static_cast<double>(ys[i + 1])};
    const TPoint chord = p3 - p0;
    const double length = chord.Length();
    TPoint p2 = p3;
    if (i < n - 2) {
        const TPoint next{static_cast<double>(xs[i + 2]), static_cast<double>(ys[i + 2])};
        const TPoint tangent = TangentOrChord(chord, next - p3);
        p2 = p3 - (length / 3) * tangent;
    }
    TPoint p1 = p0;
    if (i > 0) {
        const TPoint previous{static_cast<double>(xs[i - 1]), static_cast<double>(ys[i - 1])};
        const TPoint tangent = TangentOrChord(chord, p0 - previous);
        p1 = p0 + (length / 3) * tangent;
    }
    const double lo = std::min(p0.x, p3.x);
    const double hi = std::max(p0.x, p3.x);
    p1 = {std::clamp(p1.x, lo, hi), std::clamp(p1.y, 0.0, 65535.0)};
    p2 = {std::clamp(p2.x, lo, hi), std::clamp(p2.y, 0.0, 65535.0)};
    SetPoints(p0, p1, p2, p3);
}

void TBezier::FromSplineSegment(const double* xs, const double* ys, int n, double x, int& index, double& s)
{
    if (n < 2)
        return;
    // Held inside the points: an x outside them reads the nearer end's interval.
    x = std::clamp(x, std::min(xs[0], xs[n - 1]), std::max(xs[0], xs[n - 1]));
    int k = n - 2;
    for (int j = 0; j <= n - 2; ++j) {
        if (xs[j] <= x && x <= xs[j + 1]) {
            k = j;
            break;
        }
    }
    index = k;
    const double width = xs[k + 1] - xs[k];
    s = width != 0 ? (x - xs[k]) / width : 0;

    const TPoint a{xs[k], ys[k]};
    const TPoint b{xs[k + 1], ys[k + 1]};
    const TPoint chord = b - a;
    const double length = chord.Length();

    TPoint endTangent;
    if (k < n - 2) {
        endTangent = TangentOrChord(chord, TPoint{xs[k + 2], ys[k + 2]} - b);
    } else {
        endTangent = chord;
        if (ys[k] >= 2 * xs[k])
            endTangent.y = 0;
        else if (ys[k] <= 0.5 * xs[k])
            endTangent.x = 0;
        NormalizeVector(endTangent);
    }
    TPoint startTangent;
    if (k >= 1) {
        startTangent = TangentOrChord(chord, a - TPoint{xs[k - 1], ys[k - 1]});
    } else {
        startTangent = chord;
        if (ys[k + 1] >= 2 * xs[k + 1])
            startTangent.x = 0;
        else if (ys[k + 1] <= 0.5 * xs[k + 1])
            startTangent.y = 0;
        NormalizeVector(startTangent);
    }
    const double third = 0.3333333333333333;
    SetPoints(a, a + (length * third) * startTangent, b - (length * third) * endTangent, b);
}
