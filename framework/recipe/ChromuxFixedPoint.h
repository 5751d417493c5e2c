#pragma once
// The 16-bit fixed-point arithmetic of the recipe steps and the table ramps.
//
// Channel values run 0..65535 with 65535 = no ink (paper) and 0 = full ink; the
// ink of a value v is 65535 - v. A table has 65,536 entries indexed by a channel
// value. Products are rounded as (a * b + 65535) >> 16, never divided by 65535.

#include <cstdint>

namespace chromux {

constexpr int32_t kFull = 65535;
constexpr int32_t kTableSize = 65536;

inline uint32_t inv(uint32_t a)
{
    return 65535u - a;
}

inline uint32_t mul(uint32_t a, uint32_t b)
{
    return (a * b + 65535u) >> 16;
}

// Two inks laid over each other.
inline uint32_t screen(uint32_t a, uint32_t b)
{
    return inv(mul(inv(a), inv(b)));
}

// A percentage 0..100 on the 16-bit scale, truncated: 50 gives 32767.
inline int32_t pct(int32_t p)
{
    return p * 65535 / 100;
}

// The ink percentage at which a light ramp has fallen to nothing: twice p below
// a third, halfway between p and 100 above it (33 gives 66, 34 gives 67).
inline int32_t knee(int32_t p)
{
    if (static_cast<double>(p) < 33.333333333333336)
        return 2 * p < 100 ? 2 * p : 100;
    return 100 - (100 - p) / 2;
}

// Percentages of recipe entries are taken within 0..100.
inline int32_t ClampPercent(int32_t p)
{
    return p < 0 ? 0 : (p > 100 ? 100 : p);
}

// A channel number read from a recipe may lie outside the pixel's channels:
// such a channel reads as no ink and a write to it is dropped.
inline uint32_t ReadChannel(const uint16_t* values, int channels, int32_t c)
{
    return c >= 0 && c < channels ? values[c] : 65535u;
}

inline void WriteChannel(uint16_t* values, int channels, int32_t c, uint32_t value)
{
    if (c >= 0 && c < channels)
        values[c] = static_cast<uint16_t>(value);
}

// Sets table[x] = y for every point of the straight line from (x0, y0) to
// (x1, y1), from the start point to the end point, so that where a steep line
// has several points in one column the last one stays. Entries off the line are
// left as they are; points outside the table or its value range are skipped.
void DrawTableLine(uint16_t* table, int32_t x0, int32_t y0, int32_t x1, int32_t y1);

// The light ramp of a percentage p (clamped to 0..100): 65535 where a channel
// carries at most p percent ink, falling to 0 at knee(p) percent ink; entries for
// more ink keep what they held. Light masks and substitutions share it.
void DrawLightRamp(uint16_t* table, int32_t p);

} // namespace chromux
