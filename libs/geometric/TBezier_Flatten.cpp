// TBezier: the flatteners, the polyline and the queries measured on it.
#include "libs/geometric/TBezier.h"
#include "libs/geometric/TBezierChain.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace {
// Beyond this many halvings a piece is delivered as one chord (2^24 chords at
// most): only curves with absurd coordinates get so deep.
constexpr int kMaxFlattenDepth = 24;
} // namespace

// Turns a cubic into chords by halving it until each piece is flat enough, and answers questions
// about length, distance, loops, clipping and crossings on those chords. A walk hands its chords
// in curve order to a callback with a state pointer, and a negative return stops it at once.
// Queries that need to revisit chords store them in a chain of points and parameters. Positions
// found on a chord are turned back into curve parameters by linear interpolation between the
// parameters of its ends, so their accuracy depends on the tolerance.
int TBezier::FlattenLevel(double tolerance, double t0, double t1, TChordParamFunc fn, void* data,
                          int depth) const
{
    const double flatness = Flatness();
    // The negated test treats a NaN flatness as flat, so such a piece is delivered and not halved
    // further.
    if (!(flatness > tolerance + kGeomEpsilon) || !std::isfinite(flatness) || depth >= kMaxFlattenDepth)
        return fn(m_p0.x, m_p0.y, m_p3.x, m_p3.y, t1, data);
    TBezier left;
    TBezier right;
    SplitHalf(left, right);
    // Each half takes half of the parameter range: 0.5 to 1 is cut at 0.75. Doing the left one
    // first keeps the parameters rising.
    const double m = (t0 + t1) * 0.5;
    const int r = left.FlattenLevel(tolerance, t0, m, fn, data, depth + 1);
    if (r < 0)
        return r;
    return right.FlattenLevel(tolerance, m, t1, fn, data, depth + 1);
}

int TBezier::Flatten(double tolerance, double t0, double t1, TChordParamFunc fn, void* data) const
{
    return FlattenLevel(std::max(tolerance, 0.0), t0, t1, fn, data, 0);
}

// Works like FlattenLevel but carries no parameters and drops chords without length, so a callback
// can divide by the length or take a direction.
int TBezier::FlattenChordsLevel(double tolerance, TChordFunc fn, void* data, int depth) const
{
    const double flatness = Flatness();
    if (tolerance >= flatness || !std::isfinite(flatness) || depth >= kMaxFlattenDepth) {
        if ((m_p3 - m_p0).IsDegenerate())
            return 0;
        return fn(m_p0.x, m_p0.y, m_p3.x, m_p3.y, data);
    }
    TBezier left;
    TBezier right;
    SplitHalf(left, right);
    const int r = left.FlattenChordsLevel(tolerance, fn, data, depth + 1);
    if (r < 0)
        return r;
    return right.FlattenChordsLevel(tolerance, fn, data, depth + 1);
}

int TBezier::FlattenChords(double tolerance, TChordFunc fn, void* data) const
{
    return FlattenChordsLevel(std::max(tolerance, 0.0), fn, data, 0);
}

// Steps evenly in the parameter, not in length: n = 4 evaluates at 0.25, 0.5, 0.75 and 1. With n
// <= 0 nothing is delivered and the result is 0.
int TBezier::FlattenUniform(int n, TChordFunc fn, void* data) const
{
    TPoint previous = m_p0;
    for (int i = 1; i <= n; ++i) {
        const TPoint q = Evaluate(static_cast<double>(i) / n);
        const int r = fn(previous.x, previous.y, q.x, q.y, data);
        if (r < 0)
            return r;
        previous = q;
    }
    return 0;
}

int TBezier::FlattenUniformParams(int n, TChordParamFunc fn, void* data) const
{
    TPoint previous = m_p0;
    for (int i = 1; i <= n; ++i) {
        const double t = static_cast<double>(i) / n;
        const TPoint q = Evaluate(t);
        const int r = fn(previous.x, previous.y, q.x, q.y, t, data);
        if (r < 0)
            return r;
        previous = q;
    }
    return 0;
}

