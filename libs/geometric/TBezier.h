#pragma once
// A cubic Bezier curve B(t) = (1-t)^3 P0 + 3t(1-t)^2 P1 + 3t^2(1-t) P2 + t^3 P3,
// t in [0, 1] (outside it the polynomial extrapolates). A plain value of four
// points in points (1/72 inch).
//
// Flatness and the flattening tolerances are squared distances. The adaptive
// flatteners take a negative tolerance as 0 and stop halving after 24 levels
// (or at a piece whose flatness is not a finite number), delivering that piece
// as one chord: a curve with absurd coordinates cannot recurse without end.
// Callers check curves from outside with IsValid first.

#include "libs/geometric/BezierCallbacks.h"
#include "libs/geometric/TElementGeom.h"
#include "libs/geometric/TLimits.h"
#include "libs/geometric/TSegment.h"

#include <cstdint>
#include <vector>

class TArc;
class TIntervalBezier;

class TBezier : public TElementGeom
{
    N_DECLARE_CLASSINFO(TBezier)
public:
    // All four points at the origin.
    TBezier();
    TBezier(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3);
    TBezier(const TBezier& other);
    // The curve of interval i of a 16-bit tone curve (points (xs[k], ys[k])):
    // end tangents along the bisectors of the neighbouring chords (none at the
    // table's ends), handles a third of the chord long, inner points held
    // inside the interval and 0..65535 so that the curve stays a function of x.
    TBezier(const uint16_t* xs, const uint16_t* ys, int n, int i);
    // Fitted to n >= 1 points (Fit with 20 improvements); the straight cubic from
    // the first to the last point when the fit fails (fewer than four points).
    TBezier(const TPoint* points, int n);
    TBezier& operator=(const TBezier& other);
    ~TBezier() override;

    TBezier* Clone() const override;
    // The four points transformed; 0.
    int Transform(const TMatrix& m) override;
    // 4: P0 .. P3 with kinds 0, 1, 2, 3.
    int GetPathPoints(TPathPoint* out) const override;

    void SetPoints(const TPoint& p0, const TPoint& p1, const TPoint& p2, const TPoint& p3);
    const TPoint& P0() const { return m_p0; }
    const TPoint& P1() const { return m_p1; }
    const TPoint& P2() const { return m_p2; }
    const TPoint& P3() const { return m_p3; }

    // Evaluation.
    TPoint Evaluate(double t) const;
    TPoint Derivative(double t) const;
    void GetDerivative(double t, TPoint& out) const;
    TPoint SecondDerivative(double t) const;
    void GetSecondDerivative(double t, TPoint& out) const;

    // The larger squared distance of P1 and P2 from the line P0 P3 (from P0 when
    // P0 and P3 coincide).
    double Flatness() const;
    bool IsPoint() const;
    // Every coordinate within 1e-7 of 0 or of magnitude strictly between 1e-49
    // and 1e51 (no NaN), and every squared leg at most 1e51.
    bool IsValid() const;
    // The exact bounding box.
    TLimits GetLimits() const;
    // Halvings needed for the tolerance (-1: the default), after Wang's bound;
    // 0 for a closed control polygon of at most 10.0000001.
    int SubdivisionLevels(double tolerance) const;

    void SplitHalf(TBezier& left, TBezier& right) const;
    // The same cubic over [-x, 1 + x]; 0.
    int Extend(double x);

    // Flatteners: chords from P0 to P3 in order (see BezierCallbacks.h).
    // [t0, t1] is the parameter range this curve stands for; degenerate chords
    // are passed on.
    int Flatten(double tolerance, double t0, double t1, TChordParamFunc fn, void* data) const;
    // Degenerate chords are skipped.
    int FlattenChords(double tolerance, TChordFunc fn, void* data) const;
    int FlattenUniform(int n, TChordFunc fn, void* data) const;
    int FlattenUniformParams(int n, TChordParamFunc fn, void* data) const;
    // The chain as arrays of count points and parameters (free both with
    // delete[]): P0 .. P3, successive points distinct.
    void CollectPolyline(double tolerance, TPoint*& points, double*& params, int& count) const;

    // Length of the chain at the larger of the tolerance and kDefaultTolerance.
    double Length(double tolerance) const;
    // Squared distance from p to the nearest chord (tolerance -1: from the
    // control polygon); nearest receives that chord.
    double SquaredDistanceTo(const TPoint& p, TSegment* nearest, double tolerance) const;
    // p within the tolerance (also the squared distance bound) of the chain,
    // with its parameter. False for a curve that is a single point.
    bool ContainsPoint(const TPoint& p, double tolerance, double* t) const;

