/*
 * Moves the pixels of host channels through one-tile buffers and runs a kernel, a fill or a
 * checksum on the way. An operation first calls Prepare, which answers the host's refusals before
 * a buffer is taken, then hands its body to Operate. There an OperationBuffers object supplies
 * locked buffers by slot number and gives them back when the body returns or throws. The body
 * walks the grid of the first channel, and for each tile reads, processes and writes until a
 * status other than 0 ends the walk. The pool and the shared scratch slots at the top are
 * process-wide state without a lock.
 */
#include "framework/host/tiles/CPSChannelProcs.h"

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CImageFilter.h"
#include "framework/host/ports/SuiteStatus.h"
#include "framework/host/tiles/HostTileGrid.h"
#include "framework/host/tiles/TileBufferRegistry.h"
#include "libs/geometric/CProportionalVRects.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NException.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSRecords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>

namespace {

constexpr int16_t kBadParameter = -50;
constexpr int16_t kCannotWrite = 1;

// The pool is tied to the registered CPSChannelProcs instance. Without one Registry() is null, and
// OperationBuffers falls back to its own scratch slots, not to g_scratch, which serves the static
// scratch functions.
TileBufferService<CPSChannelProcs, CTileBuffer> g_pool;
TileBufferSlots<CTileBuffer, CPSChannelProcs::kScratchSlots> g_scratch;

// One channel's buffer in an operation and the records that describe it.
struct ChannelBuffer
{
    // Records who must get the buffer back. kNone marks a slot that was not filled, and a kScratch
    // buffer belongs to the slots object, so neither is released one by one.
    enum class Source { kNone, kProvider, kGlobal, kScratch };
    Source source = Source::kNone;
    CTileBuffer* buffer = nullptr;
    // The memory while the operation holds the buffer's lock.
    uint8_t* data = nullptr;
    // The descriptor is what the host reads into and writes from, while the image record is what
    // the kernels get. Both point at data, so they hold good only while the buffer is locked.
    PixelMemoryDesc descriptor{};
    TImageRect image{};
    TImageMask mask{};

    // The image record takes this mask buffer as its transparency.
    void AttachMask(const ChannelBuffer& maskBuffer)
    {
        // The mask record borrows the other buffer's memory, so that buffer must already be taken
        // and must stay locked as long as this image is in use.
        mask =
            TImageMask{0, maskBuffer.data, maskBuffer.buffer->GetRowBytes(), maskBuffer.image.ColumnStep, 0};
        // The image points at the mask inside this same object. A copied ChannelBuffer would still
        // point at the mask of the original, so these objects are handled by reference.
        image.Mask = &mask;
    }
};

// The buffers of one operation, unlocked and handed back (or its scratch slots freed)
// when it ends, whatever its outcome. The scratch slots are the operation's own, so an
// operation run from inside another one's kernel leaves the outer buffers alone.
class OperationBuffers
{
public:
    OperationBuffers(CNewDataController* controller, CPSLocalChannelProcs* provider)
        : m_controller(controller), m_provider(provider)
    {
    }
    // A copy would unlock and release the same buffers a second time.
    OperationBuffers(const OperationBuffers&) = delete;
    OperationBuffers& operator=(const OperationBuffers&) = delete;
    ~OperationBuffers()
    {
        for (ChannelBuffer& b : m_buffers) {
            // data is set by a successful Lock alone, so a buffer whose Lock failed is released
            // below without being unlocked.
            if (b.buffer && b.data)
                b.buffer->Unlock();
            b.data = nullptr;
            switch (b.source) {
            case ChannelBuffer::Source::kProvider:
                // The buffer goes back to the object it was acquired from; the pool does not know
                // a provider's buffers, nor the provider the pool's.
                m_provider->ReleaseBuffer(b.buffer);
                break;
            case ChannelBuffer::Source::kGlobal:
                CPSChannelProcs::ReleaseBuffer(b.buffer);
                break;
            case ChannelBuffer::Source::kScratch:
            case ChannelBuffer::Source::kNone:
                break;
            }
            b.buffer = nullptr;
        }
        // The slots own their buffers, so they are freed together here, after the loop has
        // unlocked them.
        m_scratch.FreeAll();
    }

