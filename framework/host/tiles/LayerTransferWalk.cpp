/*
 * Carries pixels tile by tile between host channel ports and tile buffers, with a caller's
 * operation in between. Pairs are added and positioned first; Run or RunInLanes then takes buffers
 * of one tile, and for each tile reads, operates and writes. A pair holds its ports, its locked
 * buffer and the two descriptions of that memory, one for the operation and one for the suite. In
 * lanes, each lane works on its own set of pairs, and TileOrder holds back a tile's writes until
 * the tiles before it have been operated on.
 */
#include "framework/host/tiles/LayerTransferWalk.h"

#include "framework/filters/StripRunners.h"
#include "framework/host/ports/SuiteStatus.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/HostTileGrid.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>

namespace {

// One suite call per channel of the pair, channel k from or into plane k at rect,
// stopping at the first failure; the rectangle's top-left goes to the buffer's pixel
// at (row, column) = offset.
template <class Call>
int16_t EachChannel(LayerTransferWalk::Pair& pair, const VRect& at, const Call& call, VPoint offset = {0, 0})
{
    // With rows of 60 bytes, columns of 6 and planes of 2, offset (2, 3) starts at 2 x 60 + 3 x 6
    // = 138, and channel 1 at 140.
    const int32_t planeBytes = pair.buffer->GetPlaneBytes();
    const int64_t start =
        int64_t(offset.v) * pair.buffer->GetRowBytes() + int64_t(offset.h) * pair.buffer->GetColBytes();
    for (int32_t k = 0; k < pair.count; ++k) {
        // A fresh copy for each channel, because the suite takes the rectangle by a pointer
        // through which it could change it.
        VRect rect = at;
        // The pair's own descriptor is rewritten for each channel, so two threads must not
        // transfer through the same pair at once.
        pair.descriptor.data = pair.memory + start + int64_t(k) * planeBytes;
        if (const int16_t status =
                SuiteStatus(call(pair.hostPorts[static_cast<size_t>(k)], &rect, &pair.descriptor)))
            return status;
    }
    return 0;
}

// A channel the port holds no storage for (one left out of its view's selection, such
// as a disabled item's plane) reads as white, so that a read of a whole list still finds
// each channel at its own plane: the largest integer sample, or 1.0 at 32 bits.
void FillBlank(const VRect& rect, const PixelMemoryDesc& memory)
{
    const int64_t rows = int64_t(rect.bottom) - rect.top;
    const int64_t columns = int64_t(rect.right) - rect.left;
    const int64_t rowBytes = memory.rowBits / 8;
    const int64_t columnBytes = memory.colBits / 8;
    const size_t sampleBytes = static_cast<size_t>(memory.depth / 8);
    // All bits set is 255 at 8 bits and 65535 at 16; only the float case needs other bytes.
    uint8_t white[4] = {0xFF, 0xFF, 0xFF, 0xFF};
    if (memory.depth == 32) {
        const float one = 1.0f;
        std::memcpy(white, &one, sizeof one);
    }
    auto* base = static_cast<uint8_t*>(memory.data);
    for (int64_t y = 0; y < rows; ++y) {
        uint8_t* row = base + y * rowBytes;
        // Columns advance by colBits, so where that spans a whole pixel, the samples of the other
        // channels in between keep their values.
        for (int64_t x = 0; x < columns; ++x)
            std::memcpy(row + x * columnBytes, white, sampleBytes);
    }
}

} // namespace

LayerTransferWalk::LayerTransferWalk(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                     bool descriptorByLayout)
    : m_suite(suite), m_controller(controller), m_descriptorByLayout(descriptorByLayout)
{
}

LayerTransferWalk::~LayerTransferWalk()
{
    // Buffers are unlocked and returned before the slots are freed, since a buffer that is not
    // pooled belongs to m_slots and must still exist when it is unlocked.
    for (int32_t i = 0; i < m_pairCount; ++i)
        ReleaseBuffer(i);
    for (Pairs& lane : m_lanes)
        for (int32_t i = 0; i < m_pairCount; ++i)
            ReleaseBufferOf(lane[static_cast<size_t>(i)]);
    m_slots.FreeAll();
}

