/*
 * Compares raw memory, either for plain equality or for an unsigned byte-by-byte order in which a
 * prefix sorts before the longer buffer.
 */
#include "libs/utilities/BytesEqual.h"

#include <cstring>

bool BytesEqual(const void* a, const void* b, int32_t n)
{
    return n <= 0 || std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}

int32_t CompareBytes(const void* a, const void* b, int32_t n)
{
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (int32_t i = 0; i < n; ++i)
        if (x[i] != y[i])
            return int32_t{x[i]} - int32_t{y[i]};
    return 0;
}

int32_t CompareBytesLength(const void* a, const void* b, int32_t lengthA, int32_t lengthB)
{
    const int32_t difference = CompareBytes(a, b, lengthA < lengthB ? lengthA : lengthB);
    // Lengths 3 and 5 with equal first 3 bytes give -2.
    return difference != 0 ? difference : lengthA - lengthB;
}
