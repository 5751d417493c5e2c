/*
 * Allocates, enlarges and frees the one handle behind a container and carries a held lock across a
 * move to a new handle. Grow, reached when Reserve finds too little room, makes the first handle,
 * resizes it in place or lets MoveToNewHandle copy the kept bytes. The recorded handle and size
 * change only once the controller has granted the request.
 */
#include "libs/utilities/ControllerBlock.h"

#include <cstring>

namespace {
constexpr int64_t kMaxBytes = INT32_MAX; // every size must fit the 32-bit fields
} // namespace

void ControllerBlock::Init(CMemoryController* controller)
{
    m_controller = controller;
    m_storage = nullptr;
    m_lockedAddress = nullptr;
    m_allocatedBytes = 0;
    m_lockCount = 0;
}

// The closing Init also sets the lock count to 0, so locks still counted are forgotten and a later
// Unlock for them does nothing.
void ControllerBlock::FreeStorage()
{
    if (m_storage != nullptr) {
        if (m_lockedAddress != nullptr)
            m_controller->UnlockHandle(m_storage);
        m_controller->DisposeHandle(m_storage);
    }
    Init(m_controller);
}

int16_t ControllerBlock::Grow(int64_t bytes, uint32_t keptBytes)
{
    // The range is checked in 64 bits before the cast: 2147483648 is refused here instead of
    // turning into a negative size.
    if (bytes < 0 || bytes > kMaxBytes || m_controller == nullptr)
        return -108;
    const int32_t size = static_cast<int32_t>(bytes);
    if (m_storage == nullptr) {
        m_storage = m_controller->NewHandle(size);
        if (m_storage == nullptr)
            return m_controller->GetFailureCode(); // -108 at least, even when no error was recorded
    } else if (m_growth == Growth::kResizeInPlace) {
        if (!m_controller->SetHandleSize(m_storage, size))
            return m_controller->GetFailureCode();
    } else {
        const int16_t result = MoveToNewHandle(size, keptBytes);
        if (result != 0)
            return result;
    }
    m_allocatedBytes = static_cast<uint32_t>(size);
    // A lock counted before there was storage pins the first block.
    if (m_lockCount > 0 && m_lockedAddress == nullptr)
        m_lockedAddress = m_controller->LockHandle(m_storage, 0);
    return 0;
}

// keptBytes must fit both the old and the new block, as the copy checks neither. The old block is
// disposed only after the copy.
int16_t ControllerBlock::MoveToNewHandle(int32_t bytes, uint32_t keptBytes)
{
    MemoryHandle handle = m_controller->NewHandle(bytes);
    if (handle == nullptr)
        return m_controller->GetFailureCode();
    const bool held = m_lockedAddress != nullptr;
    void* target = m_controller->LockHandle(handle, 0);
    // A held lock already supplies the address, so the old block is locked here only without one,
    // and the failure path undoes only that lock.
    const void* source = held ? m_lockedAddress : m_controller->LockHandle(m_storage, 0);
    if (target == nullptr || source == nullptr) {
        if (source != nullptr && !held)
            m_controller->UnlockHandle(m_storage);
        m_controller->DisposeHandle(handle);
        return -108;
    }
    std::memcpy(target, source, keptBytes);
    // The old block is locked on either path by now, by the held lock or the temporary one, so one
    // unlock serves both.
    m_controller->UnlockHandle(m_storage);
    m_controller->DisposeHandle(m_storage);
    // A lock held across the growth now pins the new block.
    if (held)
        m_lockedAddress = target;
    else
        m_controller->UnlockHandle(handle);
    m_storage = handle;
    return 0;
}