// A pair's index is its place in the order of adding. The first pair has a special part: Run and
// RunInLanes cut the area by its port's tile grid.
int16_t LayerTransferWalk::AddPair(CPILayerPort& port, const ChannelSelection& selection, bool interleaved,
                                   bool read, bool written)
{
    if (m_pairCount == kMaxPairs)
        return psapi::kPSMemFullErr;
    Pair& pair = m_pairs[static_cast<size_t>(m_pairCount++)];
    pair.port = &port;
    pair.interleaved = interleaved;
    pair.read = read;
    pair.written = written;
    if (const int16_t status = port.CollectHostPorts(selection, pair.hostPorts.data(), kMaxHostPorts,
                                                     &pair.count, &pair.transparencyAt))
        return status;
    pair.depth = port.GetDepth();
    return 0;
}

// The shift takes the area's top-left to (v, h). With area.top = 100 and v = 20 it is -80, so a
// tile that starts at row 164 is transferred at row 84.
void LayerTransferWalk::SetPosition(int32_t pair, const VRect& area, int32_t h, int32_t v)
{
    (*this)[pair].shift = VPoint{v - area.top, h - area.left};
}

HostTileGrid LayerTransferWalk::GridOf(int32_t pair) const
{
    VPoint origin{}, size{};
    m_pairs[static_cast<size_t>(pair)].port->GetTileGrid(&origin, &size);
    return HostTileGrid(origin, size);
}

void LayerTransferWalk::TakeBuffer(int32_t index, const VRect& bounds, int32_t depth, int32_t planes,
                                   bool interleaved)
{
    TakeBufferOf((*this)[index], index, bounds, depth, planes, interleaved);
}

void LayerTransferWalk::TakeBufferOf(Pair& pair, int32_t slot, const VRect& bounds, int32_t depth,
                                     int32_t planes, bool interleaved)
{
    // Whatever the pair held goes back first, so taking again leaves no lock or pool entry behind.
    ReleaseBufferOf(pair);
    // With a registered service, each take gets its own pooled buffer. Without one, the buffer
    // comes from the slot with the pair's index, which two lanes would have to share; Laned
    // therefore asks for the service.
    if (CPSLayerProcs::GetRegistered()) {
        if (CPSLayerProcs::AcquireTileBuffer(&pair.buffer, bounds, depth, planes, interleaved) != 0 ||
            !pair.buffer)
            throw NException("no tile buffer for a layer transfer", psapi::kPSMemFullErr);
        pair.pooled = true;
    } else {
        pair.pooled = false;
        pair.buffer = CPSLayerProcs::EnsureSlotBuffer(m_slots, static_cast<CPSLayerProcs::StaticSlot>(slot),
                                                      m_controller, bounds, depth, planes, interleaved);
    }
    // The pair keeps this one lock for as long as it holds the buffer. If no memory comes back,
    // memory stays null and ReleaseBufferOf returns the buffer without unlocking it.
    pair.memory = pair.buffer->Lock();
    if (!pair.memory)
        throw NException("a tile buffer without memory", psapi::kPSMemFullErr);
    Describe(pair);
}

void LayerTransferWalk::ShareBuffer(int32_t index, int32_t owner)
{
    ShareBufferOf((*this)[index], (*this)[owner]);
}

// Borrows the owner's buffer and lock without counting either, so the owner must already have its
// buffer and keep it while the sharer is in use. The description is still the pair's own, with its
// own channel count and transparency plane.
void LayerTransferWalk::ShareBufferOf(Pair& pair, const Pair& owner)
{
    ReleaseBufferOf(pair);
    pair.sharing = true;
    pair.buffer = owner.buffer;
    pair.memory = owner.memory;
    Describe(pair);
}

void LayerTransferWalk::TakeBuffers(Pairs& pairs, const VRect& bounds)
{
    // Owners come first, because sharers copy the owner's pointers in the second loop. sharesWith
    // must therefore name a pair that does not share itself.
    for (int32_t i = 0; i < m_pairCount; ++i) {
        Pair& pair = pairs[static_cast<size_t>(i)];
        if (pair.sharesWith >= 0)
            continue;
        int32_t planes = pair.count;
        // A pair that is neither read nor written from memory gets no buffer, unless another pair
        // shares it. The target of a host copy is such a pair.
        bool used = pair.read || (pair.written && pair.copiedFrom < 0);
        for (int32_t j = 0; j < m_pairCount; ++j)
            if (pairs[static_cast<size_t>(j)].sharesWith == i) {
                // The buffer must hold the largest of its users: an owner with 3 channels and a
                // sharer with 4 get 4 planes.
                planes = std::max(planes, pairs[static_cast<size_t>(j)].count);
                used = true;
            }
        if (used)
            TakeBufferOf(pair, i, bounds, pair.depth, planes, pair.interleaved);
    }
    for (int32_t i = 0; i < m_pairCount; ++i) {
        Pair& pair = pairs[static_cast<size_t>(i)];
        if (pair.sharesWith >= 0)
            ShareBufferOf(pair, pairs[static_cast<size_t>(pair.sharesWith)]);
    }
}

