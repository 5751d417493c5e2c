#include "framework/host/CPSLayerProcs.h"

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CImageFilter.h"
#include "framework/host/LayerTransferWalk.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/NException.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr int16_t kMemoryFull = -108;

// One pool entry, the pool list's item type.
struct PoolEntry
{
    uint8_t inUse;
    CTileBufferPlus* buffer;
};

CPSLayerProcs* g_service = nullptr;
CNewDataController* g_controller = nullptr;
// Made and deleted by the registered service (a plain pointer, so that nothing tears
// the pool down behind a service that is still alive at exit).
CList* g_pool = nullptr;
std::array<CTileBufferPlus*, 3> g_slots{};

// The pool's entries under the list's lock, for one walk.
class PoolEntries
{
public:
    PoolEntries() : m_count(g_pool ? g_pool->GetCount() : 0)
    {
        if (m_count > 0) {
            m_entries = static_cast<PoolEntry*>(g_pool->Lock());
            if (!m_entries)
                throw NException("the tile-buffer pool could not be locked", kMemoryFull);
        }
    }
    ~PoolEntries()
    {
        if (m_entries)
            g_pool->Unlock();
    }
    PoolEntries(const PoolEntries&) = delete;
    PoolEntries& operator=(const PoolEntries&) = delete;

    PoolEntry* begin() const { return m_entries; }
    PoolEntry* end() const { return m_entries ? m_entries + m_count : nullptr; }

private:
    int32_t m_count;
    PoolEntry* m_entries = nullptr;
};

// Runs a transfer built on a walk; anything thrown on the way is -108, after the walk
// has handed its buffers back.
template <class Body>
int16_t Transfer(const PSChannelPortsSuite3* suite, CNewDataController* controller, bool descriptorByLayout,
                 const Body& body)
{
    try {
        LayerTransferWalk walk(suite, controller, descriptorByLayout);
        return body(walk);
    } catch (...) {
        return kMemoryFull;
    }
}

const TImageRect* ImageOf(LayerTransferWalk& walk, int32_t pair)
{
    return &walk[pair].image;
}

} // namespace

// ---- the service and its pool ----

CPSLayerProcs::CPSLayerProcs(CNewDataController* controller)
{
    if (g_service)
        return;
    g_pool = new CList(controller, static_cast<int32_t>(sizeof(PoolEntry)));
    g_service = this;
    g_controller = controller;
}

CPSLayerProcs::~CPSLayerProcs()
{
    if (g_service != this)
        return;
    g_service = nullptr;
    if (!g_pool)
        return;
    try {
        const PoolEntries entries;
        for (PoolEntry& entry : entries)
            if (!entry.inUse) {
                delete entry.buffer;
                entry.buffer = nullptr;
            }
    } catch (...) {
        // A pool that cannot be walked keeps its buffers rather than a half-deleted walk.
    }
    g_pool->Reset();
    delete g_pool;
    g_pool = nullptr;
}

CPSLayerProcs* CPSLayerProcs::GetRegistered()
{
    return g_service;
}

bool CPSLayerProcs::Fits(const CTileBufferPlus& buffer, const VRect& bounds, int32_t depth, int32_t planes,
                         bool interleaved)
{
    VRect own{};
    buffer.GetBounds(&own);
    return own.top == bounds.top && own.left == bounds.left && own.bottom == bounds.bottom &&
           own.right == bounds.right && buffer.GetDepth() == depth && buffer.GetPlanes() >= planes &&
           buffer.IsInterleaved() == interleaved;
}

int16_t CPSLayerProcs::AcquireTileBuffer(CTileBufferPlus** out, const VRect& bounds, int32_t depth,
                                         int32_t planes, bool interleaved)
{
    if (!out)
        return kMemoryFull;
    *out = nullptr;
    if (!g_pool)
        return kMemoryFull;
    try {
        {
            const PoolEntries entries;
            for (PoolEntry& entry : entries)
                if (!entry.inUse && entry.buffer && Fits(*entry.buffer, bounds, depth, planes, interleaved)) {
                    entry.inUse = 1;
                    *out = entry.buffer;
                    return 0;
                }
        }
        auto buffer = std::make_unique<CTileBufferPlus>(g_controller, bounds, depth, planes, interleaved);
        PoolEntry entry;
        std::memset(&entry, 0, sizeof entry);
        entry.inUse = 1;
        entry.buffer = buffer.get();
        *out = buffer.release();
        // A buffer whose entry cannot be added is still handed out; its release deletes it.
        g_pool->AddItems(&entry, 1);
        return 0;
    } catch (...) {
        return kMemoryFull;
    }
}