    // A locked buffer of rect and depth in the slot, described; throws -108.
    ChannelBuffer& Take(int32_t slot, const VRect& rect, int32_t depth)
    {
        // The references handed out stay valid while further slots are taken, because the array
        // does not move its elements. A slot outside the five makes at() throw, which Operate
        // turns into -108.
        ChannelBuffer& b = m_buffers.at(static_cast<size_t>(slot));
        // A provider that fails is not replaced by the pool, nor the pool by scratch slots: the
        // source is chosen once by what is present, and its failure ends the operation.
        if (m_provider) {
            if (m_provider->AcquireBuffer(&b.buffer, rect, depth) != 0 || !b.buffer)
                throw NException("no channel buffer from the provider", psapi::kPSMemFullErr);
            // The source is set only after the buffer is in hand, so the destructor does not try
            // to return one that was not acquired.
            b.source = ChannelBuffer::Source::kProvider;
        } else if (g_pool.Registry()) {
            if (CPSChannelProcs::AcquireBuffer(&b.buffer, rect, depth) != 0 || !b.buffer)
                throw NException("no channel buffer from the pool", psapi::kPSMemFullErr);
            b.source = ChannelBuffer::Source::kGlobal;
        } else {
            b.source = ChannelBuffer::Source::kScratch;
            b.buffer = CPSChannelProcs::EnsureScratchBuffer(m_scratch, slot, m_controller, rect, depth);
        }
        // From here the destructor knows by data that there is a lock to undo, even if a later
        // line throws.
        b.data = b.buffer->Lock();
        if (!b.data)
            throw NException("a channel buffer without memory", psapi::kPSMemFullErr);
        // The descriptor counts in bits: a 16-bit channel with rows of 256 bytes gets 2048 bits
        // from row to row and 16 from column to column. The product is formed in 64 bits, so it
        // cannot overflow before CheckedBytes sees it.
        b.descriptor = PixelMemoryDesc{b.data, TileMemory::CheckedBytes(int64_t(b.buffer->GetRowBytes()) * 8),
                                       depth, 0, depth};
        TImageRect& image = b.image;
        // A slot's record may go to a kernel, so members not set below must be zero and not left
        // to chance.
        std::memset(&image, 0, sizeof image);
        image.Kind = 3;
        b.buffer->GetBounds(&image.Bounds);
        image.FirstChannel = 0;
        image.LastChannel = 0;
        // One sample from pixel to pixel, so that 16-bit channels are addressed too.
        image.ColumnStep = std::max(1, depth / 8);
        image.RowStep = b.buffer->GetRowBytes();
        image.PlaneStep = b.buffer->GetSize();
        // The table maps each channel index to itself.
        for (int16_t k = 0; k < 56; ++k)
            image.ChannelTable[k] = k;
        image.Data = b.data;
        image.Mask = nullptr;
        image.Depth = static_cast<int16_t>(depth);
        return b;
    }

private:
    CNewDataController* m_controller;
    CPSLocalChannelProcs* m_provider;
    std::array<ChannelBuffer, CPSChannelProcs::kScratchSlots> m_buffers{};
    TileBufferSlots<CTileBuffer, CPSChannelProcs::kScratchSlots> m_scratch;
};

// Runs an operation's body on its buffers; anything thrown is -108, after the buffers
// went back. An empty rectangle takes no buffers and answers 0.
template <class Body>
int16_t Operate(CNewDataController* controller, CPSLocalChannelProcs* provider, const VRect& rect,
                const Body& body)
{
    // This test comes after Prepare in the operations, so an empty rectangle still reports a
    // channel that cannot be written or a grid that cannot be had.
    if (VRectIsEmpty(rect))
        return 0;
    return tvrk::AtBoundary("channel operation", psapi::kPSMemFullErr, [&]() -> int16_t {
        // The buffers live inside the guarded function, so their destructor runs while an
        // exception unwinds, before it becomes a status.
        OperationBuffers buffers(controller, provider);
        return body(buffers);
    });
}

int16_t Read(const PSChannelPortsSuite3* suite, PIChannelPort port, const VRect& rect, ChannelBuffer& b)
{
    // The suite takes the rectangle through a pointer it may write to. The copy keeps the caller's
    // tile unchanged for the steps that follow.
    VRect r = rect;
    return SuiteStatus(suite->ReadPixelsFromLevel(port, 0, &r, &b.descriptor));
}

int16_t Write(const PSChannelPortsSuite3* suite, PIChannelPort port, const VRect& rect, ChannelBuffer& b)
{
    // A copy for the same reason as in Read; the tile also places the next rows or channels.
    VRect r = rect;
    return SuiteStatus(suite->WritePixelsToBaseLevel(port, &r, &b.descriptor));
}

// 1 for a missing or read-only channel, the host's status for a failed question.
int16_t CheckWritable(const PSChannelPortsSuite3* suite, PIChannelPort port)
{
    // The null test comes first, so the suite is not asked about a port that does not exist.
    if (!port)
        return kCannotWrite;
    uint8_t canWrite = 0;
    if (const int16_t status = SuiteStatus(suite->CanWrite(port, &canWrite)))
        return status;
    // A host that answers the question but says no gives 1, which keeps a refusal apart from a
    // failed call.
    return canWrite ? 0 : kCannotWrite;
}

int16_t DepthOf(const PSChannelPortsSuite3* suite, PIChannelPort port, int32_t* depth)
{
    return SuiteStatus(suite->GetDepth(port, depth));
}

// The grid of port; -108 for a grid without tiles.
int16_t GridOf(const PSChannelPortsSuite3* suite, PIChannelPort port, HostTileGrid* grid)
{
    VPoint origin{}, size{};
    // The status is passed on before the grid is built, so the caller's grid stays as it was when
    // the host cannot answer.
    if (const int16_t status = SuiteStatus(suite->GetTilingGrid(port, 0, &origin, &size)))
        return status;
    *grid = HostTileGrid(origin, size);
    return grid->IsValid() ? 0 : psapi::kPSMemFullErr;
}

// What every operation asks before it takes buffers: that the channel it writes can
// be written (when checked), then the grid and depth of the channel it walks.
int16_t Prepare(const PSChannelPortsSuite3* suite, bool checkWritable, PIChannelPort written,
                PIChannelPort walked, HostTileGrid* grid, int32_t* depth)
{
    if (!suite)
        return psapi::kPSMemFullErr;
    // The written channel is looked at only when the check is asked for, which is why callers that
    // do not want it pass a null port here.
    if (checkWritable)
        if (const int16_t status = CheckWritable(suite, written))
            return status;
    if (const int16_t status = GridOf(suite, walked, grid))
        return status;
    return DepthOf(suite, walked, depth);
}

VPoint ShiftTo(const VRect& rect, int32_t h, int32_t v)
{
    // VPoint takes v before h, while the parameters come as h, v. For a rect with top 10 and left
    // 20 and a target of h 50, v 100, the shift is v 90, h 30, so the tile at the rect's corner
    // lands on the target.
    return VPoint{v - rect.top, h - rect.left};
}

} // namespace