// Describes the layout a buffer of these bounds would have without taking one, so Data and Mask
// stay null. A pair without channels is measured as one plane, yet reports LastChannel -1.
TImageRect LayerTransferWalk::LayoutOf(int32_t index, const VRect& bounds) const
{
    const Pair& pair = m_pairs[static_cast<size_t>(index)];
    const CTileBufferPlus::Geometry geometry =
        CTileBufferPlus::Compute(bounds, pair.depth, std::max(pair.count, 1), pair.interleaved);
    TImageRect image{};
    image.Kind = 3;
    image.Bounds = bounds;
    image.FirstChannel = 0;
    image.LastChannel = static_cast<int16_t>(pair.count - 1);
    image.ColumnStep = geometry.colBytes;
    image.RowStep = geometry.rowBytes;
    image.PlaneStep = geometry.planeBytes;
    for (int16_t k = 0; k < CPILayerPort::kMaxChannels; ++k)
        image.ChannelTable[k] = k;
    image.Depth = static_cast<int16_t>(pair.depth);
    return image;
}

// Channel k is copied to channel k, so the source needs at least as many channels as the
// destination. Both sides need a port for each one, since a direct copy has no buffer in which a
// missing channel could be filled with white.
bool LayerTransferWalk::HostCopies(int32_t from, int32_t to) const
{
    const Pair& x = m_pairs[static_cast<size_t>(from)];
    const Pair& y = m_pairs[static_cast<size_t>(to)];
    if (!m_suite || !m_suite->CopyPixels || x.depth != y.depth || y.count > x.count)
        return false;
    for (int32_t k = 0; k < y.count; ++k)
        if (!x.hostPorts[static_cast<size_t>(k)] || !y.hostPorts[static_cast<size_t>(k)])
            return false;
    return true;
}

// Call before the buffers are taken: clearing the reads is what spares both pairs a buffer they do
// not otherwise need. Setting copiedFrom makes WriteTile copy from port to port, and covered lets
// the pair pass the written-pair test in Laned.
void LayerTransferWalk::CopyThroughHost(int32_t from, int32_t to)
{
    Pair& source = (*this)[from];
    Pair& destination = (*this)[to];
    source.read = false;
    destination.read = false;
    destination.covered = true;
    destination.copiedFrom = from;
}

bool LayerTransferWalk::SameLayout(int32_t a, int32_t b) const
{
    const Pair& x = m_pairs[static_cast<size_t>(a)];
    const Pair& y = m_pairs[static_cast<size_t>(b)];
    return x.depth == y.depth && x.count == y.count && x.transparencyAt == y.transparencyAt &&
           x.interleaved == y.interleaved;
}

void LayerTransferWalk::ReleaseBuffer(int32_t index)
{
    ReleaseBufferOf((*this)[index]);
}

void LayerTransferWalk::ReleaseBufferOf(Pair& pair)
{
    // A sharer only forgets its pointers and never touches the buffer, so it may be released
    // before or after its owner.
    if (pair.sharing) {
        pair.sharing = false;
    } else if (pair.buffer) {
        if (pair.memory)
            pair.buffer->Unlock();
        // A buffer that is not pooled stays in its slot, where a later take can find it again.
        if (pair.pooled)
            CPSLayerProcs::ReleaseTileBuffer(pair.buffer);
    }
    // Cleared so that a second release does nothing.
    pair.buffer = nullptr;
    pair.memory = nullptr;
    pair.pooled = false;
}

