/*
 * Reads a big-endian list of curves and turns a curve into a lookup table of 255 * scale + 1
 * entries. CurvesImageTable scales the points, fills the flat stretches before the first and after
 * the last point, and leaves the stretch between them to NaturalSplineFill, which solves for a
 * natural cubic spline in single precision and truncates its values.
 */
#include "platform/base/CurvesImage.h"

#include "platform/base/ByteOrder.h"

#include <algorithm>
#include <cmath>

namespace tvrk::base {

namespace {

int16_t BigEndian16(const uint8_t* p)
{
    return int16_t(LoadBig16(p));
}

// Truncation toward zero with the result held inside [lowest, highest]; values beyond
// the 32-bit range (and NaN) never reach the conversion.
int32_t TruncateClamped(float value, int32_t lowest, int32_t highest)
{
    const double v = double(value);
    // Written as a negation so that NaN, which fails every comparison, ends at lowest.
    if (!(v > double(lowest)))
        return lowest;
    if (v >= double(highest))
        return highest;
    return int32_t(v);
}

} // namespace

// Curves are appended to what the vector holds, and those read before a -1 stay in it. The first
// two bytes are not looked at, and bytes after the last curve are ignored.
int ReadCurvesImage(const uint8_t* data, size_t size, std::vector<CurvesImageCurve>& curves)
{
    if (!data || size < 4)
        return -1;
    const int16_t count = BigEndian16(data + 2);
    if (count < 0)
        return -1;
    size_t at = 4;
    for (int16_t c = 0; c < count; ++c) {
        if (size - at < 2)
            return -1;
        const int16_t points = BigEndian16(data + at);
        at += 2;
        // With 10 bytes left, 10 / 4 = 2, so a count of 3 points is refused before its curve is
        // allocated.
        if (points < 0 || (size - at) / 4 < size_t(points))
            return -1;
        CurvesImageCurve curve(static_cast<size_t>(points));
        for (CurvesImagePoint& p : curve) {
            p.output = BigEndian16(data + at);
            p.input = BigEndian16(data + at + 2);
            at += 4;
        }
        curves.push_back(std::move(curve));
    }
    return 0;
}

// Entries are written one after another from index first, not looked up by input, so first has to
// be the table index of inputs[0]. Inputs must rise strictly, since the slopes divide by the gaps
// between them.
void NaturalSplineFill(const int32_t* inputs, const int32_t* outputs, int n, int32_t lowest, int32_t highest,
                       int32_t* table, int32_t tableSize, int32_t first)
{
    if (n < 2)
        return;
    std::vector<float> x(static_cast<size_t>(n)), y(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        x[size_t(i)] = float(inputs[i]);
        y[size_t(i)] = float(outputs[i]);
    }
    std::vector<float> h(static_cast<size_t>(n), 0.0f);
    for (int i = 1; i < n; ++i)
        h[size_t(i)] = x[size_t(i)] - x[size_t(i) - 1];
    // Second derivatives at the points. Both ends stay 0, which makes the spline natural; with two
    // points all are 0 and the result is a straight line.
    std::vector<float> M(static_cast<size_t>(n), 0.0f);
    if (n > 2) {
        // Thomas algorithm over rows 1 .. n-2 (M[0] = M[n-1] = 0).
        const size_t rows = size_t(n) - 2;
        std::vector<float> c(rows), d(rows);
        for (size_t r = 0; r < rows; ++r) {
            const size_t i = r + 1;
            const float sub = h[i] / 6.0f;
            const float diag = (h[i] + h[i + 1]) / 3.0f;
            const float sup = h[i + 1] / 6.0f;
            // The change of slope at point i. For (0,0), (10,20), (20,20) it is 0 - 2 = -2, diag
            // is 20 / 3, and so M[1] = -0.3.
            const float rhs = (y[i + 1] - y[i]) / h[i + 1] - (y[i] - y[i - 1]) / h[i];
            if (r == 0) {
                c[r] = sup / diag;
                d[r] = rhs / diag;
            } else {
                const float den = diag - sub * c[r - 1];
                c[r] = sup / den;
                d[r] = (rhs - sub * d[r - 1]) / den;
            }
        }
        // Back substitution from the last inner point, whose right neighbour is the zero end; with
        // one row the loop does not run.
        M[rows] = d[rows - 1];
        for (size_t r = rows - 1; r-- > 0;)
            M[r + 1] = d[r] - c[r] * M[r + 2];
    }
    // Can start below 0: put then counts without storing, so later entries still land at their own
    // index.
    int64_t position = first;
    auto put = [&](int32_t value) {
        if (position >= 0 && position < tableSize)
            table[position] = value;
        ++position;
    };
    put(TruncateClamped(y[0], lowest, highest));
    for (int k = 0; k <= n - 2; ++k) {
        const size_t s = size_t(k);
        const float hk = h[s + 1];
        // Skips a gap too wide for the conversion to int below.
        if (!(std::fabs(hk) < 2147483647.0f))
            continue;
        const int m = int(hk);
        for (int i = 1; i <= m; ++i) {
            if (position >= tableSize)
                return;
            // F runs from just after the left point up to hk, where S equals y[s + 1], so a shared
            // point is written once. In the example above, F = 5 in the first segment gives (20 +
            // 0.05 * 15 * 5) * 5 / 10 = 11.875, stored as 11.
            const float F = float(i) * hk / float(m);
            const float S = ((y[s + 1] - M[s + 1] / 6.0f * (hk + F) * (hk - F)) * F +
                             (y[s] - (2.0f * hk - F) * M[s] / 6.0f * F) * (hk - F)) /
                            hk;
            put(TruncateClamped(S, lowest, highest));
        }
    }
}

bool CurvesImageTable(const CurvesImageCurve& curve, int32_t scale, int32_t* table)
{
    if (curve.empty() || !table)
        return false;
    const int n = int(curve.size());
    std::vector<int32_t> x(curve.size()), y(curve.size());
    for (size_t i = 0; i < curve.size(); ++i) {
        x[i] = int32_t(curve[i].input) * scale;
        y[i] = int32_t(curve[i].output) * scale;
    }
    const int32_t top = 255 * scale;
    const int32_t entries = top + 1;
    // The constant ends; values outside the table's range are held at its ends.
    const int32_t first = x.front();
    const int32_t last = x.back();
    // With scale 1 and points from 10 to 200, this fills entries 0 to 10 and the next fill 200 to
    // 255. A single point makes the two fills cover the whole table, and the spline call then
    // returns at once.
    if (first >= 0)
        std::fill(table, table + std::min(first, top) + 1, std::clamp(y.front(), 0, top));
    if (last <= top)
        std::fill(table + std::max(last, 0), table + entries, std::clamp(y.back(), 0, top));
    NaturalSplineFill(x.data(), y.data(), n, 0, top, table, entries, first);
    return true;
}

} // namespace tvrk::base
