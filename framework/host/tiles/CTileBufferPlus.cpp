/*
 * Keeps several channels of one rectangle in a single memory block and describes it by three
 * strides. Compute turns the shape into strides and a size, the constructors store them, and the
 * getters and Lock report them. Readers can then address a sample without knowing the layout.
 */
#include "framework/host/tiles/CTileBufferPlus.h"

#include "framework/host/tiles/CTileBuffer.h"

// For 10 x 4 pixels, 16 bits and 3 planes, planar gives rows of 20 bytes, columns of 2 and planes
// of 80; interleaved gives 60, 6 and 2. Both come to 240 bytes.
CTileBufferPlus::Geometry CTileBufferPlus::Compute(const VRect& bounds, int32_t depth, int32_t planes,
                                                   bool interleaved)
{
    const int64_t width = int64_t(bounds.right) - bounds.left;
    const int64_t height = int64_t(bounds.bottom) - bounds.top;
    const int32_t sampleBytes = depth / 8;
    Geometry g{};
    if (interleaved) {
        g.rowBytes = TileMemory::CheckedBytes(CTileBuffer::RowBytesFor(width * planes, depth));
        g.colBytes = TileMemory::CheckedBytes(int64_t(planes) * sampleBytes);
        g.planeBytes = sampleBytes;
        g.size = TileMemory::CheckedBytes(height * g.rowBytes);
    } else {
        g.rowBytes = TileMemory::CheckedBytes(CTileBuffer::RowBytesFor(width, depth));
        g.colBytes = sampleBytes;
        g.planeBytes = TileMemory::CheckedBytes(height * g.rowBytes);
        // Kept in 64 bits and handed on like that to the memory's constructor.
        g.size = int64_t(g.planeBytes) * planes;
    }
    return g;
}

// Delegates so that the geometry is computed once and the strides and the size come from the same
// result.
CTileBufferPlus::CTileBufferPlus(CNewDataController* controller, const VRect& bounds, int32_t depth,
                                 int32_t planes, bool interleaved)
    : CTileBufferPlus(controller, bounds, depth, planes, Compute(bounds, depth, planes, interleaved))
{
}

CTileBufferPlus::CTileBufferPlus(CNewDataController* controller, const VRect& bounds, int32_t depth,
                                 int32_t planes, const Geometry& geometry)
    : m_bounds(bounds), m_planes(planes), m_depth(depth), m_rowBytes(geometry.rowBytes),
      m_colBytes(geometry.colBytes), m_planeBytes(geometry.planeBytes), m_memory(controller, geometry.size)
{
}

CTileBufferPlus::~CTileBufferPlus() = default;

CNewDataController* CTileBufferPlus::GetController() const
{
    return m_memory.Controller();
}

int32_t CTileBufferPlus::GetSize() const
{
    return m_memory.Size();
}

VRect* CTileBufferPlus::GetBounds(VRect* bounds) const
{
    *bounds = m_bounds;
    return bounds;
}

int32_t CTileBufferPlus::GetRowBytes() const
{
    return m_rowBytes;
}

int32_t CTileBufferPlus::GetPlaneBytes() const
{
    return m_planeBytes;
}

int32_t CTileBufferPlus::GetColBytes() const
{
    return m_colBytes;
}

int32_t CTileBufferPlus::GetDepth() const
{
    return m_depth;
}

int32_t CTileBufferPlus::GetPlanes() const
{
    return m_planes;
}

bool CTileBufferPlus::IsInterleaved() const
{
    // A planar buffer of 1 x 1 pixel at 8 bits also passes, as its plane is 1 byte long.
    return m_depth / 8 == m_planeBytes;
}

int32_t CTileBufferPlus::MoveTo(int32_t h, int32_t v)
{
    return TileMemory::MoveBoundsTo(m_bounds, h, v);
}

uint8_t* CTileBufferPlus::Lock(TImageRect* out)
{
    // The lock is counted with or without a record, so either kind of call needs its own Unlock.
    uint8_t* data = m_memory.Lock();
    if (out && data) {
        out->Kind = 2;
        out->Bounds = m_bounds;
        out->FirstChannel = 0;
        out->LastChannel = static_cast<int16_t>(m_planes - 1);
        out->ColumnStep = m_colBytes;
        out->RowStep = m_rowBytes;
        out->PlaneStep = m_planeBytes;
        for (int16_t k = 0; k < 56; ++k)
            out->ChannelTable[k] = k;
        out->Data = data;
        out->Mask = nullptr;
    }
    return data;
}

void CTileBufferPlus::Unlock()
{
    m_memory.Unlock();
}

bool CTileBufferPlus::IsLocked() const
{
    return m_memory.IsLocked();
}
