/*
 * Gets a handle and locks it before any member is touched, so a failure at either step changes
 * nothing; Dispose unlocks before it disposes and clears all four fields, so calling it again does
 * nothing.
 */
#include "framework/colorfilters/AllocatorBlock.h"

int16_t AllocatorBlock::Allocate(CMemoryController* controller, int32_t size)
{
    if (controller == nullptr || size < 0)
        return -50;
    MemoryHandle handle = controller->NewHandle(size);
    void* data = handle == nullptr ? nullptr : controller->LockHandle(handle, 0);
    if (data == nullptr) {
        if (handle != nullptr)
            controller->DisposeHandle(handle);
        return controller->GetFailureCode();
    }
    // Dispose also clears m_controller, so it must run before the new values are stored.
    Dispose();
    m_controller = controller;
    m_handle = handle;
    m_data = static_cast<uint8_t*>(data);
    m_size = size;
    return 0;
}

void AllocatorBlock::Dispose()
{
    if (m_handle != nullptr) {
        m_controller->UnlockHandle(m_handle);
        m_controller->DisposeHandle(m_handle);
    }
    m_controller = nullptr;
    m_handle = nullptr;
    m_data = nullptr;
    m_size = 0;
}
