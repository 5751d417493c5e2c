/*
 * Moves pixels between layer ports, image operations, offscreens and caller memory, one grid tile
 * at a time. A transfer enters through Transfer, which builds a LayerTransferWalk; the body adds
 * its ports as numbered pairs with read and write flags, in the order later code indexes them. It
 * then either gives the walk an operation to run per tile, or takes buffers itself and loops over
 * a grid with a read, an optional operation and a write. A status of 0 means go on, and a non-zero
 * one ends the transfer with the tiles already written left in place. Two file-wide holders,
 * g_pool and g_slots, back the static buffer methods.
 */
#include "framework/host/tiles/CPSLayerProcs.h"

#include "framework/colorfilters/CInterlaceIF.h"
#include "framework/filters/CImageComposition.h"
#include "framework/filters/CImageFilter.h"
#include "framework/host/ports/SuiteStatus.h"
#include "framework/host/tiles/HostTileGrid.h"
#include "framework/host/tiles/LayerTransferWalk.h"
#include "framework/host/tiles/TileBufferRegistry.h"
#include "libs/geometric/CProportionalVRects.h"
#include "libs/geometric/TileGrid.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/RepeatTileLayout.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// Static methods reach this without an object, so what AcquireTileBuffer can do depends on a
// CPSLayerProcs having been constructed and registered here first.
TileBufferService<CPSLayerProcs, CTileBufferPlus> g_pool;
// Buffers kept by slot number, apart from the pool. The destructor of CPSLayerProcs does not touch
// them, so FreeStaticTileBuffers is the way to let go of them while the program runs.
CPSLayerProcs::Slots g_slots;

// Runs a transfer built on a walk; anything thrown on the way is -108, after the walk
// has handed its buffers back.
template <class Body>
int16_t Transfer(const PSChannelPortsSuite3* suite, CNewDataController* controller, bool descriptorByLayout,
                 const Body& body)
{
    return tvrk::AtBoundary("layer transfer", psapi::kPSMemFullErr, [&]() -> int16_t {
        // Declared inside the guarded lambda so that its destructor runs while the stack unwinds,
        // before the exception becomes a status, and equally on every early return of the body.
        LayerTransferWalk walk(suite, controller, descriptorByLayout);
        return body(walk);
    });
}

// The pointer leads into the walk's own pair, so it must not outlive the walk.
const TImageRect* ImageOf(LayerTransferWalk& walk, int32_t pair)
{
    return &walk[pair].image;
}

} // namespace

// ---- the service and its pool ----

CPSLayerProcs::CPSLayerProcs(CNewDataController* controller)
{
    // The object's address is the key of the registration; the destructor gives the same address
    // back, so the object must stay where it was constructed.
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

// Decides whether an existing buffer can serve a request. Bounds and depth must match exactly,
// position included: a 64 by 64 buffer at (0, 0) does not fit a 64 by 64 request at (64, 0).
// Planes need only suffice, so a buffer of 4 planes serves a request for 3 but not the other way
// round. Extents are subtracted in 64 bits because far-apart 32-bit edges could overflow.
bool CPSLayerProcs::Fits(const CTileBufferPlus& buffer, const VRect& bounds, int32_t depth, int32_t planes,
                         bool interleaved)
{
    VRect own{};
    buffer.GetBounds(&own);
    // A one-pixel planar buffer answers interleaved (its plane is one sample), so it would
    // never fit the planar request it was made for, and every such request would pool one
    // more buffer. For one pixel both layouts place every sample alike: either serves.
    const bool onePixel =
        depth >= 8 && int64_t(bounds.bottom) - bounds.top == 1 && int64_t(bounds.right) - bounds.left == 1;
    return own.top == bounds.top && own.left == bounds.left && own.bottom == bounds.bottom &&
           own.right == bounds.right && buffer.GetDepth() == depth && buffer.GetPlanes() >= planes &&
           (onePixel || buffer.IsInterleaved() == interleaved);
}

int16_t CPSLayerProcs::AcquireTileBuffer(CTileBufferPlus** out, const VRect& bounds, int32_t depth,
                                         int32_t planes, bool interleaved)
{
    // Cleared before anything can fail, so a caller that ignores the status finds null and not a
    // stale pointer.
    if (out)
        *out = nullptr;
    // Without a registry there is neither a buffer to reuse nor a controller to make one with; the
    // caller sees the same status as for exhausted memory.
    if (!g_pool.Registry())
        return psapi::kPSMemFullErr;
    // The first callback judges a buffer, the second makes one with the controller the registry
    // supplies. Both capture the request by reference, so they are good only for the length of
    // this call.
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
    return EnsureSlotBuffer(g_slots, slot, controller, bounds, depth, planes, interleaved);
}

// Works on whatever set of slots it is given; EnsureStaticTileBuffer passes the shared one. The
// controller is not part of the test in Fits: a held buffer that matches in shape is accepted even
// if it was made with another controller.
CTileBufferPlus* CPSLayerProcs::EnsureSlotBuffer(Slots& slots, StaticSlot slot,
                                                 CNewDataController* controller, const VRect& bounds,
                                                 int32_t depth, int32_t planes, bool interleaved)
{
    return slots.Ensure(
        static_cast<size_t>(slot),
        [&](const CTileBufferPlus& held) { return Fits(held, bounds, depth, planes, interleaved); },
        [&] { return std::make_unique<CTileBufferPlus>(controller, bounds, depth, planes, interleaved); });
}

// Pointers obtained earlier from EnsureStaticTileBuffer or StaticTileBuffer must not be used after
// this call.
void CPSLayerProcs::FreeStaticTileBuffers()
{
    g_slots.FreeAll();
}

int32_t CPSLayerProcs::PoolCount()
{
    return g_pool.Count();
}

CTileBufferPlus* CPSLayerProcs::PoolBuffer(int32_t index, bool* inUse)
{
    return g_pool.At(index, inUse);
}

// A plain lookup: it takes no bounds or controller, so unlike EnsureStaticTileBuffer it has no
// means of making a buffer for the slot.
CTileBufferPlus* CPSLayerProcs::StaticTileBuffer(StaticSlot slot)
{
    return g_slots.At(static_cast<size_t>(slot));
}

// ---- transfers through image operations ----

int16_t CPSLayerProcs::FilterLayerTiles(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                        CPILayerPort& port, const ChannelSelection& selection,
                                        const VRect& area, CImageFilter& filter)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) -> int16_t {
        // The three flags are interleaved, read and write: the port's samples arrive planar and
        // are not written back, so the filter can gather from the layer but not change it.
        if (const int16_t status = walk.AddPair(port, selection, false, true, false))
            return status;
        // The filter's own answer about bands also decides whether several tiles may be worked on
        // at once, since both need it to bear concurrent calls.
        return walk.RunInLanes(area, true, filter.CanFilterInBands(),
                               [&](const LayerTransferWalk::Images& images, const VRect& tileArea) {
                                   // Uses the record handed to the lambda, not walk[0].image,
                                   // because concurrent calls must each work on the record they
                                   // were given. The destination and its area are null: there is
                                   // only a source.
                                   return RunFilterInStrips(filter, images[0], nullptr, &tileArea, nullptr);
                               });
    });
}

