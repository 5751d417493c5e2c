#include "framework/host/tiles/LayerTransferWalk.h"

#include "framework/filters/StripRunners.h"
#include "framework/host/ports/SuiteStatus.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/HostTileGrid.h"
#include "libs/utilities/NException.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kMemoryFull = -108;

// One suite call per channel of the pair, channel k from or into plane k at rect,
// stopping at the first failure; the rectangle's top-left goes to the buffer's pixel
// at (row, column) = offset.
template <class Call>
int16_t EachChannel(LayerTransferWalk::Pair& pair, const VRect& at, const Call& call, VPoint offset = {0, 0})
{
    const int32_t planeBytes = pair.buffer->GetPlaneBytes();
    const int64_t start =
        int64_t(offset.v) * pair.buffer->GetRowBytes() + int64_t(offset.h) * pair.buffer->GetColBytes();
    for (int32_t k = 0; k < pair.count; ++k) {
        VRect rect = at;
        pair.descriptor.data = pair.memory + start + int64_t(k) * planeBytes;
        if (const int16_t status =
                SuiteStatus(call(pair.hostPorts[static_cast<size_t>(k)], &rect, &pair.descriptor)))
            return status;
    }
    return 0;
}

} // namespace

LayerTransferWalk::LayerTransferWalk(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                     bool descriptorByLayout)
    : m_suite(suite), m_controller(controller), m_descriptorByLayout(descriptorByLayout)
{
}

LayerTransferWalk::~LayerTransferWalk()
{
    for (int32_t i = 0; i < m_pairCount; ++i)
        ReleaseBuffer(i);
    for (Pairs& lane : m_lanes)
        for (int32_t i = 0; i < m_pairCount; ++i)
            ReleaseBufferOf(lane[static_cast<size_t>(i)]);
    m_slots.FreeAll();
}

int16_t LayerTransferWalk::AddPair(CPILayerPort& port, const ChannelSelection& selection, bool interleaved,
                                   bool read, bool written)
{
    if (m_pairCount == kMaxPairs)
        return kMemoryFull;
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
    ReleaseBufferOf(pair);
    if (CPSLayerProcs::GetRegistered()) {
        if (CPSLayerProcs::AcquireTileBuffer(&pair.buffer, bounds, depth, planes, interleaved) != 0 ||
            !pair.buffer)
            throw NException("no tile buffer for a layer transfer", kMemoryFull);
        pair.pooled = true;
    } else {
        pair.pooled = false;
        pair.buffer = CPSLayerProcs::EnsureSlotBuffer(m_slots, static_cast<CPSLayerProcs::StaticSlot>(slot),
                                                      m_controller, bounds, depth, planes, interleaved);
    }
    pair.memory = pair.buffer->Lock();
    if (!pair.memory)
        throw NException("a tile buffer without memory", kMemoryFull);
    Describe(pair);
}

void LayerTransferWalk::ShareBuffer(int32_t index, int32_t owner)
{
    Pair& pair = (*this)[index];
    const Pair& from = (*this)[owner];
    ReleaseBuffer(index);
    pair.sharing = true;
    pair.buffer = from.buffer;
    pair.memory = from.memory;
    Describe(pair);
}

void LayerTransferWalk::ReleaseBuffer(int32_t index)
{
    ReleaseBufferOf((*this)[index]);
}

void LayerTransferWalk::ReleaseBufferOf(Pair& pair)
{
    if (pair.sharing) {
        pair.sharing = false;
    } else if (pair.buffer) {
        if (pair.memory)
            pair.buffer->Unlock();
        if (pair.pooled)
            CPSLayerProcs::ReleaseTileBuffer(pair.buffer);
    }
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
    image.LastChannel = static_cast<int16_t>(pair.count - 1);
    image.ColumnStep = buffer.GetColBytes();
    image.RowStep = buffer.GetRowBytes();
    image.PlaneStep = buffer.GetPlaneBytes();
    for (int16_t k = 0; k < CPILayerPort::kMaxChannels; ++k)
        image.ChannelTable[k] = k;
    image.Data = pair.memory;
    image.Mask = nullptr;
    image.Depth = static_cast<int16_t>(buffer.GetDepth());
    if (pair.transparencyAt >= 0) {
        pair.mask = TImageMask{0, pair.memory + int64_t(buffer.GetPlaneBytes()) * pair.transparencyAt,
                               buffer.GetRowBytes(), buffer.GetColBytes(), 0};
        image.Mask = &pair.mask;
    }
    PixelMemoryDesc& d = pair.descriptor;
    d.data = pair.memory;
    d.rowBits = TileMemory::CheckedBytes(int64_t(buffer.GetRowBytes()) * 8);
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
        [this](PIChannelPort port, VRect* at, const PixelMemoryDesc* memory) {
            return m_suite->ReadPixelsFromLevel(port, 0, at, memory);
        },
        offset);
}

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