// ---- the buffer service ----

CPSChannelProcs::CPSChannelProcs(CNewDataController* controller)
{
    g_pool.Register(this, controller);
}

CPSChannelProcs::~CPSChannelProcs()
{
    g_pool.Unregister(this);
}

CPSChannelProcs* CPSChannelProcs::GetGlobal()
{
    return g_pool.GetOwner();
}

int16_t CPSChannelProcs::AcquireBuffer(CTileBuffer** out, const VRect& rect, int32_t depth)
{
    // The result is cleared before the registry is tested, so a caller that gets -108 does not
    // hold an old pointer.
    if (out)
        *out = nullptr;
    if (!g_pool.Registry())
        return psapi::kPSMemFullErr;
    return CPSLocalChannelProcs::AcquireFrom(*g_pool.Registry(), out, rect, depth);
}

int16_t CPSChannelProcs::ReleaseBuffer(CTileBuffer* buffer)
{
    return g_pool.Release(buffer);
}

CTileBuffer* CPSChannelProcs::EnsureScratchBuffer(int32_t slot, CNewDataController* controller,
                                                  const VRect& rect, int32_t depth)
{
    return EnsureScratchBuffer(g_scratch, slot, controller, rect, depth);
}

CTileBuffer* CPSChannelProcs::EnsureScratchBuffer(ScratchSlots& slots, int32_t slot,
                                                  CNewDataController* controller, const VRect& rect,
                                                  int32_t depth)
{
    // A held buffer is kept when rectangle and depth both match; otherwise the second function
    // makes its successor. The slots own the result, so callers must not delete it.
    return slots.Ensure(
        static_cast<size_t>(slot), [&](const CTileBuffer& held) { return held.HasShape(rect, depth); },
        [&] { return std::make_unique<CTileBuffer>(controller, rect, depth); });
}