    // Splitting and parameters.
    void Reverse();
    int Split(double t, TBezier& first, TBezier& second) const;
    // Splits at every value of the list, which is sorted and merged in place
    // (count updated). One to three values append the pieces to the array,
    // four or more insert them in front of it.
    int SplitAt(double* params, int& count, std::vector<TBezier>& pieces) const;
    bool IsSShaped() const;
    // The parameter in [t0, t1] where the curve passes p, by bisection: the last
    // midpoint, 0 (also when the bisection stops at the distance bound).
    int ParameterOfPoint(double& t, const TPoint& p, double t0, double t1, double tolerance) const;
    // Pieces monotone in x and y; count and params (room for 4) receive the
    // merged split parameters. Both may be null.
    int SplitMonotone(std::vector<TBezier>& pieces, int* count, double* params) const;

    // The cubic segment of the smooth spline through n points for the interval
    // holding x (index: its first point; s: the relative position). An x
    // outside the points is held at the nearer end. Nothing happens for n < 2.
    void FromSplineSegment(const double* xs, const double* ys, int n, double x, int& index, double& s);

    // Queries on the flattened chain.
    bool HasLoop() const;
    bool FindTurningPoint(TPoint& point, double& t) const;
    bool FindTurningParameter(double& t) const;
    int SplitAtTurn(TBezier& first, TBezier& second) const;
    // The parts inside the rectangle, appended to pieces: 0 when the walk was
    // stopped, else 1 when pieces is not empty.
    int ClipToRectangle(const TRectangle& rectangle, std::vector<TBezier>& pieces, double tolerance) const;
    int GetSubCurve(double a, double b, TBezier& out) const;
    int ParameterAtLength(double& t, double length, double tolerance) const;
    // 1 with the parameter of the point when it lies within the tolerance of the
    // chain; else 0 and t = 0 (also for a curve that is a single point).
    int NearestParameter(double& t, const TPoint& point, double tolerance) const;
    bool IsArc(TArc* arc, double tolerance) const;
    bool IsStraight(TSegment* segment, double tolerance) const;
    // Crossings of the chains: new arrays of count points and parameters (on the
    // other curve, or on this curve for lines and segments; free both with
    // delete[]); null, params null and count 0 when there is none. A crossing at
    // a joint of two chords is reported once for each.
    TPoint* CrossingsWithCurve(const TBezier& other, int& count, double*& params, double tolerance) const;
    TPoint* CrossingsWithLine(const TRecta& line, int& count, double*& params, double tolerance) const;
    TPoint* CrossingsWithSegment(const TSegment& segment, int& count, double*& params,
                                 double tolerance) const;

    // The straight cubic from a to b: inner points at (2a + b)/3 and (a + 2b)/3,
    // or at the fractions f1 and f2 of the way (a + f·(b - a)).
    void SetStraight(const TPoint& a, const TPoint& b);
    void SetStraight(const TPoint& a, const TPoint& b, double f1, double f2);

    // Fitting (TBezier_Fit.cpp). Results: 1 when the curve was set, 0 when the
    // least-squares system is singular (inner points as they were).
    // Least squares with fixed ends P0 = points[0], P3 = points[n - 1]; fewer
    // than four points are always singular.
    int FitLeastSquares(const TPoint* points, int n, const double* params);
    // Chord-length parameters, a solve, then up to `iterations` rounds of
    // Reparameterize and a solve; a failing later solve prints "Error"
    // (PrintRefitError) and ends the rounds. The result of the last solve.
    int Fit(const TPoint* points, int n, int iterations);
    // The path flattened (cubic pieces) and its line ends collected, then fitted;
    // P0 and P3 become the path's first and last points. 0 for fewer than two
    // records, else 1 (a single collected point makes the curve that point).
    int FitPath(const TPathPoint* path, int count);
    // One curve for two consecutive ones; P0 = a.P0, P3 = b.P3 in any case.
    // 1 when the fit succeeded (or every point coincided: the straight cubic).
    int MergeCurves(const TBezier& a, const TBezier& b);
    int MergeCurveSegment(const TBezier& curve, const TSegment& segment);
    int MergeSegmentCurve(const TSegment& segment, const TBezier& curve);
    // A degenerate straight piece merges nothing: a copy of the curve, 1.
    int MergeCurveLine(const TBezier& curve, const TPoint& start, const TPoint& end);
    int MergeLineCurve(const TPoint& start, const TPoint& end, const TBezier& curve);
    // One pass of nearest-point reparameterisation of the inner points: Newton
    // steps to 0.001 (fine: 1e-4); after 30 steps the grid k/(n - 1), k from
    // the point's index to n - 2, decides (fine: a later candidate only when
    // nearer by more than 1e-7). params[0] = 0 and params[n - 1] = 1 afterwards.
    void Reparameterize(const TPoint* points, int n, double* params) const;
    void ReparameterizeFine(const TPoint* points, int n, double* params) const;
    // With params: one solve. Without: chord lengths, a solve, then nine rounds
    // of ReparameterizeFine and a solve. Failed solves leave the curve as it was.
    void FitPoints(const TPoint* points, double* params, int n);

