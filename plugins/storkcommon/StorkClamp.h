#pragma once
// How the engraving records keep a value in range: below the lower bound it becomes the
// lower bound, anything else the smaller of itself and the upper bound. Integer setters
// see their argument as an unsigned number first, so a negative one lands on the top.
#include <algorithm>
#include <climits>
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

// A resolution read from a file (pixels per inch, any double) as the host's 16.16 fixed
// point: held inside 0 .. INT32_MAX, and 0 for a value that is not a number, which no
// conversion to an integer may see.
inline int32_t FixedResolution(double pixelsPerInch)
{
    const double fixed = pixelsPerInch * 65536.0;
    if (!(fixed > 0.0))
        return 0;
    return fixed >= double(INT32_MAX) ? INT32_MAX : int32_t(fixed);
}

} // namespace tvrk::stork
