// Integer helpers shared by the repeat records and the repeat iteration: rounding
// half away from zero, floor division and wrapping, all free of overflow on any int32
// input (intermediate results are 64-bit and narrowed with saturation). The small
// ones are inline: the repeat walk and the tile split call them per piece.
#pragma once

#include <cstdint>
#include <limits>

namespace rapport {

// Narrows a 64-bit intermediate into an int32 field, saturating.
inline int32_t ClampToInt32(int64_t value)
{
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(value);
}

// Half away from zero: 2.5 -> 3, -2.5 -> -3, -7.5 -> -8. Saturates; NaN gives 0.
int32_t RoundHalfAway(double value);

// a / b rounded toward minus infinity (b != 0).
inline int64_t FloorDiv(int64_t a, int64_t b)
{
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0)))
        --q;
    return q;
}

// 64-bit sums and products that wrap instead of overflowing. They serve positions that
// only a lattice or shift far beyond any int32 rectangle could push out of range; such
// positions are clipped away or wrapped into the tile anyway.
inline int64_t WrapAdd(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b));
}
inline int64_t WrapSub(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b));
}
inline int64_t WrapMul(int64_t a, int64_t b)
{
    return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b));
}

// a rem m, plus m when negative: a value in [0, |m|) for m > 0 (m != 0).
inline int64_t Wrap(int64_t a, int64_t m)
{
    int64_t r = a % m;
    if (r < 0)
        r += m;
    return r;
}

} // namespace rapport
