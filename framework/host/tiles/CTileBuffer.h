#pragma once
// A one-channel block of pixel memory covering one rectangle, usually one host tile:
// rows of (width x depth + 7) / 8 bytes, one after the other, in one handle of the
// framework's allocator that is reached only while locked. The channel pixel service
// moves single channels through these.
//
// Not locked against concurrent use: the owner locks it once on its own thread, lets
// workers touch disjoint rows of the locked memory and unlocks when they are done.

#include "framework/host/tiles/TileMemory.h"
#include "libs/geometric/BItemList.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CTileBuffer : public BItemList
{
public:
    // Throws an NException with the allocator's 16-bit code when the memory cannot be
    // had (-108 also for a size that does not fit 32 bits).
    CTileBuffer(CNewDataController* controller, const VRect& bounds, int32_t depth);
    CTileBuffer(CNewDataController* controller, const VRect& bounds, int32_t depth, uint8_t fill);
    ~CTileBuffer() override;

    virtual CNewDataController* GetController() const;
    virtual int32_t GetSize() const;
    virtual VRect* GetBounds(VRect* bounds) const;
    virtual int32_t GetRowBytes() const;
    virtual int32_t GetDepth() const;
    // Moves the bounds so that left = h and top = v, keeping the size and the memory;
    // answers v minus the old top.
    virtual int32_t MoveTo(int32_t h, int32_t v);
    // Every byte of the memory; -108 thrown when it cannot be locked.
    virtual void Fill(uint8_t value);
    // Counted: only the first Lock locks the handle, only the matching Unlock unlocks
    // it. -108 thrown when the allocator gives no memory back.
    virtual uint8_t* Lock();
    virtual void Unlock();
    virtual bool IsLocked() const;

    // True when the bounds equal rect on all four edges and the depth is depth: the
    // rule by which pooled and scratch buffers are reused.
    bool HasShape(const VRect& rect, int32_t depth) const
    {
        return m_bounds.top == rect.top && m_bounds.left == rect.left && m_bounds.bottom == rect.bottom &&
               m_bounds.right == rect.right && m_depth == depth;
    }

    // Bytes of one row of width samples of depth bits.
    static int64_t RowBytesFor(int64_t width, int32_t depth) { return (width * depth + 7) >> 3; }

private:
    VRect m_bounds;
    int32_t m_depth;
    int32_t m_rowBytes;
    TileMemory m_memory;
};
