// Integer helpers shared by the repeat records and the repeat iteration: rounding
// half away from zero, floor division and wrapping, all free of overflow on any int32
// input (intermediate results are 64-bit and narrowed with saturation).
#pragma once

#include <cstdint>

namespace rapport {

// Narrows a 64-bit intermediate into an int32 field, saturating.
int32_t ClampToInt32(int64_t value);

// Half away from zero: 2.5 -> 3, -2.5 -> -3, -7.5 -> -8. Saturates; NaN gives 0.
int32_t RoundHalfAway(double value);

// a / b rounded toward minus infinity (b != 0).
int64_t FloorDiv(int64_t a, int64_t b);

// 64-bit sums and products that wrap instead of overflowing. They serve positions that
// only a lattice or shift far beyond any int32 rectangle could push out of range; such
// positions are clipped away or wrapped into the tile anyway.
int64_t WrapAdd(int64_t a, int64_t b);
int64_t WrapSub(int64_t a, int64_t b);
int64_t WrapMul(int64_t a, int64_t b);

// a rem m, plus m when negative: a value in [0, |m|) for m > 0 (m != 0).
int64_t Wrap(int64_t a, int64_t m);

} // namespace rapport
