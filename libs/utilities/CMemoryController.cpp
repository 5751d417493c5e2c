/*
 * Gives the allocator interface its null behaviour: requests for blocks fail, sizes are 0 and
 * releases do nothing, so a subclass overrides what it supports. The last error code is the only
 * state.
 */
#include "libs/utilities/CMemoryController.h"

CMemoryController::~CMemoryController() = default;

MemoryHandle CMemoryController::NewHandle(int32_t)
{
    return nullptr;
}

void CMemoryController::DisposeHandle(MemoryHandle) {}

void* CMemoryController::LockHandle(MemoryHandle, int32_t)
{
    return nullptr;
}

void CMemoryController::UnlockHandle(MemoryHandle) {}

int32_t CMemoryController::GetHandleSize(MemoryHandle)
{
    return 0;
}

bool CMemoryController::SetHandleSize(MemoryHandle, int32_t)
{
    return false;
}

int32_t CMemoryController::GetStateCode()
{
    return -1;
}

int16_t CMemoryController::GetLastError()
{
    // Reading and clearing are one atomic step, so a code stored by another thread cannot slip in
    // between and be wiped unread.
    return m_lastError.exchange(0, std::memory_order_relaxed);
}

int16_t CMemoryController::GetFailureCode()
{
    const int16_t code = GetLastError();
    return code != 0 ? code : -108;
}

CMemoryController* CMemoryController::GetSelf()
{
    return this;
}