    // Intersection by intervals (TBezier_Intersect.cpp); all return 0.
    // The monotone pieces as intervals (indices 0, 1, ...) and the largest
    // subdivision level count among them.
    static int BuildIntervals(TBezier curve, std::vector<TIntervalBezier>& list, int& levels);
    // The curve cut at its self-crossings into pieces (emptied first; empty
    // when there is none).
    int SelfIntersect(std::vector<TBezier>& pieces) const;
    // Both curves cut at their crossings, the joints of the pieces moved onto
    // the crossing points; a curve without a crossing is appended whole.
    static int Intersect(TBezier a, TBezier b, std::vector<TBezier>& piecesA, std::vector<TBezier>& piecesB);
    // The curve cut at its crossings with the line or segment; count crossings
    // and, when count > 0, a new array of them in order along the segment (free
    // with delete[]), else null. A line whose box clip fails leaves the curve whole.
    int IntersectLine(const TRecta& line, std::vector<TBezier>& pieces, int& count, TPoint*& points) const;
    int IntersectSegment(const TSegment& segment, std::vector<TBezier>& pieces, int& count,
                         TPoint*& points) const;
    // As IntersectSegment, and the segment cut at the crossings.
    int SplitSegmentAtCrossings(const TSegment& segment, std::vector<TBezier>& pieces,
                                std::vector<TSegment>& segmentPieces) const;

    // Offsets (TBezier_Offset.cpp). A positive distance moves to the side of the
    // normal (dy, -dx) of the direction of travel, a negative one to the other.
    // The control points of an approximate offset; false (outputs = P0 .. P3)
    // for a point-like curve.
    bool OffsetControlPolygon(double distance, TPoint& q0, TPoint& q1, TPoint& q2, TPoint& q3) const;
    // Mitred offset chords of the flattened curve and one least-squares fit (the
    // straight cubic through the first and last offset points when that fails); 1.
    int OffsetByChords(double distance);
    // Offset points along the chord normals and an iterated fit (the straight
    // cubic when a solve fails). False, curve unchanged, when a negative
    // distance reaches beyond 80 % of the way to the centre of the bend.
    bool Offset(double distance);
    // Whether the curve q0 .. q3 keeps |distance| from this one at `samples`
    // equal parameters: summed deviation below length × tolerance.
    bool MatchesOffset(const TPoint& q0, const TPoint& q1, const TPoint& q2, const TPoint& q3,
                       double distance, int samples, double tolerance) const;

    // The curve as straight segments and circular arcs within the squared
    // tolerance x (TBezier_LinesArcs.cpp): each piece goes to the callback with
    // the parameter range it replaces, in order and without gaps. The first
    // negative callback result, else the last one. A negative x counts as 0;
    // halving stops after 24 levels or at a curve that is not finite (the
    // piece then goes as its chord).
    int ToLinesAndArcs(TPieceFunc fn, void* data, double x) const;
    // This curve standing for the range [t0, t1] of the curve approximated.
    int ToLinesAndArcsRange(TPieceFunc fn, void* data, double t0, double t1, double x) const;

private:
    int ToLinesAndArcsLevel(TPieceFunc fn, void* data, double t0, double t1, double x, int depth) const;
    // The number of points CollectPolyline delivers at the tolerance.
    int PolylineCount(double tolerance) const;
    // The parameters strictly inside (1e-7, 0.9999999) where dx/dt, then dy/dt,
    // vanish, in the order DerivativeRoots gives them: at most four.
    int InnerExtremumParameters(double out[4]) const;
    int FlattenLevel(double tolerance, double t0, double t1, TChordParamFunc fn, void* data, int depth) const;
    int FlattenChordsLevel(double tolerance, TChordFunc fn, void* data, int depth) const;
    // The open control polygon over the divisor, at least kDefaultTolerance.
    double PolygonTolerance(double divisor) const;
    double OpenPolygonLength() const;

    TPoint m_p0;
    TPoint m_p1;
    TPoint m_p2;
    TPoint m_p3;
};

// Where the derivative of the 1-D cubic with control values a, b, c, d vanishes:
// count 0, 1 or 2 roots (unsorted, not limited to [0, 1]). 0, or -1 when the
// quadratic has no real root (a double root counts as none).
int DerivativeRoots(double a, double b, double c, double d, double& r1, double& r2, int& count);
// Parameters by chord length: 0, cumulative distances over the total, 1 at
// the end; evenly spaced when all points coincide. n >= 1.
void ChordLengthParameters(const TPoint* points, int n, double* params);
// The refit failure notice: "Error" on standard output, no line end.
void PrintRefitError();
// -1, 0 or 1, equal within 1e-7.
int CompareDoubles(const double* a, const double* b);
// The same on a[1] and b[1].
int CompareSecondDoubles(const double* a, const double* b);
