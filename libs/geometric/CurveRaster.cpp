#include "libs/geometric/CurveRaster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The list locked for a walk, unlocked on every path.
class LockedPoints
{
public:
    explicit LockedPoints(const CCurve& curve)
        : m_curve(curve), m_points(static_cast<BezierPoint*>(curve.Lock()))
    {
    }
    ~LockedPoints()
    {
        if (m_points)
            m_curve.Unlock();
    }
    LockedPoints(const LockedPoints&) = delete;
    LockedPoints& operator=(const LockedPoints&) = delete;

    const BezierPoint* Points() const { return m_points; }
    int32_t Count() const { return m_points ? m_curve.GetCount() : 0; }

private:
    const CCurve& m_curve;
    BezierPoint* m_points;
};

// One coordinate of the piece from p to q at s (p0 the anchor of p, p1 its out
// control, p2 q's in control, p3 q's anchor).
float EvaluatePiece(CurveForm form, float p0, float p1, float p2, float p3, float s)
{
    if (form == CurveForm::kPower) {
        const float a = 3 * (p1 - p2) - p0 + p3;
        const float b = 3 * (p2 - 2 * p1 + p0);
        const float c = 3 * (p1 - p0);
        return ((a * s + b) * s + c) * s + p0;
    }
    const float u = 1 - s;
    return u * u * u * p0 + 3 * s * u * u * p1 + 3 * s * s * u * p2 + s * s * s * p3;
}

// x scaled, rounded half away from zero and clamped to lo .. hi (the earlier
// form clamps before rounding; for the current one rounding first gives the
// same result, and clamping in floating point keeps the conversion defined).
int32_t ScaleRoundClamp(CurveForm form, float x, float scale, int32_t lo, int32_t hi)
{
    float v = x * scale;
    if (form == CurveForm::kPower)
        v = std::round(v);
    if (!(v >= static_cast<float>(lo)))
        v = static_cast<float>(lo);
    if (v > static_cast<float>(hi))
        v = static_cast<float>(hi);
    return std::clamp(static_cast<int32_t>(std::round(v)), lo, hi);
}

struct PieceWalk
{
    const BezierPoint& p;
    const BezierPoint& q;
    CurveForm form;
    const VRect& clip;
    float scaleV;
    float scaleH;

    CurveSample At(float s) const
    {
        const float y = EvaluatePiece(form, static_cast<float>(p.v), static_cast<float>(p.outV),
                                      static_cast<float>(q.inV), static_cast<float>(q.v), s);
        const float x = EvaluatePiece(form, static_cast<float>(p.h), static_cast<float>(p.outH),
                                      static_cast<float>(q.inH), static_cast<float>(q.h), s);
        return {ScaleRoundClamp(form, x, scaleH, clip.left, clip.right),
                ScaleRoundClamp(form, y, scaleV, clip.top, clip.bottom)};
    }
};

// Steps of a piece whose extent is distance: one per unit, but no more than
// this many (a stored curve may hold any coordinates; the parameter is counted,
// never summed, so a tiny step cannot stall the walk).
constexpr int64_t kMaxSteps = int64_t{1} << 20;

// The parameter step of a piece of that many steps; a piece without extent is
// evaluated once.
float StepFor(int64_t steps)
{
    return steps == 0 ? 2.0f : 1.0f / static_cast<float>(std::min(steps, kMaxSteps));
}

int32_t RoundHalfAway(float x)
{
    return static_cast<int32_t>(std::round(x));
}

} // namespace

uint8_t CurveTableByte(int32_t h)
{
    const int32_t clamped = std::clamp(h, 0, 100);
    return static_cast<uint8_t>(255 - RoundHalfAway(static_cast<float>(clamped) * 255.0f / 100.0f));
}

