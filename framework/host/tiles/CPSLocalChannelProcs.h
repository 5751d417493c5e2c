#pragma once
// A caller's own pool of one-channel tile buffers for the channel pixel service
// (CPSChannelProcs): passed to an operation as its buffer provider, it is used instead
// of the plug-in's global pool. Its buffers live as long as it does; deleting it
// deletes the free ones (buffers still held are deleted by their release).
//
// Host thread only; not locked.

#include "framework/host/tiles/CTileBuffer.h"
#include "framework/host/tiles/TileBufferRegistry.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CPSLocalChannelProcs
{
public:
    explicit CPSLocalChannelProcs(CNewDataController* controller);
    CPSLocalChannelProcs(const CPSLocalChannelProcs&) = delete;
    CPSLocalChannelProcs& operator=(const CPSLocalChannelProcs&) = delete;
    virtual ~CPSLocalChannelProcs();

    // The first free buffer whose rectangle and depth equal the request, else a new
    // one; 0, or -108 with out null.
    virtual int16_t AcquireBuffer(CTileBuffer** out, const VRect& rect, int32_t depth);
    // Frees the buffer's entry (a buffer without one is deleted); null: 0.
    virtual int16_t ReleaseBuffer(CTileBuffer* buffer);

    // The acquisition rule of every channel-buffer pool, on registry.
    static int16_t AcquireFrom(TileBufferRegistry<CTileBuffer>& registry, CTileBuffer** out,
                               const VRect& rect, int32_t depth);
    // Tests: the registry's entries.
    int32_t BufferCount() const;
    CTileBuffer* BufferAt(int32_t index, bool* inUse) const;

private:
    TileBufferRegistry<CTileBuffer> m_registry;
};
