/*
 * Lock and Unlock call the controller only as the count leaves or returns to zero, and keep the
 * address in between. Release gives up the handle and clears all state, while Replace prepares the
 * new handle first and swaps it in last. Calls on one handle must be given the controller that
 * made it.
 */
#include "framework/extensions/records/CountedHandle.h"

#include "platform/psapi/PSCodes.h"

#include <cstring>

namespace tvrk::extensions {

void* CountedHandle::Lock(CMemoryController* controller)
{
    if (m_handle == nullptr) {
        return nullptr;
    }
    // A failed lock returns before the increment, so the count stays 0 and no Unlock is owed.
    if (m_lockCount == 0) {
        m_address = controller->LockHandle(m_handle, 0);
        if (m_address == nullptr) {
            return nullptr;
        }
    }
    ++m_lockCount;
    return m_address;
}

void CountedHandle::Unlock(CMemoryController* controller)
{
    if (m_handle == nullptr || m_lockCount == 0) {
        return;
    }
    if (--m_lockCount == 0) {
        controller->UnlockHandle(m_handle);
        m_address = nullptr;
    }
}

void CountedHandle::Release(CMemoryController* controller)
{
    if (m_handle != nullptr) {
        // One unlock is enough at any depth, since nested locks never reached the controller.
        if (m_lockCount != 0) {
            controller->UnlockHandle(m_handle);
        }
        controller->DisposeHandle(m_handle);
    }
    m_handle = nullptr;
    m_address = nullptr;
    m_lockCount = 0;
}

int16_t CountedHandle::Replace(CMemoryController* controller, int32_t size, int32_t keep)
{
    if (controller == nullptr) {
        return psapi::kPSMemFullErr;
    }
    MemoryHandle fresh = controller->NewHandle(size);
    if (fresh == nullptr) {
        return controller->GetFailureCode();
    }
    if (m_handle != nullptr && keep > 0) {
        void* target = controller->LockHandle(fresh, 0);
        // The counting Lock is used here, so a lock already held twice goes to 3 and back to 2.
        void* source = Lock(controller);
        if (target != nullptr && source != nullptr) {
            std::memcpy(target, source, static_cast<size_t>(keep));
        }
        if (source != nullptr) {
            Unlock(controller);
        }
        if (target != nullptr) {
            controller->UnlockHandle(fresh);
        }
        if (target == nullptr || source == nullptr) {
            controller->DisposeHandle(fresh);
            return psapi::kPSMemFullErr;
        }
    }
    // The count itself is kept, so two outstanding locks still need two Unlocks. Addresses taken
    // before the swap belong to the disposed handle and must be fetched again.
    const int32_t locks = m_lockCount;
    if (m_handle != nullptr) {
        if (locks != 0) {
            controller->UnlockHandle(m_handle);
        }
        controller->DisposeHandle(m_handle);
    }
    m_handle = fresh;
    m_address = locks != 0 ? controller->LockHandle(fresh, 0) : nullptr;
    return 0;
}

} // namespace tvrk::extensions
