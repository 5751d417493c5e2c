/*
 * Hands out one-channel tile buffers from a registry that this object owns. Acquiring, releasing
 * and listing all go straight to that registry; what is settled here is which free buffer fits a
 * request and how a new one is built.
 */
#include "framework/host/tiles/CPSLocalChannelProcs.h"

#include <memory>

CPSLocalChannelProcs::CPSLocalChannelProcs(CNewDataController* controller) : m_registry(controller) {}

CPSLocalChannelProcs::~CPSLocalChannelProcs() = default;

int16_t CPSLocalChannelProcs::AcquireFrom(TileBufferRegistry<CTileBuffer>& registry, CTileBuffer** out,
                                          const VRect& rect, int32_t depth)
{
    // The registry gets both halves of the rule as callbacks: the test for reuse and the factory
    // for a new buffer.
    return registry.Acquire(
        out, [&](const CTileBuffer& b) { return b.HasShape(rect, depth); },
        [&](CNewDataController* controller) {
            return std::make_unique<CTileBuffer>(controller, rect, depth);
        });
}

int16_t CPSLocalChannelProcs::AcquireBuffer(CTileBuffer** out, const VRect& rect, int32_t depth)
{
    return AcquireFrom(m_registry, out, rect, depth);
}

int16_t CPSLocalChannelProcs::ReleaseBuffer(CTileBuffer* buffer)
{
    return m_registry.Release(buffer);
}

int32_t CPSLocalChannelProcs::BufferCount() const
{
    return m_registry.Count();
}

CTileBuffer* CPSLocalChannelProcs::BufferAt(int32_t index, bool* inUse) const
{
    return m_registry.At(index, inUse);
}