void CPSChannelProcs::FreeScratchBuffers()
{
    g_scratch.FreeAll();
}

int32_t CPSChannelProcs::PoolCount()
{
    return g_pool.Count();
}

CTileBuffer* CPSChannelProcs::PoolBuffer(int32_t index, bool* inUse)
{
    return g_pool.At(index, inUse);
}

CTileBuffer* CPSChannelProcs::ScratchBuffer(int32_t slot)
{
    return g_scratch.At(static_cast<size_t>(slot));
}

// ---- rectangle operations ----

int16_t
CPSChannelProcs::ComposeChannelRectsMasked(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                           PIChannelPort source1, PIChannelPort mask1, PIChannelPort source2,
                                           PIChannelPort mask2, PIChannelPort destination, const VRect& rect,
                                           int32_t h2, int32_t v2, int32_t destinationH, int32_t destinationV,
                                           CImageComposition& composition, CPSLocalChannelProcs* provider)
{
    // The empty grid is a placeholder that Prepare replaces. It is not walked unless Prepare
    // answered 0.
    HostTileGrid grid({}, {});
    int32_t depth1 = 0, depthMask1 = 0, depth2 = 0, depthMask2 = 0, depthOut = 0;
    if (const int16_t status = Prepare(suite, true, destination, source1, &grid, &depth1))
        return status;
    // The ports are asked one by one and a null port is passed over, so a missing mask keeps depth
    // 0 and is left out of the comparison below.
    for (auto [port, depth] : {std::pair{mask1, &depthMask1}, std::pair{source2, &depth2},
                               std::pair{mask2, &depthMask2}, std::pair{destination, &depthOut}})
        if (port)
            if (const int16_t status = DepthOf(suite, port, depth))
                return status;
    // A mask is read into a buffer of its source's depth; another depth would be
    // misread.
    if ((mask1 && depthMask1 != depth1) || (mask2 && depthMask2 != depth2))
        return kBadParameter;
    return Operate(controller, provider, rect, [&](OperationBuffers& buffers) -> int16_t {
        // All five buffers have the tile size of source1's grid, whatever grids the other channels
        // have. Only the depth differs from buffer to buffer.
        const VRect bounds = grid.TileBounds();
        ChannelBuffer& a = buffers.Take(0, bounds, depth1);
        ChannelBuffer* maskA = mask1 ? &buffers.Take(1, bounds, depth1) : nullptr;
        ChannelBuffer& b = buffers.Take(2, bounds, depth2);
        ChannelBuffer* maskB = mask2 ? &buffers.Take(3, bounds, depth2) : nullptr;
        ChannelBuffer& out = buffers.Take(4, bounds, depthOut);
        // A mask is attached once, before the walk: the records point at buffer memory that stays
        // put, and each tile merely refills it.
        if (maskA)
            a.AttachMask(*maskA);
        if (maskB)
            b.AttachMask(*maskB);
        const VPoint shift2 = ShiftTo(rect, h2, v2), shiftOut = ShiftTo(rect, destinationH, destinationV);
        return grid.Walk(rect, [&](const VRect& tile) {
            // Each step runs only if the status is still 0, so a failed read keeps the kernel from
            // running on old pixels and keeps its result from being written.
            int16_t status = Read(suite, source1, tile, a);
            if (!status && maskA)
                status = Read(suite, mask1, tile, *maskA);
            // source2 and mask2 are read at the same shifted place, which keeps the mask lined up
            // with its source.
            const VRect tile2 = ShiftedRect(tile, shift2);
            if (!status)
                status = Read(suite, source2, tile2, b);
            if (!status && maskB)
                status = Read(suite, mask2, tile2, *maskB);
            // The kernel works inside the buffers, where the shifts play no part, so one area made
            // from the unshifted tile serves all three images.
            const VRect area = TileArea(tile);
            // The destination is not read beforehand, so the composition has to produce every
            // sample of the area. One it left alone would carry over what the buffer held from an
            // earlier tile.
            if (!status)
                status = composition.ComposeTile(&a.image, &b.image, &out.image, &area, &area, &area);
            if (!status)
                status = Write(suite, destination, ShiftedRect(tile, shiftOut), out);
            return status;
        });
    });
}

