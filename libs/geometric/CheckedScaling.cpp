/*
 * Scales or divides coordinates in double precision and stores them back only after the whole
 * value has passed. The integer forms gather one, two or four coordinates with their factors and
 * roundings into an array, which Convert calculates, rounds and range-checks in one go. The
 * exported functions pick the helper, direction, rounding and limits. Double and float values take
 * a separate path through Plain, with no rounding and no range check.
 */
#include "libs/geometric/CheckedScaling.h"

#include <cmath>

namespace {

enum class Rounding { kNearest, kOutwardLow, kOutwardHigh };

// The limits are doubles so that results are compared before the cast back, which is undefined for
// a value the integer type cannot hold.
constexpr double kShortMin = -32768;
constexpr double kShortMax = 32767;
constexpr double kLongMin = -1247483648.0;
constexpr double kLongMax = 1247483647.0;

// c is the coordinate before conversion and v the result. The outward modes need both signs,
// because a negative factor mirrors the rectangle and the side that counts as outward changes with
// it.
double Round(double c, double v, Rounding rounding)
{
    switch (rounding) {
    case Rounding::kNearest:
        // 2.5 becomes 2.999999 and then 2, while 2.6 becomes 3; negative values mirror this, so
        // -2.5 gives -2.
        return v < 0 ? std::ceil(v - 0.499999) : std::floor(v + 0.499999);
    case Rounding::kOutwardLow:
        // A low edge left of zero moves away from zero: -3 halved is -1.5 and gives -2. With
        // factor -0.5 it becomes 1.5 and gives 2, still outward in the mirrored rectangle.
        if (c < 0)
            return v < 0 ? std::ceil(v - 0.99999) : std::ceil(v);
        // A low edge at or right of zero moves towards zero: 3 halved is 1.5 and gives 1.
        return v < 0 ? std::floor(v + 0.99999) : std::floor(v);
    case Rounding::kOutwardHigh:
        // The high edge does the opposite of the low one: -3 halved gives -1, and 3 halved gives
        // 2.
        if (c < 0)
            return v < 0 ? std::floor(v + 0.99999) : std::floor(v);
        return v < 0 ? std::ceil(v - 0.99999) : std::ceil(v);
    }
    return v;
}

// One coordinate to convert: its value, factor and rounding.
struct Coordinate
{
    double value;
    double factor;
    Rounding rounding;
};

// Every result rounded and range-checked into results; false (nothing
// written) when one leaves [lo, hi] or a divisor is 0.
template <int N>
bool Convert(const Coordinate (&in)[N], bool divide, double lo, double hi, double (&results)[N])
{
    // Results collect here first, so a failure at a later coordinate leaves the caller's array as
    // it was.
    double out[N];
    for (int i = 0; i < N; ++i) {
        // Zero is refused only as a divisor; as a multiplier it is valid and gives 0.
        if (divide && in[i].factor == 0)
            return false;
        const double v = divide ? in[i].value / in[i].factor : in[i].value * in[i].factor;
        const double r = Round(in[i].value, v, in[i].rounding);
        // The test follows the rounding, so a result slightly past a limit passes if it rounds
        // back onto it. The negated form rejects NaN as well.
        if (!(r >= lo && r <= hi))
            return false;
        out[i] = r;
    }
    for (int i = 0; i < N; ++i)
        results[i] = out[i];
    return true;
}

// value is overwritten only after Convert succeeds, and by then the cast is known to fit.
template <typename T> bool One(T& value, double factor, bool divide, double lo, double hi)
{
    double r[1];
    if (!Convert<1>({{static_cast<double>(value), factor, Rounding::kNearest}}, divide, lo, hi, r))
        return false;
    value = static_cast<T>(r[0]);
    return true;
}

template <typename P> bool Point(P& point, double factor, bool divide, double lo, double hi)
{
    double r[2];
    // Both coordinates go through one call, so a point is never left with one part scaled and the
    // other not.
    if (!Convert<2>({{static_cast<double>(point.v), factor, Rounding::kNearest},
                     {static_cast<double>(point.h), factor, Rounding::kNearest}},
                    divide, lo, hi, r))
        return false;
    point.v = static_cast<decltype(point.v)>(r[0]);
    point.h = static_cast<decltype(point.h)>(r[1]);
    return true;
}

template <typename R>
bool Rect(R& rect, double fh, double fv, bool divide, bool outward, double lo, double hi)
{
    // Outward rounding treats top and left as low edges, bottom and right as high ones. Halving
    // left 3 and right 7 gives 1 and 4, where nearest gives 1 and 3.
    const Rounding low = outward ? Rounding::kOutwardLow : Rounding::kNearest;
    const Rounding high = outward ? Rounding::kOutwardHigh : Rounding::kNearest;
    double r[4];
    // The order top, left, bottom, right must match the indices read below, and fv goes with the
    // first and third.
    if (!Convert<4>({{static_cast<double>(rect.top), fv, low},
                     {static_cast<double>(rect.left), fh, low},
                     {static_cast<double>(rect.bottom), fv, high},
                     {static_cast<double>(rect.right), fh, high}},
                    divide, lo, hi, r))
        return false;
    using C = decltype(rect.top);
    rect.top = static_cast<C>(r[0]);
    rect.left = static_cast<C>(r[1]);
    rect.bottom = static_cast<C>(r[2]);
    rect.right = static_cast<C>(r[3]);
    return true;
}

template <typename T> bool Plain(T& value, double factor, bool divide)
{
    // This is the one way to fail here, and it is tested before value is touched.
    if (divide && factor == 0)
        return false;
    // A float is calculated in double and narrowed once, at the end.
    value = static_cast<T>(divide ? value / factor : value * factor);
    return true;
}

} // namespace

