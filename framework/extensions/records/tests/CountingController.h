#pragma once
// A heap controller for the tests: it can refuse the next allocations and counts the
// blocks alive, so a test sees leaks and what a refusal leaves behind.

#include "libs/utilities/CNewDataController.h"

#include <set>

class CountingController : public CNewDataController
{
public:
    MemoryHandle NewHandle(int32_t size) override
    {
        if (refuse > 0) {
            --refuse;
            SetLastError(-108);
            return nullptr;
        }
        MemoryHandle handle = CNewDataController::NewHandle(size);
        if (handle != nullptr) {
            live.insert(handle);
        }
        return handle;
    }
    void DisposeHandle(MemoryHandle handle) override
    {
        live.erase(handle);
        CNewDataController::DisposeHandle(handle);
    }
    void* LockHandle(MemoryHandle handle, int32_t flag) override
    {
        if (refuseLocks) {
            return nullptr;
        }
        return CNewDataController::LockHandle(handle, flag);
    }

    int refuse = 0;
    bool refuseLocks = false;
    std::set<MemoryHandle> live;
};