void LayerTransferWalk::Describe(Pair& pair)
{
    const CTileBufferPlus& buffer = *pair.buffer;
    TImageRect& image = pair.image;
    std::memset(&image, 0, sizeof image);
    image.Kind = 3;
    buffer.GetBounds(&image.Bounds);
    image.FirstChannel = 0;
    // Counts the pair's channels, not the buffer's planes, which can be more when the buffer is
    // shared.
    image.LastChannel = static_cast<int16_t>(pair.count - 1);
    image.ColumnStep = buffer.GetColBytes();
    image.RowStep = buffer.GetRowBytes();
    image.PlaneStep = buffer.GetPlaneBytes();
    for (int16_t k = 0; k < CPILayerPort::kMaxChannels; ++k)
        image.ChannelTable[k] = k;
    image.Data = pair.memory;
    image.Mask = nullptr;
    image.Depth = static_cast<int16_t>(buffer.GetDepth());
    // The mask is the transparency plane inside the same memory. image.Mask points into this very
    // Pair, so a copied Pair must be described again before its image is used.
    if (pair.transparencyAt >= 0) {
        pair.mask = TImageMask{0, pair.memory + int64_t(buffer.GetPlaneBytes()) * pair.transparencyAt,
                               buffer.GetRowBytes(), buffer.GetColBytes(), 0};
        image.Mask = &pair.mask;
    }
    PixelMemoryDesc& d = pair.descriptor;
    d.data = pair.memory;
    // Multiplied in 64 bits and checked, since a row length in bytes can fit 32 bits while its
    // length in bits does not.
    d.rowBits = TileMemory::CheckedBytes(int64_t(buffer.GetRowBytes()) * 8);
    // For three interleaved 8-bit channels this is 24 bits by layout, or 8 when the step is given
    // as the sample depth.
    d.colBits = m_descriptorByLayout ? buffer.GetColBytes() * 8 : buffer.GetDepth();
    d.bitOffset = 0;
    d.depth = buffer.GetDepth();
}

int16_t LayerTransferWalk::ReadAt(int32_t index, const VRect& rect, VPoint offset)
{
    return ReadPair((*this)[index], rect, offset);
}

int16_t LayerTransferWalk::ReadPair(Pair& pair, const VRect& rect, VPoint offset)
{
    return EachChannel(
        pair, rect,
        [this](PIChannelPort port, VRect* at, const PixelMemoryDesc* memory) -> SPErr {
            // A null port counts as a successful read, so the loop goes on to the channels after
            // it.
            if (!port) {
                FillBlank(*at, *memory);
                return 0;
            }
            return m_suite->ReadPixelsFromLevel(port, 0, at, memory);
        },
        offset);
}

// The suite scales source onto mapped while reading, and the result starts at the buffer's first
// pixel.
int16_t LayerTransferWalk::ReadScaledAt(int32_t index, const VRect& source, const VRect& mapped)
{
    return EachChannel(
        (*this)[index], mapped,
        [this, &source, &mapped](PIChannelPort port, VRect* at, const PixelMemoryDesc* memory) {
            PSScaling scaling{source, mapped};
            return m_suite->ReadScaledPixels(port, at, &scaling, memory);
        });
}

int16_t LayerTransferWalk::WriteAt(int32_t index, const VRect& rect)
{
    return WritePair((*this)[index], rect);
}

int16_t LayerTransferWalk::WritePair(Pair& pair, const VRect& rect)
{
    return EachChannel(pair, rect, [this](PIChannelPort port, VRect* at, const PixelMemoryDesc* memory) {
        return m_suite->WritePixelsToBaseLevel(port, at, memory);
    });
}

int16_t LayerTransferWalk::WriteTile(Pairs& pairs, int32_t index, const VRect& tile)
{
    Pair& pair = pairs[static_cast<size_t>(index)];
    if (pair.copiedFrom < 0)
        return WritePair(pair, ShiftedRect(tile, pair.shift));
    // The host copies directly between the ports, so nothing the operation leaves in a buffer
    // reaches this pair. Each side applies its own shift: with shifts of 0 and 10 rows, a tile at
    // row 64 is copied to row 74.
    const Pair& from = pairs[static_cast<size_t>(pair.copiedFrom)];
    const VRect source = ShiftedRect(tile, from.shift), destination = ShiftedRect(tile, pair.shift);
    for (int32_t k = 0; k < pair.count; ++k) {
        VRect in = source, out = destination;
        if (const int16_t status = SuiteStatus(m_suite->CopyPixels(
                from.hostPorts[static_cast<size_t>(k)], &in, pair.hostPorts[static_cast<size_t>(k)], &out)))
            return status;
    }
    return 0;
}

