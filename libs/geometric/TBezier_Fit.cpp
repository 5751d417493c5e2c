// TBezier: least-squares fitting with fixed ends, reparameterisation, and the
// fits of point lists, paths and pairs of consecutive curves.
#include "libs/geometric/TBezier.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <limits>
#include <vector>

// Fits one cubic to an ordered list of points while its two ends stay fixed. Chord lengths give
// each point a first parameter, a 2x2 least-squares solve places the two inner controls, and
// further rounds move each inner parameter to the nearest spot on the curve just fitted before
// solving again. The path and merge entries first turn their input into such a list through the
// flattener and then use the same solver. Parameters run parallel to the points, so both arrays
// need the same length and order, and a solve has to come before each reparameterisation because
// that step reads the current controls.
void PrintRefitError()
{
    std::fputs("Error", stdout);
}

// Sums the distances travelled and divides by the total. Steps of length 3 and 1 give 0, 0.75 and
// 1.
void ChordLengthParameters(const TPoint* points, int n, double* params)
{
    if (n <= 0)
        return;
    params[0] = 0;
    for (int i = 1; i < n; ++i)
        params[i] = params[i - 1] + (points[i] - points[i - 1]).Length();
    // Written as a negated comparison so that a NaN total takes the even spacing too. With n = 1
    // the loop below is empty, so n - 1 = 0 never divides.
    const double total = params[n - 1];
    if (!(total > 0)) {
        // All points coincide: no distance to divide by.
        for (int i = 1; i < n; ++i)
            params[i] = static_cast<double>(i) / (n - 1);
        return;
    }
    for (int i = 1; i < n; ++i)
        params[i] /= total;
}

// Two points leave the solver no inner point and three leave it one, which makes its matrix
// singular; both cases end as the straight piece. With n <= 0 no point is read.
TBezier::TBezier(const TPoint* points, int n)
{
    if (n <= 0)
        return;
    if (!Fit(points, n, 20))
        SetStraight(points[0], points[n - 1]);
}