namespace {

using DestinationUse = CImageFilter::DestinationUse;

// What the filter does with the destination pair's samples over a tile of the first
// pair's grid (source: the pair read as its source, or -1).
DestinationUse AskDestinationUse(LayerTransferWalk& walk, CImageFilter& filter, int32_t source,
                                 int32_t destination)
{
    // The question is put once, on the grid's tile bounds and before any tile moves, and its
    // answer then holds for the whole transfer.
    const HostTileGrid grid = walk.GridOf(0);
    // kReads is the answer that leaves every move in place, so nothing is dropped on the strength
    // of a grid that has no tiles.
    if (!grid.IsValid())
        return DestinationUse::kReads;
    const VRect bounds = grid.TileBounds();
    const TImageRect to = walk.LayoutOf(destination, bounds);
    // With no source pair the filter is asked about working on the destination alone, matching the
    // null source it gets when it runs.
    if (source < 0)
        return filter.GetDestinationUse(nullptr, to);
    const TImageRect from = walk.LayoutOf(source, bounds);
    return filter.GetDestinationUse(&from, to);
}

// A destination the filter sets whole without reading it is not read.
void LeaveOutDestinationRead(LayerTransferWalk& walk, int32_t destination)
{
    // Call this only on the filter's word that it sets every sample. If it left one alone, the
    // write would put into the port whatever the buffer happened to hold there.
    walk[destination].read = false;
    walk[destination].covered = true;
}

} // namespace

int16_t CPSLayerProcs::FilterLayerInPlace(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                          CPILayerPort& port, const ChannelSelection& selection,
                                          const VRect& area, bool interleaved, CImageFilter& filter)
{
    return Transfer(suite, controller, true, [&](LayerTransferWalk& walk) -> int16_t {
        // A single pair plays both parts: it is read, changed in its buffer and written back at
        // the same tile.
        if (const int16_t status = walk.AddPair(port, selection, interleaved, true, true))
            return status;
        // Every answer other than kReads promises that old samples do not matter, so the
        // distinction between overwriting and copying, which PlanFilterMoves needs, plays no part
        // here.
        if (AskDestinationUse(walk, filter, -1, 0) != DestinationUse::kReads)
            LeaveOutDestinationRead(walk, 0);
        return walk.RunInLanes(area, true, filter.CanFilterInBands(),
                               [&](const LayerTransferWalk::Images& images, const VRect& tileArea) {
                                   return RunFilterInStrips(filter, nullptr, images[0], nullptr, &tileArea);
                               });
    });
}

int16_t CPSLayerProcs::ApplyKernelInPlace(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                          CPILayerPort& port, const ChannelSelection& selection,
                                          const VRect& area, bool interleaved, StripKernel kernel,
                                          void* userData, bool parallel)
{
    // A kernel is a bare function that cannot be asked what it does with the destination, so the
    // pair is read for every tile, unlike in FilterLayerInPlace.
    return Transfer(suite, controller, true, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status = walk.AddPair(port, selection, interleaved, true, true))
            return status;
        // The one flag parallel governs both the lanes over tiles and the strips within a tile.
        // Passing true is the caller's promise that the kernel and userData can take simultaneous
        // calls, because the same userData pointer goes to all of them.
        return walk.RunInLanes(
            area, true, parallel, [&](const LayerTransferWalk::Images& images, const VRect& tileArea) {
                return RunKernelInStrips(kernel, nullptr, images[0], nullptr, &tileArea, userData, parallel);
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
    // The order of the two AddPair calls fixes the numbers the callers rely on: 0 is the source, 1
    // the destination.
    if (const int16_t status = walk.AddPair(source, sourceSelection, sourceInterleaved, true, false))
        return status;
    if (const int16_t status =
            walk.AddPair(destination, destinationSelection, destinationInterleaved, true, true))
        return status;
    // Pairs are addressed by number, so the position can be set only once the second pair exists.
    // The source keeps the tile's own position.
    walk.SetPosition(1, area, h, v);
    return 0;
}

// A layer-to-layer transfer whose operation takes the source and destination records
// and the tile area; concurrent: the operation may run on several tiles at once.
// plan(walk) may leave out moves the operation's result cannot depend on; it answers
// false when there is then nothing left for the operation to do.
template <class Concurrent, class Plan, class Operate>
int16_t LayerToLayer(const PSChannelPortsSuite3* suite, CNewDataController* controller, CPILayerPort& source,
                     const ChannelSelection& sourceSelection, CPILayerPort& destination,
                     const ChannelSelection& destinationSelection, const VRect& area, int32_t h, int32_t v,
                     bool sourceInterleaved, bool destinationInterleaved, const Concurrent& concurrent,
                     const Plan& plan, const Operate& operate)
{
    return Transfer(suite, controller, true, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status =
                AddLayerToLayer(walk, source, sourceSelection, destination, destinationSelection, area, h, v,
                                sourceInterleaved, destinationInterleaved))
            return status;
        // The plan must run after the pairs exist and before the walk starts, because it works by
        // changing the pairs' flags, which the walk then follows for all tiles.
        const bool operates = plan(walk);
        return walk.RunInLanes(area, true, concurrent(),
                               [&](const LayerTransferWalk::Images& images, const VRect& tileArea) {
                                   // When the plan leaves no work, the lambda still runs and
                                   // answers success, so the walk carries on with the reads and
                                   // writes that remain.
                                   return operates ? operate(images[0], images[1], tileArea) : int16_t{0};
                               });
    });
}

// The filter's plan of a layer-to-layer transfer: no destination read when the filter
// sets every sample without reading one; the source read straight into the destination's
// buffer when the filter may work there (one layout); and no filter at all when it would
// only copy the samples: the host copies them from port to port where it can, else they
// go through the destination's buffer.
bool PlanFilterMoves(LayerTransferWalk& walk, CImageFilter& filter)
{
    // The answer steers four outcomes: everything kept as set up, a host copy without a filter, a
    // filter with its own source buffer, or source and destination in one buffer.
    const DestinationUse use = AskDestinationUse(walk, filter, 0, 1);
    if (use == DestinationUse::kReads)
        return true;
    // This test comes first among the remaining cases because a host copy makes the decisions
    // about buffers below pointless.
    if (use == DestinationUse::kCopies && walk.HostCopies(0, 1)) {
        walk.CopyThroughHost(0, 1);
        return false;
    }
    // From here on the filter is known to set the whole destination tile. This also has to hold
    // before the buffers are shared, since reading the destination would wipe out the source
    // samples in the same memory.
    LeaveOutDestinationRead(walk, 1);
    // A filter that merely overwrites has not said that it can work on its own input, and two
    // layouts cannot describe the same memory. In both cases the source keeps a separate buffer
    // and the filter runs, even for a copying filter, which then converts between the layouts.
    if (use == DestinationUse::kOverwrites || !walk.SameLayout(0, 1))
        return true;
    // The source is read straight into pair 1's buffer, so the filter finds input and output in
    // the same place.
    walk[0].sharesWith = 1;
    // For a copying filter the samples now already lie where they belong. Example: kCopies, no
    // host copy, one layout: the destination read is off, the buffer is shared, and the answer is
    // false, so each tile is just read and written.
    return use != DestinationUse::kCopies;
}

} // namespace

