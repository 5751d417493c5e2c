#pragma once
// Angles, vectors and polygons of the geometric library. Angles are radians;
// a normalised angle lies in [-1e-7, 6.2831853072) (the library's ten-digit
// period). Functions that take angles by pointer take pointers to doubles.

#include "libs/geometric/TPoint.h"

// fmod by the period, raised by one period when below -1e-7.
double NormalizeAngle(double a);
// atan2 of the vector, normalised.
double DirectionAngle(const TPoint& v);
// 1 .. 4; angles below -1e-7 give 3.
int AngleQuadrant(const double* a);
// 1 for [-1e-7, pi - 1e-7), else -1.
int AngleHalfSign(const double* a);
// out = normalised (q · pi/2 - a), q the quadrant of a; returns out.
double* AngleComplementInQuadrant(const double* a, double* out);
// out = normalised (pi - a) in the upper half, else (2 pi - a); returns out.
double* MirrorAngle(const double* a, double* out);
// a inside (start, end), open by 1e-7 at both ends; a range that wraps
// through 0 (start > end) is the complement of (end, start), closed at both ends.
int AngleInRange(const double* a, const double* start, const double* end);
// Normalised angle(v) - angle(w); 0 when either is degenerate.
double AngleBetween(const TPoint& v, const TPoint& w);
// Normalised angle(w) - angle(v); 0 when either is degenerate.
double AngleFromTo(const TPoint& v, const TPoint& w);

// 1 with v made of length 1; 0 (v untouched) when its length is at most 1e-7.
int NormalizeVector(TPoint& v);
// The unit bisector of v and w; for opposite vectors (-w.y, w.x). -1, out
// untouched, when either is degenerate; else 0.
int Bisector(const TPoint& v, const TPoint& w, TPoint& out);
// p rotated about the origin by the normalised angle; returns &out.
TPoint* RotatePoint(const TPoint& p, TPoint& out, double angle);
// a moved distance towards b; b itself when a and b are equal. Returns &out.
TPoint* PointTowards(const TPoint& a, TPoint& out, const TPoint& b, double distance);
// The join of a→b and b→c: 0 when either is degenerate or their directions
// differ by more than the tolerance (degrees, no wrap-around at angle 0); else
// 1 when the shorter is under 0.95 of the longer (smooth), 2 otherwise (symmetric).
int ClassifyJoin(const TPoint& a, const TPoint& b, const TPoint& c, double toleranceDegrees);

// Even-odd rule; 0 unless the polygon is closed (IsClosedPolygon).
int PointInPolygon(const TPoint& p, const TPoint* pts, int n);
// More than 3 points, the first equal to the last within 1e-7.
int IsClosedPolygon(const TPoint* pts, int n);
