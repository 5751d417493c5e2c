/*
 * Holds the arithmetic behind moving, turning and scaling a grid, apart from mouse handling and
 * drawing. One group turns a drag's start and current positions into an angle or a pair of factors
 * and formats them as tip text. The other applies an offset, angle or factors to the points of a
 * grid, taking the pivot from its current bounds unless the caller gives one. Angles are in
 * degrees and grow clockwise on screen, since v grows downwards.
 */
#include "plugins/drapescope/tools/GridEditing.h"

#include "libs/geometric/CFGridSelection.h"
#include "libs/geometric/LengthUnits.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.141592654;

double Radians(double degrees)
{
    return degrees == 0 ? 0 : degrees * kPi / 180;
}

template <class Each> void EachPoint(const CFGridSelection& grid, const Each& each)
{
    int32_t rows = 0, cols = 0;
    grid.GetSize(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
            each(r, c);
}

std::string OneDecimal(double value, const char* suffix)
{
    char text[64];
    // A value too long for the buffer is cut off and still terminated.
    std::snprintf(text, sizeof text, "%.1f%s", value, suffix);
    return text;
}

} // namespace

bool AngleAbout(PointF centre, VPoint position, double& degrees)
{
    const double dv = double(position.v) - centre.v, dh = double(position.h) - centre.h;
    if (dv == 0 && dh == 0)
        return false;
    // The arctangent covers just the right half, so positions left of the centre get 180 added and
    // results run from -90 to below 270. For dv 10, dh -10 it gives -45, then 135. Straight above
    // and below are set directly to avoid dividing by zero.
    double a = dh == 0 ? (dv > 0 ? 90.0 : -90.0) : std::atan(dv / dh) * 180 / kPi;
    if (centre.h > position.h)
        a += 180;
    degrees = a;
    return true;
}

double SnapTo45(double degrees)
{
    // The fraction is dropped first and the whole degrees decide: 67.9 becomes 67, remainder 22,
    // and snaps to 45, while 68 snaps to 90. Negative angles mirror this, so -23 gives -45.
    const int64_t n = int64_t(std::trunc(degrees));
    const int64_t r = n % 45;
    int64_t q = n / 45;
    if (r >= 1) {
        if (r > 22)
            ++q;
    } else if (r < -22) {
        --q;
    }
    return double(45 * q);
}

bool RotateDragAngle(PointF centre, VPoint start, VPoint now, bool shift, double& degrees)
{
    double from = 0, to = 0;
    if (!AngleAbout(centre, start, from) || !AngleAbout(centre, now, to))
        return false;
    // Passing straight above the centre makes the angle jump by 360: from -80 to 260 the result is
    // 340, the same turn as -20.
    degrees = to - from;
    if (shift && degrees != 0)
        degrees = SnapTo45(degrees);
    return true;
}

std::string RotateTipText(double degrees)
{
    // The test also catches negative zero, which would print with a minus sign.
    return OneDecimal(degrees == 0 ? 0.0 : degrees, "\xC2\xB0");
}

// Each target point depends on the same point of the source alone, so calling again with an
// unchanged source and a new angle replaces the earlier turn instead of adding to it. Unlike
// TurnGridPoint it does not round.
void RotateGridPoints(const CFGridSelection& from, CFGridSelection& to, PointF centre, double degrees)
{
    const float a = float(Radians(degrees));
    const float s = std::sin(a), c = std::cos(a);
    EachPoint(from, [&](int32_t r, int32_t col) {
        PointF p{};
        if (!from.GetNode(r, col, p))
            return;
        const float dv = p.v - centre.v, dh = p.h - centre.h;
        to.SetNode(r, col, PointF{centre.v + dh * s + dv * c, centre.h + dh * c - dv * s});
    });
}

