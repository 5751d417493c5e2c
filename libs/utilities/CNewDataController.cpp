/*
 * Serves memory handles from malloc, a handle being the address of its block. The usable size is
 * stored at the start of the block and the data begin kDataOffset bytes in, so locking is mere
 * address arithmetic and unlocking has nothing to undo.
 */
#include "libs/utilities/CNewDataController.h"

#include <cstdlib>
#include <cstring>

CNewDataController::~CNewDataController() = default;

MemoryHandle CNewDataController::NewHandle(int32_t size)
{
    // Size 0 passes: the header is allocated anyway, so even an empty block has a handle that is
    // not null.
    if (size < 0) {
        SetLastError(-108);
        return nullptr;
    }
    // malloc aligns for max_align_t (16 bytes here), and so does the data offset.
    void* block = std::malloc(kDataOffset + static_cast<std::size_t>(size));
    if (block == nullptr) {
        SetLastError(-108);
        return nullptr;
    }
    // Records the requested size, not the allocated one: a request for 100 bytes takes 116 and
    // stores 100.
    std::memcpy(block, &size, sizeof size);
    SetLastError(0);
    return static_cast<MemoryHandle>(block);
}

void CNewDataController::DisposeHandle(MemoryHandle handle)
{
    // free ignores null, so disposing a null handle only clears the last error.
    std::free(handle);
    SetLastError(0);
}

void* CNewDataController::LockHandle(MemoryHandle handle, int32_t)
{
    if (handle == nullptr)
        return nullptr;
    return reinterpret_cast<unsigned char*>(handle) + kDataOffset;
}

void CNewDataController::UnlockHandle(MemoryHandle) {}

int32_t CNewDataController::GetHandleSize(MemoryHandle handle)
{
    SetLastError(0);
    if (handle == nullptr)
        return 0;
    int32_t size = 0;
    std::memcpy(&size, handle, sizeof size);
    return size;
}

bool CNewDataController::SetHandleSize(MemoryHandle, int32_t)
{
    SetLastError(-111);
    return false;
}

int32_t CNewDataController::GetStateCode()
{
    return 0;
}
