// CFGrid: meshes from border polylines, unfolding and outline tests.
#include "libs/geometric/CFGrid.h"
#include "libs/geometric/CSegment.h"
#include "libs/geometric/GridOutline.h"
#include "libs/utilities/Boundary.h"

#include <cmath>
#include <new>
#include <vector>

namespace {

std::vector<PointF> Points(const CList& list)
{
    // A negative count is treated as zero. The list's items must be PointF, as GetItem writes them
    // straight into the vector.
    std::vector<PointF> points(static_cast<size_t>(std::max(list.GetCount(), 0)));
    for (int32_t i = 0; i < list.GetCount(); ++i)
        list.GetItem(i, &points[static_cast<size_t>(i)]);
    return points;
}

// The line through two nodes (x = h, y = v).
CLine Through(const PointF& a, const PointF& b)
{
    return CLine(static_cast<double>(a.h), a.v, b.h, b.v);
}

// A node between its border nodes, where its rulings do not cross: the mean of
// the interpolations along its row and along its column.
PointF Interpolated(const CFGrid& grid, int32_t row, int32_t col, int32_t rows, int32_t cols)
{
    // Reads border nodes only, so the four borders must be in place before this is called.
    PointF left{};
    PointF right{};
    PointF top{};
    PointF bottom{};
    grid.GetNode(row, 0, left);
    grid.GetNode(row, cols - 1, right);
    grid.GetNode(0, col, top);
    grid.GetNode(rows - 1, col, bottom);
    // A single column or row gets the fraction 0, which avoids dividing by zero.
    const float fc = cols > 1 ? static_cast<float>(col) / static_cast<float>(cols - 1) : 0;
    const float fr = rows > 1 ? static_cast<float>(row) / static_cast<float>(rows - 1) : 0;
    // For column 1 of 5 the fraction is 0.25, so between h 0 on the left and h 100 on the right
    // the row gives h 25.
    const PointF a{left.v + (right.v - left.v) * fc, left.h + (right.h - left.h) * fc};
    const PointF b{top.v + (bottom.v - top.v) * fr, top.h + (bottom.h - top.h) * fr};
    return {(a.v + b.v) * 0.5f, (a.h + b.h) * 0.5f};
}

float Coord(const PointF& p, bool alongV)
{
    return alongV ? p.v : p.h;
}

// The crossing of the segment a–b with the line where the coordinate is x
// (vertical lines along h, horizontal ones along v).
bool CrossAt(const PointF& a, const PointF& b, float x, bool alongV, PointF& crossing)
{
    // A line of constant v has slope 0 and intercept x. One of constant h has no finite slope, so
    // it is given by the coefficients of 1·h + 0·v - x = 0.
    CLine line;
    if (alongV)
        line.SetSlopeIntercept(0, x);
    else
        line.SetCoefficients(1, 0, -static_cast<double>(x));
    double cx = 0;
    double cy = 0;
    const int result = CSegment(a.h, a.v, b.h, b.v).Intersect(line, cx, cy);
    // A crossing beyond the segment's ends is accepted as well; other results, such as parallel
    // lines, are refused.
    if (result != CLine::kCross && result != CSegment::kCrossOutside)
        return false;
    // PointF is built v first, so y comes before x.
    crossing = {static_cast<float>(cy), static_cast<float>(cx)};
    return true;
}

// The fraction of each point along the list's extent, measured from the point
// at `from` towards the point at `to`; 0 for a list without extent.
std::vector<float> Fractions(const std::vector<PointF>& list, bool alongV, size_t from, size_t to)
{
    std::vector<float> fractions(list.size(), 0);
    // Dividing by the signed extent makes the direction irrelevant: 10, 20, 50 measured from the
    // first point gives 0, 0.25, 1, and 50, 20, 10 measured from the last gives 1, 0.25, 0.
    const float extent = Coord(list[to], alongV) - Coord(list[from], alongV);
    if (extent != 0)
        for (size_t i = 0; i < list.size(); ++i)
            fractions[i] = (Coord(list[i], alongV) - Coord(list[from], alongV)) / extent;
    return fractions;
}

// Completes two opposite borders to the same count: each gets a point where the
// other has one, at the same fraction of its extent. forward runs with the
// coordinate rising (top, right), reverse against it (bottom, left).
void Complete(std::vector<PointF>& forward, std::vector<PointF>& reverse, bool alongV)
{
    // A border needs two ends to have an extent. The test also keeps the unsigned size() - 2 below
    // from wrapping.
    if (forward.size() < 2 || reverse.size() < 2)
        return;
    // Both sets of fractions come from the borders as passed in, before a point is inserted.
    // Points added to one border therefore never cause further points on the other.
    const std::vector<float> ff = Fractions(forward, alongV, 0, forward.size() - 1);
    const std::vector<float> fr = Fractions(reverse, alongV, reverse.size() - 1, 0);
    std::vector<PointF> newForward = forward;
    const float f0 = Coord(forward.front(), alongV);
    const float f1 = Coord(forward.back(), alongV);
    // Goes through the inner points of reverse from its end to its start, so the positions rise
    // along forward. The two end points are left out, as both borders already have ends.
    for (size_t i = reverse.size() - 2; i >= 1; --i) {
        // With forward running from 0 to 200, a fraction of 0.25 puts the new point at 50.
        const float x = f0 + (f1 - f0) * fr[i];
        ptrdiff_t below = -1;
        ptrdiff_t above = -1;
        // Since forward rises, this finds the last point before x and the first one after it. A
        // point exactly at x is neither, so 0, 50, 200 with x = 50 still gains a second point at
        // 50, and the count rises as the caller expects.
        for (size_t k = 0; k < newForward.size(); ++k) {
            if (Coord(newForward[k], alongV) < x)
                below = static_cast<ptrdiff_t>(k);
            if (above < 0 && Coord(newForward[k], alongV) > x)
                above = static_cast<ptrdiff_t>(k);
        }
        PointF crossing{};
        if (below >= 0 && above >= 0 &&
            CrossAt(newForward[static_cast<size_t>(below)], newForward[static_cast<size_t>(above)], x, alongV,
                    crossing))
            newForward.insert(newForward.begin() + above, crossing);
    }
    std::vector<PointF> newReverse = reverse;
    // The reverse border's low end is its last point, so back() stands for fraction 0 and front()
    // for fraction 1.
    const float r0 = Coord(reverse.back(), alongV);
    const float r1 = Coord(reverse.front(), alongV);
    for (size_t i = 1; i + 1 < forward.size(); ++i) {
        const float x = r0 + (r1 - r0) * ff[i];
        ptrdiff_t above = -1;
        ptrdiff_t below = -1;
        // Mirrors the search above for falling coordinates: the last point greater than x and the
        // first one less than x. Inserting in front of the latter keeps the list falling.
        for (size_t k = 0; k < newReverse.size(); ++k) {
            if (Coord(newReverse[k], alongV) > x)
                above = static_cast<ptrdiff_t>(k);
            if (below < 0 && Coord(newReverse[k], alongV) < x)
                below = static_cast<ptrdiff_t>(k);
        }
        PointF crossing{};
        if (above >= 0 && below >= 0 &&
            CrossAt(newReverse[static_cast<size_t>(above)], newReverse[static_cast<size_t>(below)], x, alongV,
                    crossing))
            newReverse.insert(newReverse.begin() + below, crossing);
    }
    // Replaced only now because the second loop still counts the original points of forward.
    // Borders of 4 and 3 points gain 1 and 2, so both end with 5 when every crossing is found.
    forward = newForward;
    reverse = newReverse;
}

} // namespace