// clang-format off
bool ScaleDoubleChecked(double& v, double f) { return Plain(v, f, false); }
bool DivideDoubleChecked(double& v, double f) { return Plain(v, f, true); }
bool ScaleFloatChecked(float& v, double f) { return Plain(v, f, false); }
bool DivideFloatChecked(float& v, double f) { return Plain(v, f, true); }
// The limits hold for the result even when nothing changes: 2000000000 with factor 1 answers
// false.
bool ScaleLongChecked(int32_t& v, double f) { return One(v, f, false, kLongMin, kLongMax); }
bool DivideLongChecked(int32_t& v, double f) { return One(v, f, true, kLongMin, kLongMax); }
// The pointer forms dereference v without a test, so it must not be null.
bool ScaleLongChecked(int32_t* v, double f) { return ScaleLongChecked(*v, f); }
bool DivideLongChecked(int32_t* v, double f) { return DivideLongChecked(*v, f); }
// 20000 with factor 2 would be 40000, so the answer is false and v stays 20000.
bool ScaleShortChecked(int16_t& v, double f) { return One(v, f, false, kShortMin, kShortMax); }
bool DivideShortChecked(int16_t& v, double f) { return One(v, f, true, kShortMin, kShortMax); }
bool ScalePoint16Checked(Point16& p, double f) { return Point(p, f, false, kShortMin, kShortMax); }
bool DividePoint16Checked(Point16& p, double f) { return Point(p, f, true, kShortMin, kShortMax); }
bool ScalePointChecked(Point32& p, double f) { return Point(p, f, false, kLongMin, kLongMax); }
bool DividePointChecked(Point32& p, double f) { return Point(p, f, true, kLongMin, kLongMax); }
// The two flags passed to Rect are divide and then outward; swapping them still compiles but
// changes the operation.
bool ScaleRect16ByScalesChecked(Rect16& r, double fh, double fv) { return Rect(r, fh, fv, false, false, kShortMin, kShortMax); }
bool DivideRect16ByScalesChecked(Rect16& r, double fh, double fv) { return Rect(r, fh, fv, true, false, kShortMin, kShortMax); }
// The single factor is passed for both directions, so width and height scale alike.
bool ScaleRect16Checked(Rect16& r, double f) { return Rect(r, f, f, false, false, kShortMin, kShortMax); }
bool DivideRect16Checked(Rect16& r, double f) { return Rect(r, f, f, true, false, kShortMin, kShortMax); }
// With both factors 1.5, edges at 1 and 3 become 1.5 and 4.5 and are stored as 1 and 5.
bool ScaleRect16ByScalesOutward(Rect16& r, double fh, double fv) { return Rect(r, fh, fv, false, true, kShortMin, kShortMax); }
bool DivideRect16ByScalesOutward(Rect16& r, double fh, double fv) { return Rect(r, fh, fv, true, true, kShortMin, kShortMax); }
bool ScaleRect16Outward(Rect16& r, double f) { return Rect(r, f, f, false, true, kShortMin, kShortMax); }
bool DivideRect16Outward(Rect16& r, double f) { return Rect(r, f, f, true, true, kShortMin, kShortMax); }
bool ScaleRectByScalesChecked(VRect& r, double fh, double fv) { return Rect(r, fh, fv, false, false, kLongMin, kLongMax); }
bool DivideRectByScalesChecked(VRect& r, double fh, double fv) { return Rect(r, fh, fv, true, false, kLongMin, kLongMax); }
bool ScaleRectChecked(VRect& r, double f) { return Rect(r, f, f, false, false, kLongMin, kLongMax); }
bool DivideRectChecked(VRect& r, double f) { return Rect(r, f, f, true, false, kLongMin, kLongMax); }
bool ScaleRectByScalesOutward(VRect& r, double fh, double fv) { return Rect(r, fh, fv, false, true, kLongMin, kLongMax); }
bool DivideRectByScalesOutward(VRect& r, double fh, double fv) { return Rect(r, fh, fv, true, true, kLongMin, kLongMax); }
bool ScaleRectOutward(VRect& r, double f) { return Rect(r, f, f, false, true, kLongMin, kLongMax); }
// Dividing outward and scaling back can leave a larger rectangle: edges 3 and 7 divided by 2 give
// 1 and 4, which scale to 2 and 8.
bool DivideRectOutward(VRect& r, double f) { return Rect(r, f, f, true, true, kLongMin, kLongMax); }
// clang-format on