int16_t CPSChannelProcs::ComposeChannelRects(const PSChannelPortsSuite3* suite,
                                             CNewDataController* controller, PIChannelPort source1,
                                             PIChannelPort source2, PIChannelPort destination,
                                             const VRect& rect, int32_t h2, int32_t v2, int32_t destinationH,
                                             int32_t destinationV, CImageComposition& composition,
                                             CPSLocalChannelProcs* provider)
{
    return ComposeChannelRectsMasked(suite, controller, source1, nullptr, source2, nullptr, destination, rect,
                                     h2, v2, destinationH, destinationV, composition, provider);
}

int16_t CPSChannelProcs::FilterChannelRect(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                           PIChannelPort source, PIChannelPort destination, const VRect& rect,
                                           int32_t destinationH, int32_t destinationV, CImageFilter& filter,
                                           CPSLocalChannelProcs* provider)
{
    HostTileGrid grid({}, {});
    int32_t depthIn = 0, depthOut = 0;
    if (const int16_t status = Prepare(suite, true, destination, source, &grid, &depthIn))
        return status;
    if (const int16_t status = DepthOf(suite, destination, &depthOut))
        return status;
    return Operate(controller, provider, rect, [&](OperationBuffers& buffers) -> int16_t {
        ChannelBuffer& in = buffers.Take(0, grid.TileBounds(), depthIn);
        ChannelBuffer& out = buffers.Take(4, grid.TileBounds(), depthOut);
        const VPoint shift = ShiftTo(rect, destinationH, destinationV);
        return grid.Walk(rect, [&](const VRect& tile) {
            const VRect moved = ShiftedRect(tile, shift);
            const VRect area = TileArea(tile);
            int16_t status = Read(suite, source, tile, in);
            // The destination's present pixels are loaded before the filter runs, so samples the
            // filter leaves alone are written back with their own values.
            if (!status)
                status = Read(suite, destination, moved, out);
            if (!status)
                status = filter.FilterTile(&in.image, &out.image, &area, &area);
            if (!status)
                status = Write(suite, destination, moved, out);
            return status;
        });
    });
}

int16_t CPSChannelProcs::CopyChannelRect(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                         PIChannelPort source, PIChannelPort destination, const VRect& rect,
                                         int32_t destinationH, int32_t destinationV,
                                         CPSLocalChannelProcs* provider)
{
    HostTileGrid grid({}, {});
    int32_t depth = 0;
    if (const int16_t status = Prepare(suite, true, destination, source, &grid, &depth))
        return status;
    return Operate(controller, provider, rect, [&](OperationBuffers& buffers) -> int16_t {
        // One buffer at the source's depth serves both the read and the write, so no sample is
        // converted here.
        ChannelBuffer& b = buffers.Take(0, grid.TileBounds(), depth);
        const VPoint shift = ShiftTo(rect, destinationH, destinationV);
        return grid.Walk(rect, [&](const VRect& tile) {
            // A failed read stops here: writing the buffer anyway would store stale
            // pixels and report success.
            int16_t status = Read(suite, source, tile, b);
            if (!status)
                status = Write(suite, destination, ShiftedRect(tile, shift), b);
            return status;
        });
    });
}

