/*
 * Fills caller-owned lookup tables for tone curves (splines, levels, power, gamma) and supplies
 * the scalar blends that go with them. The 16-bit spline runs through TBezier: a callback collects
 * each interval's chords, which are then read at integer inputs. The 8-bit spline widens its
 * points to 32 bits and passes them to the natural spline shared with platform/base. No state
 * survives a call, so the functions need no set order.
 */
#include "libs/geometric/ToneCurveTables.h"

#include "libs/geometric/TBezier.h"
#include "platform/base/CurvesImage.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The cast drops the fraction toward zero, so the half is added with the sign of x: 2.5 gives 3
// and -2.5 gives -3. Unlike TruncateClamped there is no range check, so x must fit an int.
int RoundHalfAway(double x)
{
    return x >= 0 ? static_cast<int>(x + 0.5) : static_cast<int>(x - 0.5);
}

// Truncation toward zero with the result held inside [lowest, highest]; values
// beyond the 32-bit range (and NaN) never reach the conversion.
int32_t TruncateClamped(double value, int32_t lowest, int32_t highest)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // at lowest.
    if (!(value > static_cast<double>(lowest)))
        return lowest;
    if (value >= static_cast<double>(highest))
        return highest;
    return static_cast<int32_t>(value);
}

// The first chord k of the polyline with P[k].x <= x <= P[k+1].x, read at x
// through the crossing of the vertical line at x with the chord's line.
// Returns false (y untouched) when x lies on no chord.
bool ReadChordAt(const TPoint& a, const TPoint& b, double x, double& y)
{
    // The vertical line through (x, 0) with direction (0, 65535) against the
    // line through a with direction b - a, as TRecta::Intersect computes it.
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double den = 65535.0 * dx;
    if (std::fabs(den) <= 1e-7) {
        // A vertical chord (or a point): its end stands for the whole chord.
        y = b.y;
        return true;
    }
    const double inverse = 1 / den;
    const double ex = a.x - x;
    const double ey = a.y;
    // Multiplied out, y is a.y + dy * (x - a.x) / dx. For a = (0, 0), b = (10, 20) and x = 5, t is
    // 100 / 655350 and y becomes 10.
    const double t = (dx * ey - dy * ex) * inverse;
    y = t * 65535.0;
    return true;
}

} // namespace

int CollectChordPoint(double x0, double y0, double x1, double y1, void* data)
{
    auto* r = static_cast<TChordPoints*>(data);
    // The old count decides both tests below. With capacity 3, the first chord stores slot 0; the
    // second stores slot 1 and, since 3 == 1 + 2, its end in slot 2.
    const int32_t old = r->count;
    if (old < r->capacity)
        r->points[old] = {x0, y0};
    // Counts even when the slot was not written, so the count can pass the capacity; SplineTable16
    // therefore takes the smaller of the two before reading points.
    ++r->count;
    if (r->capacity == old + 2) {
        r->points[old + 1] = {x1, y1};
        ++r->count;
    }
    return 0;
}

void SplineTable16(const uint16_t* xs, const uint16_t* ys, int n, uint16_t* out)
{
    if (n <= 1)
        return;
    std::vector<TPoint> chain;
    for (int i = 0; i <= n - 2; ++i) {
        const TBezier curve(xs, ys, n, i);
        const int a = static_cast<int>(xs[i + 1]) - static_cast<int>(xs[i]);
        // A width of 15 gives one chord, 40 gives five. A chain of m chords has m + 1 points,
        // which sizes the buffer and sets the capacity that makes the callback store the last end.
        const int m = a < 16 ? 1 : a / 8;
        chain.assign(static_cast<size_t>(m) + 1, TPoint{});
        TChordPoints collected{0, m + 1, chain.data()};
        curve.FlattenUniform(m, CollectChordPoint, &collected);
        const int count = std::min(collected.count, m + 1);
        // Descending inputs, or a chain without a complete chord, leave this interval's entries as
        // they were.
        if (xs[i] > xs[i + 1] || count < 2)
            continue;
        // The chain of a curve whose inner points lie within the interval runs
        // forward in x in practice; then the first chord holding j is found by
        // a cursor. A chain that turns back is searched from its start.
        bool forward = true;
        for (int k = 0; k + 1 < count && forward; ++k)
            forward = chain[static_cast<size_t>(k)].x <= chain[static_cast<size_t>(k) + 1].x;
        int k = 0;
        // Both ends are included, so an input shared by two intervals is written twice and the
        // later interval wins. The int counter lets the loop end at 65535, where a 16-bit one
        // would wrap to 0.
        for (int j = xs[i]; j <= xs[i + 1]; ++j) {
            const double x = j;
            if (forward) {
                // The cursor is not reset between inputs: j only grows, so in a forward chain the
                // chords already passed cannot hold it.
                while (k + 1 < count && chain[static_cast<size_t>(k) + 1].x < x)
                    ++k;
                // Equal x closes the previous chord first; a chord whose start lies
                // past j holds nothing.
            } else {
                k = 0;
                while (k + 1 < count &&
                       !(chain[static_cast<size_t>(k)].x <= x && x <= chain[static_cast<size_t>(k) + 1].x))
                    ++k;
            }
            if (k + 1 >= count)
                break;
            const TPoint& p = chain[static_cast<size_t>(k)];
            const TPoint& q = chain[static_cast<size_t>(k) + 1];
            if (!(p.x <= x && x <= q.x))
                continue;
            double y = 0;
            if (ReadChordAt(p, q, x, y))
                out[j] = static_cast<uint16_t>(TruncateClamped(y, 0, 65535));
        }
    }
}

