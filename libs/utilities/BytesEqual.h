#pragma once

#include <cstdint>

// True when the first n bytes of a and b are equal; true for n <= 0.
bool BytesEqual(const void* a, const void* b, int32_t n);

// The difference a[i] - b[i] (bytes as unsigned values) at the first differing
// position below n, else 0.
int32_t CompareBytes(const void* a, const void* b, int32_t n);
// The same over the shorter length; equal prefixes give lengthA - lengthB.
int32_t CompareBytesLength(const void* a, const void* b, int32_t lengthA, int32_t lengthB);
