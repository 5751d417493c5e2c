#pragma once
// Division by small integers without a division instruction, for the per-pixel
// kernels that average sample sums: R[d] = floor(2^18 / d) for d = 1 .. 1024,
// R[0] = 0, one table for the whole process (ready before any code runs;
// constructing a CDivision10bits fills it again).

#include <array>
#include <cstddef>
#include <cstdint>

inline constexpr int32_t kReciprocalCount = 1025;

// The process-wide table; constant-initialised, so valid during static
// initialisation too.
extern std::array<uint32_t, kReciprocalCount> gReciprocalTable;

class CDivision10bits
{
public:
    CDivision10bits();
    virtual ~CDivision10bits();
};

// x / d as (x · R[d] + 1023) >> 18, for 1 <= d <= 1024 and x small enough for
// x · R[d] + 1023 to fit in 32 bits.
inline uint32_t DivideByReciprocal(uint32_t x, int32_t d)
{
    return (x * gReciprocalTable[static_cast<size_t>(d)] + 1023) >> 18;
}
