#include "libs/utilities/BytesEqual.h"

#include <cstring>

bool BytesEqual(const void* a, const void* b, int32_t n)
{
    return n <= 0 || std::memcmp(a, b, static_cast<size_t>(n)) == 0;
}