int16_t CPSLayerProcs::FilterLayerToLayer(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                          CPILayerPort& source, const ChannelSelection& sourceSelection,
                                          CPILayerPort& destination,
                                          const ChannelSelection& destinationSelection, const VRect& area,
                                          int32_t h, int32_t v, bool sourceInterleaved,
                                          bool destinationInterleaved, CImageFilter& filter)
{
    return LayerToLayer(
        suite, controller, source, sourceSelection, destination, destinationSelection, area, h, v,
        sourceInterleaved, destinationInterleaved, [&] { return filter.CanFilterInBands(); },
        [&](LayerTransferWalk& walk) { return PlanFilterMoves(walk, filter); },
        [&](const TImageRect* from, const TImageRect* to, const VRect& tileArea) {
            // One area serves both records: the ports are read and written at different places,
            // but each tile lies at the same place in both buffers.
            return RunFilterInStrips(filter, from, to, &tileArea, &tileArea);
        });
}

int16_t CPSLayerProcs::ApplyKernelLayerToLayer(
    const PSChannelPortsSuite3* suite, CNewDataController* controller, CPILayerPort& source,
    const ChannelSelection& sourceSelection, CPILayerPort& destination,
    const ChannelSelection& destinationSelection, const VRect& area, int32_t h, int32_t v,
    bool sourceInterleaved, bool destinationInterleaved, StripKernel kernel, void* userData, bool parallel)
{
    // The plan is a constant true because a kernel gives no word about the destination: no read is
    // left out and the kernel runs on every tile.
    return LayerToLayer(
        suite, controller, source, sourceSelection, destination, destinationSelection, area, h, v,
        sourceInterleaved, destinationInterleaved, [parallel] { return parallel; },
        [](LayerTransferWalk&) { return true; },
        [&](const TImageRect* from, const TImageRect* to, const VRect& tileArea) {
            return RunKernelInStrips(kernel, from, to, &tileArea, &tileArea, userData, parallel);
        });
}

int16_t CPSLayerProcs::FilterLayerToLayerWithViews(
    const PSChannelPortsSuite3* suite, CNewDataController* controller, CPILayerPort& source,
    const ChannelSelection& sourceSelection, CPILayerPort& destination,
    const ChannelSelection& destinationSelection, const VRect& area, int32_t h, int32_t v, int32_t count,
    const int32_t* positions, TImageRect* views, CImageFilter& filter)
{
    // The caller's views are one set for the whole transfer and point into one source buffer. That
    // is why this goes through Run and the walk's own records, and not through RunInLanes with
    // records per call.
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status = AddLayerToLayer(walk, source, sourceSelection, destination,
                                                   destinationSelection, area, h, v, false, false))
            return status;
        // Points the caller's records at chosen planes of the source buffer, so that the filter
        // can reach those channels besides its normal source. The walk is handed this as a
        // callback because the addresses depend on the buffer it holds.
        const auto fillViews = [&] {
            const LayerTransferWalk::Pair& from = walk[0];
            // A null positions or views array makes the condition false at once, so the transfer
            // then runs as a plain filter without views.
            for (int32_t i = 0; i < count && positions && views; ++i) {
                const int32_t p = positions[i];
                // A position the source pair does not have leaves its view exactly as the caller
                // passed it.
                if (p < 0 || p >= from.count)
                    continue;
                TImageRect& view = views[i];
                // The whole-record assignment below would overwrite these three fields, so the
                // caller's values are set aside and put back; all other fields come from the
                // source's record.
                const int32_t kind = view.Kind;
                const int16_t depth = view.Depth, depthHigh = view.DepthHigh;
                view = from.image;
                view.Kind = kind;
                view.Depth = depth;
                view.DepthHigh = depthHigh;
                // Both pairs are planar, so plane p starts p whole planes into the buffer. With
                // planes of 4096 bytes, position 2 gives an address 8192 bytes in; the product is
                // formed in 64 bits so that large buffers do not overflow it.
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
        // Pair numbers follow the parameters: 0 and 1 are the two inputs, 2 the destination.
        if (const int16_t status = walk.AddPair(first, firstSelection, false, true, false))
            return status;
        if (const int16_t status = walk.AddPair(second, secondSelection, false, true, false))
            return status;
        // The destination is written but not read, so the composition is relied on to set every
        // sample of the tile.
        if (const int16_t status = walk.AddPair(destination, destinationSelection, false, false, true))
            return status;
        // The first layer stays at the tile, while the second and the destination each get a
        // position of their own, so all three may lie at different places in their ports.
        walk.SetPosition(1, area, secondH, secondV);
        walk.SetPosition(2, area, destinationH, destinationV);
        return walk.Run(area, false, [&](const VRect& tileArea) {
            // The offsets concern the ports alone; in the buffers the three tiles line up, hence
            // one area for all.
            return RunCompositionInStrips(composition, ImageOf(walk, 0), ImageOf(walk, 1), ImageOf(walk, 2),
                                          &tileArea, &tileArea, &tileArea);
        });
    });
}

// ---- copies, scaling, offscreens and caller memory ----