int16_t CPSLayerProcs::ReleaseTileBuffer(CTileBufferPlus* buffer)
{
    if (!buffer)
        return 0;
    try {
        const PoolEntries entries;
        for (PoolEntry& entry : entries)
            if (entry.buffer == buffer) {
                entry.inUse = 0;
                return 0;
            }
    } catch (...) {
        return kMemoryFull;
    }
    delete buffer;
    return 0;
}

CTileBufferPlus* CPSLayerProcs::EnsureStaticTileBuffer(StaticSlot slot, CNewDataController* controller,
                                                       const VRect& bounds, int32_t depth, int32_t planes,
                                                       bool interleaved)
{
    CTileBufferPlus*& held = g_slots.at(static_cast<size_t>(slot));
    if (held && Fits(*held, bounds, depth, planes, interleaved))
        return held;
    delete held;
    held = nullptr;
    held = new CTileBufferPlus(controller, bounds, depth, planes, interleaved);
    return held;
}

void CPSLayerProcs::FreeStaticTileBuffers()
{
    for (CTileBufferPlus*& held : g_slots) {
        delete held;
        held = nullptr;
    }
}

int32_t CPSLayerProcs::PoolCount()
{
    return g_pool ? g_pool->GetCount() : 0;
}

CTileBufferPlus* CPSLayerProcs::PoolBuffer(int32_t index, bool* inUse)
{
    PoolEntry entry{};
    if (!g_pool || !g_pool->GetItem(index, &entry))
        return nullptr;
    if (inUse)
        *inUse = entry.inUse != 0;
    return entry.buffer;
}

CTileBufferPlus* CPSLayerProcs::StaticTileBuffer(StaticSlot slot)
{
    return g_slots.at(static_cast<size_t>(slot));
}

// ---- transfers through image operations ----

int16_t CPSLayerProcs::FilterLayerTiles(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                        CPILayerPort& port, const ChannelSelection& selection,
                                        const VRect& area, CImageFilter& filter)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status = walk.AddPair(port, selection, false, true, false))
            return status;
        return walk.Run(area, true, [&](const VRect& tileArea) {
            return RunFilterInStrips(filter, ImageOf(walk, 0), nullptr, &tileArea, nullptr);
        });
    });
}

int16_t CPSLayerProcs::FilterLayerInPlace(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                          CPILayerPort& port, const ChannelSelection& selection,
                                          const VRect& area, bool interleaved, CImageFilter& filter)
{
    return Transfer(suite, controller, true, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status = walk.AddPair(port, selection, interleaved, true, true))
            return status;
        return walk.Run(area, true, [&](const VRect& tileArea) {
            return RunFilterInStrips(filter, nullptr, ImageOf(walk, 0), nullptr, &tileArea);
        });
    });
}

int16_t CPSLayerProcs::ApplyKernelInPlace(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                          CPILayerPort& port, const ChannelSelection& selection,
                                          const VRect& area, bool interleaved, StripKernel kernel,
                                          void* userData, bool parallel)
{
    return Transfer(suite, controller, true, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status = walk.AddPair(port, selection, interleaved, true, true))
            return status;
        return walk.Run(area, true, [&](const VRect& tileArea) {
            return RunKernelInStrips(kernel, nullptr, ImageOf(walk, 0), nullptr, &tileArea, userData,
                                     parallel);
        });
    });
}

namespace {

// The two-pair walk of the layer-to-layer transfers: the source read at the tile, the
// destination read and written at the moved tile.
int16_t AddLayerToLayer(LayerTransferWalk& walk, CPILayerPort& source,
                        const ChannelSelection& sourceSelection, CPILayerPort& destination,
                        const ChannelSelection& destinationSelection, const VRect& area, int32_t h, int32_t v,
                        bool sourceInterleaved, bool destinationInterleaved)
{
    if (const int16_t status = walk.AddPair(source, sourceSelection, sourceInterleaved, true, false))
        return status;
    if (const int16_t status =
            walk.AddPair(destination, destinationSelection, destinationInterleaved, true, true))
        return status;
    walk.SetPosition(1, area, h, v);
    return 0;
}

// A layer-to-layer transfer whose operation takes the source and destination records
// and the tile area.
template <class Operate>
int16_t LayerToLayer(const PSChannelPortsSuite3* suite, CNewDataController* controller, CPILayerPort& source,
                     const ChannelSelection& sourceSelection, CPILayerPort& destination,
                     const ChannelSelection& destinationSelection, const VRect& area, int32_t h, int32_t v,
                     bool sourceInterleaved, bool destinationInterleaved, const Operate& operate)
{
    return Transfer(suite, controller, true, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status =
                AddLayerToLayer(walk, source, sourceSelection, destination, destinationSelection, area, h, v,
                                sourceInterleaved, destinationInterleaved))
            return status;
        return walk.Run(area, true, [&](const VRect& tileArea) {
            return operate(ImageOf(walk, 0), ImageOf(walk, 1), tileArea);
        });
    });
}

} // namespace

