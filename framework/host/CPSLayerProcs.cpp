/*
 * Runs filters, pixel kernels and compositions over host layers one tile at a time, and owns the
 * tile buffers they work in. Each transfer builds a LayerTransferWalk, adds its layers as numbered
 * pairs, places the moved ones with SetPosition and gives Run an operation that works on the image
 * records of those pairs. Pair order matters, because the operation fetches records by the same
 * index. The walk borrows its buffers from the pool while a CPSLayerProcs object is registered,
 * and from the static slots otherwise.
 */
#include "framework/host/CPSLayerProcs.h"

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CImageFilter.h"
#include "framework/host/LayerTransferWalk.h"
#include "framework/host/TileBufferRegistry.h"
#include "libs/utilities/NException.h"

#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr int16_t kMemoryFull = -108;

TileBufferService<CPSLayerProcs, CTileBufferPlus> g_pool;
// Owning pointers, one per StaticSlot. The walk casts its pair index to a slot, so the destination
// of ComposeLayers, pair 2, uses the last entry; at() throws for an index past it.
std::array<CTileBufferPlus*, 3> g_slots{};

// Runs a transfer built on a walk; anything thrown on the way is -108, after the walk
// has handed its buffers back.
template <class Body>
int16_t Transfer(const PSChannelPortsSuite3* suite, CNewDataController* controller, bool descriptorByLayout,
                 const Body& body)
{
    // The walk is local to the try block, so its destructor has run before the handler returns. A
    // code carried by the exception is lost here, while a status the body returns passes through
    // unchanged.
    try {
        LayerTransferWalk walk(suite, controller, descriptorByLayout);
        return body(walk);
    } catch (...) {
        return kMemoryFull;
    }
}

// Points into the walk instead of copying, so the operation sees the record as it stands for the
// current tile. The pointer dies with the walk.
const TImageRect* ImageOf(LayerTransferWalk& walk, int32_t pair)
{
    return &walk[pair].image;
}

} // namespace

// ---- the service and its pool ----

CPSLayerProcs::CPSLayerProcs(CNewDataController* controller)
{
    g_pool.Register(this, controller);
}

CPSLayerProcs::~CPSLayerProcs()
{
    g_pool.Unregister(this);
}

CPSLayerProcs* CPSLayerProcs::GetRegistered()
{
    return g_pool.GetOwner();
}

// Bounds, depth and layout must match exactly, but spare planes are accepted: a 4-plane buffer
// serves a 3-plane request, while a 3-plane buffer is refused for 4. The user of a reused buffer
// must therefore take its channel count from its own request and not from GetPlanes.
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
    // Cleared before the first exit, so a caller that gets an error code is not left with an old
    // pointer.
    if (out)
        *out = nullptr;
    if (!g_pool.Registry())
        return kMemoryFull;
    // The second callback builds exactly the shape the first one tests for, so a new buffer also
    // fits the same request later.
    return g_pool.Registry()->Acquire(
        out, [&](const CTileBufferPlus& b) { return Fits(b, bounds, depth, planes, interleaved); },
        [&](CNewDataController* controller) {
            return std::make_unique<CTileBufferPlus>(controller, bounds, depth, planes, interleaved);
        });
}

int16_t CPSLayerProcs::ReleaseTileBuffer(CTileBufferPlus* buffer)
{
    return g_pool.Release(buffer);
}

CTileBufferPlus* CPSLayerProcs::EnsureStaticTileBuffer(StaticSlot slot, CNewDataController* controller,
                                                       const VRect& bounds, int32_t depth, int32_t planes,
                                                       bool interleaved)
{
    CTileBufferPlus*& held = g_slots.at(static_cast<size_t>(slot));
    if (held && Fits(*held, bounds, depth, planes, interleaved))
        return held;
    delete held;
    // Emptied before the allocation: if the constructor throws, the slot must not keep the deleted
    // address, which FreeStaticTileBuffers would delete again.
    held = nullptr;
    held = new CTileBufferPlus(controller, bounds, depth, planes, interleaved);
    return held;
}

// Empties all the slots, whoever filled them, so no pointer from EnsureStaticTileBuffer may be
// used afterwards. Repeated calls are allowed, since deleting null does nothing.
void CPSLayerProcs::FreeStaticTileBuffers()
{
    for (CTileBufferPlus*& held : g_slots) {
        delete held;
        held = nullptr;
    }
}

int32_t CPSLayerProcs::PoolCount()
{
    return g_pool.Count();
}

CTileBufferPlus* CPSLayerProcs::PoolBuffer(int32_t index, bool* inUse)
{
    return g_pool.At(index, inUse);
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
        // The pair is read but not written, so the layer keeps its pixels; whatever the filter
        // gathers has to live in the filter itself.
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
    // The descriptor follows the buffer's column step here because the caller may ask for
    // interleaved channels, where neighbouring samples of one channel do not lie side by side.
    return Transfer(suite, controller, true, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status = walk.AddPair(port, selection, interleaved, true, true))
            return status;
        return walk.Run(area, true, [&](const VRect& tileArea) {
            // The single record is passed as the destination with no source, so the filter changes
            // the pixels just read and the walk writes them back.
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
        // Every tile's kernel run gets the same userData pointer, so what a kernel stores there is
        // still present at the next tile.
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
    // Reading the destination before writing it lets pixels the operation leaves alone go back
    // with their own values.
    if (const int16_t status =
            walk.AddPair(destination, destinationSelection, destinationInterleaved, true, true))
        return status;
    // Only pair 1 is placed: h and v are where the top left corner of area lands in the
    // destination.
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
                            // Both areas are the same although the destination layer may be
                            // offset: the shift applies only to the host's rectangles, and both
                            // records carry the unshifted tile's position.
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
        // Refilled for each tile after the reads and before the filter, so the filter can reach
        // chosen source channels through the caller's views. A null positions or views array turns
        // the loop into a no-op.
        const auto fillViews = [&] {
            const LayerTransferWalk::Pair& from = walk[0];
            for (int32_t i = 0; i < count && positions && views; ++i) {
                const int32_t p = positions[i];
                // A position counts the collected channels from 0; one out of range leaves the
                // caller's view untouched.
                if (p < 0 || p >= from.count)
                    continue;
                TImageRect& view = views[i];
                const int32_t kind = view.Kind;
                const int16_t depth = view.Depth, depthHigh = view.DepthHigh;
                // The copy brings in the source's row, column and plane steps; Kind and the two
                // depth fields are then put back, so those stay as the caller set them.
                view = from.image;
                view.Kind = kind;
                view.Depth = depth;
                view.DepthHigh = depthHigh;
                // Planes follow each other at GetPlaneBytes, so position 2 with planes of 65536
                // bytes starts 131072 bytes into the buffer. The product is formed in 64 bits so
                // that a large offset does not overflow.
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
        // Written without being read first: the buffer does not start out with the layer's pixels,
        // so the composition has to set the pixels that go back.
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