// Serves both passes of CollectPolyline: without a points array it only counts, with one it also
// stores.
int CollectFlattenPoint(double x0, double y0, double x1, double y1, double t, void* data)
{
    // The same chords must be skipped in both passes, or the filled count would differ from the
    // allocated size.
    if (IsDegenerate(x0 - x1, y0 - y1))
        return 0;
    auto* collect = static_cast<TFlattenPoints*>(data);
    if (collect->points) {
        collect->points[collect->count] = {x1, y1};
        collect->params[collect->count] = t;
    }
    ++collect->count;
    return 0;
}

int TBezier::PolylineCount(double tolerance) const
{
    TFlattenPoints counting;
    // The start of the curve belongs to no chord end, so it is counted in advance; a curve
    // collapsed to a point yields 1.
    counting.count = 1;
    Flatten(tolerance, 0, 1, CollectFlattenPoint, &counting);
    return counting.count;
}

// Counts, allocates, then walks again to fill. The caller receives two arrays made with new[] and
// must free them with delete[].
void TBezier::CollectPolyline(double tolerance, TPoint*& points, double*& params, int& count) const
{
    const auto n = static_cast<size_t>(PolylineCount(tolerance));
    // Local owners free the first array if allocating the second throws; they let go only after
    // filling.
    std::unique_ptr<TPoint[]> p(new TPoint[n]);
    std::unique_ptr<double[]> t(new double[n]);
    // Filling starts at index 1 because slot 0 holds the curve's start.
    TFlattenPoints filling{p.get(), t.get(), 1};
    p[0] = m_p0;
    t[0] = 0;
    Flatten(tolerance, 0, 1, CollectFlattenPoint, &filling);
    points = p.release();
    params = t.release();
    count = filling.count;
}

namespace {
using Chain = TBezierChain;

// The first of the nearest chords to p: its index, or -1 without chords.
int NearestChord(const Chain& chain, const TPoint& p, double& best)
{
    best = DBL_MAX;
    int found = -1;
    for (int k = 0; k + 1 < chain.count; ++k) {
        // The distances are squared, and the strict comparison keeps the earlier chord on a tie.
        const double d = chain.Chord(k).SquaredDistance(p);
        if (d < best) {
            best = d;
            found = k;
        }
    }
    return found;
}

// The parameter of p's foot on chord k of the chain.
bool FootParameter(const Chain& chain, int k, const TPoint& p, double& t)
{
    const TSegment chord = chain.Chord(k);
    TRecta perpendicular;
    chord.GetPerpendicular(p, 1, perpendicular);
    double s = 0;
    if (!chord.IntersectLineParameter(perpendicular, s, 0))
        return false;
    // s is the fraction along the chord: between 0.25 and 0.5 with s = 0.4 the parameter is 0.35.
    t = chain.Param(k) + (chain.Param(k + 1) - chain.Param(k)) * s;
    return true;
}
} // namespace

int AccumulateLength(double x0, double y0, double x1, double y1, void* data)
{
    *static_cast<double*>(data) += std::hypot(x1 - x0, y1 - y0);
    return 0;
}

double TBezier::Length(double tolerance) const
{
    double sum = 0;
    // A finer tolerance than the default is raised to it, which limits how deep the halving goes.
    FlattenChords(std::max(tolerance, kDefaultTolerance), AccumulateLength, &sum);
    return sum;
}

// The control polygon is never shorter than the curve, so this is a cheap upper bound for its
// length.
double TBezier::OpenPolygonLength() const
{
    return (m_p1 - m_p0).Length() + (m_p2 - m_p1).Length() + (m_p3 - m_p2).Length();
}

// Scales the tolerance with the size of the curve: a polygon of 500 and a divisor of 1000 give
// 0.5, unless the default is larger.
double TBezier::PolygonTolerance(double divisor) const
{
    return std::max(OpenPolygonLength() / divisor, kDefaultTolerance);
}