int16_t LayerTransferWalk::Run(const VRect& area, bool moveBounds, const Operation& operate,
                               const std::function<void()>& afterReads)
{
    if (!m_suite || m_pairCount == 0)
        return kMemoryFull;
    const HostTileGrid grid = GridOf(0);
    if (!grid.IsValid())
        return kMemoryFull;
    if (VRectIsEmpty(area))
        return 0;
    for (int32_t i = 0; i < m_pairCount; ++i) {
        const Pair& pair = (*this)[i];
        TakeBuffer(i, grid.TileBounds(), pair.depth, pair.count, pair.interleaved);
    }
    return grid.Walk(area, [&](const VRect& tile) -> int16_t {
        for (int32_t i = 0; i < m_pairCount; ++i)
            if ((*this)[i].read)
                if (const int16_t status = ReadAt(i, ShiftedRect(tile, (*this)[i].shift)))
                    return status;
        if (afterReads)
            afterReads();
        if (moveBounds)
            for (int32_t i = 0; i < m_pairCount; ++i)
                TileMemory::MoveBoundsTo((*this)[i].image.Bounds, tile.left, tile.top);
        if (const int16_t status = operate(TileArea(tile)))
            return status;
        for (int32_t i = 0; i < m_pairCount; ++i)
            if ((*this)[i].written)
                if (const int16_t status = WriteAt(i, ShiftedRect(tile, (*this)[i].shift)))
                    return status;
        return 0;
    });
}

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
        if (pair.shift.v != 0 || pair.shift.h != 0 || (pair.written && !pair.read))
            return false;
    }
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
        return kMemoryFull;
    const HostTileGrid grid = GridOf(0);
    const int32_t lanes = std::min(StripWorkerCount(), kMaxStripWorkers);
    if (!Laned(grid, area, allowed, lanes))
        return Run(area, moveBounds,
                   [&](const VRect& tileArea) { return operate(ImagesOf(m_pairs), tileArea); });
    m_lanes.assign(static_cast<size_t>(lanes - 1), Pairs{});
    for (int32_t lane = 0; lane < lanes; ++lane) {
        Pairs& pairs = Lane(lane);
        for (int32_t i = 0; i < m_pairCount; ++i) {
            Pair& pair = pairs[static_cast<size_t>(i)];
            if (lane > 0) {
                pair = m_pairs[static_cast<size_t>(i)];
                pair.buffer = nullptr;
                pair.memory = nullptr;
                pair.pooled = false;
                pair.sharing = false;
            }
            TakeBufferOf(pair, i, grid.TileBounds(), pair.depth, pair.count, pair.interleaved);
        }
    }
    std::vector<VRect> batch;
    batch.reserve(static_cast<size_t>(lanes));
    const int16_t status = grid.Walk(area, [&](const VRect& tile) -> int16_t {
        batch.push_back(tile);
        if (batch.size() < static_cast<size_t>(lanes))
            return 0;
        const int16_t result = RunBatch(batch, moveBounds, operate);
        batch.clear();
        return result;
    });
    if (status != 0 || batch.empty())
        return status;
    return RunBatch(batch, moveBounds, operate);
}

int16_t LayerTransferWalk::RunBatch(const std::vector<VRect>& tiles, bool moveBounds,
                                    const LaneOperation& operate)
{
    // Reads in walk order; a failing read ends the batch before its tile, as in Run.
    int16_t readFailure = 0;
    int32_t read = 0;
    for (; read < static_cast<int32_t>(tiles.size()) && readFailure == 0; ++read) {
        Pairs& pairs = Lane(read);
        const VRect& tile = tiles[static_cast<size_t>(read)];
        for (int32_t i = 0; i < m_pairCount && readFailure == 0; ++i) {
            Pair& pair = pairs[static_cast<size_t>(i)];
            if (pair.read)
                readFailure = ReadPair(pair, ShiftedRect(tile, pair.shift));
        }
        if (readFailure != 0)
            break;
        if (moveBounds)
            for (int32_t i = 0; i < m_pairCount; ++i)
                TileMemory::MoveBoundsTo(pairs[static_cast<size_t>(i)].image.Bounds, tile.left, tile.top);
    }
    // The operations of the tiles read; a tile whose operation failed or threw is
    // neither finished nor written, and neither is any after it.
    std::vector<uint8_t> finished(static_cast<size_t>(read), 0);
    const int16_t operated = RunTasksAtOnce(read, [&](int32_t lane) -> int16_t {
        const int16_t result = operate(ImagesOf(Lane(lane)), TileArea(tiles[static_cast<size_t>(lane)]));
        finished[static_cast<size_t>(lane)] = result == 0 ? 1 : 0;
        return result;
    });
    for (int32_t lane = 0; lane < read; ++lane) {
        if (!finished[static_cast<size_t>(lane)])
            return operated != 0 ? operated : int16_t{-1};
        Pairs& pairs = Lane(lane);
        for (int32_t i = 0; i < m_pairCount; ++i) {
            Pair& pair = pairs[static_cast<size_t>(i)];
            if (pair.written)
                if (const int16_t status =
                        WritePair(pair, ShiftedRect(tiles[static_cast<size_t>(lane)], pair.shift)))
                    return status;
        }
    }
    return readFailure;
}