void SplineTable8(const uint8_t* xs, const uint8_t* ys, int n, uint8_t* out)
{
    if (n < 1)
        return;
    std::vector<int32_t> x(xs, xs + n);
    std::vector<int32_t> y(ys, ys + n);
    int32_t table[256];
    // The flat parts are laid down first: everything gets the first output, then the entries from
    // the last input on get the last output. The spline must come after, as it overwrites the
    // stretch between them starting at x.front().
    std::fill(table, table + 256, y.front());
    std::fill(table + x.back(), table + 256, y.back());
    SplineFillTable(x.data(), y.data(), n, 0, 255, table, 256, x.front());
    for (int i = 0; i < 256; ++i)
        out[i] = static_cast<uint8_t>(table[i] & 0xFF);
}

void SplineFillTable(const int32_t* inputs, const int32_t* outputs, int n, int32_t lowest, int32_t highest,
                     int32_t* table, int32_t tableSize, int32_t first)
{
    tvrk::base::NaturalSplineFill(inputs, outputs, n, lowest, highest, table, tableSize, first);
}

double Lerp(double a, double b, double t)
{
    if (t <= 1)
        return (1 - t) * a + t * b;
    return a + (1 - t) * (b - a);
}

int LerpRound(int a, int b, double t)
{
    return RoundHalfAway((1 - t) * a + t * b);
}

// Here n counts the values including both ends, so it must exceed 1. From 0 to 100 with n = 5, i =
// 1 gives 25 and i = 4 gives 100.
double LerpStep(double a, double b, int i, int n)
{
    return (b - a) * i / (n - 1) + a;
}

// The fraction is dropped, not rounded: halfway between 0 and 255 gives 127, where LerpRound gives
// 128.
uint8_t LerpByte(int a, int b, double t)
{
    return static_cast<uint8_t>(static_cast<int>((1 - t) * (a & 255) + t * (b & 255)));
}

uint16_t LerpWord(uint16_t a, uint16_t b, double t)
{
    return static_cast<uint16_t>(static_cast<int>((1 - t) * a + t * b));
}

uint8_t BlendByte(int a, int b, int num, int den)
{
    const int64_t a8 = a & 255;
    if (den == 0)
        return static_cast<uint8_t>(a8);
    // The division truncates toward zero, so a third of the way from 10 to 20 gives 13, and from
    // 20 to 10 gives 17.
    return static_cast<uint8_t>((a8 + ((b & 255) - a8) * num / den) & 0xFF);
}

uint16_t BlendWord(int a, int b, int num, int den)
{
    // 64 bits are needed because a difference of 65535 times num leaves the 32-bit range once num
    // passes 32768.
    const int64_t a16 = a & 0xFFFF;
    if (den == 0)
        return static_cast<uint16_t>(a16);
    return static_cast<uint16_t>((a16 + ((b & 0xFFFF) - a16) * num / den) & 0xFFFF);
}

namespace {
// Maps 0, 0.5 and 1 to themselves but flattens the slope at both ends: 0.25 becomes about 0.146.
// The result stays within 0 to 1 for every finite t.
double CosineWeight(double t)
{
    return (1 - std::cos(t * 3.1415926536)) * 0.5;
}
} // namespace

double CosineInterpolate(double a, double b, double t)
{
    return Lerp(a, b, CosineWeight(t));
}

int CosineInterpolateRound(int a, int b, double t)
{
    const double c = CosineWeight(t);
    return RoundHalfAway((1 - c) * a + c * b);
}

double CosineLinearMean(double a, double b, double t)
{
    return (Lerp(a, b, CosineWeight(t)) + Lerp(a, b, t)) * 0.5;
}

int CosineLinearMeanInt(int a, int b, double t)
{
    return static_cast<int>(CosineLinearMean(a, b, t));
}

// y0 and y3 only shape the slopes, and the result may overshoot y1 and y2. For 0, 10, 20, 30 at t
// = 0.5, p is 20 and the sum 2.5 - 7.5 + 10 + 10 gives 15.
double CubicInterpolate(double y0, double y1, double y2, double y3, double t)
{
    const double p = (y3 - y2) - (y0 - y1);
    return p * t * t * t + (y0 - y1 - p) * t * t + (y2 - y0) * t + y1;
}