namespace {

// The places of the rows of source tiles do not overlap: each row's place starts at or
// below where the place of the row above ended (a reduction that maps a tile onto less
// than a row moves a place up onto the row above).
bool PlacesApart(const HostTileGrid& grid, const VRect& sourceRect, const CProportionalVRects& mapping)
{
    // Tiles come row by row, so a change of top marks a new row and its first tile stands for all
    // of it. If one row's place ends at 32, a next place starting at 32 is apart, while one
    // starting at 31 makes the answer false for good.
    bool apart = true, first = true;
    int32_t above = 0, end = 0;
    grid.Walk(sourceRect, [&](const VRect& tile) {
        if (first || tile.top != above) {
            VRect mapped{};
            mapping.MapRect(mapped, tile);
            apart = apart && (first || mapped.top >= end);
            above = tile.top;
            end = mapped.bottom;
            first = false;
        }
        return int16_t{0};
    });
    return apart;
}

// Each source tile of sourceRect resampled onto its place in destinationRect and
// written there; with rows, only the rows of the places in [rows[0], rows[1]).
int16_t CopyScaled(const PSChannelPortsSuite3* suite, CNewDataController* controller, PIChannelPort source,
                   PIChannelPort destination, const VRect& sourceRect, const VRect& destinationRect,
                   const std::array<int32_t, 2>* rows, bool* parted, CPSLocalChannelProcs* provider)
{
    HostTileGrid grid({}, {});
    int32_t depth = 0;
    // No writability check is made on this path, so the written port is passed as null.
    if (const int16_t status = Prepare(suite, false, nullptr, source, &grid, &depth))
        return status;
    const CProportionalVRects mapping(sourceRect, destinationRect);
    // Without rows this is the whole copy, and parted may be null. With rows parted must be valid;
    // it is set before any pixel moves, and an answer of 0 with *parted false means that nothing
    // was copied.
    if (rows) {
        *parted = PlacesApart(grid, sourceRect, mapping);
        if (!*parted)
            return 0;
    }
    return Operate(controller, provider, sourceRect, [&](OperationBuffers& buffers) -> int16_t {
        // The buffer holds the largest mapped tile: an enlarging copy maps a tile onto
        // more than a tile.
        ChannelBuffer& b = buffers.Take(0, grid.LargestMappedTile(sourceRect, mapping), depth);
        return grid.Walk(sourceRect, [&](const VRect& tile) {
            VRect mapped{};
            mapping.MapRect(mapped, tile);
            // The place is cut to the requested rows. A place of rows 20 to 50 with a request of
            // [32, 64) writes rows 32 to 50.
            VRect written = mapped;
            if (rows) {
                written.top = std::max(mapped.top, (*rows)[0]);
                written.bottom = std::min(mapped.bottom, (*rows)[1]);
                // A place outside the requested rows is skipped with 0, because another status
                // would end the walk before later tiles were reached.
                if (written.top >= written.bottom)
                    return int16_t{0};
            }
            // The host resamples the whole place; only the rows asked for are written.
            PSScaling scaling{tile, mapped};
            // The host gets a copy it may change, since mapped is still needed below to find the
            // first row to write.
            VRect delivered = mapped;
            int16_t status =
                SuiteStatus(suite->ReadScaledPixels(source, &delivered, &scaling, &b.descriptor));
            if (!status) {
                // The shift goes into a copy of the descriptor, so the next tile is again read to
                // the start of the buffer.
                PixelMemoryDesc from = b.descriptor;
                // The buffer's first row is the place's first row. In the example of rows 20 to 50
                // cut at 32, the write starts 12 rows further down.
                from.data = b.data + int64_t(written.top - mapped.top) * b.buffer->GetRowBytes();
                status = SuiteStatus(suite->WritePixelsToBaseLevel(destination, &written, &from));
            }
            return status;
        });
    });
}

} // namespace

int16_t CPSChannelProcs::CopyChannelRectScaled(const PSChannelPortsSuite3* suite,
                                               CNewDataController* controller, PIChannelPort source,
                                               PIChannelPort destination, const VRect& sourceRect,
                                               const VRect& destinationRect, CPSLocalChannelProcs* provider)
{
    return CopyScaled(suite, controller, source, destination, sourceRect, destinationRect, nullptr, nullptr,
                      provider);
}

