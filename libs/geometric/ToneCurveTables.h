#pragma once
// Tone-curve tables and the small interpolation kernels beside them. Tables
// are caller arrays of 256 bytes or 65,536 16-bit values. The smooth builders
// never write outside their table, whatever the points hold (inputs outside the
// table, not increasing, repeated).
//
// Rounded results add 0.5 and truncate (x >= 0) or subtract 0.5 and truncate
// (x < 0); truncated results convert toward zero.
#include "libs/geometric/TPoint.h"

#include <cstdint>

// Chord ends collected by CollectChordPoint: count points of capacity slots.
struct TChordPoints
{
    int32_t count = 0;
    int32_t capacity = 0;
    TPoint* points = nullptr;
};

// Flattening callback: appends (x0, y0), and also (x1, y1) when the capacity
// equals the old count + 2 (the last chord). Never writes past the capacity. 0.
int CollectChordPoint(double x0, double y0, double x1, double y1, void* data);

// The smooth 16-bit curve through n points: per interval the curve of
// TBezier (xs, ys, n, i), flattened into 1 chord (width below 16) or width / 8
// chords, read at every integer input of the interval. Entries outside the
// points' inputs are left as they were.
void SplineTable16(const uint16_t* xs, const uint16_t* ys, int n, uint16_t* out);
// The natural spline of SplineFillTable over bytes; entries below the first
// input hold the first output, above the last input the last output.
void SplineTable8(const uint8_t* xs, const uint8_t* ys, int n, uint8_t* out);

// The natural cubic spline through n points of tvrk::base::NaturalSplineFill
// (platform/base/CurvesImage.h, which the host's curves event shares): the first
// output, then per interval of width h (truncated to m) m values, truncated and
// clamped to [lowest, highest], written one after the other from table[first].
// Only entries inside [0, tableSize) are written.
void SplineFillTable(const int32_t* inputs, const int32_t* outputs, int n, int32_t lowest, int32_t highest,
                     int32_t* table, int32_t tableSize, int32_t first);

// Interpolation kernels (t: the fraction between a and b).
double Lerp(double a, double b, double t);
int LerpRound(int a, int b, double t);
double LerpStep(double a, double b, int i, int n);
uint8_t LerpByte(int a, int b, double t);
uint16_t LerpWord(uint16_t a, uint16_t b, double t);
// a + (b - a) * num / den on the low 8 (16) bits; a when den is 0.
uint8_t BlendByte(int a, int b, int num, int den);
uint16_t BlendWord(int a, int b, int num, int den);
double CosineInterpolate(double a, double b, double t);
int CosineInterpolateRound(int a, int b, double t);
double CosineLinearMean(double a, double b, double t);
int CosineLinearMeanInt(int a, int b, double t);
// Between y1 (t = 0) and y2 (t = 1).
double CubicInterpolate(double y0, double y1, double y2, double y3, double t);
int CubicInterpolateRound(int y0, int y1, int y2, int y3, double t);

// Levels from percentages 0 <= black < mid < white <= 100: 0 up to black, full
// from white on, the mid point at one half. Equal percentages leave the table
// as it was.
void LevelsTable8(int black, int mid, int white, uint8_t* table);
void LevelsTable16(int black, int mid, int white, uint16_t* table);
int PowerTable8(uint8_t* table, double p, double percent);
int PowerTable16(uint16_t* table, double p, double percent);
int GammaTable8(uint8_t* table, double p);
int GammaTable16(uint16_t* table, double p);
// The CIE L*a*b* companding function.
double LabF(double t);
// a multiplied by itself n times, modulo 2^32; 1 for n <= 0.
uint32_t IntPower(uint32_t a, int n);
// (1 - S/limit) * (M - S)/M for the largest value M and the largest S of the others.
double Predominance(double a, double b, double c, double d, double limit);