int16_t CPSLayerProcs::FilterLayerToLayer(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                          CPILayerPort& source, const ChannelSelection& sourceSelection,
                                          CPILayerPort& destination,
                                          const ChannelSelection& destinationSelection, const VRect& area,
                                          int32_t h, int32_t v, bool sourceInterleaved,
                                          bool destinationInterleaved, CImageFilter& filter)
{
    return LayerToLayer(suite, controller, source, sourceSelection, destination, destinationSelection, area,
                        h, v, sourceInterleaved, destinationInterleaved,
                        [&](const TImageRect* from, const TImageRect* to, const VRect& tileArea) {
                            return RunFilterInStrips(filter, from, to, &tileArea, &tileArea);
                        });
}

int16_t CPSLayerProcs::ApplyKernelLayerToLayer(
    const PSChannelPortsSuite3* suite, CNewDataController* controller, CPILayerPort& source,
    const ChannelSelection& sourceSelection, CPILayerPort& destination,
    const ChannelSelection& destinationSelection, const VRect& area, int32_t h, int32_t v,
    bool sourceInterleaved, bool destinationInterleaved, StripKernel kernel, void* userData, bool parallel)
{
    return LayerToLayer(suite, controller, source, sourceSelection, destination, destinationSelection, area,
                        h, v, sourceInterleaved, destinationInterleaved,
                        [&](const TImageRect* from, const TImageRect* to, const VRect& tileArea) {
                            return RunKernelInStrips(kernel, from, to, &tileArea, &tileArea, userData,
                                                     parallel);
                        });
}

int16_t CPSLayerProcs::FilterLayerToLayerWithViews(
    const PSChannelPortsSuite3* suite, CNewDataController* controller, CPILayerPort& source,
    const ChannelSelection& sourceSelection, CPILayerPort& destination,
    const ChannelSelection& destinationSelection, const VRect& area, int32_t h, int32_t v, int32_t count,
    const int32_t* positions, TImageRect* views, CImageFilter& filter)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status = AddLayerToLayer(walk, source, sourceSelection, destination,
                                                   destinationSelection, area, h, v, false, false))
            return status;
        const auto fillViews = [&] {
            const LayerTransferWalk::Pair& from = walk[0];
            for (int32_t i = 0; i < count && positions && views; ++i) {
                const int32_t p = positions[i];
                if (p < 0 || p >= from.count)
                    continue;
                TImageRect& view = views[i];
                const int32_t kind = view.Kind;
                const int16_t depth = view.Depth, depthHigh = view.DepthHigh;
                view = from.image;
                view.Kind = kind;
                view.Depth = depth;
                view.DepthHigh = depthHigh;
                view.Data = from.memory + int64_t(p) * from.buffer->GetPlaneBytes();
            }
        };
        return walk.Run(
            area, true,
            [&](const VRect& tileArea) {
                return RunFilterInStrips(filter, ImageOf(walk, 0), ImageOf(walk, 1), &tileArea, &tileArea);
            },
            fillViews);
    });
}

int16_t CPSLayerProcs::ComposeLayers(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                     CPILayerPort& first, const ChannelSelection& firstSelection,
                                     CPILayerPort& second, const ChannelSelection& secondSelection,
                                     CPILayerPort& destination, const ChannelSelection& destinationSelection,
                                     const VRect& area, int32_t secondH, int32_t secondV,
                                     int32_t destinationH, int32_t destinationV,
                                     CImageComposition& composition)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status = walk.AddPair(first, firstSelection, false, true, false))
            return status;
        if (const int16_t status = walk.AddPair(second, secondSelection, false, true, false))
            return status;
        if (const int16_t status = walk.AddPair(destination, destinationSelection, false, false, true))
            return status;
        walk.SetPosition(1, area, secondH, secondV);
        walk.SetPosition(2, area, destinationH, destinationV);
        return walk.Run(area, false, [&](const VRect& tileArea) {
            return RunCompositionInStrips(composition, ImageOf(walk, 0), ImageOf(walk, 1), ImageOf(walk, 2),
                                          &tileArea, &tileArea, &tileArea);
        });
    });
}
