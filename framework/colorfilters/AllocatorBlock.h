#pragma once
// One block of bytes from a memory controller, kept locked while it is held: the info
// blocks of coloration items and colorations. A new block replaces the former one only
// once it is had, so a refused allocation leaves the former block in place.

#include "libs/utilities/CMemoryController.h"

#include <cstdint>

class AllocatorBlock
{
public:
    AllocatorBlock() = default;
    AllocatorBlock(const AllocatorBlock&) = delete;
    AllocatorBlock& operator=(const AllocatorBlock&) = delete;
    ~AllocatorBlock() { Dispose(); }

    // 0, -50 without a controller or for a negative size, or the controller's error.
    int16_t Allocate(CMemoryController* controller, int32_t size);
    void Dispose();

    uint8_t* Data() const { return m_data; }
    int32_t Size() const { return m_size; }

private:
    CMemoryController* m_controller = nullptr;
    MemoryHandle m_handle = nullptr;
    uint8_t* m_data = nullptr;
    int32_t m_size = 0;
};