bool CPSChannelProcs::ScaledCopyComesApart(const PSChannelPortsSuite3* suite, PIChannelPort source,
                                           const VRect& sourceRect, const VRect& destinationRect)
{
    HostTileGrid grid({}, {});
    int32_t depth = 0;
    // A failure counts as not apart. That sends the caller to the whole copy, which asks the same
    // questions and reports the status.
    if (Prepare(suite, false, nullptr, source, &grid, &depth) != 0)
        return false;
    return PlacesApart(grid, sourceRect, CProportionalVRects(sourceRect, destinationRect));
}

int16_t CPSChannelProcs::CopyChannelRectScaledPart(const PSChannelPortsSuite3* suite,
                                                   CNewDataController* controller, PIChannelPort source,
                                                   PIChannelPort destination, const VRect& sourceRect,
                                                   const VRect& destinationRect, int32_t rowsTop,
                                                   int32_t rowsBottom, bool* parted,
                                                   CPSLocalChannelProcs* provider)
{
    // This stays false if the copy fails before the places are compared. The caller therefore has
    // to look at the status first: false with 0 means overlapping places, false with another
    // status means a failure.
    bool apart = false;
    const std::array<int32_t, 2> rows{rowsTop, rowsBottom};
    const int16_t status = CopyScaled(suite, controller, source, destination, sourceRect, destinationRect,
                                      &rows, &apart, provider);
    if (parted)
        *parted = apart;
    return status;
}

int16_t CPSChannelProcs::FillChannelRect(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                         PIChannelPort channel, uint8_t value, const VRect& rect,
                                         CPSLocalChannelProcs* provider)
{
    HostTileGrid grid({}, {});
    int32_t depth = 0;
    if (const int16_t status = Prepare(suite, true, channel, channel, &grid, &depth))
        return status;
    return Operate(controller, provider, rect, [&](OperationBuffers& buffers) -> int16_t {
        ChannelBuffer& b = buffers.Take(0, grid.TileBounds(), depth);
        // The buffer is filled once, ahead of the walk, as writing does not alter it and every
        // tile takes the same bytes. The value is repeated per byte, so 0x80 becomes the sample
        // 0x8080 in a 16-bit channel.
        b.buffer->Fill(value);
        return grid.Walk(rect, [&](const VRect& tile) { return Write(suite, channel, tile, b); });
    });
}

int16_t CPSChannelProcs::ChecksumChannelRect(const PSChannelPortsSuite3* suite,
                                             CNewDataController* controller, PIChannelPort channel,
                                             const VRect& rect, int32_t* checksum,
                                             CPSLocalChannelProcs* provider)
{
    // Cleared first, so that a return from Prepare or an empty rectangle leaves 0 and not the
    // caller's old value.
    if (checksum)
        *checksum = 0;
    HostTileGrid grid({}, {});
    int32_t depth = 0;
    if (const int16_t status = Prepare(suite, false, nullptr, channel, &grid, &depth))
        return status;
    // The checksum lives outside the operation, so the value reached is still there after the
    // buffers are gone or the walk has stopped early.
    NChecksum crc(NChecksum::kCRC32);
    const int16_t result = Operate(controller, provider, rect, [&](OperationBuffers& buffers) -> int16_t {
        ChannelBuffer& b = buffers.Take(0, grid.TileBounds(), depth);
        const int32_t rowBytes = b.buffer->GetRowBytes();
        return grid.Walk(rect, [&](const VRect& tile) {
            const int16_t status = Read(suite, channel, tile, b);
            // Only the tile's own samples count: at 16 bits a tile 100 wide gives 200 bytes a row,
            // even when the buffer's rows are longer. Row padding, or leftovers beside a narrow
            // edge tile, would otherwise change the result.
            const auto length = static_cast<int32_t>(CTileBuffer::RowBytesFor(tile.right - tile.left, depth));
            // The CRC depends on the order of the bytes, and that order follows the tiles. The
            // same pixels on a grid of another tile size generally give another value, so compare
            // checksums of like grids only.
            for (int32_t r = 0; r < tile.bottom - tile.top; ++r)
                crc.Update(reinterpret_cast<const char*>(b.data) + int64_t(r) * rowBytes, length);
            return status;
        });
    });
    if (checksum)
        *checksum = static_cast<int32_t>(crc.GetValue());
    return result;
}
