/*
 * Draws grids as polylines, outlines and point handles, mapping each node from image to view
 * coordinates just before it is drawn. The shared line helpers take the mapping as a parameter, so
 * model grids (scaled and scrolled) and texture grids (turned first, then scaled and scrolled) use
 * the same loops. The drawing functions set the colour once before their lines and return 0, also
 * when there is no drawer. The grids are read and not changed.
 */
#include "plugins/drapescope/tools/GridDrawing.h"

#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/geometric/CFGridSelection.h"
#include "libs/geometric/GridAlgorithms.h"

#include <cmath>
#include <vector>

namespace {

constexpr double kPi = 3.141592654;

// A polyline through the points of one row (or column) of the grid.
template <class Map>
void DrawLine(const CFGridSelection& grid, NDrawer* drawer, const Map& map, bool row, int32_t index)
{
    jovADMDrawerSuite5 drawers;
    int32_t rows = 0, cols = 0;
    grid.GetSize(rows, cols);
    const int32_t count = row ? cols : rows;
    _t_ADMPoint previous{};
    for (int32_t j = 0; j < count; ++j) {
        PointF node{};
        // A node that cannot be read adds no segment; the next readable one is joined to the last
        // one drawn.
        if (!grid.GetNode(row ? index : j, row ? j : index, node))
            continue;
        const _t_ADMPoint p = map(node);
        if (j > 0)
            drawers.DrawLine(drawer, &previous, &p, 1, 0);
        previous = p;
    }
}

// Every row (or every column) as a polyline.
template <class Map> void DrawLines(const CFGridSelection& grid, NDrawer* drawer, const Map& map, bool rows)
{
    int32_t rowCount = 0, colCount = 0;
    grid.GetSize(rowCount, colCount);
    for (int32_t i = 0; i < (rows ? rowCount : colCount); ++i)
        DrawLine(grid, drawer, map, rows, i);
}

template <class Map> void DrawOutline(const CFGridSelection& grid, NDrawer* drawer, const Map& map)
{
    int32_t rows = 0, cols = 0;
    grid.GetSize(rows, cols);
    // Without this an empty grid would ask for row or column -1 below.
    if (rows <= 0 || cols <= 0)
        return;
    DrawLine(grid, drawer, map, true, 0);
    DrawLine(grid, drawer, map, true, rows - 1);
    DrawLine(grid, drawer, map, false, 0);
    DrawLine(grid, drawer, map, false, cols - 1);
}

void SetColor(NDrawer* drawer, const _t_ADMRGBColor& color)
{
    jovADMDrawerSuite5().SetRGBColor(drawer, &color);
}

} // namespace

// The scaled value is rounded before the origin is taken off, so scrolling shifts the whole grid
// by whole pixels and does not change its shape. With h 10.5, zoom 1.5 and origin 4, 15.75 rounds
// to 16 and gives 12.
_t_ADMPoint ProjectGridPoint(PointF point, VPoint origin, double zoom)
{
    return _t_ADMPoint{int32_t(int64_t(grid::To32(double(point.h) * zoom)) - origin.h),
                       int32_t(int64_t(grid::To32(double(point.v) * zoom)) - origin.v)};
}

// As v grows downwards, a positive angle turns clockwise on screen: about the corner v 20, h 30,
// the point v 20, h 40 turned by 90 goes to v 30, h 30. The offsets are rounded at 0 degrees too,
// so an offset of 2.4 becomes 2.
PointF TurnGridPoint(PointF point, PointF corner, double degrees)
{
    const double a = degrees == 0 ? 0 : degrees * kPi / 180;
    const double dv = double(point.v) - corner.v, dh = double(point.h) - corner.h;
    const double h = grid::To32(dh * std::cos(a) - dv * std::sin(a));
    const double v = grid::To32(dv * std::cos(a) + dh * std::sin(a));
    return PointF{float(corner.v + v), float(corner.h + h)};
}

// Comes from the unrotated points, so it moves with the grid. The texture functions take it once
// before mapping, which gives all their points the same pivot.
PointF GridCorner(const CFGridSelection& grid)
{
    Rect32 bounds{};
    grid.GetBounds(bounds);
    return PointF{float(bounds.top), float(bounds.left)};
}

bool TakeGridColor(int32_t message, const void* parameter, _t_ADMRGBColor& color)
{
    // The number is checked before the cast because the parameter's type depends on the message.
    // On false the colour is left as it was; on true the channels were read in the order red,
    // green, blue.
    if (message != 18042 || !parameter)
        return false;
    const auto* rgb = static_cast<const uint16_t*>(parameter);
    color = _t_ADMRGBColor{rgb[0], rgb[1], rgb[2]};
    return true;
}

void LightenTwoThirds(uint16_t rgb[3])
{
    // The product needs more than 16 bits, as twice 65535 is 131070. Channel 0 becomes 43690,
    // 30000 becomes 53690 and 65535 stays.
    for (int k = 0; k < 3; ++k)
        rgb[k] = uint16_t(rgb[k] + (65535 - int32_t(rgb[k])) * 2 / 3);
}