namespace {

// Answered when the arguments themselves do not fit together, as distinct from -108 for memory,
// locks and grids.
constexpr int16_t kBadParameter = -50;

// The movement that takes the area's top-left corner to (h, v), vertical part first. For an area
// at top 100, left 40 and a target of h 10, v 20 it is (-80, -30), so a tile at top 164, left 40
// lands at top 84, left 10.
VPoint ShiftTo(const VRect& area, int32_t h, int32_t v)
{
    return VPoint{v - area.top, h - area.left};
}

// The channels a transfer between a port and a caller's record moves: k from 0 while
// both have it, the transparency position left out.
template <class Each>
int16_t EachRecordChannel(const LayerTransferWalk::Pair& pair, const TImageRect& record, const Each& each)
{
    // The 16-bit channel numbers are widened before subtracting. With 4 pair channels,
    // transparency at 3 and a record of channels 0 to 3, the calls are for 0, 1 and 2; a record
    // with just channels 0 and 1 gets two calls. An empty channel range gives a count of 0 or
    // less, no calls and success.
    const int32_t channels =
        std::min(pair.count, int32_t(record.LastChannel) - int32_t(record.FirstChannel) + 1);
    for (int32_t k = 0; k < channels; ++k)
        if (k != pair.transparencyAt)
            if (const int16_t status = each(k))
                return status;
    return 0;
}

// For kinds below 3 the depth is 8 whatever the Depth field says, so that field need not be filled
// in for them.
int32_t RecordDepth(const TImageRect& record)
{
    return record.Kind < 3 ? 8 : record.Depth;
}

// Interlaces the planes of from into those of to with the same numbers, all but plane
// `skipped` (every plane when it lies outside to's range): the planes before it and the
// planes after it each go as a record of their own.
int16_t InterlaceExcept(CImageFilter& interlace, const TImageRect& from, const TImageRect& to,
                        const VRect& fromArea, const VRect& toArea, int32_t skipped)
{
    // The destination's channel range is what counts as the planes to fill; a skipped number
    // outside it, such as -1, means that one call does everything.
    const int32_t planes = int32_t(to.LastChannel) - int32_t(to.FirstChannel) + 1;
    if (skipped < 0 || skipped >= planes)
        return interlace.FilterTile(&from, &to, &fromArea, &toArea);
    // Each run is a first plane and a count. With 5 planes and plane 3 skipped they are (0, 3) and
    // (4, 1); with plane 0 skipped the first run is (0, 0), which is passed over, and the second
    // is (1, 4).
    for (const auto& [first, count] : {std::pair{0, skipped}, std::pair{skipped + 1, planes - skipped - 1}}) {
        if (count <= 0)
            continue;
        // Copies are adjusted, so the caller's records stay intact for the next tile.
        TImageRect a = from, b = to;
        // Moving Data to the first plane of the run and renumbering channels from 0 keeps address
        // and number in step, so plane 4 of the whole becomes channel 0 of the second run.
        a.Data += int64_t(first) * from.PlaneStep;
        a.FirstChannel = 0;
        // The source keeps all planes from here to its end, while the destination below is cut to
        // the run. For 5 source planes and a run starting at 4 this gives last channel 0.
        a.LastChannel = int16_t(int32_t(from.LastChannel) - int32_t(from.FirstChannel) - first);
        b.Data += int64_t(first) * to.PlaneStep;
        b.FirstChannel = 0;
        b.LastChannel = int16_t(count - 1);
        if (const int16_t status = interlace.FilterTile(&a, &b, &fromArea, &toArea))
            return status;
    }
    return 0;
}

// A descriptor of the record's memory at (row, column) of its data, with its strides.
PixelMemoryDesc RecordMemory(uint8_t* data, int32_t rowBytes, int32_t colBytes, int64_t row, int64_t column,
                             int32_t depth)
{
    // Strides go to the suite in bits, hence the factor 8, applied in 64 bits ahead of
    // CheckedBytes. For rowBytes 100, colBytes 4, row 2 and column 3 the address is 212 bytes in
    // and the strides are 800 and 32 bits.
    return PixelMemoryDesc{data + row * rowBytes + column * colBytes,
                           TileMemory::CheckedBytes(int64_t(rowBytes) * 8),
                           TileMemory::CheckedBytes(int64_t(colBytes) * 8), 0, depth};
}

// Holds an offscreen's pixels locked for one transfer.
class OffscreenPixels
{
public:
    explicit OffscreenPixels(NOffscreen& offscreen) : m_offscreen(offscreen), m_pixels(offscreen.LockPixels())
    {
    }
    // Tied to the object's lifetime so that early returns and exceptions during the transfer also
    // unlock.
    ~OffscreenPixels() { m_offscreen.UnlockPixels(); }
    // A copy would unlock the same offscreen a second time, possibly while the pixels are still
    // being read.
    OffscreenPixels(const OffscreenPixels&) = delete;
    OffscreenPixels& operator=(const OffscreenPixels&) = delete;
    const uint8_t* Get() const { return m_pixels; }

private:
    NOffscreen& m_offscreen;
    uint8_t* m_pixels;
};

// The two pairs of a copy (the source read, the destination written) on the source's
// grid; body(grid) runs unless the area is empty. -108 for a grid without tiles.
template <class Body>
int16_t OnCopyPairs(LayerTransferWalk& walk, CPILayerPort& source, const ChannelSelection& sourceSelection,
                    CPILayerPort& destination, const ChannelSelection& destinationSelection,
                    const VRect& area, const Body& body)
{
    if (const int16_t status = walk.AddPair(source, sourceSelection, false, true, false))
        return status;
    if (const int16_t status = walk.AddPair(destination, destinationSelection, false, false, true))
        return status;
    // The grid is checked before the area, so a source without tiles is reported even when there
    // is nothing to copy. An empty area over a valid grid succeeds without body running, and so
    // without a buffer being taken.
    const HostTileGrid grid = walk.GridOf(0);
    if (!grid.IsValid())
        return psapi::kPSMemFullErr;
    return VRectIsEmpty(area) ? int16_t{0} : body(grid);
}

// One planar buffer of the source's depth, as many planes as the larger pair, that the
// destination writes from.
void ShareOneBuffer(LayerTransferWalk& walk, const VRect& bounds)
{
    // The larger count keeps the plane numbers of both pairs inside the buffer: a source of 3
    // channels and a destination of 4 give 4 planes.
    walk.TakeBuffer(0, bounds, walk[0].depth, std::max(walk[0].count, walk[1].count), false);
    // Comes after TakeBuffer because pair 1 is given the buffer that pair 0 then holds.
    walk.ShareBuffer(1, 0);
}

// Bottom and right are exclusive, so a rectangle of 100 by 50 at (0, 0) is inside an offscreen of
// exactly that width and height.
bool Inside(const VRect& r, int32_t width, int32_t height)
{
    return r.top >= 0 && r.left >= 0 && r.bottom <= height && r.right <= width;
}

} // namespace

int16_t CPSLayerProcs::CopyLayerTiles(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                      CPILayerPort& source, const ChannelSelection& sourceSelection,
                                      CPILayerPort& destination, const ChannelSelection& destinationSelection,
                                      const VRect& area, int32_t h, int32_t v)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) {
        return OnCopyPairs(walk, source, sourceSelection, destination, destinationSelection, area,
                           [&](const HostTileGrid& grid) -> int16_t {
                               // Taken once for the whole walk, at full tile size, which is also
                               // enough for the tiles cut short by the edge of the area.
                               ShareOneBuffer(walk, grid.TileBounds());
                               const VPoint shift = ShiftTo(area, h, v);
                               return grid.Walk(area, [&](const VRect& tile) -> int16_t {
                                   // No operation stands between read and write: both pairs use
                                   // the same memory, so the write sends what the read has just
                                   // put there. Each tile must be written before the next one is
                                   // read.
                                   if (const int16_t status = walk.ReadAt(0, tile))
                                       return status;
                                   return walk.WriteAt(1, ShiftedRect(tile, shift));
                               });
                           });
    });
}

int16_t CPSLayerProcs::CopyLayerScaled(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                       CPILayerPort& source, const ChannelSelection& sourceSelection,
                                       CPILayerPort& destination,
                                       const ChannelSelection& destinationSelection, const VRect& sourceArea,
                                       const VRect& destinationRect)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) {
        return OnCopyPairs(walk, source, sourceSelection, destination, destinationSelection, sourceArea,
                           [&](const HostTileGrid& grid) -> int16_t {
                               // One mapping is built from the complete rectangles and used for
                               // every tile. An area of 100 by 100 onto 200 by 200 sends the
                               // columns 0 to 64 of a tile to 0 to 128.
                               const CProportionalVRects mapping(sourceArea, destinationRect);
                               // The buffer holds the largest mapped tile: an enlarging copy maps a tile onto
                               // more than a tile.
                               ShareOneBuffer(walk, grid.LargestMappedTile(sourceArea, mapping));
                               return grid.Walk(sourceArea, [&](const VRect& tile) -> int16_t {
                                   VRect mapped{};
                                   mapping.MapRect(mapped, tile);
                                   // The scaling belongs to the read: the buffer receives the tile
                                   // at its mapped size, and the write moves it without further
                                   // change.
                                   if (const int16_t status = walk.ReadScaledAt(0, tile, mapped))
                                       return status;
                                   return walk.WriteAt(1, mapped);
                               });
                           });
    });
}