double TBezier::SquaredDistanceTo(const TPoint& p, TSegment* nearest, double tolerance) const
{
    // -1 asks for a tolerance derived from the curve's own size.
    if (IsGeomEqual(tolerance, -1))
        tolerance = PolygonTolerance(1000);
    const Chain chain(*this, tolerance);
    double best = DBL_MAX;
    const int k = NearestChord(chain, p, best);
    if (k >= 0 && nearest)
        nearest->SetFromPoints(chain.points[static_cast<size_t>(k)],
                               chain.points[static_cast<size_t>(k) + 1]);
    // The result is a squared distance; a curve without chords gives DBL_MAX and leaves nearest
    // untouched.
    return best;
}

bool TBezier::ContainsPoint(const TPoint& p, double tolerance, double* t) const
{
    const Chain chain(*this, tolerance);
    double d = DBL_MAX;
    const int a = NearestChord(chain, p, d);
    if (a < 0 || d > tolerance + kGeomEpsilon)
        return false;
    double s = 0;
    // t is written only when a foot is found; the answer stays true either way.
    if (t && FootParameter(chain, a, p, s))
        *t = s;
    return true;
}

// Uses up the wanted length chord by chord. The negative return both stops the walk and tells
// ParameterAtLength that the spot was found.
int StopAtLength(double x0, double y0, double x1, double y1, double t, void* data)
{
    auto* walk = static_cast<TLengthWalk*>(data);
    const double h = std::hypot(x1 - x0, y1 - y0);
    if (h >= walk->remaining - kGeomEpsilon) {
        // With 3 left on a chord of length 4 running from 0.5 to 0.75, the result is 0.6875.
        walk->result = walk->previous + (t - walk->previous) * (walk->remaining / h);
        return -1;
    }
    walk->remaining -= h;
    walk->previous = t;
    return 0;
}

// Tests chord ends only, so the start of the curve is not checked here; the first end off the
// circle stops the walk.
int IsOnCircle(double, double, double x1, double y1, void* data)
{
    const auto* circle = static_cast<const TCircleCheck*>(data);
    const double off = std::fabs(std::hypot(x1 - circle->centerX, y1 - circle->centerY) - circle->radius);
    return off <= circle->tolerance ? 0 : -1;
}

int AccumulateChordDeviation(double x0, double y0, double x1, double y1, void* data)
{
    if (IsDegenerate(x0 - x1, y0 - y1))
        return 0;
    auto* dev = static_cast<TChordDeviation*>(data);
    const TSegment chord({x0, y0}, {x1, y1});
    double m = DBL_MAX;
    for (int i = 0; i < dev->pointCount; ++i)
        m = std::min(m, chord.SquaredDistance(dev->points[i]));
    // m is the squared distance from the chord to the nearest given point, so total and threshold
    // are in squared units.
    dev->total += m;
    if (m > dev->threshold)
        ++dev->exceedCount;
    ++dev->chordCount;
    return 0;
}

int TBezier::ParameterAtLength(double& t, double length, double tolerance) const
{
    TLengthWalk walk;
    walk.remaining = length;
    const int r = Flatten(tolerance, 0, 1, StopAtLength, &walk);
    if (r == -1) {
        t = walk.result;
        return 0;
    }
    // The curve is shorter than the wanted length: its end is reported, and since the walk ran
    // through, r is 0 as well.
    t = 1;
    return r;
}

int TBezier::NearestParameter(double& t, const TPoint& point, double tolerance) const
{
    const Chain chain(*this, tolerance);
    // Set before the search, so t is 0 whenever the method returns 0.
    t = 0;
    double d = DBL_MAX;
    const int k = NearestChord(chain, point, d);
    if (k < 0 || tolerance < d - kGeomEpsilon)
        return 0;
    double s = 0;
    if (!FootParameter(chain, k, point, s))
        return 0;
    t = s;
    return 1;
}

