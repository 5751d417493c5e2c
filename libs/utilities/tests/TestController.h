#pragma once

#include "libs/utilities/CNewDataController.h"

#include <cstring>
#include <set>

// A heap controller that can refuse allocations on demand and keeps track of
// the blocks alive, so tests can see leaks, double frees and disposals.
class TestController : public CNewDataController
{
public:
    ~TestController() override = default;

    MemoryHandle NewHandle(int32_t size) override
    {
        if (failNext > 0) {
            --failNext;
            SetLastError(failQuietly ? 0 : -108);
            return nullptr;
        }
        MemoryHandle handle = CNewDataController::NewHandle(size);
        if (handle != nullptr)
            live.insert(handle);
        ++allocations;
        return handle;
    }
    void DisposeHandle(MemoryHandle handle) override
    {
        if (handle != nullptr) {
            if (live.erase(handle) == 0)
                ++badDisposals;
            disposed.insert(handle);
            // Scribbled over, so that a read of a disposed block shows without a sanitizer.
            std::memset(CNewDataController::LockHandle(handle, 0), 0xDD,
                        static_cast<size_t>(CNewDataController::GetHandleSize(handle)));
        }
        CNewDataController::DisposeHandle(handle);
    }

    int failNext = 0;
    bool failQuietly = false; // a refusal that leaves no last error, as a foreign controller may
    int allocations = 0;
    int badDisposals = 0;
    std::set<MemoryHandle> live;
    std::set<MemoryHandle> disposed;
};