int16_t CPSLayerProcs::ImportOffscreenToLayer(const PSChannelPortsSuite3* suite,
                                              CNewDataController* controller, NOffscreen& offscreen,
                                              CPILayerPort& destination, const ChannelSelection& selection,
                                              const VRect& area, int32_t h, int32_t v)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) -> int16_t {
        // The pair is read as well as written, although the colours are replaced, for the sake of
        // its other planes.
        if (const int16_t status = walk.AddPair(destination, selection, false, true, true))
            return status;
        const LayerTransferWalk::Pair& pair = walk[0];
        // Three colour planes are needed, and every pixel read must lie in the offscreen.
        if (pair.count < 3 ||
            (!VRectIsEmpty(area) && !Inside(area, offscreen.GetWidth(), offscreen.GetHeight())))
            return kBadParameter;
        // The byte within an offscreen pixel at which the samples for planes 0, 1 and 2 lie. In
        // layout 1 red is byte 2, so plane 0 reads offset 2.
        std::array<int32_t, 3> offsets{};
        switch (offscreen.GetPixelLayout()) {
        case 1: // blue, green, red, alpha
            offsets = {2, 1, 0};
            break;
        case 0: // alpha, red, green, blue
            offsets = {1, 2, 3};
            break;
        default:
            return psapi::kPSMemFullErr;
        }
        const HostTileGrid grid = walk.GridOf(0);
        if (!grid.IsValid())
            return psapi::kPSMemFullErr;
        // The argument, layout and grid checks have run by now, so an empty area still reports an
        // unusable layer or offscreen before it counts as success.
        if (VRectIsEmpty(area))
            return 0;
        // Locked after the checks that can return early and held until the last tile is done,
        // since all tiles read from the same address.
        const OffscreenPixels pixels(offscreen);
        if (!pixels.Get())
            return psapi::kPSMemFullErr;
        const int32_t stride = offscreen.GetRowBytes(), pixelBytes = offscreen.GetBitsPerPixel() / 8;
        const int32_t depth = pair.depth;
        // 8-bit samples in 16-bit channels: the single-precision product rounded half away
        // from zero, so that 255 gives 32768.
        std::array<uint16_t, 256> wide{};
        // Computed once, so the pixel loop needs just a lookup. 0 stays 0, 1 gives 128.50197 and
        // so 129, and 255 gives 32768, which fits an unsigned 16-bit value but not a signed one.
        for (int32_t b = 0; b < 256; ++b)
            wide[size_t(b)] = static_cast<uint16_t>(std::lround(static_cast<float>(b) * 128.50197f));
        // The name pair is a reference to walk[0], so the buffer and memory set by this call are
        // visible through it in the loop below.
        walk.TakeBuffer(0, grid.TileBounds(), depth, pair.count, false);
        const VPoint shift = ShiftTo(area, h, v);
        return grid.Walk(area, [&](const VRect& tile) -> int16_t {
            // The walk runs in offscreen coordinates; this is the same tile in the layer's
            // coordinates, used for both the read and the write.
            const VRect moved = ShiftedRect(tile, shift);
            // The write sends back all planes of the pair. Planes beyond the three colours and the
            // transparency must therefore first hold the layer's own samples, or they would be
            // overwritten with leftovers of the buffer.
            if (const int16_t status = walk.ReadAt(0, moved))
                return status;
            const CTileBufferPlus& buffer = *pair.buffer;
            const int32_t rows = tile.bottom - tile.top, columns = tile.right - tile.left;
            const int64_t planeBytes = buffer.GetPlaneBytes(), rowBytes = buffer.GetRowBytes();
            // Rows count from the tile's top in the buffer, but from the offscreen's top in the
            // source, where the tile's own position is added.
            for (int32_t i = 0; i < rows; ++i) {
                const uint8_t* in =
                    pixels.Get() + int64_t(tile.top + i) * stride + int64_t(tile.left) * pixelBytes;
                for (int32_t c = 0; c < 3; ++c) {
                    uint8_t* out = pair.memory + c * planeBytes + i * rowBytes;
                    if (depth == 8)
                        for (int32_t j = 0; j < columns; ++j)
                            out[j] = in[j * pixelBytes + offsets[size_t(c)]];
                    else if (depth == 16)
                        for (int32_t j = 0; j < columns; ++j) {
                            const uint16_t value = wide[in[j * pixelBytes + offsets[size_t(c)]]];
                            // Copied as bytes because out is a byte pointer and need not be
                            // treated as an aligned 16-bit address.
                            std::memcpy(out + 2 * j, &value, 2);
                        }
                }
                // The offscreen's alpha is not consulted: imported pixels become fully opaque.
                if (pair.transparencyAt >= 0) {
                    uint8_t* out = pair.memory + pair.transparencyAt * planeBytes + i * rowBytes;
                    if (depth == 8)
                        std::memset(out, 255, size_t(columns));
                    else if (depth == 16)
                        for (int32_t j = 0; j < columns; ++j) {
                            // Full opacity on the 16-bit scale, the same value the table gives for
                            // 255.
                            const uint16_t opaque = 32768;
                            std::memcpy(out + 2 * j, &opaque, 2);
                        }
                }
            }
            return walk.WriteAt(0, moved);
        });
    });
}