_t_ADMRGBColor LightenedTwoThirds(const _t_ADMRGBColor& color)
{
    uint16_t rgb[3] = {color.red, color.green, color.blue};
    LightenTwoThirds(rgb);
    return _t_ADMRGBColor{rgb[0], rgb[1], rgb[2]};
}

void DrawGridHandle(NDrawer* drawer, _t_ADMPoint p, const _t_ADMRGBColor& color, bool selected)
{
    jovADMDrawerSuite5 drawers;
    // The right and bottom edges are exclusive, so p - 2 to p + 4 covers 6 pixels; the inner
    // square covers 4 and leaves a frame one pixel wide.
    const _t_ADMRect square{p.h - 2, p.v - 2, p.h + 4, p.v + 4};
    drawers.SetRGBColor(drawer, &color);
    drawers.FillRect(drawer, &square);
    if (!selected) {
        const _t_ADMRect inside{p.h - 1, p.v - 1, p.h + 3, p.v + 3};
        drawers.SetADMColor(drawer, ADMColor(1));
        drawers.FillRect(drawer, &inside);
        // Puts the handle's colour back, so both paths leave the drawer in the same state for
        // whatever is drawn next.
        drawers.SetRGBColor(drawer, &color);
    }
}

int16_t DrawModelGrid(const CFGridSelection& grid, const _t_ADMRGBColor& color, bool handles, VPoint origin,
                      double zoom, NDrawer* drawer)
{
    if (!drawer)
        return 0;
    SetColor(drawer, color);
    const auto map = [&](PointF node) { return ProjectGridPoint(node, origin, zoom); };
    DrawLines(grid, drawer, map, true);
    DrawLines(grid, drawer, map, false);
    if (!handles)
        return 0;
    // The handles come after the lines so that they cover them where they cross.
    int32_t rows = 0, cols = 0;
    grid.GetSize(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            PointF node{};
            if (grid.GetNode(r, c, node))
                DrawGridHandle(drawer, map(node), color, grid.IsSelected(r, c) != 0);
        }
    return 0;
}

int16_t DrawTextureGrid(const CFGridSelection& grid, double degrees, const _t_ADMRGBColor& color,
                        bool handles, VPoint origin, double zoom, NDrawer* drawer)
{
    int32_t rows = 0, cols = 0;
    grid.GetSize(rows, cols);
    if (!drawer || rows <= 0 || cols <= 0)
        return 0;
    SetColor(drawer, color);
    const PointF corner = GridCorner(grid);
    const auto map = [&](PointF node) {
        return ProjectGridPoint(TurnGridPoint(node, corner, degrees), origin, zoom);
    };
    jovADMDrawerSuite5 drawers;
    PointF first{};
    // The test on the zoom also guards the division below.
    if (grid.GetNode(0, 0, first) && zoom > 0) {
        // Ten screen pixels whatever the zoom.
        const float g = float(grid::To32(10 / zoom));
        const PointF arms[4] = {
            {first.v, first.h - g}, {first.v, first.h + g}, {first.v - g, first.h}, {first.v + g, first.h}};
        // The arms are stored as pairs of opposite tips, horizontal then vertical, and turn with
        // the grid as they pass through the same mapping.
        for (int i = 0; i < 4; i += 2) {
            const _t_ADMPoint a = map(arms[i]), b = map(arms[i + 1]);
            drawers.DrawLine(drawer, &a, &b, 1, 0);
        }
    }
    DrawLines(grid, drawer, map, true);
    DrawLines(grid, drawer, map, false);
    if (!handles)
        return 0;
    const auto handle = [&](int32_t r, int32_t c) {
        PointF node{};
        if (grid.GetNode(r, c, node))
            DrawGridHandle(drawer, map(node), color, grid.IsSelected(r, c) != 0);
    };
    // With one column the first and last column are the same, and its points get no handle from
    // this loop. A grid of 3 rows and 1 column shows handles at its top and bottom point, and a
    // single point shows none.
    if (cols > 1)
        for (int32_t r = 0; r < rows; ++r) {
            handle(r, 0);
            handle(r, cols - 1);
        }
    if (rows > 1)
        for (int32_t c = 0; c < cols; ++c) {
            handle(0, c);
            handle(rows - 1, c);
        }
    return 0;
}

int16_t DrawGridOutline(const CFGridSelection& grid, const _t_ADMRGBColor& color, VPoint origin, double zoom,
                        NDrawer* drawer)
{
    if (!drawer)
        return 0;
    SetColor(drawer, color);
    DrawOutline(grid, drawer, [&](PointF node) { return ProjectGridPoint(node, origin, zoom); });
    return 0;
}

int16_t DrawTextureGridOutline(const CFGridSelection& grid, double degrees, const _t_ADMRGBColor& color,
                               VPoint origin, double scale, NDrawer* drawer)
{
    if (!drawer)
        return 0;
    SetColor(drawer, color);
    const PointF corner = GridCorner(grid);
    // Turns before projecting, in the order DrawTextureGrid uses, so the outline falls on the
    // border lines of the full grid at the same scale.
    DrawOutline(grid, drawer, [&](PointF node) {
        return ProjectGridPoint(TurnGridPoint(node, corner, degrees), origin, scale);
    });
    return 0;
}