// Controls at exact thirds make the curve move evenly, so parameter t lies at fraction t of the
// way. From x = 0 to x = 9 they fall on 3 and 6.
void TBezier::SetStraight(const TPoint& a, const TPoint& b)
{
    SetPoints(a, {(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3}, {(a.x + 2 * b.x) / 3, (a.y + 2 * b.y) / 3}, b);
}

// f1 and f2 are fractions of the way from a to b; values other than 1/3 and 2/3 keep the line but
// make the motion along it uneven.
void TBezier::SetStraight(const TPoint& a, const TPoint& b, double f1, double f2)
{
    const TPoint d = b - a;
    SetPoints(a, a + f1 * d, a + f2 * d, b);
}

// Solves the normal equations for the two inner controls; x and y share one matrix and differ in
// the right side. It needs at least two different inner parameters strictly between 0 and 1. On a
// return of 0 the curve keeps its previous controls.
int TBezier::FitLeastSquares(const TPoint* points, int n, const double* params)
{
    if (n <= 0)
        return 0;
    const TPoint d0 = points[0];
    const TPoint dn = points[n - 1];
    double s11 = 0;
    double s22 = 0;
    double s12 = 0;
    TPoint r1;
    TPoint r2;
    for (int i = 1; i + 1 < n; ++i) {
        const double t = params[i];
        const double u = 1 - t;
        // b1 and b2 are the cubic weights of the inner controls; at t = 0.5 both are 0.375.
        const double b1 = 3 * t * u * u;
        const double b2 = 3 * t * t * u;
        s11 += b1 * b1;
        s22 += b2 * b2;
        s12 += b1 * b2;
        // The share of the fixed ends is taken off first, so the remainder is what the two inner
        // controls must explain.
        const TPoint r{points[i].x - (d0.x * u * u * u + dn.x * t * t * t),
                       points[i].y - (d0.y * u * u * u + dn.y * t * t * t)};
        r1 = r1 + b1 * r;
        r2 = r2 + b2 * r;
    }
    const double det = s22 * s11 - s12 * s12;
    // The determinant divides p2 and s11 divides p1, so both have to be clear of zero before
    // either is computed.
    if (std::fabs(det) <= kGeomEpsilon || std::fabs(s11) <= kGeomEpsilon)
        return 0;
    TPoint p1;
    TPoint p2;
    // Each p2 coordinate is solved first because the matching p1 coordinate is obtained by
    // substituting it back.
    p2.x = (r2.x * s11 - r1.x * s12) / det;
    p1.x = (r1.x - p2.x * s12) / s11;
    p2.y = (r2.y * s11 - r1.y * s12) / det;
    p1.y = (r1.y - p2.y * s12) / s11;
    SetPoints(d0, p1, p2, dn);
    return 1;
}

// One solve plus at most `iterations` refinements. When a later solve fails the result is 0, yet
// the controls of the last successful round are still in place.
int TBezier::Fit(const TPoint* points, int n, int iterations)
{
    if (n <= 0)
        return 0;
    std::vector<double> params(static_cast<size_t>(n));
    ChordLengthParameters(points, n, params.data());
    int r = FitLeastSquares(points, n, params.data());
    // Testing r here ends the rounds at the first failure; a failed opening solve skips them
    // entirely and prints nothing.
    for (int i = 1; i <= iterations && r; ++i) {
        Reparameterize(points, n, params.data());
        r = FitLeastSquares(points, n, params.data());
        if (!r)
            PrintRefitError();
    }
    return r;
}

namespace {
double Dot(const TPoint& a, const TPoint& b)
{
    return a.x * b.x + a.y * b.y;
}

// The parameter of the curve nearest to p, starting from u: Newton steps until
// one moves less than tau; when the 30th step is made the grid decides.
double NearestByNewton(const TBezier& curve, const TPoint& p, double u, double tau, int i, int n, bool strict)
{
    for (int steps = 1;; ++steps) {
        // A nearest point has diff perpendicular to the tangent, so the iteration seeks a zero of
        // diff · d1; the derivative of that product is the denominator below.
        const TPoint diff = curve.Evaluate(u) - p;
        const TPoint d1 = curve.Derivative(u);
        const TPoint d2 = curve.SecondDerivative(u);
        // A vanishing denominator gives no step: the iteration cannot settle.
        const double den = Dot(d1, d1) + Dot(diff, d2);
        // NaN never satisfies the comparison with tau, so a zero denominator runs out the steps
        // and falls through to the grid.
        const double next = den != 0 ? u - Dot(diff, d1) / den : std::numeric_limits<double>::quiet_NaN();
        if (steps >= 30)
            break;
        if (std::fabs(u - next) <= tau)
            return next;
        u = next;
    }
    // The grid covers only the even positions from the point's own index onward: with n = 5 and i
    // = 2 it tries 0.5 and 0.75. The caller passes inner indices, so n is at least 3 here.
    double chosen = static_cast<double>(i) / (n - 1);
    double best = DBL_MAX;
    for (int k = i; k <= n - 2; ++k) {
        const double c = static_cast<double>(k) / (n - 1);
        const TPoint diff = curve.Evaluate(c) - p;
        const double d = Dot(diff, diff);
        // The strict form asks for a gain above kGeomEpsilon, so of nearly equal candidates the
        // earlier one stays.
        if (strict ? d < best - kGeomEpsilon : d < best) {
            best = d;
            chosen = c;
        }
    }
    return chosen;
}

void ReparameterizeWith(const TBezier& curve, const TPoint* points, int n, double* params, double tau,
                        bool strict)
{
    for (int i = 1; i + 1 < n; ++i)
        params[i] = NearestByNewton(curve, points[i], params[i], tau, i, n, strict);
    // The ends are fixed points of the fit and keep 0 and 1. Writing 0 last makes a single point
    // end up with 0.
    if (n >= 1) {
        params[n - 1] = 1;
        params[0] = 0;
    }
}
} // namespace

void TBezier::Reparameterize(const TPoint* points, int n, double* params) const
{
    ReparameterizeWith(*this, points, n, params, 0.001, false);
}

// Compared with Reparameterize, Newton must settle ten times closer and the grid ignores gains
// within kGeomEpsilon.
void TBezier::ReparameterizeFine(const TPoint* points, int n, double* params) const
{
    ReparameterizeWith(*this, points, n, params, 1e-4, true);
}

// Given parameters are used as they are for a single solve and are not changed. Without them the
// method makes its own and solves ten times; a failed solve leaves the controls of the one before.
void TBezier::FitPoints(const TPoint* points, double* params, int n)
{
    if (params) {
        FitLeastSquares(points, n, params);
        return;
    }
    if (n <= 0)
        return;
    std::vector<double> work(static_cast<size_t>(n));
    ChordLengthParameters(points, n, work.data());
    FitLeastSquares(points, n, work.data());
    for (int round = 1; round < 10; ++round) {
        ReparameterizeFine(points, n, work.data());
        FitLeastSquares(points, n, work.data());
    }
}

namespace {
// Chord end points and their parameters, appended as the flattener delivers them.
struct PointCollector
{
    // Both vectors belong to the caller; a null params means that only points are wanted.
    std::vector<TPoint>* points = nullptr;
    std::vector<double>* params = nullptr;
    bool skipDegenerate = false;
};

int AppendChordEnd(double x0, double y0, double x1, double y1, double t, void* data)
{
    auto* collect = static_cast<PointCollector*>(data);
    if (collect->skipDegenerate && IsDegenerate(x1 - x0, y1 - y0))
        return 0;
    // Only the end of a chord is stored, so the start of the curve is missing from the list and
    // the caller has to supply it where it matters.
    collect->points->push_back({x1, y1});
    if (collect->params)
        collect->params->push_back(t);
    return 0;
}

// t0 and t1 only relabel the parameters: the whole curve is flattened whatever range is passed.
void CollectChordEnds(const TBezier& curve, double t0, double t1, bool skipDegenerate,
                      std::vector<TPoint>& points, std::vector<double>* params)
{
    PointCollector collect{&points, params, skipDegenerate};
    curve.Flatten(kDefaultTolerance, t0, t1, AppendChordEnd, &collect);
}

TPoint PointOf(const TPathPoint& r)
{
    return {r.x, r.y};
}

// The path fit's point list grows in blocks of this many points.
constexpr size_t kPathBlock = 1024;
} // namespace

// Gathers one point list over the whole path and fits it with a single cubic. From two records on
// it returns 1, whatever the inner fit reports.
int TBezier::FitPath(const TPathPoint* path, int count)
{
    if (count < 2)
        return 0;
    std::vector<TPoint> q;
    q.reserve(kPathBlock);
    q.push_back(PointOf(path[0]));
    std::vector<TPoint> piece;
    for (int j = 0; j + 1 < count; ++j) {
        // Record j + 1 closes the piece. Control records add nothing themselves; they are read
        // when their curve end is reached.
        const int kind = path[j + 1].Kind();
        piece.clear();
        // A curve end needs its anchor and two controls before it; a malformed
        // path without them contributes nothing here.
        if (kind == kPathCurveEnd && j >= 2) {
            const TBezier cubic(PointOf(path[j - 2]), PointOf(path[j - 1]), PointOf(path[j]),
                                PointOf(path[j + 1]));
            CollectChordEnds(cubic, 0, 1, false, piece, nullptr);
        } else if (kind == kPathLineEnd) {
            piece.push_back(PointOf(path[j + 1]));
        }
        // Rounds the need up to whole blocks and adds a spare one: 1025 points reserve 3072.
        if (q.size() + piece.size() > q.capacity())
            q.reserve((q.size() + piece.size() + kPathBlock - 1) / kPathBlock * kPathBlock + kPathBlock);
        q.insert(q.end(), piece.begin(), piece.end());
    }
    // Only the start was gathered, so the curve collapses to that point.
    if (q.size() == 1) {
        SetPoints(q[0], q[0], q[0], q[0]);
        return 1;
    }
    if (q.size() == 2) {
        SetStraight(q[0], q[1]);
        return 1;
    }
    // Three points have one inner point, too few for the solver; adding the midpoints gives five
    // with three inner ones.
    if (q.size() == 3) {
        const TPoint a = q[0];
        const TPoint b = q[1];
        const TPoint c = q[2];
        q = {a, 0.5 * (a + b), b, 0.5 * (b + c), c};
    }
    Fit(q.data(), static_cast<int>(q.size()), 20);
    // The last record can be of a kind that added no point, so the ends are set from the path
    // itself.
    m_p0 = PointOf(path[0]);
    m_p3 = PointOf(path[count - 1]);
    return 1;
}

namespace {
// The points of a curve that flattens to a single chord, replaced by count
// points evenly spaced from its start to its end.
void EvenPoints(const TBezier& curve, double step, std::vector<TPoint>& points, std::vector<double>& params)
{
    // A zero step makes the quotient infinite or NaN and yields three points. The cap comes before
    // the cast because converting a double too large for int is undefined. Length 10 with step 4
    // gives 2, raised to 3.
    const double quotient = (curve.P3() - curve.P0()).Length() / step;
    const int count = std::isfinite(quotient) ? std::max(3, static_cast<int>(std::min(quotient, 1e6))) : 3;
    points.clear();
    params.clear();
    const TPoint d = curve.P3() - curve.P0();
    for (int j = 0; j < count; ++j) {
        const double f = static_cast<double>(j) / (count - 1);
        points.push_back(curve.P0() + f * d);
        params.push_back(f);
    }
}

// The integer part of the longest distance between consecutive points.
double LongestStep(const std::vector<TPoint>& points)
{
    double longest = 0;
    for (size_t i = 1; i < points.size(); ++i)
        longest = std::max(longest, (points[i] - points[i - 1]).Length());
    // Steps shorter than 1 become 0, which EvenPoints answers with its minimum of three points.
    return std::floor(longest);
}
} // namespace

// Flattens both curves once to count chords, then again with parameters shared out by those
// counts, and fits the joined list.
int TBezier::MergeCurves(const TBezier& a, const TBezier& b)
{
    // Copies, because a or b may be this very object, whose controls the fit overwrites.
    const TBezier first = a;
    const TBezier second = b;
    std::vector<TPoint> pointsA;
    std::vector<TPoint> pointsB;
    CollectChordEnds(first, 0, 1, true, pointsA, nullptr);
    CollectChordEnds(second, 0, 1, true, pointsB, nullptr);
    const auto nA = static_cast<double>(pointsA.size());
    const auto nB = static_cast<double>(pointsB.size());
    // Six chords against two give 0.75: the first curve gets 0 to 0.75 and the second the rest.
    const double split = nA + nB > 0 ? nA / (nA + nB) : 0;
    std::vector<double> paramsA;
    std::vector<double> paramsB;
    const bool singleA = pointsA.size() == 1;
    const bool singleB = pointsB.size() == 1;
    pointsA.clear();
    pointsB.clear();
    if (!singleA)
        CollectChordEnds(first, 0, singleB ? 1 : split, true, pointsA, &paramsA);
    if (!singleB)
        CollectChordEnds(second, singleA ? 0 : split, 1, true, pointsB, &paramsB);

    double step = 0;
    // The second curve is filled before the first, since the first then takes its step from those
    // points. If both are single chords the second gets three points, and half its length becomes
    // the step for the first.
    if (singleB) {
        step = LongestStep(pointsA);
        EvenPoints(second, step, pointsB, paramsB);
    }
    if (singleA) {
        step = std::max(singleB ? step : 0.0, LongestStep(pointsB));
        EvenPoints(first, step, pointsA, paramsA);
    }

    std::vector<TPoint> points = pointsA;
    points.insert(points.end(), pointsB.begin(), pointsB.end());
    std::vector<double> params = paramsA;
    params.insert(params.end(), paramsB.begin(), paramsB.end());
    const int n = static_cast<int>(points.size());
    // Even points carry their own 0 to 1 range, so the joined parameters would not rise steadily;
    // they are rebuilt over the whole list.
    if (singleA || singleB)
        ChordLengthParameters(points.data(), n, params.data());

    int result = 0;
    double total = 0;
    for (int i = 1; i < n; ++i)
        total += (points[static_cast<size_t>(i)] - points[static_cast<size_t>(i) - 1]).Length();
    if (!(total > 0)) {
        // Every point coincides (or none was collected): nothing to fit, the
        // straight piece between the ends.
        SetStraight(first.P0(), second.P3());
        result = 1;
    } else if (FitLeastSquares(points.data(), n, params.data())) {
        FitPoints(points.data(), params.data(), n);
        result = 1;
    }
    // The list begins with the end of the first chord, not with the start of the curve, so the
    // fitted start has to be moved back to the true one.
    m_p0 = first.P0();
    m_p3 = second.P3();
    return result;
}

namespace {
// A straight piece as a cubic at 0.333 and 0.666 of the way, as the merges have it.
TBezier MergePiece(const TPoint& start, const TPoint& end)
{
    TBezier piece;
    piece.SetStraight(start, end, 0.333, 0.666);
    return piece;
}
} // namespace

// The segment follows the curve, so the result runs from the curve's start to the segment's end.
int TBezier::MergeCurveSegment(const TBezier& curve, const TSegment& segment)
{
    return MergeCurves(curve, MergePiece(segment.Origin(), segment.End()));
}

int TBezier::MergeSegmentCurve(const TSegment& segment, const TBezier& curve)
{
    return MergeCurves(MergePiece(segment.Origin(), segment.End()), curve);
}

int TBezier::MergeCurveLine(const TBezier& curve, const TPoint& start, const TPoint& end)
{
    TRecta line;
    // A negative result leaves no line to merge; the curve is taken over unchanged and counts as
    // success.
    if (line.SetFromPoints(start, end) < 0) {
        *this = curve;
        return 1;
    }
    return MergeCurves(curve, MergePiece(start, end));
}

int TBezier::MergeLineCurve(const TPoint& start, const TPoint& end, const TBezier& curve)
{
    TRecta line;
    if (line.SetFromPoints(start, end) < 0) {
        *this = curve;
        return 1;
    }
    return MergeCurves(MergePiece(start, end), curve);
}