int32_t RasterCurve(const CCurve& curve, CurveForm form, CurveSample* out, int32_t capacity, bool positionIsV,
                    const VRect& clip, float scaleV, float scaleH, uint8_t* table)
{
    const LockedPoints locked(curve);
    const int32_t n = locked.Count();
    if (n == 0)
        return 0;
    const BezierPoint* points = locked.Points();
    int32_t d = positionIsV ? points[0].v : points[0].h;
    for (int32_t i = 1; i < n; ++i)
        d = std::min(d, positionIsV ? points[i].v : points[i].h);
    d = positionIsV ? std::clamp(d, clip.top, clip.bottom) : std::clamp(d, clip.left, clip.right);

    // e: the last position written, relative to d; nothing is filled from an
    // entry that was never written.
    int32_t e = 0;
    bool written = false;
    const auto store = [&](int32_t p, const CurveSample& sample) {
        out[p] = sample;
        if (table && p < 257)
            table[p] = CurveTableByte(sample.h);
    };
    for (int32_t i = 0; i + 1 < n; ++i) {
        const BezierPoint& p = points[i];
        const BezierPoint& q = points[i + 1];
        const PieceWalk walk{p, q, form, clip, scaleV, scaleH};
        const int64_t distance =
            positionIsV ? std::llabs(int64_t{q.v} - p.v) : std::llabs(int64_t{q.h} - p.h);
        const float step = StepFor(distance);
        for (int64_t k = 0;; ++k) {
            const float s = static_cast<float>(k) * step;
            if (!(s <= 1.001f))
                break;
            const CurveSample sample = walk.At(s);
            const int32_t pos = (positionIsV ? sample.v : sample.h) - d;
            if (pos < 0 || pos >= capacity)
                continue;
            store(pos, sample);
            if (written && pos > e + 1) {
                const CurveSample from = out[e];
                const float span = static_cast<float>(pos - e);
                const float slopeH = static_cast<float>(sample.h - from.h) / span;
                const float slopeV = static_cast<float>(sample.v - from.v) / span;
                for (int32_t k = 1; k < pos - e; ++k)
                    store(e + k,
                          {RoundHalfAway(static_cast<float>(from.h) + static_cast<float>(k) * slopeH),
                           RoundHalfAway(static_cast<float>(from.v) + static_cast<float>(k) * slopeV)});
            }
            e = written ? std::max(e, pos) : pos;
            written = true;
        }
    }
    return e + 1;
}

void WalkCurvePieces(const CCurve& curve, CurveForm form, int32_t steps, const VRect& clip, float scaleV,
                     float scaleH, const std::function<bool(int32_t, int64_t, const CurveSample&)>& visit)
{
    const LockedPoints locked(curve);
    const int32_t n = locked.Count();
    const BezierPoint* points = locked.Points();
    for (int32_t i = 0; i + 1 < n; ++i) {
        const BezierPoint& p = points[i];
        const BezierPoint& q = points[i + 1];
        const PieceWalk walk{p, q, form, clip, scaleV, scaleH};
        const float step =
            steps > 0 ? 1.0f / static_cast<float>(steps)
                      : StepFor(std::max(std::llabs(int64_t{q.v} - p.v), std::llabs(int64_t{q.h} - p.h)));
        for (int64_t k = 0;; ++k) {
            const float s = static_cast<float>(k) * step;
            if (!(s <= 1.001f))
                break;
            if (!visit(i, k, walk.At(s)))
                return;
        }
    }
}

int32_t PolylineCurve(const CCurve& curve, CurveForm form, CurveSample* out, int32_t capacity, int32_t steps,
                      const VRect& clip, float scaleV, float scaleH)
{
    int32_t count = 0;
    if (capacity <= 0)
        return 0;
    WalkCurvePieces(curve, form, steps, clip, scaleV, scaleH,
                    [&](int32_t piece, int64_t k, const CurveSample& sample) {
                        // The first point of a piece replaces the last of the one before: they coincide.
                        if (piece > 0 && k == 0 && count > 0)
                            --count;
                        out[count++] = sample;
                        return count < capacity;
                    });
    return count;
}
