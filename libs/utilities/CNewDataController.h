#pragma once

#include "libs/utilities/CMemoryController.h"

#include <cstddef>

// Memory controller over the process heap. A block starts with a header that
// holds the usable size; the data follow at kDataOffset, which keeps them
// aligned for any scalar (the lists store pointers and doubles in them).
// Blocks never move; resizing is not supported (-111).
class CNewDataController : public CMemoryController
{
public:
    static constexpr std::size_t kDataOffset = 16;

    CNewDataController() = default;
    ~CNewDataController() override;

    // Null with -108 when the size is negative or the heap refuses.
    MemoryHandle NewHandle(int32_t size) override;
    void DisposeHandle(MemoryHandle handle) override;
    void* LockHandle(MemoryHandle handle, int32_t flag) override;
    void UnlockHandle(MemoryHandle handle) override;
    int32_t GetHandleSize(MemoryHandle handle) override;
    bool SetHandleSize(MemoryHandle handle, int32_t size) override;
    int32_t GetStateCode() override;
};
