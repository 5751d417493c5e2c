#pragma once
// A block of pixel memory for several channels of equal depth over one rectangle
// (usually one host tile), planar (one plane after the other) or interleaved (the
// samples of a pixel side by side). Whatever the layout, sample (row r, column c,
// channel k) lies at data + r x rowBytes + c x colBytes + k x planeBytes:
//
//   layout        rowBytes                          colBytes            planeBytes
//   planar        (width x depth + 7) / 8           depth / 8           height x rowBytes
//   interleaved   (width x depth x planes + 7) / 8  planes x depth / 8  depth / 8
//
// and the memory holds height x rowBytes bytes per plane (planar) or in all
// (interleaved). The layer pixel service and its transfers move pixels through these.
//
// Not locked against concurrent use: the owner locks it once on its own thread, lets
// workers touch disjoint rows of the locked memory and unlocks when they are done.

#include "framework/host/tiles/TileMemory.h"
#include "libs/geometric/BItemList.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CTileBufferPlus : public BItemList
{
public:
    // Throws an NException with the allocator's 16-bit code when the memory cannot be
    // had (-108 also for a geometry that does not fit 32 bits).
    CTileBufferPlus(CNewDataController* controller, const VRect& bounds, int32_t depth, int32_t planes,
                    bool interleaved);
    ~CTileBufferPlus() override;

    virtual CNewDataController* GetController() const;
    virtual int32_t GetSize() const;
    virtual VRect* GetBounds(VRect* bounds) const;
    virtual int32_t GetRowBytes() const;
    virtual int32_t GetPlaneBytes() const;
    virtual int32_t GetColBytes() const;
    virtual int32_t GetDepth() const;
    virtual int32_t GetPlanes() const;
    // True when one channel step is one sample: every interleaved buffer, and a planar
    // one whose plane is a single sample.
    virtual bool IsInterleaved() const;
    // Moves the bounds so that left = h and top = v, keeping the size and the memory;
    // answers v minus the old top.
    virtual int32_t MoveTo(int32_t h, int32_t v);
    // Counted as CTileBuffer's. With a record, and memory to describe, also fills it:
    // version 2, the bounds, channels 0 .. planes - 1, the three strides, channel map
    // 0 .. 55, the data and no mask. The depth field is left as it is, so such a record
    // reads as 8-bit; callers that need the depth build their own record.
    virtual uint8_t* Lock(TImageRect* out = nullptr);
    virtual void Unlock();
    virtual bool IsLocked() const;

    // The strides and size a buffer of this shape gets (throws as the constructor does).
    struct Geometry
    {
        int32_t rowBytes;
        int32_t colBytes;
        int32_t planeBytes;
        int64_t size;
    };
    static Geometry Compute(const VRect& bounds, int32_t depth, int32_t planes, bool interleaved);

private:
    CTileBufferPlus(CNewDataController* controller, const VRect& bounds, int32_t depth, int32_t planes,
                    const Geometry& geometry);

    VRect m_bounds;
    int32_t m_planes;
    int32_t m_depth;
    int32_t m_rowBytes;
    int32_t m_colBytes;
    int32_t m_planeBytes;
    TileMemory m_memory;
};
