// A host handle: a resizable block of memory with a lock count, allocated with
// malloc. Handles cross the interface as PSHandle (a HostHandle*); the handle
// suite and the handle procedures below work on them.
#pragma once

#include <cstdint>

#include "platform/psapi/PSProcs.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

namespace psapi {

class HostHandle
{
public:
    // A zero-filled handle of size bytes; null for a negative size or no memory.
    static HostHandle* New(int32_t size);
    // A handle with a copy of the bytes; null for no memory.
    static HostHandle* NewCopy(const void* data, int32_t size);
    // Frees the handle whatever its lock count; null is ignored.
    static void Dispose(HostHandle* handle);

    HostHandle(const HostHandle&) = delete;
    HostHandle& operator=(const HostHandle&) = delete;

    int32_t GetSize() const { return m_size; }
    // Grows (zero-filled) or shrinks the block, keeping its bytes. The data
    // address may change, also while locked. false for a negative size or no
    // memory; the handle is then unchanged.
    bool SetSize(int32_t size);

    // Raises the lock count and gives the data address (null for an empty
    // handle); the handle procedures lock and unlock in nested pairs.
    void* Lock();
    // Lowers the lock count; unlocking an unlocked handle does nothing.
    void Unlock();
    // Sets the lock state as a whole: locked keeps a lock count of at least one,
    // unlocked clears it. This is the handle suite's SetLock, so that "lock,
    // then restore the previous state" leaves a locked handle locked and an
    // unlocked one unlocked. Gives the data address.
    void* SetLocked(bool locked);
    bool IsLocked() const { return m_lockCount > 0; }
    int32_t GetLockCount() const { return m_lockCount; }

    // The data without locking (for code that owns the handle).
    uint8_t* Data() { return m_data; }
    const uint8_t* Data() const { return m_data; }

private:
    HostHandle() = default;
    ~HostHandle();

    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
    int32_t m_lockCount = 0;
};

// The handle suite and the version-1 handle procedures over HostHandle.
const PSHandleSuite2* GetHandleSuite();
const HandleProcs* GetHandleProcs();
// The version-2 buffer procedures over malloc: a buffer is its own lock.
const BufferProcs* GetBufferProcs();

} // namespace psapi
