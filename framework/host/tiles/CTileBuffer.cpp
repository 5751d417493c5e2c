/*
 * Keeps one channel's pixels in a byte block sized from a rectangle and a bit depth. Locking,
 * filling and sizing are passed on to the TileMemory member.
 */
#include "framework/host/tiles/CTileBuffer.h"

namespace {

int32_t RowBytesOf(const VRect& bounds, int32_t depth)
{
    // Subtracted in 64 bits, since right - left can overflow 32. Rows round up to whole bytes: 10
    // samples of 1 bit take (10 + 7) >> 3 = 2.
    return TileMemory::CheckedBytes(CTileBuffer::RowBytesFor(int64_t(bounds.right) - bounds.left, depth));
}

} // namespace

// The memory's size uses m_rowBytes, so m_rowBytes must stay declared before m_memory.
CTileBuffer::CTileBuffer(CNewDataController* controller, const VRect& bounds, int32_t depth)
    : m_bounds(bounds), m_depth(depth), m_rowBytes(RowBytesOf(bounds, depth)),
      m_memory(controller, (int64_t(bounds.bottom) - bounds.top) * m_rowBytes)
{
}

CTileBuffer::CTileBuffer(CNewDataController* controller, const VRect& bounds, int32_t depth, uint8_t fill)
    : CTileBuffer(controller, bounds, depth)
{
    m_memory.Fill(fill);
}

CTileBuffer::~CTileBuffer() = default;

CNewDataController* CTileBuffer::GetController() const
{
    return m_memory.Controller();
}

int32_t CTileBuffer::GetSize() const
{
    return m_memory.Size();
}

VRect* CTileBuffer::GetBounds(VRect* bounds) const
{
    *bounds = m_bounds;
    return bounds;
}

int32_t CTileBuffer::GetRowBytes() const
{
    return m_rowBytes;
}

int32_t CTileBuffer::GetDepth() const
{
    return m_depth;
}

int32_t CTileBuffer::MoveTo(int32_t h, int32_t v)
{
    return TileMemory::MoveBoundsTo(m_bounds, h, v);
}

void CTileBuffer::Fill(uint8_t value)
{
    m_memory.Fill(value);
}

uint8_t* CTileBuffer::Lock()
{
    return m_memory.Lock();
}

void CTileBuffer::Unlock()
{
    m_memory.Unlock();
}

bool CTileBuffer::IsLocked() const
{
    return m_memory.IsLocked();
}
