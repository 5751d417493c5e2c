#pragma once
// Chord callbacks of the curve flatteners and their data records. A callback
// gets each chord of the flattened curve in order; a negative result stops the
// walk and is handed back to the caller unchanged, zero or positive continues.

#include "libs/geometric/TPoint.h"
#include "libs/geometric/TRectangle.h"

#include <cstdint>
#include <vector>

class TBezier;
class TElementGeom;

using TChordFunc = int (*)(double x0, double y0, double x1, double y1, void* data);
// t: the curve parameter at the chord's end.
using TChordParamFunc = int (*)(double x0, double y0, double x1, double y1, double t, void* data);

// A piece of a line-and-arc approximation (a TSegment or a TArc, told apart by
// its class record; valid during the call only) and the range it replaces.
using TPieceFunc = int (*)(const TElementGeom* piece, double t0, double t1, void* data);

// Points and parameters of a flattened chain; without points only counts.
struct TFlattenPoints
{
    TPoint* points = nullptr;
    double* params = nullptr;
    int32_t count = 0;
};

// A walk along the curve to a given arc length.
struct TLengthWalk
{
    double remaining = 0;
    double result = -1;
    double previous = 0;
};

struct TCircleCheck
{
    double centerX = 0;
    double centerY = 0;
    double radius = 0;
    double tolerance = 0;
};

// How far a point set lies from the chords, chord by chord.
struct TChordDeviation
{
    int32_t reserved = 0;
    int32_t exceedCount = 0;
    double total = 0;
    const TPoint* points = nullptr;
    int32_t pointCount = 0;
    double threshold = 0;
    int32_t chordCount = 0;
};

// The parts of a curve inside a rectangle, collected chord by chord.
struct TRectangleClip
{
    const TBezier* curve = nullptr;
    TRectangle rectangle;
    int32_t inside = 0;
    double runStart = 0;
    double runEnd = 0;
    double previous = 0;
    double tolerance = 0;
    std::vector<TBezier>* pieces = nullptr;
};

// Stores the chord's end and its parameter (when points is set) and counts it;
// degenerate chords are ignored. 0.
int CollectFlattenPoint(double x0, double y0, double x1, double y1, double t, void* data);
// *(double*)data += the chord's length. 0.
int AccumulateLength(double x0, double y0, double x1, double y1, void* data);
// -1 (stop) with the parameter where the remaining length runs out, else 0.
int StopAtLength(double x0, double y0, double x1, double y1, double t, void* data);
// 0 when the chord's end lies on the circle within the tolerance, else -1.
int IsOnCircle(double x0, double y0, double x1, double y1, void* data);
// Adds the nearest point's squared distance from a non-degenerate chord. 0.
int AccumulateChordDeviation(double x0, double y0, double x1, double y1, void* data);
// Collects the runs of the curve inside the rectangle; -1 on a degenerate chord.
int CollectInsideRectangle(double x0, double y0, double x1, double y1, double t, void* data);