int16_t LayerTransferWalk::Run(const VRect& area, bool moveBounds, const Operation& operate,
                               const std::function<void()>& afterReads)
{
    if (!m_suite || m_pairCount == 0)
        return psapi::kPSMemFullErr;
    const HostTileGrid grid = GridOf(0);
    if (!grid.IsValid())
        return psapi::kPSMemFullErr;
    // An empty area succeeds, but only after the suite, the pairs and the grid have been checked.
    if (VRectIsEmpty(area))
        return 0;
    // One tile-sized buffer per pair serves the whole walk; a tile clipped by the area's edge
    // fills only its top-left part.
    TakeBuffers(m_pairs, grid.TileBounds());
    return grid.Walk(area, [&](const VRect& tile) -> int16_t {
        // All reads come before the operation and all writes after it, so the operation sees each
        // input as it was before this tile was written. A non-zero code ends the walk, and tiles
        // written before it stay written.
        for (int32_t i = 0; i < m_pairCount; ++i)
            if ((*this)[i].read)
                if (const int16_t status = ReadAt(i, ShiftedRect(tile, (*this)[i].shift)))
                    return status;
        if (afterReads)
            afterReads();
        // Only the image's bounds move, to the tile's unshifted place and with their full tile
        // size. The operation's own rectangle still starts at (0, 0).
        if (moveBounds)
            for (int32_t i = 0; i < m_pairCount; ++i)
                TileMemory::MoveBoundsTo((*this)[i].image.Bounds, tile.left, tile.top);
        if (const int16_t status = operate(TileArea(tile)))
            return status;
        for (int32_t i = 0; i < m_pairCount; ++i)
            if ((*this)[i].written)
                if (const int16_t status = WriteTile(m_pairs, i, tile))
                    return status;
        return 0;
    });
}

// The pointers lead into pairs, so they hold only while that set stays where it is.
LayerTransferWalk::Images LayerTransferWalk::ImagesOf(Pairs& pairs) const
{
    Images images{};
    for (int32_t i = 0; i < m_pairCount; ++i)
        images[static_cast<size_t>(i)] = &pairs[static_cast<size_t>(i)].image;
    return images;
}

bool LayerTransferWalk::Laned(const HostTileGrid& grid, const VRect& area, bool allowed, int32_t lanes) const
{
    if (!allowed || lanes < 2 || !CPSLayerProcs::GetRegistered() || !grid.IsValid() || VRectIsEmpty(area))
        return false;
    for (int32_t i = 0; i < m_pairCount; ++i) {
        const Pair& pair = m_pairs[static_cast<size_t>(i)];
        // A shifted transfer can fall on the cells of another tile, which would tie the result to
        // the order of the lanes. A pair written without being read or covered could carry samples
        // over from its buffer's previous tile, and with a buffer per lane that is a different
        // tile than in Run.
        if (pair.shift.v != 0 || pair.shift.h != 0 || (pair.written && !pair.read && !pair.covered))
            return false;
    }
    // Computed in 64 bits, as the product of two 32-bit sides can overflow; smaller areas stay
    // with Run.
    if ((int64_t{area.bottom} - area.top) * (int64_t{area.right} - area.left) < kMinimumLanePixels)
        return false;
    VRect first{};
    // One tile holds the whole area when the first tile is the area.
    return grid.First(area, first) && (first.top != area.top || first.left != area.left ||
                                       first.bottom != area.bottom || first.right != area.right);
}