bool TBezier::HasLoop() const
{
    if (IsSShaped())
        return false;
    const Chain chain(*this, PolygonTolerance(4000));
    const int n = chain.count;
    // Up to three points make at most two chords, which are neighbours and meet only at their
    // joint.
    if (n <= 3)
        return false;
    for (int i = 0; i <= n - 3; ++i) {
        const TSegment a = chain.Chord(i);
        // Starts two chords on because neighbours share a point and would count as crossing. Four
        // points leave just the pair 0 and 2.
        for (int k = i + 2; k <= n - 2; ++k) {
            double s = 0;
            double u = 0;
            if (a.IntersectParameters(chain.Chord(k), s, u) && s >= 0 && s <= 1 && u >= 0 && u <= 1)
                return true;
        }
    }
    return false;
}

namespace {
int TurningSign(const TPoint& p, const TPoint& q, const TPoint& r)
{
    // Twice the signed area of the triangle: (0,0), (1,0), (1,1) gives 1. Nearly collinear points
    // give 0.
    const double e = p.x * (q.y - r.y) + q.x * (r.y - p.y) + r.x * (p.y - q.y);
    if (IsGeomZero(e))
        return 0;
    return e < 0 ? -1 : 1;
}
} // namespace

// Compares the bend of each point triple with that of the first one and reports where it first
// differs.
bool TBezier::FindTurningPoint(TPoint& point, double& t) const
{
    if (!IsSShaped())
        return false;
    const Chain chain(*this, PolygonTolerance(4000));
    const int n = chain.count;
    if (n <= 3)
        return false;
    const TPoint* q = chain.points.get();
    const int s0 = TurningSign(q[0], q[1], q[2]);
    for (int c = 3; c <= n - 1; ++c) {
        // A triple that is nearly straight counts as different too. The chord from c - 2 to c - 1
        // belongs to both the old and the new bend, so its middle is taken.
        if (TurningSign(q[c - 2], q[c - 1], q[c]) != s0) {
            t = chain.Param(c - 2) + (chain.Param(c - 1) - chain.Param(c - 2)) * 0.5;
            // Evaluated on the curve, so the point lies on it and not on the chord.
            point = Evaluate(t);
            return true;
        }
    }
    return false;
}

bool TBezier::FindTurningParameter(double& t) const
{
    TPoint point;
    return FindTurningPoint(point, t);
}

// When no turn is found both outputs stay as they were.
int TBezier::SplitAtTurn(TBezier& first, TBezier& second) const
{
    double t = 0;
    if (!FindTurningParameter(t))
        return 0;
    Split(t, first, second);
    return 1;
}

// Follows a run of the curve inside the rectangle across chords. The run stays open while chord
// ends are inside and is cut out as one piece when it leaves, so a piece is not broken at chord
// joints.
int CollectInsideRectangle(double x0, double y0, double x1, double y1, double t, void* data)
{
    auto* clip = static_cast<TRectangleClip*>(data);
    if (IsDegenerate(x1 - x0, y1 - y0))
        return -1;
    const TSegment chord({x0, y0}, {x1, y1});
    double u0 = 0;
    double u1 = 0;
    const bool partInside = chord.ClipParameters(clip->rectangle, u0, u1) != 0;
    const double span = t - clip->previous;
    // u0 and u1 are fractions of the chord: from 0.5 to 0.75, u0 = 0.2 becomes 0.55.
    const double e0 = clip->previous + span * u0;
    const double e1 = clip->previous + span * u1;
    // Slightly below 1 so that rounding in the clip does not break a run at a chord's end.
    const bool endsInside = u1 >= 0.9999999;
    const auto append = [clip](double a, double b) {
        TBezier piece;
        if (clip->curve->GetSubCurve(a, b, piece) == 0)
            clip->pieces->push_back(piece);
    };
    if (partInside) {
        if (clip->inside) {
            if (endsInside) {
                // Remembers the last parameter known to be inside, needed if the next chord lies
                // wholly outside.
                clip->runEnd = t;
            } else {
                append(clip->runStart, e1);
                clip->inside = 0;
            }
        } else if (endsInside) {
            clip->runStart = e0;
            clip->runEnd = e1;
            clip->inside = 1;
        } else {
            // Enters and leaves within this one chord, so the piece is complete at once.
            append(e0, e1);
        }
    } else if (clip->inside) {
        append(clip->runStart, clip->runEnd);
        clip->inside = 0;
    }
    // Needed after every chord, also those outside, because the next span is measured from here.
    clip->previous = t;
    return 0;
}

