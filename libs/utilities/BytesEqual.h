#pragma once

#include <cstdint>

// True when the first n bytes of a and b are equal; true for n <= 0.
bool BytesEqual(const void* a, const void* b, int32_t n);