int16_t LayerTransferWalk::RunInLanes(const VRect& area, bool moveBounds, bool allowed,
                                      const LaneOperation& operate)
{
    if (!m_suite || m_pairCount == 0)
        return psapi::kPSMemFullErr;
    const HostTileGrid grid = GridOf(0);
    const int32_t lanes = StripWorkerCount();
    // The fallback passes the images of m_pairs, so the same operation works with and without
    // lanes.
    if (!Laned(grid, area, allowed, lanes))
        return Run(area, moveBounds,
                   [&](const VRect& tileArea) { return operate(ImagesOf(m_pairs), tileArea); });
    m_lanes.assign(static_cast<size_t>(lanes - 1), Pairs{});
    for (int32_t lane = 0; lane < lanes; ++lane) {
        Pairs& pairs = Lane(lane);
        if (lane > 0)
            for (int32_t i = 0; i < m_pairCount; ++i) {
                Pair& pair = pairs[static_cast<size_t>(i)];
                // The copy brings over ports, flags and shifts, but also the buffer fields. These
                // are cleared because TakeBufferOf releases first, and would otherwise unlock and
                // return a buffer that belongs to the set copied from.
                pair = m_pairs[static_cast<size_t>(i)];
                pair.buffer = nullptr;
                pair.memory = nullptr;
                pair.pooled = false;
                pair.sharing = false;
            }
        // Buffers are taken for all lanes before any tile starts, so running out of memory throws
        // here, with nothing written yet.
        TakeBuffers(pairs, grid.TileBounds());
    }
    return RunLanes(grid, area, lanes, moveBounds, operate);
}

namespace {

// Where the tiles of a laned walk stand. A tile may be written once it and every tile
// before it have been read and operated on; the first failure (in walk order) stops
// every tile after it that has not got that far. Lock-free: a lane waits only when a
// tile before its own is still being operated on.
class TileOrder
{
public:
    explicit TileOrder(int32_t tiles)
        : m_count(tiles), m_done(new std::atomic<uint8_t>[static_cast<size_t>(tiles)]),
          m_codes(static_cast<size_t>(tiles), 0)
    {
        // Relaxed is enough, as no other thread has the object yet.
        for (int32_t i = 0; i < tiles; ++i)
            m_done[static_cast<size_t>(i)].store(0, std::memory_order_relaxed);
    }

    // The next tile to take, or -1 when none is left or a failure came before it.
    int32_t Take()
    {
        // Indexes go out once each and in rising order, so all tiles before a failed one have
        // already been taken. Once tile 5 has failed, tile 7 is refused.
        const int32_t tile = m_next.fetch_add(1);
        if (tile >= m_count || tile > m_failed.load())
            return -1;
        return tile;
    }

    // The tile's operation finished without failure; answers once every tile before it
    // has too (true: write it) or a failure before it is known (false).
    bool Operated(int32_t tile)
    {
        // Set before the frontier is looked at, so a tile finished early is not missed. If tile 3
        // is done while tile 2 still runs, the lane that finishes 2 moves the frontier from 2 to
        // 4.
        m_done[static_cast<size_t>(tile)].store(1);
        // Any lane moves the frontier over the tiles that are done.
        bool moved = false;
        for (int32_t at = m_frontier.load(); at < m_count && m_done[static_cast<size_t>(at)].load();
             at = m_frontier.load())
            moved = m_frontier.compare_exchange_strong(at, at + 1) || moved;
        if (moved)
            Signal();
        for (;;) {
            // Read before the two tests: if the frontier or the failure changes after them,
            // m_signal no longer equals seen and wait returns at once. Read later, that wake-up
            // could be lost.
            const uint32_t seen = m_signal.load();
            // A failed operation never marks its tile done, so the frontier stops there. This test
            // is what releases the lanes waiting behind it.
            if (m_failed.load() < tile)
                return false;
            // The failure is loaded again because an earlier tile may have passed the frontier and
            // then failed in its write.
            if (m_frontier.load() > tile)
                return m_failed.load() > tile;
            m_signal.wait(seen);
        }
    }

    // The tile failed with code (its read, operation or write).
    void Failed(int32_t tile, int16_t code)
    {
        // The code is stored before the tile is published in m_failed, so whoever finds the index
        // there also finds its code.
        m_codes[static_cast<size_t>(tile)] = code;
        // Keeps the smallest failing index. Failures at 7, 3 and 5, in that order, leave 3; a
        // failed exchange reloads the value and the comparison is made again.
        for (int32_t failed = m_failed.load();
             tile < failed && !m_failed.compare_exchange_weak(failed, tile);) {
        }
        Signal();
    }

    // The code of the first failing tile, or 0; once every lane has finished.
    int16_t Result() const
    {
        // Without a failure the index is still the largest int32_t, which is beyond the count and
        // gives 0.
        const int32_t failed = m_failed.load();
        return failed < m_count ? m_codes[static_cast<size_t>(failed)] : 0;
    }

private:
    void Signal()
    {
        // The number must change before the notification, since a waiting lane goes on only when
        // it sees a different value.
        m_signal.fetch_add(1);
        m_signal.notify_all();
    }

