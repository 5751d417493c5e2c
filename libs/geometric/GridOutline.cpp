/*
 * Tests a point against a grid's border by copying the border nodes into a flat list of v, h
 * values and counting the polygon edges met from the point towards greater v. The point's x is
 * compared with h and its y with v. An odd count means inside, while a point found on an edge
 * returns at once.
 */
#include "libs/geometric/GridOutline.h"
#include "libs/utilities/Boundary.h"

#include <vector>

namespace {

constexpr double kTolerance = 0.0001;

// value in the half-open span from a towards b (a included, b excluded).
bool InHalfOpenSpan(double value, double a, double b)
{
    return b > a ? (a <= value && value < b) : (b < value && value <= a);
}

bool Within(double value, double centre)
{
    return centre - kTolerance <= value && value <= centre + kTolerance;
}

} // namespace

bool IsPointInPolygon(const double* points, int n, double x, double y)
{
    if (points == nullptr || n < 1)
        return false;
    const auto v = [points](int i) { return points[2 * static_cast<size_t>(i)]; };
    const auto h = [points](int i) { return points[2 * static_cast<size_t>(i) + 1]; };
    int count = 0;
    for (int i = 0; i < n; ++i) {
        const int next = (i + 1) % n;
        const double prevH = h(i == 0 ? n - 1 : i - 1);
        // An edge of constant h runs along the counting direction, so it adds no crossing;
        // handling it here also keeps the slope below from dividing by zero.
        if (h(i) == h(next)) {
            if (Within(x, h(i)) && InHalfOpenSpan(y, v(i), v(next)))
                return true;
            continue;
        }
        if (!InHalfOpenSpan(x, h(i), h(next)))
            continue;
        if (v(i) == v(next)) {
            if (Within(y, v(i)))
                return true;
            if (v(i) >= y)
                ++count;
            continue;
        }
        const double s = (v(i) - v(next)) / (h(i) - h(next));
        const double m = v(i) - h(i) * s + s * x;
        if (m < y)
            continue;
        if (m == y)
            return true;
        // This vertex stands for both edges that meet in it: with x = 2, neighbours at h 0 and 4
        // add 1, neighbours at h 0 and 1 add 2 and leave the parity alone.
        if (Within(m, v(i))) {
            const bool between = (prevH < x && x < h(next)) || (h(next) < x && x < prevH);
            count += between ? 1 : 2;
        } else if (InHalfOpenSpan(m, v(i), v(next))) {
            ++count;
        }
    }
    return count % 2 == 1;
}

bool GridOutlineContains(const TGrid<grid::FloatTraits>& grid, double x, double y)
{
    try {
        int32_t rows = 0;
        int32_t cols = 0;
        grid.GetSize(rows, cols);
        if (rows < 1 || cols < 1)
            return false;
        std::vector<double> outline;
        const auto add = [&](int32_t r, int32_t c) {
            PointF p{};
            grid.GetNode(r, c, p);
            outline.push_back(p.v);
            outline.push_back(p.h);
        };
        // Each side skips corners already added: a 3 by 3 grid gives 3 + 2 + 2 + 1 = 8 nodes.
        for (int32_t c = 0; c < cols; ++c)
            add(0, c);
        for (int32_t r = 1; r < rows; ++r)
            add(r, cols - 1);
        for (int32_t c = cols - 2; c >= 0; --c)
            add(rows - 1, c);
        for (int32_t r = rows - 2; r >= 1; --r)
            add(r, 0);
        return IsPointInPolygon(outline.data(), static_cast<int>(outline.size() / 2), x, y);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}
