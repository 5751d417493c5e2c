#pragma once
// Point lists of the mesh tools.

#include "libs/geometric/GridAlgorithms.h"
#include "libs/geometric/TGrid.h"
#include "libs/utilities/CList.h"

// Even-odd crossing test of (px, py) against the polygon of n vertices; points
// on left and top edges count as inside, on right and bottom edges as outside.
// False for n < 1.
bool PointInPolygon(int n, const float* xs, const float* ys, float px, float py);
// n PointF items become 2n - 1: a midpoint between each pair. Always true.
bool InsertMidpoints(CList& points);

// The panel outline test of the 3D-preview model: a closed polygon of n points
// given as (v, h) pairs of doubles, crossings counted upwards from (x, y) along
// v, with points within 1e-4 of an edge of constant h or v, or exactly on any
// edge, inside. A crossing at a vertex counts once where the polygon passes
// through it and twice where it only touches it. False for n < 1.
bool IsPointInPolygon(const double* points, int n, double x, double y);
// (x, y) = (h, v) tested against the outline of a float grid's nodes, walked
// clockwise: the first row, the last column, the last row backwards, the first
// column upwards. False for an empty grid.
bool GridOutlineContains(const TGrid<grid::FloatTraits>& grid, double x, double y);