int TBezier::ClipToRectangle(const TRectangle& rectangle, std::vector<TBezier>& pieces,
                             double tolerance) const
{
    TRectangleClip clip;
    clip.curve = this;
    clip.rectangle = rectangle;
    // A start inside the rectangle, or on its edge within kGeomEpsilon, begins with an open run.
    clip.inside = m_p0.x >= rectangle.Left() - kGeomEpsilon && m_p0.x <= rectangle.Right() + kGeomEpsilon &&
                          m_p0.y >= rectangle.Top() - kGeomEpsilon &&
                          m_p0.y <= rectangle.Bottom() + kGeomEpsilon
                      ? 1
                      : 0;
    clip.tolerance = tolerance;
    clip.pieces = &pieces;
    if (Flatten(tolerance, 0, 1, CollectInsideRectangle, &clip) < 0)
        return 0;
    // A run that reaches the curve's end has no leaving chord to close it; a curve wholly inside
    // is delivered here.
    if (clip.inside) {
        TBezier piece;
        if (GetSubCurve(clip.runStart, clip.runEnd, piece) == 0)
            pieces.push_back(piece);
    }
    return pieces.empty() ? 0 : 1;
}

// Cuts at one end where a or b coincides with an end of the curve, and at both otherwise.
int TBezier::GetSubCurve(double a, double b, TBezier& out) const
{
    TBezier first;
    TBezier second;
    if (IsGeomZero(a)) {
        Split(b, first, second);
        out = first;
    } else if (IsGeomEqual(b, 1)) {
        Split(a, first, second);
        out = second;
    } else if (IsGeomEqual(a, b)) {
        const TPoint p = Evaluate(a);
        out.SetPoints(p, p, p, p);
    } else {
        Split(a, first, second);
        // A copy, because the second split writes its halves into first and second while reading
        // the curve.
        const TBezier rest = second;
        double s = 0;
        // b refers to the whole curve, whereas rest has its own 0 to 1 range, so b is located
        // through its point. For a = 0.2 and b = 0.6 it lies near 0.5.
        rest.NearestParameter(s, Evaluate(b), kDefaultTolerance);
        rest.Split(s, first, second);
        out = first;
    }
    return 0;
}

bool TBezier::IsStraight(TSegment* segment, double tolerance) const
{
    const TSegment chord(m_p0, m_p3);
    if (chord.IsDegenerate())
        return false;
    double s1 = 0;
    double s2 = 0;
    if (!chord.ContainsPoint(m_p1, tolerance, &s1) || !chord.ContainsPoint(m_p2, tolerance, &s2))
        return false;
    // Both controls may lie on the chord and still be in reverse order; such a curve is not
    // accepted as straight.
    if (s1 > s2 + kGeomEpsilon)
        return false;
    if (segment)
        *segment = chord;
    return true;
}

namespace {
// Growable crossing arrays, handed out at the end (room grows by 10).
struct Crossings
{
    std::unique_ptr<TPoint[]> points{new TPoint[10]};
    std::unique_ptr<double[]> params{new double[10]};
    int room = 10;
    int count = 0;

