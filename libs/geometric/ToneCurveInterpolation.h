#pragma once
// Reading a tone curve of n points (xs[k], ys[k]) with increasing x at an
// input x: piecewise linear (bytes, 16-bit values or doubles), the polynomial
// through all points (Neville), and the smooth curve of TBezier::FromSplineSegment.
#include <cstdint>

// The first interval with x_k <= x <= x_(k+1) read linearly (at a shared point
// the earlier interval); 0 outside the points or for n < 2.
double InterpolateTable8(const uint8_t* xs, const uint8_t* ys, int n, double x);
double InterpolateTable16(const uint16_t* xs, const uint16_t* ys, int n, double x);
double InterpolateTable(const double* xs, const double* ys, int n, double x);
// The polynomial of degree n - 1 through the points at x; error (when given)
// receives the last correction. Two equal x values end the scheme with the
// value reached so far (and correction 0). 0 for n < 1.
double PolynomialInterpolate(const double* xs, const double* ys, int n, double x, double* error);
// The y of the smooth curve at x (x held inside the points); linear for two
// points; the segment's chord value when the segment has no crossing with the
// vertical line at x. 0 for n < 2.
double EvaluateCurveAt(const double* xs, const double* ys, int n, double x);
