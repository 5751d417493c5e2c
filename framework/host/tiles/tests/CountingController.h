#pragma once
// A data controller for buffer tests: it counts the handles alive and the NewHandle
// calls, keeps the last size asked for, and refuses on request (every NewHandle with a
// code, the n-th one, those above a size, or LockHandle).

#include "libs/utilities/CNewDataController.h"

#include <cstdint>

class CountingController : public CNewDataController
{
public:
    int16_t refuseNew = 0;
    int refuseCall = 0;
    int32_t refuseAbove = INT32_MAX;
    bool refuseLock = false;
    int alive = 0;
    int calls = 0;
    int32_t lastSize = -1;

    MemoryHandle NewHandle(int32_t size) override
    {
        lastSize = size;
        ++calls;
        if (refuseNew || calls == refuseCall || size > refuseAbove) {
            SetLastError(refuseNew ? refuseNew : int16_t{-108});
            return nullptr;
        }
        MemoryHandle h = CNewDataController::NewHandle(size);
        alive += h ? 1 : 0;
        return h;
    }
    void DisposeHandle(MemoryHandle handle) override
    {
        alive -= handle ? 1 : 0;
        CNewDataController::DisposeHandle(handle);
    }
    void* LockHandle(MemoryHandle handle, int32_t flag) override
    {
        return refuseLock ? nullptr : CNewDataController::LockHandle(handle, flag);
    }
};
