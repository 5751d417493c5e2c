#pragma once
// Editing of paths (arrays of TPathPoint with a separate count): joining,
// reversing, restarting a closed path and smoothing the handles at anchors.
// Functions that return a new array allocate it with new[]; free it with delete[].

#include "libs/geometric/TPathPoint.h"

#include <vector>

std::vector<TPathPoint> PathPointsToVector(const TPathPoint* pts, int n);
// Same size and every x and y equal within 1e-7 (flags are not compared).
int PathPointsEqual(const std::vector<TPathPoint>& a, const std::vector<TPathPoint>& b);
// Inserts src's points, last first, each at (dst's size before it) - i for the
// i-th point of src; an index that would fall before the start (dst shorter
// than src minus one) inserts at the start.
std::vector<TPathPoint>& InsertPathPointsFromEnd(std::vector<TPathPoint>& dst,
                                                 const std::vector<TPathPoint>& src);
// a followed by b in a new array of *outCount points. With flags bit 0, b's
// first point is dropped when it repeats a's last point and is an anchor of
// kind 0 or 4. The first point becomes kind 0; b's first point, when of kind
// 0, becomes kind 4 (a straight join).
TPathPoint* JoinPaths(const TPathPoint* a, int na, const TPathPoint* b, int nb, int* outCount, int flags);
// In place: the points in reverse order; controls swap kinds 1 and 2, each
// anchor takes the kind and smoothness of the anchor after it in the old order,
// the new first point is kind 0 and corner.
void ReversePath(TPathPoint* pts, int n);
// A closed path restarted at the anchor pts[start]; nothing for start 0,
// outside the path or at a control. Returns pts.
TPathPoint* RotatePathStart(TPathPoint* pts, int n, int start);
// Aligns the handles prev and next around the anchor node when the turn
// between them is within the tolerance (degrees), marking smooth (8) or
// symmetric (16); otherwise clears the smoothness of the points it may adjust.
void SmoothAnchor(TPathPoint& prev, TPathPoint& node, TPathPoint& next, int adjustPrev, int adjustNode,
                  int adjustNext, double toleranceDegrees);
// SmoothAnchor chosen by the kinds of node and next.
void SmoothAnchorAt(TPathPoint& prev, TPathPoint& node, TPathPoint& next, double toleranceDegrees);
// SmoothAnchorAt at every anchor that has points on both sides, and at the start
// of a closed path (first and last points exactly equal).
void SmoothPath(TPathPoint* pts, int n, double toleranceDegrees);