void ScaleDragFactors(const VRect& gridBounds, VPoint start, VPoint now, bool shift, double& factorH,
                      double& factorV)
{
    const int32_t halfV = int32_t((int64_t(gridBounds.bottom) - gridBounds.top) / 2);
    const int32_t halfH = int32_t((int64_t(gridBounds.right) - gridBounds.left) / 2);
    const double centreV = double(gridBounds.top) + halfV, centreH = double(gridBounds.left) + halfH;
    // Makes movement away from the centre positive on whichever side the drag began. With bounds 0
    // to 100, dragging from 90 to 100 or from 10 to 0 both give 10 and a factor of 1.2. Dragging
    // past the centre can make the factor negative, which mirrors the grid.
    const int64_t directionV = centreV > start.v ? -1 : 1, directionH = centreH > start.h ? -1 : 1;
    int64_t dv = (int64_t(now.v) - start.v) * directionV, dh = (int64_t(now.h) - start.h) * directionH;
    // Shift shares the distance, not the factor: 10 pixels on a grid 100 high and 200 wide give
    // 1.2 and 1.1.
    if (shift)
        dv = dh = std::max(dv, dh);
    // An axis without extent has no ratio: it stays as it is.
    factorV = halfV == 0 ? 1.0 : double(halfV + dv) / halfV;
    factorH = halfH == 0 ? 1.0 : double(halfH + dh) / halfH;
}

std::string ScaleTipText(double factorH, double factorV)
{
    return OneDecimal(factorH * 100, "%") + "\n" + OneDecimal(factorV * 100, "%");
}

std::string ScaleTipText(double factor)
{
    return OneDecimal(factor * 100, "%");
}

// Halves are truncated as in ScaleDragFactors, so both agree on the centre: bounds 0 to 5 give 2,
// where RotateGrid would use 2.5.
PointF BoundsCentre(const VRect& bounds)
{
    const int32_t halfV = int32_t((int64_t(bounds.bottom) - bounds.top) / 2);
    const int32_t halfH = int32_t((int64_t(bounds.right) - bounds.left) / 2);
    return PointF{float(bounds.top) + float(halfV), float(bounds.left) + float(halfH)};
}

void OffsetGrid(CFGridSelection& grid, double h, int32_t unitH, double v, int32_t unitV, double resolution)
{
    const double dh = ConvertUnitValue(h, resolution, 0, unitH, kLengthPixels);
    const double dv = ConvertUnitValue(v, resolution, 0, unitV, kLengthPixels);
    // If either converted distance is not finite the grid stays untouched on both axes.
    if (!std::isfinite(dh) || !std::isfinite(dv))
        return;
    grid.Offset(float(dh), float(dv));
}

void RotateGrid(CFGridSelection& grid, double degrees)
{
    VRect bounds{};
    grid.GetBounds(bounds);
    const PointF centre{float((double(bounds.top) + bounds.bottom) / 2),
                        float((double(bounds.left) + bounds.right) / 2)};
    // The centre comes from the bounds at the time of the call, so it can shift between successive
    // turns of an uneven grid.
    const CFGridSelection copy(grid);
    RotateGridPoints(copy, grid, centre, degrees);
}

void ScaleGrid(CFGridSelection& grid, double factorH, double factorV, bool aboutCentre)
{
    VRect bounds{};
    grid.GetBounds(bounds);
    // The pivot is fixed before the loop, because scaling the nodes in place changes the bounds.
    const PointF pivot = aboutCentre ? PointF{float((double(bounds.top) + bounds.bottom) / 2),
                                              float((double(bounds.left) + bounds.right) / 2)}
                                     : PointF{float(bounds.top), float(bounds.left)};
    EachPoint(grid,
              [&](int32_t r, int32_t c) { grid.ScaleNodeBy(r, c, pivot, float(factorH), float(factorV)); });
}

// Nodes that cannot be read are passed over, and an empty grid counts as finite.
bool GridIsFinite(const CFGridSelection& grid)
{
    bool finite = true;
    EachPoint(grid, [&](int32_t r, int32_t c) {
        PointF p{};
        if (grid.GetNode(r, c, p))
            finite = finite && std::isfinite(p.v) && std::isfinite(p.h);
    });
    return finite;
}
