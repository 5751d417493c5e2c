/*
 * Rounds a double to the nearest int32 and holds out-of-range values at the limits.
 */
#include "libs/rapport/RapportArithmetic.h"

#include <cmath>
#include <limits>

namespace rapport {

int32_t RoundHalfAway(double value)
{
    if (std::isnan(value))
        return 0;
    const double shifted = value >= 0.0 ? value + 0.5 : value - 0.5;
    // Checked before the cast, which is undefined for values outside int32.
    if (shifted >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (shifted <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(shifted); // truncation drops the fraction
}

} // namespace rapport
