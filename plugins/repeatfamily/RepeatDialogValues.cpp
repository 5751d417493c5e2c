/*
 * Does the dialogs' number work without touching any dialog. Results are clamped before they are
 * cast, so large values and values that are not numbers still give defined integers.
 */
#include "plugins/repeatfamily/RepeatDialogValues.h"

#include <cmath>
#include <limits>

namespace {

template <class T> T RoundToField(double value)
{
    if (std::isnan(value))
        return 0;
    const double r = std::round(value); // halves away from zero
    // Tested before the cast, since converting a double outside the type's range is undefined.
    if (r <= double(std::numeric_limits<T>::min()))
        return std::numeric_limits<T>::min();
    if (r >= double(std::numeric_limits<T>::max()))
        return std::numeric_limits<T>::max();
    return T(r);
}

// The integer part as 64 bits, clamped so that no remainder below can overflow.
int64_t Truncated(double value)
{
    if (std::isnan(value))
        return 0;
    // Just below the 64-bit maximum of about 9.22e18, so both casts fit.
    constexpr double kBound = 9.0e18;
    if (value >= kBound)
        return int64_t(kBound);
    if (value <= -kBound)
        return -int64_t(kBound);
    return int64_t(std::trunc(value));
}

} // namespace

double ClampRepeatValue(double value, double low, double high)
{
    if (std::isnan(value) || value < low)
        return low;
    return value > high ? high : value;
}

int32_t RoundToInt32Field(double value)
{
    return RoundToField<int32_t>(value);
}

int16_t RoundToInt16Field(double value)
{
    return RoundToField<int16_t>(value);
}

double RepeatStep(double tile, double distance, double percent)
{
    return (tile + distance) * percent / 100.0;
}

bool IsDropNotMultiple(double numeratorOrPixels, double denominator, double size)
{
    if (denominator != 0.0) {
        const int64_t den = Truncated(denominator);
        // A denominator such as 0.5 truncates to 0, which cannot divide.
        if (den == 0)
            return false;
        // A drop of 1/2 on 301 pixels leaves 301 % 2 = 1, a seam; on 300 it leaves none.
        return Truncated(numeratorOrPixels * size) % den != 0;
    }
    const int64_t pixels = Truncated(numeratorOrPixels);
    if (pixels == 0)
        return false;
    return Truncated(size) % pixels != 0;
}
