// Addresses carried in descriptors: a pointer's 64 bits stored as the eight
// bytes of a double, with no numeric conversion, so that null, NaN and
// denormal patterns come back unchanged.
#pragma once

#include <bit>
#include <cstdint>

namespace psapi {

static_assert(sizeof(void*) == sizeof(double), "addresses travel in the eight bytes of a double");

inline double AddressToDouble(const void* address)
{
    return std::bit_cast<double>(reinterpret_cast<uintptr_t>(address));
}

inline void* DoubleToAddress(double value)
{
    return reinterpret_cast<void*>(std::bit_cast<uintptr_t>(value));
}

} // namespace psapi
