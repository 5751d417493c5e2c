/*
 * Computes on plain values and keeps no state, so each result depends on the arguments alone.
 * Conversions from float to integer truncate toward zero and saturate, since casting a float
 * outside the target type's range is undefined. "No limits" is marked in two ways: by -1 in the
 * float pair, by a flag in the range tests.
 */
#include "libs/adm/ItemNumbers.h"

#include <cmath>
#include <limits>

namespace ItemNumbers {

bool LimitsAreSet(float minimum, float maximum)
{
    return minimum != -1.0f && maximum != -1.0f;
}

float ClampToLimits(float value, float minimum, float maximum)
{
    if (!LimitsAreSet(minimum, maximum))
        return value;
    if (value > maximum)
        value = maximum;
    // Written as a negation because NaN fails every ordered comparison. With crossed limits 10 and
    // 5 the minimum wins: 7 becomes 5, then 10.
    if (!(value > minimum))
        value = minimum;
    return value;
}

float IncrementStep(bool up, bool large, float smallIncrement, float largeIncrement)
{
    const float step = large ? largeIncrement : smallIncrement;
    return up ? step : -step;
}

long IntegerIncrement(long value, float step)
{
    // Saturated rather than undefined when a huge step leaves the range of long.
    const float sum = std::trunc(static_cast<float>(value) + step);
    // NaN has no integer value to cast to, so the old value stays.
    if (std::isnan(sum))
        return value;
    // 9.2e18 lies just under 2^63, so a sum that gets past both tests fits a 64-bit long.
    if (sum >= 9.2e18f)
        return std::numeric_limits<long>::max();
    if (sum <= -9.2e18f)
        return std::numeric_limits<long>::min();
    return static_cast<long>(sum);
}

double FloatTolerance(int32_t precision)
{
    return precision == -1 ? 0.001 : std::pow(10.0, -static_cast<double>(precision));
}

bool FloatValueInRange(double value, double minimum, double maximum, bool rangeSet, int32_t precision)
{
    if (!rangeSet)
        return true;
    if (minimum <= value && value <= maximum)
        return true;
    const double tolerance = FloatTolerance(precision);
    // The comparison is strict: precision 2 gives 0.01, so against a maximum of 10, 10.005 passes
    // and 10.02 does not.
    return std::fabs(value - minimum) < tolerance || std::fabs(value - maximum) < tolerance;
}

bool IntegerValueInRange(long value, long minimum, long maximum, bool rangeSet)
{
    return !rangeSet || (minimum <= value && value <= maximum);
}

double ClosestLimit(double value, double minimum, double maximum)
{
    // NaN fails both comparisons and passes through unchanged, unlike in ClampToLimits.
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
    return value;
}

long ClosestLimit(long value, long minimum, long maximum)
{
    if (value > maximum)
        value = maximum;
    if (value < minimum)
        value = minimum;
    return value;
}

namespace {
int32_t TruncateToInt32(float value)
{
    const float t = std::trunc(value);
    if (std::isnan(t))
        return 0;
    // A float cannot hold 2147483647; the literal rounds to 2^31, the first value that does not
    // fit, so the test must include equality.
    if (t >= 2147483647.0f)
        return std::numeric_limits<int32_t>::max();
    if (t <= -2147483648.0f)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(t);
}
} // namespace

int32_t ScrollbarValueFromThumb(int32_t thumb, float minimum)
{
    // With a minimum of -5, thumb 3 gives value -2, and ScrollbarThumbFromValue turns -2 back into
    // 3.
    return TruncateToInt32(static_cast<float>(thumb) + minimum);
}

int32_t ScrollbarThumbFromValue(int32_t value, float minimum)
{
    return TruncateToInt32(static_cast<float>(value) - minimum);
}

int32_t TruncateFloatToInt32(float value)
{
    return TruncateToInt32(value);
}

int32_t FontInfo(int32_t type, int32_t sizeSmall, int32_t sizeNormal, int32_t sizeLarge)
{
    switch (type) {
    case 0:
        return 7;
    case 1:
        return 10;
    case 2:
        return 12;
    case 3:
        return sizeSmall;
    case 4:
        return sizeNormal;
    case 5:
        return sizeLarge;
    case 6:
        return static_cast<int32_t>((sizeSmall - 7) * 96.0 / 25.4);
    case 7:
        return static_cast<int32_t>((sizeNormal - 10) * 96.0 / 25.4);
    default:
        return -1;
    }
}

} // namespace ItemNumbers