int16_t CFGrid::BuildFromBorders(const CList& topList, const CList& rightList, const CList& bottomList,
                                 const CList& leftList)
{
    try {
        const std::vector<PointF> top = Points(topList);
        const std::vector<PointF> right = Points(rightList);
        const std::vector<PointF> bottom = Points(bottomList);
        const std::vector<PointF> left = Points(leftList);
        // The top sets the column count and the left the row count; bottom and right are expected
        // to have matching counts, as they are placed by these dimensions.
        const auto cols = static_cast<int32_t>(top.size());
        const auto rows = static_cast<int32_t>(left.size());
        if (!SetSize(rows, cols))
            return -108;
        // The sides are written after top and bottom, so where the polylines disagree about a
        // corner, the point from left or right stays.
        for (size_t i = 0; i < top.size(); ++i)
            SetNode(0, static_cast<int32_t>(i), top[i]);
        // The bottom list starts at the right: with 5 columns its item 0 goes to column 4 and item
        // 4 to column 0.
        for (size_t i = 0; i < bottom.size(); ++i)
            SetNode(rows - 1, cols - 1 - static_cast<int32_t>(i), bottom[i]);
        for (size_t i = 0; i < left.size(); ++i)
            SetNode(rows - 1 - static_cast<int32_t>(i), 0, left[i]);
        for (size_t i = 0; i < right.size(); ++i)
            SetNode(static_cast<int32_t>(i), cols - 1, right[i]);
        const auto node = [this](int32_t r, int32_t c) {
            PointF p{};
            GetNode(r, c, p);
            return p;
        };
        // Columns are filled left to right and each one from the top down, because an inner node
        // is built from the node above it and the one before it. Both must be final by then.
        for (int32_t j = 1; j < cols - 1; ++j) {
            const CLine topLine = Through(node(0, j - 1), node(0, j));
            const CLine bottomLine = Through(node(rows - 1, j - 1), node(rows - 1, j));
            double colX = 0;
            double colY = 0;
            // The point where the top and bottom border pieces of this column meet when extended.
            // Rulings that run along the rows are aimed at it, which makes them converge as the
            // borders do.
            const bool columnCross = topLine.Intersect(bottomLine, colX, colY) == CLine::kCross;
            for (int32_t k = 1; k < rows - 1; ++k) {
                const CLine leftLine = Through(node(k - 1, 0), node(k, 0));
                const CLine rightLine = Through(node(k - 1, cols - 1), node(k, cols - 1));
                double rowX = 0;
                double rowY = 0;
                // The same for the left and right border pieces of this row; the rulings that run
                // down the columns are aimed at this point.
                const bool rowCross = leftLine.Intersect(rightLine, rowX, rowY) == CLine::kCross;
                const PointF above = node(k - 1, j);
                const PointF before = node(k, j - 1);
                CLine vertical;
                // Without a meeting point the ruling takes the left border's slope through the
                // node above.
                if (rowCross)
                    vertical.SetFromPoints(rowX, rowY, above.h, above.v);
                else
                    vertical.SetSlopeThroughPoint(leftLine.GetSlope(), above.h, above.v);
                CLine horizontal;
                // With level top and bottom borders there is no meeting point, so the ruling runs
                // level through the node before: if that lies at v 10, the new node lies at v 10
                // too.
                if (columnCross)
                    horizontal.SetFromPoints(colX, colY, before.h, before.v);
                else
                    horizontal.SetSlopeThroughPoint(topLine.GetSlope(), before.h, before.v);
                double x = 0;
                double y = 0;
                if (vertical.Intersect(horizontal, x, y) == CLine::kCross)
                    SetNode(k, j, {static_cast<float>(y), static_cast<float>(x)});
                else
                    SetNode(k, j, Interpolated(*this, k, j, rows, cols));
            }
        }
        return 0;
    } catch (...) {
        // Exceptions, such as a failed vector allocation, give the same status as a failed resize.
        // Nodes written before that point stay in the grid.
        tvrk::TellCurrentFailure(__func__);
        return -108;
    }
}