int16_t CPSLayerProcs::ReadPortPixelsTiled(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                           CPILayerPort& port, ChannelSelection selection,
                                           const TImageRect& target, const VRect& area, int32_t h, int32_t v)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) -> int16_t {
        if (const int16_t status = walk.AddPair(port, selection, false, true, false))
            return status;
        LayerTransferWalk::Pair& pair = walk[0];
        // A selection that yields no channels is an error here and not an empty success, so the
        // caller cannot mistake an unfilled record for a read one.
        if (pair.count == 0)
            return -1;
        const HostTileGrid grid = walk.GridOf(0);
        if (!grid.IsValid())
            return psapi::kPSMemFullErr;
        if (VRectIsEmpty(area))
            return 0;
        const int32_t depth = RecordDepth(target);
        // The transparency is wanted only when the selection includes it and the record has a
        // mask.
        const bool withMask = pair.transparencyAt >= 0 && target.Mask;
        // The rectangle is taken by value because the suite gets a pointer to it; the walk's own
        // tile stays out of its reach. Level 0 is the full-resolution image.
        const auto read = [&](int32_t k, VRect rect, const PixelMemoryDesc& memory) {
            return SuiteStatus(suite->ReadPixelsFromLevel(pair.hostPorts[size_t(k)], 0, &rect, &memory));
        };
        // The test picks out samples that lie side by side within a pixel. Colour triples with
        // PlaneStep 1 and ColumnStep 3 take the buffered way further down; a planar record with
        // ColumnStep 1 is read in place.
        if (!(target.PlaneStep == 1 && target.ColumnStep > 1)) {
            // Straight into the record's memory, with its strides.
            return grid.Walk(area, [&](const VRect& tile) -> int16_t {
                // Here h and v count from the start of the record's data, and its Bounds are not
                // consulted, unlike in TransferChannelTiles. For an area at top 100 and v 10, a
                // tile at top 164 starts at row 74.
                const int64_t row = int64_t(tile.top) - area.top + v,
                              column = int64_t(tile.left) - area.left + h;
                if (const int16_t status = EachRecordChannel(pair, target, [&](int32_t k) {
                        return read(k, tile,
                                    RecordMemory(target.Data + int64_t(k) * target.PlaneStep, target.RowStep,
                                                 target.ColumnStep, row, column, depth));
                    }))
                    return status;
                // The colours are in place by now, so without a mask the tile is complete.
                if (!withMask)
                    return 0;
                // The mask with its own strides: it may be laid out unlike the record.
                return read(pair.transparencyAt, tile,
                            RecordMemory(target.Mask->data, target.Mask->rowBytes, target.Mask->colBytes, row,
                                         column, depth));
            });
        }
        // Interleaved 8-bit: each tile through a planar buffer, then interlaced into place.
        walk.TakeBuffer(0, grid.TileBounds(), pair.depth, pair.count, false);
        CInterlaceIF interlace;
        // Without a mask the transparency is not read: its buffer plane holds what an
        // earlier tile or transfer left there, so the record's plane at its position is
        // left as it was.
        const int32_t unread = withMask ? -1 : pair.transparencyAt;
        return grid.Walk(area, [&](const VRect& tile) -> int16_t {
            const VRect origin = TileArea(tile);
            const auto plane = [&](int32_t k) {
                // The pair's descriptor already has the buffer's strides and depth; just the
                // address is changed, on a copy, to the start of plane k.
                PixelMemoryDesc memory = pair.descriptor;
                memory.data = pair.memory + int64_t(k) * pair.buffer->GetPlaneBytes();
                return read(k, tile, memory);
            };
            // Leaves out the transparency position, which InterlaceExcept then has to pass over as
            // well unless it is read below.
            if (const int16_t status = EachRecordChannel(pair, target, plane))
                return status;
            if (withMask)
                if (const int16_t status = plane(pair.transparencyAt))
                    return status;
            // The tile's place within the record, by the same reckoning as row and column in the
            // direct way, whereas origin is its place in the buffer.
            const VRect into =
                ShiftedRect(origin, VPoint{tile.top - area.top + v, tile.left - area.left + h});
            return InterlaceExcept(interlace, pair.image, target, origin, into, unread);
        });
    });
}

int16_t CPSLayerProcs::TransferChannelTiles(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                            const TImageRect& target, CPILayerPort& port,
                                            const ChannelSelection& selection, const VRect& area, int32_t h,
                                            int32_t v)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) -> int16_t {
        // Write only, and no buffer is taken for it: the suite fetches the samples directly from
        // the caller's memory.
        if (const int16_t status = walk.AddPair(port, selection, false, false, true))
            return status;
        const LayerTransferWalk::Pair& pair = walk[0];
        const HostTileGrid grid = walk.GridOf(0);
        if (!grid.IsValid())
            return psapi::kPSMemFullErr;
        const int32_t depth = RecordDepth(target);
        const VPoint shift = ShiftTo(area, h, v);
        // Takes the rectangle by value for the same reason as the read in ReadPortPixelsTiled.
        const auto write = [&](int32_t k, VRect rect, const PixelMemoryDesc& memory) {
            return SuiteStatus(suite->WritePixelsToBaseLevel(pair.hostPorts[size_t(k)], &rect, &memory));
        };
        return grid.Walk(area, [&](const VRect& tile) -> int16_t {
            const VRect moved = ShiftedRect(tile, shift);
            // The area is in the record's own coordinates, so positions in memory count from its
            // Bounds. With Bounds.top 50, a tile at top 114 starts at row 64 of the data, wherever
            // it goes in the port.
            const int64_t row = int64_t(tile.top) - target.Bounds.top,
                          column = int64_t(tile.left) - target.Bounds.left;
            // Colours go first and the transparency after them, so a failing colour channel ends
            // the tile before the mask is written.
            if (const int16_t status = EachRecordChannel(pair, target, [&](int32_t k) {
                    return write(k, moved,
                                 RecordMemory(target.Data + int64_t(k) * target.PlaneStep, target.RowStep,
                                              target.ColumnStep, row, column, depth));
                }))
                return status;
            if (pair.transparencyAt < 0 || !target.Mask)
                return 0;
            // Same row and column as the colours, but the mask's own strides, since it is a
            // separate plane with a layout of its own. The mask must therefore cover the same
            // bounds as the record.
            return write(pair.transparencyAt, moved,
                         RecordMemory(target.Mask->data, target.Mask->rowBytes, target.Mask->colBytes, row,
                                      column, depth));
        });
    });
}

// ---- repeat-tile and mapped transfers ----

namespace {

RapportRect ToRapport(const VRect& r)
{
    return RapportRect{r.top, r.left, r.bottom, r.right};
}

VRect FromRapport(const RapportRect& r)
{
    return VRect{r.top, r.left, r.bottom, r.right};
}

// Visits the pieces of the area's grid tile T that the repeat tile supplies: T cut into
// cells of the repeat tile's size from its top-left, each cell split over the tile.
// visit(document rectangle, tile piece) answers a status; the first non-zero one ends
// the walk.
template <class Visit> int16_t EachRepeatPiece(const VRect& tile, const VRapport& repeat, const Visit& visit)
{
    // A repeat tile without width or height would give cells that never advance, so it supplies
    // nothing and counts as success.
    const int32_t width = repeat.tileRight - repeat.tileLeft, height = repeat.tileBottom - repeat.tileTop;
    if (width <= 0 || height <= 0)
        return 0;
    // The repeat tile is described from (0, 0), not from tileTop and tileLeft, so the pieces
    // handed to visit count from its own corner.
    const RepeatTileLayout layout{repeat.tileType, repeat.offsetNum, repeat.offsetDen, 0,
                                  RapportRect{0, 0, height, width}};
    VRect cell{};
    // Cells start at the grid tile's corner, not at a seam of the repeat. In a grid tile 256 wide
    // with a repeat 100 wide they begin 0, 100 and 200 columns in; SplitRectOverTile then finds
    // the seams within each.
    RectFirstTile(tile, width, height, tile.left, tile.top, cell);
    do {
        // Four are enough because a cell is no larger than the repeat tile. They are declared
        // inside the loop so that every cell starts with cleared rectangles and an empty mask.
        RapportRect pieces[4]{}, places[4]{};
        uint32_t mask = 0;
        SplitRectOverTile(ToRapport(cell), layout, pieces, places, mask);
        // The mask tells which of the four entries are filled. Note the order: visit takes the
        // document rectangle first, while the split delivers the tile pieces first.
        for (int32_t i = 0; i < 4; ++i)
            if (mask & (1u << i))
                if (const int16_t status = visit(FromRapport(places[i]), FromRapport(pieces[i])))
                    return status;
    } while (RectNextTile(tile, width, height, tile.left, tile.top, cell, true));
    return 0;
}

// The grid of a port that is not one of the walk's pairs; -108 for one without tiles.
int16_t GridOfPort(const CPILayerPort& port, HostTileGrid& grid)
{
    // The grid is assigned even when it turns out to have no tiles, so the caller must look at the
    // status before using it.
    VPoint origin{}, size{};
    port.GetTileGrid(&origin, &size);
    grid = HostTileGrid(origin, size);
    return grid.IsValid() ? 0 : psapi::kPSMemFullErr;
}

} // namespace