    const int32_t m_count;
    std::atomic<int32_t> m_next{0};
    std::atomic<int32_t> m_failed{std::numeric_limits<int32_t>::max()};
    std::atomic<int32_t> m_frontier{0};
    // Moves on whenever the frontier moves or a failure is known: what a waiting lane
    // waits on.
    std::atomic<uint32_t> m_signal{0};
    std::unique_ptr<std::atomic<uint8_t>[]> m_done;
    std::vector<int16_t> m_codes;
};

} // namespace

int16_t LayerTransferWalk::RunLanes(const HostTileGrid& grid, const VRect& area, int32_t lanes,
                                    bool moveBounds, const LaneOperation& operate)
{
    // Listed in walk order up front, so that lanes can pick tiles by index and "before" means the
    // same as in Run.
    std::vector<VRect> tiles;
    grid.Walk(area, [&tiles](const VRect& tile) -> int16_t {
        tiles.push_back(tile);
        return 0;
    });
    // Where another pair's host grid cuts other cells, two tiles may share a cell of the
    // host's storage, and the host takes one writer of a cell at a time.
    bool sameCells = true;
    for (int32_t i = 1; i < m_pairCount; ++i)
        sameCells = sameCells && GridOf(i).SameCells(grid);
    std::mutex turns;
    const auto transfer = [&](const auto& call) -> int16_t {
        if (sameCells)
            return call();
        // Held for one pair's transfer only, never while waiting in Operated, so a waiting lane
        // cannot block the tile it waits for.
        const std::lock_guard<std::mutex> hold(turns);
        return call();
    };
    TileOrder order(static_cast<int32_t>(tiles.size()));
    const auto runTile = [&](Pairs& pairs, int32_t index) -> int16_t {
        const VRect& tile = tiles[static_cast<size_t>(index)];
        // Reads are not ordered among tiles. Laned admits only unshifted pairs, so a tile reads
        // and writes within its own rectangle.
        for (int32_t i = 0; i < m_pairCount; ++i) {
            Pair& pair = pairs[static_cast<size_t>(i)];
            if (pair.read)
                if (const int16_t status =
                        transfer([&] { return ReadPair(pair, ShiftedRect(tile, pair.shift)); }))
                    return status;
        }
        if (moveBounds)
            for (int32_t i = 0; i < m_pairCount; ++i)
                TileMemory::MoveBoundsTo(pairs[static_cast<size_t>(i)].image.Bounds, tile.left, tile.top);
        if (const int16_t status = operate(ImagesOf(pairs), TileArea(tile)))
            return status;
        // False means an earlier tile failed. This tile's result is dropped unwritten, and 0 is
        // returned because the failure is already recorded under the other index.
        if (!order.Operated(index))
            return 0;
        // Writes of several tiles may overlap in time; what is guaranteed is that all tiles before
        // this one have been operated on. A later tile may already be written when a write here
        // fails.
        for (int32_t i = 0; i < m_pairCount; ++i) {
            Pair& pair = pairs[static_cast<size_t>(i)];
            if (pair.written)
                if (const int16_t status = transfer([&] { return WriteTile(pairs, i, tile); }))
                    return status;
        }
        return 0;
    };
    // More lanes than tiles would find nothing to take: 8 lanes and 3 tiles make 3 tasks.
    const int32_t tasks = std::min(lanes, static_cast<int32_t>(tiles.size()));
    RunTasksAtOnce(tasks, [&](int32_t lane) -> int16_t {
        Pairs& pairs = Lane(lane);
        // A failing tile must be reported to order, or lanes with later tiles would wait for it
        // without end. The lane then asks for another tile and stops when Take refuses.
        for (int32_t index = order.Take(); index >= 0; index = order.Take())
            if (const int16_t status = tvrk::AtBoundary("layer transfer tile", -1,
                                                        [&]() -> int16_t { return runTile(pairs, index); }))
                order.Failed(index, status);
        // Failures travel through order rather than the task's result, so that the first one in
        // walk order is answered, not the first in time.
        return 0;
    });
    return order.Result();
}
