#pragma once
// One handle of a memory controller with a nested lock count: only the outermost lock
// and unlock reach the controller. The controller is passed in, not held, so that its
// owner may change it between handles.

#include "libs/utilities/CMemoryController.h"

#include <cstdint>

namespace tvrk::extensions {

class CountedHandle
{
public:
    CountedHandle() = default;
    CountedHandle(const CountedHandle&) = delete;
    CountedHandle& operator=(const CountedHandle&) = delete;

    // Null without a handle or when the controller cannot lock it.
    void* Lock(CMemoryController* controller);
    void Unlock(CMemoryController* controller);
    bool IsLocked() const { return m_lockCount != 0; }
    bool Exists() const { return m_handle != nullptr; }
    // The address while locked, else null.
    void* Address() const { return m_address; }
    // Disposes the handle (unlocked first when locked); nothing is held afterwards.
    void Release(CMemoryController* controller);
    // A new handle of size bytes replaces this one, its first keep bytes copied over (keep
    // at most the old and new sizes); a held lock moves to the new handle. 0, the
    // controller's failure code when it gives no handle, -108 when it cannot lock one;
    // on failure nothing changes.
    int16_t Replace(CMemoryController* controller, int32_t size, int32_t keep);

private:
    MemoryHandle m_handle = nullptr;
    void* m_address = nullptr;
    int32_t m_lockCount = 0;
};

// Holds a lock of an owner with Lock and Unlock (an array, a resource block) for a scope,
// unless the lock failed; Address() is then null.
template <class Owner> class ScopedLock
{
public:
    explicit ScopedLock(Owner& owner) : m_owner(owner), m_address(owner.Lock()) {}
    ~ScopedLock()
    {
        if (m_address != nullptr) {
            m_owner.Unlock();
        }
    }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;
    unsigned char* Address() const { return static_cast<unsigned char*>(m_address); }

private:
    Owner& m_owner;
    void* m_address;
};

} // namespace tvrk::extensions
