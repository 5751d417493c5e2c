#pragma once

#include "libs/utilities/CMemoryController.h"

#include <cstdint>

// The storage of a container in one handle of a memory controller, shared by
// CList, CDataContainer and CArbitraryMap (private to this library): set-up,
// the counted lock that pins the storage's address, reservation and growth.
// The containers differ in two rules, fixed when the block is made:
// - a lock asked for while there is no storage counts (a record container,
//   whose first reservation then pins the new block) or counts nothing (lists
//   and map tables). A lock the controller refuses counts nothing in either.
// - growth moves the bytes to a new handle (lists and record containers) or
//   resizes the handle in place (map tables).
class ControllerBlock
{
public:
    enum class EmptyLock { kCountsNothing, kCounts };
    enum class Growth { kNewHandle, kResizeInPlace };

    ControllerBlock(EmptyLock emptyLock, Growth growth) : m_emptyLock(emptyLock), m_growth(growth) {}
    ControllerBlock(const ControllerBlock&) = delete;
    ControllerBlock& operator=(const ControllerBlock&) = delete;

    // Sets the controller and forgets storage, address, allocation and lock
    // count without disposing anything.
    void Init(CMemoryController* controller);
    // Disposes the storage (unlocking it first when locked) and forgets it; the
    // controller stays.
    void FreeStorage();

    // The storage's address, counted; null without storage or when the
    // controller refuses. Every Unlock must match a Lock.
    // Inline: item loops lock and unlock around every access.
    void* Lock() const
    {
        if (m_lockedAddress == nullptr) {
            if (m_storage == nullptr) {
                if (m_emptyLock == EmptyLock::kCounts)
                    ++m_lockCount;
                return nullptr;
            }
            m_lockedAddress = m_controller->LockHandle(m_storage, 0);
            if (m_lockedAddress == nullptr)
                return nullptr; // nothing pinned, nothing counted
        }
        ++m_lockCount;
        return m_lockedAddress;
    }
    void Unlock() const
    {
        if (m_lockCount == 0)
            return;
        if (--m_lockCount == 0 && m_lockedAddress != nullptr) {
            m_controller->UnlockHandle(m_storage);
            m_lockedAddress = nullptr;
        }
    }
    bool IsLocked() const { return m_lockCount != 0; }

    // Makes the storage at least bytes large (the caller rounds to its own
    // blocks). Growth to a new handle copies the first keptBytes of the old
    // storage and moves a held lock to the new block. -108 for a size below 0
    // or beyond the 32-bit sizes or without a controller; the controller's
    // last error when it refuses, the old storage kept.
    int16_t Reserve(int64_t bytes, uint32_t keptBytes)
    {
        if (m_storage != nullptr && bytes >= 0 && m_allocatedBytes >= bytes)
            return 0; // room enough already
        return Grow(bytes, keptBytes);
    }

    CMemoryController* GetController() const { return m_controller; }
    bool HasStorage() const { return m_storage != nullptr; }
    MemoryHandle GetStorage() const { return m_storage; }
    // The address while locked, else null.
    unsigned char* GetAddress() const { return static_cast<unsigned char*>(m_lockedAddress); }
    uint32_t GetAllocatedBytes() const { return m_allocatedBytes; }

private:
    int16_t Grow(int64_t bytes, uint32_t keptBytes);
    int16_t MoveToNewHandle(int32_t bytes, uint32_t keptBytes);

    const EmptyLock m_emptyLock;
    const Growth m_growth;
    CMemoryController* m_controller = nullptr;
    MemoryHandle m_storage = nullptr;
    mutable void* m_lockedAddress = nullptr;
    uint32_t m_allocatedBytes = 0;
    mutable uint32_t m_lockCount = 0;
};