int16_t CPSLayerProcs::CopyLayerOverRepeat(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                           CPILayerPort& source, const ChannelSelection& sourceSelection,
                                           CPILayerPort& destination,
                                           const ChannelSelection& destinationSelection, const VRect& area,
                                           const VRapport& repeat, bool fold)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) {
        return OnCopyPairs(walk, source, sourceSelection, destination, destinationSelection, area,
                           [&](const HostTileGrid& grid) -> int16_t {
                               // Pieces are cut from within a grid tile, so a buffer of tile size
                               // holds each of them.
                               ShareOneBuffer(walk, grid.TileBounds());
                               // Where the repeat tile's corner lies in the destination; needed
                               // for folding, because the pieces count from (0, 0).
                               const VPoint placement{repeat.originV, repeat.originH};
                               return grid.Walk(area, [&](const VRect& tile) {
                                   return EachRepeatPiece(
                                       tile, repeat,
                                       [&](const VRect& document, const VRect& piece) -> int16_t {
                                           // Without fold the repeat tile is the source and is
                                           // laid out over the document. With fold the document is
                                           // read and gathered into the repeat tile. For an origin
                                           // at v 10, h 20 the piece (0, 0, 50, 50) is then
                                           // written at (10, 20, 60, 70), and document parts that
                                           // share a piece overwrite one another, the last one
                                           // staying.
                                           const VRect from = fold ? document : piece;
                                           const VRect to = fold ? ShiftedRect(piece, placement) : document;
                                           if (const int16_t status = walk.ReadAt(0, from))
                                               return status;
                                           return walk.WriteAt(1, to);
                                       });
                               });
                           });
    });
}

int16_t CPSLayerProcs::ComposeLayerOverRepeat(const PSChannelPortsSuite3* suite,
                                              CNewDataController* controller, CPILayerPort& source,
                                              const ChannelSelection& sourceSelection,
                                              CPILayerPort& destination,
                                              const ChannelSelection& destinationSelection, const VRect& area,
                                              const VRapport& repeat, CImageComposition& composition,
                                              bool fold)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) {
        return OnCopyPairs(
            walk, source, sourceSelection, destination, destinationSelection, area,
            [&](const HostTileGrid& grid) -> int16_t {
                // Two separate buffers, unlike the plain copy, because the composition needs the
                // source and the destination samples at the same time.
                for (int32_t i = 0; i < 2; ++i)
                    walk.TakeBuffer(i, grid.TileBounds(), walk[i].depth, walk[i].count, false);
                const VPoint placement{repeat.originV, repeat.originH};
                return grid.Walk(area, [&](const VRect& tile) {
                    // The composition runs over the full tile area even for a smaller piece; what
                    // lies beyond the piece in the buffer is not written back, since the write
                    // uses the piece's rectangle.
                    const VRect tileArea = TileArea(tile);
                    return EachRepeatPiece(
                        tile, repeat, [&](const VRect& document, const VRect& piece) -> int16_t {
                            const VRect from = fold ? document : piece;
                            const VRect to = fold ? ShiftedRect(piece, placement) : document;
                            if (const int16_t status = walk.ReadAt(0, from))
                                return status;
                            // The destination is added as write only by OnCopyPairs, so it is read
                            // explicitly here. Reading it again for each piece, after the earlier
                            // ones were written, lets folded repetitions build on each other.
                            if (const int16_t status = walk.ReadAt(1, to))
                                return status;
                            // Pair 1 is both second input and output, so the result replaces the
                            // destination samples in the buffer that is then written.
                            if (const int16_t status =
                                    RunCompositionInStrips(composition, &walk[0].image, &walk[1].image,
                                                           &walk[1].image, &tileArea, &tileArea, &tileArea))
                                return status;
                            return walk.WriteAt(1, to);
                        });
                });
            });
    });
}

