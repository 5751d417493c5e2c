#pragma once
// Point lists of the mesh tools.

#include "libs/utilities/CList.h"

// Even-odd crossing test of (px, py) against the polygon of n vertices; points
// on left and top edges count as inside, on right and bottom edges as outside.
// False for n < 1.
bool PointInPolygon(int n, const float* xs, const float* ys, float px, float py);
// n PointF items become 2n - 1: a midpoint between each pair. Always true.
bool InsertMidpoints(CList& points);
