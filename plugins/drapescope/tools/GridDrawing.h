#pragma once
// The overlays the 3D preview's tools draw over a preview view: a panel's model grid
// with its point handles, the texture grid turned by the panel's texture angle, and
// the outlines of grids, through the dialog manager's drawer in lines of width 1.
//
// A grid point (v, h) is drawn at (round(h * zoom) - origin h, round(v * zoom) -
// origin v), halves away from zero; origin is the view's scroll origin (v, h). Texture
// grids are kept unrotated and drawn turned by their angle (degrees) about the top-left
// corner of their bounds.

#include "libs/adm/ADMRecords.h"
#include "libs/geometric/GridRecords.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CFGridSelection;
class NDrawer;

// A grid point in item coordinates of a view.
_t_ADMPoint ProjectGridPoint(PointF point, VPoint origin, double zoom);
// A texture-grid point turned by the angle about the corner (top, left), offsets rounded
// half away from zero, still in image coordinates.
PointF TurnGridPoint(PointF point, PointF corner, double degrees);
// The top-left corner of a grid's bounds.
PointF GridCorner(const CFGridSelection& grid);

// Message 18042 (three 16-bit channels) into color: true when the message was it and
// carried a colour.
bool TakeGridColor(int32_t message, const void* parameter, _t_ADMRGBColor& color);

// Each channel two thirds of the way to white: c + (65535 - c) * 2 / 3.
void LightenTwoThirds(uint16_t rgb[3]);
_t_ADMRGBColor LightenedTwoThirds(const _t_ADMRGBColor& color);

// The 6 x 6 handle of a point at p (item coordinates): the square from p - 2 to p + 3,
// filled in the colour when selected, else framed in it with a white inside.
void DrawGridHandle(NDrawer* drawer, _t_ADMPoint p, const _t_ADMRGBColor& color, bool selected);

// Rows, then columns, as polylines; with handles a handle on every point. 0.
int16_t DrawModelGrid(const CFGridSelection& grid, const _t_ADMRGBColor& color, bool handles, VPoint origin,
                      double zoom, NDrawer* drawer);
// A cross of 10 screen pixels at the first point, the rows and columns turned by the
// angle, with handles only on the border points. 0.
int16_t DrawTextureGrid(const CFGridSelection& grid, double degrees, const _t_ADMRGBColor& color,
                        bool handles, VPoint origin, double zoom, NDrawer* drawer);
// The first and last rows and columns. 0.
int16_t DrawGridOutline(const CFGridSelection& grid, const _t_ADMRGBColor& color, VPoint origin, double zoom,
                        NDrawer* drawer);
// The same turned by the angle, projected with the scale factor. 0.
int16_t DrawTextureGridOutline(const CFGridSelection& grid, double degrees, const _t_ADMRGBColor& color,
                               VPoint origin, double scale, NDrawer* drawer);
