/*
 * Carries one transfer between host layers and tile buffers. AddPair collects each layer's channel
 * ports, SetPosition optionally offsets a layer, and Run then goes over the tiles covering an
 * area: it reads the pairs marked for reading, calls the operation, and writes back the pairs
 * marked for writing. Buffers are taken and locked once, before the first tile, and reused for the
 * later ones. Run leaves at the first failure without cleaning up, since the destructor unlocks
 * and returns the buffers.
 */
#include "framework/host/LayerTransferWalk.h"

#include "framework/host/CPSLayerProcs.h"
#include "framework/host/HostTileGrid.h"
#include "framework/host/SuiteStatus.h"
#include "libs/utilities/NException.h"

#include <cstring>

namespace {

constexpr int16_t kMemoryFull = -108;

// One suite call per channel of the pair, channel k from or into plane k at the pair's
// rectangle of the tile, stopping at the first failure.
template <class Call> int16_t EachChannel(LayerTransferWalk::Pair& pair, const VRect& tile, const Call& call)
{
    const int32_t planeBytes = pair.buffer->GetPlaneBytes();
    for (int32_t k = 0; k < pair.count; ++k) {
        // Made afresh for each channel, because the call gets a writable pointer and may change
        // the rectangle.
        VRect rect = ShiftedRect(tile, pair.shift);
        pair.descriptor.data = pair.memory + int64_t(k) * planeBytes;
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
    // Also serves a walk that stopped halfway: a pair without a buffer is passed over, and one
    // without memory is not unlocked. Unlocking comes before the buffer goes back.
    for (int32_t i = 0; i < m_pairCount; ++i) {
        Pair& pair = m_pairs[static_cast<size_t>(i)];
        if (pair.buffer && pair.memory) {
            pair.buffer->Unlock();
            pair.memory = nullptr;
        }
        if (m_pooled && pair.buffer)
            CPSLayerProcs::ReleaseTileBuffer(pair.buffer);
        pair.buffer = nullptr;
    }
    if (m_tookSlots)
        CPSLayerProcs::FreeStaticTileBuffers();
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

void LayerTransferWalk::TakeBuffers(VPoint tileSize)
{
    const VRect bounds{0, 0, tileSize.v, tileSize.h};
    // Decided once and kept, so that the destructor returns buffers to the pool only when they
    // came from it.
    m_pooled = CPSLayerProcs::GetRegistered() != nullptr;
    for (int32_t i = 0; i < m_pairCount; ++i) {
        Pair& pair = m_pairs[static_cast<size_t>(i)];
        if (m_pooled) {
            if (CPSLayerProcs::AcquireTileBuffer(&pair.buffer, bounds, pair.depth, pair.count,
                                                 pair.interleaved) != 0 ||
                !pair.buffer)
                throw NException("no tile buffer for a layer transfer", kMemoryFull);
        } else {
            // Set before the call that may throw, so the destructor still frees slots filled for
            // earlier pairs.
            m_tookSlots = true;
            pair.buffer =
                CPSLayerProcs::EnsureStaticTileBuffer(static_cast<CPSLayerProcs::StaticSlot>(i), m_controller,
                                                      bounds, pair.depth, pair.count, pair.interleaved);
        }
        pair.memory = pair.buffer->Lock();
        if (!pair.memory)
            throw NException("a tile buffer without memory", kMemoryFull);
        Describe(pair);
    }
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
    // The mask has no memory of its own: it points at the transparency channel's plane in the same
    // buffer. A negative index means there is none.
    if (pair.transparencyAt >= 0) {
        pair.mask = TImageMask{0, pair.memory + int64_t(buffer.GetPlaneBytes()) * pair.transparencyAt,
                               buffer.GetRowBytes(), buffer.GetColBytes(), 0};
        image.Mask = &pair.mask;
    }
    PixelMemoryDesc& d = pair.descriptor;
    d.data = pair.memory;
    d.rowBits = TileMemory::CheckedBytes(int64_t(buffer.GetRowBytes()) * 8);
    // With a column step of 3 bytes at depth 8, the layout choice gives 24 bits from sample to
    // sample and the other gives 8. They agree when a channel's samples lie side by side.
    d.colBits = m_descriptorByLayout ? buffer.GetColBytes() * 8 : buffer.GetDepth();
    d.bitOffset = 0;
    d.depth = buffer.GetDepth();
}

int16_t LayerTransferWalk::Read(Pair& pair, const VRect& tile)
{
    return EachChannel(pair, tile, [this](PIChannelPort port, VRect* rect, const PixelMemoryDesc* memory) {
        return m_suite->ReadPixelsFromLevel(port, 0, rect, memory);
    });
}

int16_t LayerTransferWalk::Write(Pair& pair, const VRect& tile)
{
    return EachChannel(pair, tile, [this](PIChannelPort port, VRect* rect, const PixelMemoryDesc* memory) {
        return m_suite->WritePixelsToBaseLevel(port, rect, memory);
    });
}

int16_t LayerTransferWalk::Run(const VRect& area, bool moveBounds, const Operation& operate,
                               const std::function<void()>& afterReads)
{
    if (!m_suite || m_pairCount == 0)
        return kMemoryFull;
    VPoint origin{}, size{};
    // The first pair's layer sets the grid for all pairs; an offset pair is read at shifted tiles,
    // which need not match its own grid.
    m_pairs[0].port->GetTileGrid(&origin, &size);
    const HostTileGrid grid(origin, size);
    if (!grid.IsValid())
        return kMemoryFull;
    VRect tile{};
    // An area without tiles counts as success, and no buffer has been taken yet.
    if (!grid.First(area, tile))
        return 0;
    TakeBuffers(size);
    do {
        for (int32_t i = 0; i < m_pairCount; ++i) {
            Pair& pair = m_pairs[static_cast<size_t>(i)];
            if (pair.read)
                if (const int16_t status = Read(pair, tile))
                    return status;
        }
        if (afterReads)
            afterReads();
        if (moveBounds)
            for (int32_t i = 0; i < m_pairCount; ++i)
                TileMemory::MoveBoundsTo(m_pairs[static_cast<size_t>(i)].image.Bounds, tile.left, tile.top);
        // Writes follow only a zero status, so a failing operation leaves this tile unwritten;
        // tiles already done stay written.
        if (const int16_t status = operate(TileArea(tile)))
            return status;
        for (int32_t i = 0; i < m_pairCount; ++i) {
            Pair& pair = m_pairs[static_cast<size_t>(i)];
            if (pair.written)
                if (const int16_t status = Write(pair, tile))
                    return status;
        }
    } while (grid.Next(area, tile));
    return 0;
}
