#pragma once
// A channel-ports suite's 32-bit code as the 16-bit status the pixel services answer:
// its low half, except that a failure whose low half is 0 becomes -108 (it would
// otherwise read as success).

#include "platform/psapi/PSTypes.h"

#include <cstdint>

inline int16_t SuiteStatus(SPErr err)
{
    if (err == 0)
        return 0;
    const auto low = static_cast<int16_t>(err);
    return low != 0 ? low : int16_t{-108};
}