namespace {

// The filter over one mapped pair, in bands when both areas have as many rows. The strip
// runner cuts each area into bands of its own: for a source of other height (a median
// reads a margin around its tile) band i of the source would not hold the rows band i of
// the destination is made from, and the last one would be read past.
int16_t FilterMappedTile(CImageFilter& filter, const TImageRect& source, const TImageRect& destination,
                         const VRect& from, const VRect& to)
{
    if (int64_t(from.bottom) - from.top == int64_t(to.bottom) - to.top)
        return RunFilterInStrips(filter, &source, &destination, &from, &to);
    // The direct call has a boundary of its own: an exception from the filter becomes -1 here,
    // before it could reach Transfer and be answered with -108.
    return tvrk::AtBoundary("FilterMappedTile", -1, [&]() -> int16_t {
        return filter.FilterTile(&source, &destination, &from, &to);
    });
}

// Fills the record's area around inside (both in buffer coordinates) with the nearest
// pixel of inside, every plane: the columns beside it row by row, then the rows above
// and below it from its first and last row.
void ReplicateEdges(const TImageRect& image, const VRect& inside, const VRect& area)
{
    // At least one byte, so that depths under 8 bits do not give a copy of nothing.
    const size_t bytes = size_t(std::max(image.Depth / 8, 1));
    const auto at = [&](int32_t row, int32_t column, int32_t plane) {
        return image.Data + ptrdiff_t(row) * image.RowStep + ptrdiff_t(column) * image.ColumnStep +
               ptrdiff_t(plane) * image.PlaneStep;
    };
    // The area inside must not be empty, since its first and last pixels are what gets copied;
    // ReadInsidePort makes sure of that before calling.
    for (int32_t k = image.FirstChannel; k <= image.LastChannel; ++k) {
        for (int32_t y = inside.top; y < inside.bottom; ++y) {
            for (int32_t x = area.left; x < inside.left; ++x)
                std::memcpy(at(y, x, k), at(y, inside.left, k), bytes);
            for (int32_t x = inside.right; x < area.right; ++x)
                std::memcpy(at(y, x, k), at(y, inside.right - 1, k), bytes);
        }
        // Must follow the loop over the sides: the rows copied from are complete across the area
        // by then, which also fills the corners. With inside starting at row 2, column 1, the
        // pixel at (0, 0) takes the value of (2, 0), itself a copy of (2, 1).
        for (int32_t y = area.top; y < area.bottom; ++y) {
            if (y >= inside.top && y < inside.bottom)
                continue;
            const int32_t from = y < inside.top ? inside.top : inside.bottom - 1;
            for (int32_t x = area.left; x < area.right; ++x)
                std::memcpy(at(y, x, k), at(from, x, k), bytes);
        }
    }
}

// Reads the pair at rect into its buffer, where the host gives only what lies inside
// the pair's port: a source that reaches past the port (a median's margin around a tile
// on the view's edge) holds the nearest pixel of the port in its place, as a filter
// over the port's whole image would see it. A rect wholly outside the port is asked of
// the host as it is.
int16_t ReadInsidePort(LayerTransferWalk& walk, int32_t pair, const VRect& rect)
{
    const VRect port = walk[pair].port->GetRect();
    const VRect inside{std::max(rect.top, port.top), std::max(rect.left, port.left),
                       std::min(rect.bottom, port.bottom), std::min(rect.right, port.right)};
    // Two cases need no filling: the rectangle lies wholly in the port, or wholly outside it,
    // where there is no nearest pixel in the buffer to copy from.
    if (VRectIsEmpty(inside) || VRectEquals(inside, rect))
        return walk.ReadAt(pair, rect);
    // How far into the buffer the readable part begins. For a port from (0, 0) to (100, 100) and a
    // rectangle from (-3, -3) to (67, 67) it is (3, 3), and rows and columns 0 to 2 are filled
    // from the edge.
    const VPoint offset{inside.top - rect.top, inside.left - rect.left};
    if (const int16_t status = walk.ReadAt(pair, inside, offset))
        return status;
    // Both rectangles are in buffer coordinates: the part just read, moved to its offset, and the
    // whole extent asked for.
    ReplicateEdges(walk[pair].image, ShiftedRect(TileArea(inside), offset), TileArea(rect));
    return 0;
}

// The walk of both mapped transfers: the source (pair 0) and destination (pair 1) over
// the tiles of gridPort's grid; the pair `mapped` (0 pull, 1 push) is read and written
// at the rectangle map gives for each tile, through a buffer of that size taken for the
// tile; the other at the tile, through one tile buffer for the whole transfer.
template <class Map>
int16_t MappedWalk(LayerTransferWalk& walk, CPILayerPort& source, const ChannelSelection& sourceSelection,
                   CPILayerPort& destination, const ChannelSelection& destinationSelection,
                   CPILayerPort& gridPort, const VRect& area, CImageFilter& filter, bool interleaved,
                   int32_t mapped, const Map& map)
{
    if (const int16_t status = walk.AddPair(source, sourceSelection, interleaved, true, false))
        return status;
    if (const int16_t status = walk.AddPair(destination, destinationSelection, interleaved, true, true))
        return status;
    // A placeholder that GridOfPort replaces; the grid comes from gridPort because neither pair
    // need have the tiling the caller wants.
    HostTileGrid grid({}, {});
    if (const int16_t status = GridOfPort(gridPort, grid))
        return status;
    if (VRectIsEmpty(area))
        return 0;
    // The index of the pair that stays on the tile: 1 when pulling, 0 when pushing.
    const int32_t whole = 1 - mapped;
    walk.TakeBuffer(whole, grid.TileBounds(), walk[whole].depth, walk[whole].count, interleaved);
    return grid.Walk(area, [&](const VRect& tile) -> int16_t {
        // Indexed like the pairs, at[0] for the source and at[1] for the destination, so the steps
        // below need not know which of them was mapped.
        std::array<VRect, 2> at{};
        at[size_t(whole)] = tile;
        // Comes before the buffer is taken, because the answer decides how large that buffer must
        // be.
        if (const int16_t status = map(tile, at[size_t(mapped)]))
            return status;
        walk.TakeBuffer(mapped, TileArea(at[size_t(mapped)]), walk[mapped].depth, walk[mapped].count,
                        interleaved);
        // Just the source gets its edges filled, since the filter may look at its surroundings;
        // the destination is read as it stands.
        if (const int16_t status = ReadInsidePort(walk, 0, at[0]))
            return status;
        if (const int16_t status = walk.ReadAt(1, at[1]))
            return status;
        // Gives the records their document position, from which a filter can tell where the tile
        // lies. The areas passed alongside remain in buffer coordinates.
        for (int32_t i = 0; i < 2; ++i)
            TileMemory::MoveBoundsTo(walk[i].image.Bounds, at[size_t(i)].left, at[size_t(i)].top);
        const VRect from = TileArea(at[0]), to = TileArea(at[1]);
        if (const int16_t status = FilterMappedTile(filter, walk[0].image, walk[1].image, from, to))
            return status;
        if (const int16_t status = walk.WriteAt(1, at[1]))
            return status;
        // The next tile may map to another size, so this buffer is not kept. A step that fails
        // returns before this line, and the walk then hands the buffer back when it is destroyed.
        walk.ReleaseBuffer(mapped);
        return 0;
    });
}

} // namespace

int16_t CPSLayerProcs::FilterLayerPullMapped(const PSChannelPortsSuite3* suite,
                                             CNewDataController* controller, CPILayerPort& source,
                                             const ChannelSelection& sourceSelection,
                                             CPILayerPort& destination,
                                             const ChannelSelection& destinationSelection,
                                             CPILayerPort& gridPort, const VRect& area, CImageFilter& filter,
                                             bool interleaved)
{
    return Transfer(suite, controller, true, [&](LayerTransferWalk& walk) {
        // Pull: the grid tiles are destination tiles, and pair 0, the source, is the one read at a
        // rectangle the filter names.
        return MappedWalk(walk, source, sourceSelection, destination, destinationSelection, gridPort, area,
                          filter, interleaved, 0, [&](const VRect& tile, VRect& wanted) {
                              // The filter also fills in a selection and a mode. These copies take
                              // them and are dropped, because the pairs were already set up with
                              // the caller's selections; only wanted is used.
                              ChannelSelection scratch = sourceSelection;
                              int32_t mode = destinationSelection.mode;
                              return filter.GetSourceRequest(wanted, scratch, mode, tile,
                                                             destinationSelection, destinationSelection.mode);
                          });
    });
}

int16_t CPSLayerProcs::FilterLayerPushMapped(const PSChannelPortsSuite3* suite,
                                             CNewDataController* controller, CPILayerPort& source,
                                             const ChannelSelection& sourceSelection,
                                             CPILayerPort& destination,
                                             const ChannelSelection& destinationSelection,
                                             CPILayerPort& gridPort, const VRect& area, CImageFilter& filter)
{
    return Transfer(suite, controller, false, [&](LayerTransferWalk& walk) {
        // Push: the grid tiles are source tiles and pair 1, the destination, is mapped, so the
        // question is which rectangle a source tile affects. Both pairs are planar here, while the
        // pull transfer lets the caller choose.
        return MappedWalk(walk, source, sourceSelection, destination, destinationSelection, gridPort, area,
                          filter, false, 1, [&](const VRect& tile, VRect& wanted) {
                              // The roles are swapped against the pull: the scratch copy starts
                              // from the destination's selection and the source's is the one
                              // given.
                              ChannelSelection scratch = destinationSelection;
                              int32_t mode = sourceSelection.mode;
                              return filter.MapRequest(wanted, scratch, mode, tile, sourceSelection,
                                                       sourceSelection.mode);
                          });
    });
}
