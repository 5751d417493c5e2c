#pragma once
// What the probe modules need of the host: suites acquired through the basic suite.

#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSSuites.h"

namespace probe {

template <class Suite> const Suite* Acquire(SPBasicSuite* basic, const char* name, int32_t version)
{
    const void* s = nullptr;
    if (!basic || basic->AcquireSuite(name, version, &s) != 0)
        return nullptr;
    return static_cast<const Suite*>(s);
}

inline double AddressToBits(const void* p)
{
    double d;
    static_assert(sizeof d == sizeof p);
    __builtin_memcpy(&d, &p, sizeof d);
    return d;
}

template <class T> T* BitsToAddress(double d)
{
    T* p;
    __builtin_memcpy(&p, &d, sizeof p);
    return p;
}

} // namespace probe