int16_t CFGrid::BuildRuledFromBorders(const CList& topList, const CList& rightList, const CList& bottomList,
                                      const CList& leftList)
{
    try {
        std::vector<PointF> top = Points(topList);
        std::vector<PointF> right = Points(rightList);
        std::vector<PointF> bottom = Points(bottomList);
        std::vector<PointF> left = Points(leftList);
        // Borders with equal counts are paired by index, even if their points lie at different
        // fractions of the length.
        const bool sameTop = top.size() == bottom.size();
        const bool sameSide = left.size() == right.size();
        // The merged count leaves out one pair of ends: 4 points on top and 3 below give 4 + 3 - 2
        // = 5 columns. It is worked out before Complete runs and relies on that arithmetic.
        const auto cols = static_cast<int32_t>(sameTop ? top.size() : top.size() + bottom.size() - 2);
        const auto rows = static_cast<int32_t>(sameSide ? left.size() : left.size() + right.size() - 2);
        if (!SetSize(rows, cols))
            return -108;
        // Top and bottom are compared along h, the sides along v. The border whose coordinate
        // rises goes first, as Complete requires.
        if (!sameTop)
            Complete(top, bottom, false);
        if (!sameSide)
            Complete(right, left, true);
        for (size_t i = 0; i < top.size(); ++i)
            SetNode(0, static_cast<int32_t>(i), top[i]);
        for (size_t i = 0; i < bottom.size(); ++i)
            SetNode(rows - 1, cols - 1 - static_cast<int32_t>(i), bottom[i]);
        for (size_t i = 0; i < right.size(); ++i)
            SetNode(static_cast<int32_t>(i), cols - 1, right[i]);
        for (size_t i = 0; i < left.size(); ++i)
            SetNode(rows - 1 - static_cast<int32_t>(i), 0, left[i]);
        const auto node = [this](int32_t r, int32_t c) {
            PointF p{};
            GetNode(r, c, p);
            return p;
        };
        // Each ruling is a straight line between two opposite border nodes. Inner nodes are never
        // read here, so unlike in BuildFromBorders the order of filling does not matter.
        for (int32_t i = 1; i < cols - 1; ++i) {
            const CLine column = Through(node(0, i), node(rows - 1, i));
            for (int32_t j = 1; j < rows - 1; ++j) {
                const CLine row = Through(node(j, 0), node(j, cols - 1));
                double x = 0;
                double y = 0;
                // A column at h 10 from top to bottom and a row at v 20 from left to right meet in
                // the node h 10, v 20.
                if (column.Intersect(row, x, y) == CLine::kCross)
                    SetNode(j, i, {static_cast<float>(y), static_cast<float>(x)});
                else
                    SetNode(j, i, Interpolated(*this, j, i, rows, cols));
            }
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -108;
    }
}

int16_t CFGrid::BuildUnfolded(CFGrid& destination) const
{
    try {
        int32_t rows = 0;
        int32_t cols = 0;
        GetSize(rows, cols);
        const auto node = [this](int32_t r, int32_t c) {
            PointF p{};
            GetNode(r, c, p);
            return p;
        };
        const auto distance = [](const PointF& a, const PointF& b) {
            // The differences are taken in float, but squared and summed in double before the root
            // is narrowed again.
            return static_cast<float>(std::sqrt(static_cast<double>(b.v - a.v) * (b.v - a.v) +
                                                static_cast<double>(b.h - a.h) * (b.h - a.h)));
        };
        // The distances along a border, from node 1 on (index 0 stays 0).
        const auto steps = [&](bool alongRow, int32_t line, int32_t count, float& length) {
            // Nodes at h 0, 3 and 7 on a level border give the steps 0, 3, 4 and the length 7.
            std::vector<float> d(static_cast<size_t>(std::max(count, 0)), 0);
            length = 0;
            for (int32_t i = 1; i < count; ++i) {
                d[static_cast<size_t>(i)] = alongRow ? distance(node(line, i - 1), node(line, i))
                                                     : distance(node(i - 1, line), node(i, line));
                length += d[static_cast<size_t>(i)];
            }
            return d;
        };
        float topLength = 0;
        float bottomLength = 0;
        float leftLength = 0;
        float rightLength = 0;
        const std::vector<float> topSteps = steps(true, 0, cols, topLength);
        const std::vector<float> bottomSteps = steps(true, rows - 1, cols, bottomLength);
        const std::vector<float> leftSteps = steps(false, 0, rows, leftLength);
        const std::vector<float> rightSteps = steps(false, cols - 1, rows, rightLength);
        // The comparison is strict, so borders of equal length use the bottom's and the right
        // side's spacing.
        const bool useTop = topLength > bottomLength;
        const bool useLeft = leftLength > rightLength;
        const float horizontal = useTop ? topLength : bottomLength;
        const float vertical = useLeft ? leftLength : rightLength;
        const std::vector<float>& hs = useTop ? topSteps : bottomSteps;
        const std::vector<float>& vs = useLeft ? leftSteps : rightSteps;
        // What is needed from this grid is in the step vectors by now and no node is read
        // afterwards, so destination may be this same grid.
        if (!destination.SetSize(rows, cols))
            return -108;
        float v = 0;
        for (int32_t m = 0; m < rows; ++m) {
            // Dividing by the length and multiplying again yields the step itself, up to rounding.
            // The test for a positive length prevents a division by zero; a mesh without height
            // keeps v at 0.
            if (m > 0 && vertical > 0)
                v += static_cast<float>(vertical * (vs[static_cast<size_t>(m)] / vertical));
            // Restarts at 0 for every row, so the columns line up: steps 0, 3, 4 put them at h 0,
            // 3 and 7.
            float h = 0;
            for (int32_t f = 0; f < cols; ++f) {
                if (f > 0 && horizontal > 0)
                    h += static_cast<float>(horizontal * (hs[static_cast<size_t>(f)] / horizontal));
                destination.SetNode(m, f, {v, h});
            }
        }
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -108;
    }
}

namespace {
// The outline nodes in one clockwise walk.
bool Outline(const CFGrid& grid, std::vector<float>& xs, std::vector<float>& ys)
{
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    // A single row or column encloses no area, so there is no outline to test.
    if (rows < 2 || cols < 2)
        return false;
    const auto add = [&](int32_t r, int32_t c) {
        PointF p{};
        grid.GetNode(r, c, p);
        xs.push_back(p.h);
        ys.push_back(p.v);
    };
    // The four runs share no node: a grid of 3 rows and 4 columns gives 4 + 2 + 3 + 1 = 10 points.
    // The first point is not repeated at the end, because PointInPolygon closes the polygon
    // itself.
    for (int32_t c = 0; c < cols; ++c)
        add(0, c);
    for (int32_t r = 1; r < rows; ++r)
        add(r, cols - 1);
    for (int32_t c = cols - 2; c >= 0; --c)
        add(rows - 1, c);
    for (int32_t r = rows - 2; r >= 1; --r)
        add(r, 0);
    return true;
}
} // namespace

bool CFGrid::OutlineContains(PointF point) const
{
    // An angle of 0 skips the rotation, so the centre passed here has no effect.
    return RotatedOutlineContains(point, {0, 0}, 0);
}

bool CFGrid::RotatedOutlineContains(PointF point, PointF centre, double angle) const
{
    try {
        std::vector<float> xs;
        std::vector<float> ys;
        if (!Outline(*this, xs, ys))
            return false;
        if (angle != 0) {
            const auto a = static_cast<float>(angle * 3.141592654 / 180);
            const float cs = std::cos(a);
            const float sn = std::sin(a);
            for (size_t i = 0; i < xs.size(); ++i) {
                // Both offsets are saved before xs[i] is overwritten, as each new coordinate needs
                // both old ones. With v growing downwards a positive angle turns clockwise: at 90
                // degrees a point 10 to the right of the centre ends up 10 below it.
                const float dh = xs[i] - centre.h;
                const float dv = ys[i] - centre.v;
                xs[i] = dh * cs - dv * sn + centre.h;
                ys[i] = dv * cs + dh * sn + centre.v;
            }
        }
        return PointInPolygon(static_cast<int>(xs.size()), xs.data(), ys.data(), point.h, point.v);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

bool PointInPolygon(int n, const float* xs, const float* ys, float px, float py)
{
    bool inside = false;
    // j trails i by one and starts at the last point, which adds the closing edge. With n = 0 the
    // loop does not run and the result is false.
    for (int i = 0, j = n - 1; i < n; j = i++) {
        // Counts edges crossed by a ray towards larger x. Each edge includes its lower y but not
        // its upper one, so a corner between a rising and a falling stretch is not counted twice
        // wrongly, and a level edge never qualifies, which keeps the divisor from being 0. In a
        // square from 0 to 10 the point (5, 5) crosses just the right edge and is inside.
        if (((ys[i] <= py && py < ys[j]) || (ys[j] <= py && py < ys[i])) &&
            px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
            inside = !inside;
    }
    return inside;
}

bool InsertMidpoints(CList& list)
{
    // The points are copied out first, because the list is emptied and refilled in place.
    const std::vector<PointF> old = Points(list);
    list.RemoveItems(0, list.GetCount());
    const size_t n = old.size();
    // n points become 2n - 1. Even k takes an old point, odd k the mean of its two neighbours: h
    // 0, 10, 30 becomes 0, 5, 10, 20, 30. The test for n > 0 is needed since 2 * n - 2 would wrap
    // for an empty list.
    for (size_t k = 0; n > 0 && k <= 2 * n - 2; ++k) {
        PointF p = old[k / 2];
        if (k % 2 == 1) {
            const PointF& a = old[(k - 1) / 2];
            const PointF& b = old[(k + 1) / 2];
            p = {(a.v + b.v) * 0.5f, (a.h + b.h) * 0.5f};
        }
        list.AddItems(&p, 1);
    }
    return true;
}
