#include "libs/rapport/RapportArithmetic.h"

#include <cmath>
#include <limits>

namespace rapport {

int32_t ClampToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

int32_t RoundHalfAway(double value)
{
    if (std::isnan(value))
        return 0;
    const double shifted = value >= 0.0 ? value + 0.5 : value - 0.5;
    if (shifted >= 2147483647.0)
        return std::numeric_limits<int32_t>::max();
    if (shifted <= -2147483648.0)
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(shifted); // truncation drops the fraction
}

int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

int64_t WrapAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}

int64_t WrapSub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}

int64_t WrapMul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

int64_t Wrap(int64_t a, int64_t m)
{
    int64_t r = a % m;
    if (r < 0)
        r += m;
    return r;
}

} // namespace rapport
