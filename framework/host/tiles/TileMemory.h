#pragma once
// The pixel memory of one tile buffer: one handle of the framework's handle allocator,
// reached only while locked, with a counted lock. CTileBuffer and CTileBufferPlus keep
// their samples in one of these.
//
// Sizes are computed in 64 bits and refused with -108 when they do not fit the
// allocator's 32-bit handle size, so a huge or inverted rectangle never wraps into a
// small block that the buffer's strides would run past.

#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class TileMemory
{
public:
    // Throws an NException carrying the allocator's 16-bit code (-108 out of memory)
    // when the handle cannot be had; a null controller or a size outside 0..INT32_MAX
    // is refused with -108.
    TileMemory(CNewDataController* controller, int64_t size);
    TileMemory(const TileMemory&) = delete;
    TileMemory& operator=(const TileMemory&) = delete;
    ~TileMemory();

    CNewDataController* Controller() const { return m_controller; }
    int32_t Size() const { return m_size; }
    uint8_t* Data() const { return m_data; }
    // The first lock locks the handle; -108 is thrown (and nothing counted) when the
    // allocator gives no memory back.
    uint8_t* Lock();
    // An unmatched Unlock drives the count below zero; IsLocked then stays true.
    void Unlock();
    bool IsLocked() const { return m_lockCount != 0; }
    // Every byte of the block, under a lock of its own.
    void Fill(uint8_t value);

    // A byte count of the geometry, or -108 thrown when it is negative or above INT32_MAX.
    static int32_t CheckedBytes(int64_t bytes);
    // Moves bounds so that its top-left is (v, h), keeping its size; answers v minus
    // the old top.
    static int32_t MoveBoundsTo(VRect& bounds, int32_t h, int32_t v);

private:
    CNewDataController* m_controller;
    MemoryHandle m_handle = nullptr;
    int32_t m_size = 0;
    uint8_t* m_data = nullptr;
    int32_t m_lockCount = 0;
};
