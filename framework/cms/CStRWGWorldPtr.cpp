/*
 * Holds the current picture reader in one pointer, which construction sets and destruction clears,
 * and through which StReadGWorld forwards its arguments.
 */
#include "framework/cms/CStRWGWorldPtr.h"

#include <utility>

namespace {

CStRWGWorldPtr* g_current = nullptr;

} // namespace

CStRWGWorldPtr::CStRWGWorldPtr()
{
    g_current = this;
}

CStRWGWorldPtr::~CStRWGWorldPtr()
{
    // A newer reader may have taken over; destroying the older one then leaves it current.
    if (g_current == this)
        g_current = nullptr;
}

int16_t CStRWGWorldPtr::Read(NPath, NOffscreen**, int32_t*, int32_t*)
{
    return -19;
}

CStRWGWorldPtr* CStRWGWorldPtr::GetCurrent()
{
    return g_current;
}

int16_t StReadGWorld(NPath path, NOffscreen** offscreens, int32_t* resolution, int32_t* second)
{
    CStRWGWorldPtr* reader = CStRWGWorldPtr::GetCurrent();
    return reader ? reader->Read(std::move(path), offscreens, resolution, second) : int16_t(-43);
}
