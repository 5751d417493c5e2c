#pragma once
// How the engraving records keep a value in range: below the lower bound it becomes the
// lower bound, anything else the smaller of itself and the upper bound. Integer setters
// see their argument as an unsigned number first, so a negative one lands on the top.
#include <algorithm>
#include <cstdint>

namespace tvrk::stork {

template <typename T> T Clamp(T v, T lo, T hi)
{
    if (v < lo)
        return lo;
    return std::min(v, hi);
}

inline uint32_t ClampUnsigned(int32_t v, uint32_t lo, uint32_t hi)
{
    return Clamp(uint32_t(v), lo, hi);
}

} // namespace tvrk::stork