    void Add(const TPoint& p, double t)
    {
        if (count == room) {
            std::unique_ptr<TPoint[]> morePoints(new TPoint[static_cast<size_t>(room) + 10]);
            std::unique_ptr<double[]> moreParams(new double[static_cast<size_t>(room) + 10]);
            // The old entries are copied before the new arrays take over, since that assignment
            // frees the old ones.
            std::copy(points.get(), points.get() + room, morePoints.get());
            std::copy(params.get(), params.get() + room, moreParams.get());
            points = std::move(morePoints);
            params = std::move(moreParams);
            room += 10;
        }
        points[static_cast<size_t>(count)] = p;
        params[static_cast<size_t>(count)] = t;
        ++count;
    }

    // Hands both arrays to the caller, who frees them with delete[]; without crossings both
    // pointers are null and there is nothing to free.
    TPoint* Release(int& outCount, double*& outParams)
    {
        outCount = count;
        if (count == 0) {
            outParams = nullptr;
            return nullptr;
        }
        outParams = params.release();
        return points.release();
    }
};
} // namespace

TPoint* TBezier::CrossingsWithCurve(const TBezier& other, int& count, double*& params, double tolerance) const
{
    Crossings found;
    // -1 derives the tolerance from the shorter of the two control polygons, so the smaller curve
    // is resolved well enough.
    if (tolerance == -1)
        tolerance =
            std::max(std::min(OpenPolygonLength(), other.OpenPolygonLength()) / 5000, kDefaultTolerance);
    const Chain a(*this, tolerance);
    const Chain b(other, tolerance);
    for (int i = 1; i < a.count; ++i) {
        const TSegment chordA = a.Chord(i - 1);
        for (int j = 1; j < b.count; ++j) {
            const TSegment chordB = b.Chord(j - 1);
            // The parameters handed out belong to the other curve, not to this one.
            const double p0 = b.Param(j - 1);
            const double p1 = b.Param(j);
            // Overlapping chords have no single crossing, so the middle of the other curve's chord
            // stands for them: 0.25 and 0.5 give 0.375. The pair then skips the ordinary test.
            if (chordA.TouchesCollinear(chordB)) {
                found.Add(chordB.PointAt(0.5), (p0 + p1) / 2);
                continue;
            }
            double s = 0;
            if (chordB.IntersectParameter(chordA, s, 0, 1))
                found.Add(chordB.PointAt(s), p0 + (p1 - p0) * s);
        }
    }
    return found.Release(count, params);
}

TPoint* TBezier::CrossingsWithLine(const TRecta& line, int& count, double*& params, double tolerance) const
{
    Crossings found;
    // A negative tolerance picks one from the curve's size; zero is used as given.
    if (tolerance < -kGeomEpsilon)
        tolerance = PolygonTolerance(1000);
    const Chain chain(*this, tolerance);
    for (int i = 1; i < chain.count; ++i) {
        const TSegment chord = chain.Chord(i - 1);
        double s = 0;
        if (chord.IntersectLineParameter(line, s, 0))
            found.Add(chord.PointAt(s), chain.Param(i - 1) + (chain.Param(i) - chain.Param(i - 1)) * s);
    }
    return found.Release(count, params);
}

TPoint* TBezier::CrossingsWithSegment(const TSegment& segment, int& count, double*& params,
                                      double tolerance) const
{
    Crossings found;
    // Here zero also picks the derived tolerance, unlike in CrossingsWithLine.
    if (tolerance <= kGeomEpsilon)
        tolerance = PolygonTolerance(1000);
    const Chain chain(*this, tolerance);
    for (int i = 1; i < chain.count; ++i) {
        const TSegment chord = chain.Chord(i - 1);
        double s = 0;
        // s runs along the curve's chord, so the parameters handed out are those of this curve and
        // not of the segment.
        if (chord.IntersectParameter(segment, s, 0, 0))
            found.Add(chord.PointAt(s), chain.Param(i - 1) + (chain.Param(i) - chain.Param(i - 1)) * s);
    }
    return found.Release(count, params);
}