int CubicInterpolateRound(int y0, int y1, int y2, int y3, double t)
{
    return RoundHalfAway(CubicInterpolate(y0, y1, y2, y3, t));
}

namespace {

template <typename T>
void LevelsTable(int black, int mid, int white, T* table, int top, int entries, int half)
{
    if (!(black < mid && mid < white))
        return;
    const int lo = black * top / 100;
    const int md = mid * top / 100;
    const int hi = white * top / 100;
    // Chosen so that the mid position raised to g is one half: black 0, mid 25, white 100 gives g
    // = 0.5, and 0.25 ^ 0.5 = 0.5. The strict order checked above keeps the ratio between 0 and 1,
    // so its logarithm is never zero.
    const double g = std::log(0.5) / std::log(static_cast<double>(mid - black) / (white - black));
    for (int i = 0; i <= lo && i < entries; ++i)
        table[i] = 0;
    if (hi < entries)
        for (int i = std::max(hi, 0); i < entries; ++i)
            table[i] = static_cast<T>(top);
    if (md >= 0 && md < entries)
        table[md] = static_cast<T>(half);
    if (hi == lo)
        return;
    for (int i = std::max(lo, 0); i < hi && i < entries; ++i)
        table[i] = static_cast<T>(
            TruncateClamped(std::pow(static_cast<double>(i - lo) / (hi - lo), g) * top, 0, top));
}

} // namespace

void LevelsTable8(int black, int mid, int white, uint8_t* table)
{
    LevelsTable(black, mid, white, table, 255, 256, 127);
}

void LevelsTable16(int black, int mid, int white, uint16_t* table)
{
    LevelsTable(black, mid, white, table, 65535, 65536, 0x7FFF);
}

// Applies the power to the distance from white, so p above 1 lifts the middle. With p = 2, entry
// 51 is (1 - 0.8 ^ 2) * 255 = 91.8, stored as 91; a percent of 50 then scales that truncated 91 to
// 45. A percent of 0 or less scales nothing.
int PowerTable8(uint8_t* table, double p, double percent)
{
    for (int i = 0; i < 256; ++i) {
        int v = TruncateClamped((1 - std::pow((255 - i) / 255.0, p)) * 255, INT32_MIN, INT32_MAX);
        if (percent > 0)
            v = TruncateClamped(v * (1 - percent / 100), 0, 255);
        table[i] = static_cast<uint8_t>(v);
    }
    return 0;
}

int PowerTable16(uint16_t* table, double p, double percent)
{
    for (int i = 0; i < 65536; ++i) {
        int v = TruncateClamped((1 - std::pow((65535 - i) / 65535.0, p)) * 65535, INT32_MIN, INT32_MAX);
        if (percent > 0)
            v = TruncateClamped(v * (1 - percent / 100), INT32_MIN, INT32_MAX);
        table[i] = static_cast<uint16_t>(v);
    }
    return 0;
}

// For positive p both ends stay fixed, and p above 1 darkens the middle: with p = 2, entry 128
// becomes 64.
int GammaTable8(uint8_t* table, double p)
{
    for (int i = 0; i < 256; ++i)
        table[i] = static_cast<uint8_t>(TruncateClamped(std::pow(i / 255.0, p) * 255, INT32_MIN, INT32_MAX));
    return 0;
}

int GammaTable16(uint16_t* table, double p)
{
    for (int i = 0; i < 65536; ++i)
        table[i] =
            static_cast<uint16_t>(TruncateClamped(std::pow(i / 65535.0, p) * 65535, INT32_MIN, INT32_MAX));
    return 0;
}

double LabF(double t)
{
    // The straight piece replaces the cube root near zero, where its slope grows without bound.
    // Both pieces give about 0.2069 at the threshold, so the curve has no visible jump.
    return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116.0;
}

uint32_t IntPower(uint32_t a, int n)
{
    uint32_t r = 1;
    for (int i = 0; i < n; ++i)
        r *= a;
    return r;
}

double Predominance(double a, double b, double c, double d, double limit)
{
    const double v[4] = {a, b, c, d};
    int mi = 0;
    for (int i = 1; i < 4; ++i)
        if (v[i] > v[mi])
            mi = i;
    double s = -HUGE_VAL;
    // The maximum is left out by index, not by value, so a tie for the largest makes s equal to it
    // and the result 0. For 0.8, 0.4, 0.2, 0.1 and limit 1 the result is 0.6 * 0.4 / 0.8 = 0.3.
    // The largest value and limit are divisors and must not be zero.
    for (int i = 0; i < 4; ++i)
        if (i != mi)
            s = std::max(s, v[i]);
    return (1 - s / limit) * (v[mi] - s) / v[mi];
}
