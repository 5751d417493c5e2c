/*
 * Paints port pixels through one kept buffer. Each draw collects the host ports of the selection,
 * makes the buffer large enough, then has ReadAndDisplay read one plane per port and hand the
 * block to the display. DrawRect does this once for the whole source; DrawRectTiled and
 * DrawReadyTiles both go through DrawTiles, which repeats it along the tile grid, with or without
 * a map that filters the walk. EnsureBuffer has to run before ReadAndDisplay, which uses m_buffer
 * without a null test. The draw bodies run in Guarded so that exceptions end as a status.
 */
#include "framework/host/preview/CPILayerDrawer.h"

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/ports/SuiteStatus.h"
#include "framework/host/preview/CPIPixelDisplay.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/geometric/CBitMap2D.h"
#include "libs/geometric/CProportionalVRects.h"
#include "libs/geometric/TileGrid.h"
#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int16_t kNothingWritten = -1;
constexpr int32_t kDepth = 8;
// Seven lists of at most 56 channels each.
constexpr int32_t kPortCapacity = 392;

// Rounds up; a negative value first loses 0.99999, as the buffer sizes always have.
int32_t CeilingOf(double value)
{
    // 2.1 gives 3; -2.5 becomes -3.49999 and gives -3, while a whole -2 stays -2.
    return static_cast<int32_t>(value < 0 ? std::ceil(value - 0.99999) : std::ceil(value));
}

// Holds the buffer locked for one read.
class LockedBuffer
{
public:
    // Lock also fills image with the buffer's layout; ReadAndDisplay tests Data for null before
    // using it.
    LockedBuffer(CTileBufferPlus& buffer, TImageRect* image) : m_buffer(buffer), m_data(buffer.Lock(image)) {}
    LockedBuffer(const LockedBuffer&) = delete;
    LockedBuffer& operator=(const LockedBuffer&) = delete;
    ~LockedBuffer() { m_buffer.Unlock(); }
    uint8_t* Data() const { return m_data; }

private:
    CTileBufferPlus& m_buffer;
    uint8_t* m_data;
};

// Holds a tile map locked over a walk.
class LockedMap
{
public:
    explicit LockedMap(const CBitMap2D* map) : m_map(map)
    {
        if (m_map)
            m_map->Lock();
    }
    LockedMap(const LockedMap&) = delete;
    LockedMap& operator=(const LockedMap&) = delete;
    ~LockedMap()
    {
        if (m_map)
            m_map->Unlock();
    }

private:
    const CBitMap2D* m_map;
};

// Spreads the first sourceRows rows of rows bytes over rows rows, each destination row
// taking the source row under its centre as the host's scaled read picks it. Done from the
// bottom up: a destination row is never above its source row, so no source row is
// overwritten before its last use.
void RepeatRows(uint8_t* base, int32_t rowBytes, int32_t sourceRows, int32_t rows, size_t bytes)
{
    const auto rowAt = [&](int64_t y) { return base + y * int64_t(rowBytes); };
    for (int64_t y = int64_t(rows) - 1; y >= 0; --y) {
        // 2 rows spread over 5: rows 4, 3 and 2 take source row 1, then rows 1 and 0 take row 0,
        // so row 1 is overwritten only after its last reader. This needs rows to be at least
        // sourceRows.
        const int64_t from = (2 * y + 1) * sourceRows / (2 * int64_t(rows));
        // A row that maps to itself is already in place, and memcpy must not be given overlapping
        // memory.
        if (from != y)
            std::memcpy(rowAt(y), rowAt(from), bytes);
    }
}

template <class Body> int16_t Guarded(const Body& body)
{
    return tvrk::AtBoundary("CPILayerDrawer", psapi::kPSMemFullErr, [&]() -> int16_t { return body(); });
}

} // namespace

struct CPILayerDrawer::Channels
{
    std::array<PIChannelPort, kPortCapacity> ports{};
    int32_t count = 0;
    // Index of the mask's port and so of its plane in the buffer; -1 means there is no mask.
    int32_t maskAt = -1;
};

CPILayerDrawer::CPILayerDrawer(const PSChannelPortsSuite3* suite, CPIPixelDisplay* display,
                               CNewDataController* controller)
    : m_suite(suite), m_display(display), m_controller(controller)
{
}

CPILayerDrawer::~CPILayerDrawer() = default;

int32_t CPILayerDrawer::DisplayModeFor(int32_t imageMode, int32_t channels)
{
    switch (imageMode) {
    case 1:
    case 2:
    case 3:
    case 9:
        return channels < 3 ? 1 : imageMode;
    case 4:
        return channels < 4 ? 1 : 4;
    case 7:
    case 8:
        return 1;
    default:
        return channels < 3 ? 1 : 3;
    }
}

int32_t CPILayerDrawer::TileDivisor(VPoint gridTile, double scaleH, double scaleV)
{
    // A 1024 by 1024 grid tile at scale 4 would hold 4096 x 4096 scaled pixels, over the limit;
    // divisor 2 gives 2048 x 2048, which equals kMaxTilePixels and is accepted.
    int32_t divisor = 1;
    const auto scaledPixels = [&](int32_t d) {
        return double(gridTile.h / d) * scaleH * double(gridTile.v / d) * scaleV;
    };
    // A working tile never gets smaller than one pixel, however large the scale.
    while (scaledPixels(divisor) > double(kMaxTilePixels) &&
           (gridTile.h / divisor > 1 || gridTile.v / divisor > 1))
        divisor *= 2;
    return divisor;
}

void CPILayerDrawer::EnsureBuffer(const VRect& bounds, int32_t planes)
{
    if (m_buffer && CPSLayerProcs::Fits(*m_buffer, bounds, kDepth, planes, true))
        return;
    // The old buffer is released before the new one is made, so the two never take memory
    // together; if the constructor throws, m_buffer stays null and the next draw starts afresh.
    m_buffer.reset();
    m_buffer = std::make_unique<CTileBufferPlus>(m_controller, bounds, kDepth, planes, true);
}

int16_t CPILayerDrawer::ReadAndDisplay(const Channels& channels, int32_t displayMode, const VRect& piece,
                                       VPoint readSize, int32_t left, int32_t top, void* platformContext,
                                       void* extra)
{
    VRect bounds{};
    m_buffer->GetBounds(&bounds);
    if (readSize.v > bounds.bottom - bounds.top || readSize.h > bounds.right - bounds.left) {
        // A mapped piece one pixel larger than the rounded tile would be written past the
        // buffer: grow it instead.
        EnsureBuffer(VRect{0, 0, std::max(readSize.v, bounds.bottom - bounds.top),
                           std::max(readSize.h, bounds.right - bounds.left)},
                     channels.count);
    }
    TImageRect image{};
    // Must follow the growth above, which may replace the buffer object this lock refers to.
    LockedBuffer locked(*m_buffer, &image);
    uint8_t* base = locked.Data();
    if (!base)
        return psapi::kPSMemFullErr;
    // A kept buffer may have more planes than this draw reads; the record names only those filled
    // now.
    image.LastChannel = static_cast<int16_t>(channels.count - 1);
    TImageMask mask{0, nullptr, m_buffer->GetRowBytes(), m_buffer->GetColBytes(), 0};
    if (channels.maskAt >= 0) {
        // The mask is one of the interleaved planes, so it shares the row and column steps and
        // differs only in its start.
        mask.data = base + int64_t(m_buffer->GetPlaneBytes()) * channels.maskAt;
        image.Mask = &mask;
    }
    // The host descriptor counts steps in bits: a column step of 4 bytes becomes 32.
    PixelMemoryDesc memory{base, TileMemory::CheckedBytes(int64_t(m_buffer->GetRowBytes()) * 8),
                           TileMemory::CheckedBytes(int64_t(m_buffer->GetColBytes()) * 8), 0, kDepth};

    // The host answers success for a read that wrote nothing (a port without pixels there):
    // a random word in the buffer tells. Computed unsigned, so the sum cannot overflow, and
    // only over the bytes the buffer has.
    const uint32_t sentinel = uint32_t(std::rand()) + 65536u * uint32_t(std::rand());
    const size_t sentinelBytes = std::min<size_t>(sizeof sentinel, size_t(m_buffer->GetSize()));
    std::memcpy(base, &sentinel, sentinelBytes);

    // Enlarged down the page, a destination row is a source row shown several times: the
    // host reads each source row once at the destination's width, and the rows are then
    // repeated here whole, all channels at once.
    const int32_t sourceRows = piece.bottom - piece.top;
    // For a piece of 100 rows shown on 300, the host fills 100 rows at full width and RepeatRows
    // makes 300 of them; at equal or smaller height the host scales both directions itself.
    const bool repeatRows = readSize.v > sourceRows;
    VRect readRect{0, 0, repeatRows ? sourceRows : readSize.v, readSize.h};
    const PSScaling scaling{piece, readRect};
    int16_t result = 0;
    for (int32_t k = 0; k < channels.count && result == 0; ++k) {
        result =
            SuiteStatus(m_suite->ReadScaledPixels(channels.ports[size_t(k)], &readRect, &scaling, &memory));
        memory.data = static_cast<uint8_t*>(memory.data) + m_buffer->GetPlaneBytes();
    }
    // A kept buffer still holds the previous block, which would be shown as if it were this one
    // without this test.
    if (std::memcmp(base, &sentinel, sentinelBytes) == 0)
        result = kNothingWritten;
    if (result == 0 && repeatRows) {
        RepeatRows(base, m_buffer->GetRowBytes(), sourceRows, readSize.v,
                   size_t(readSize.h) * size_t(m_buffer->GetColBytes()));
        readRect = VRect{0, 0, readSize.v, readSize.h};
    }
    // Limits the record to the part filled now, since the buffer can be larger than the block.
    image.Bounds = readRect;
    // The lock is still held here, so the image data stays valid throughout the display call.
    if (result == 0)
        m_display->DisplayPixels(image, displayMode, left, top, platformContext, extra);
    return result;
}

int16_t CPILayerDrawer::CollectChannels(CPILayerPort* port, const ChannelSelection& selection,
                                        const VRect& source, const VRect& destination,
                                        Channels& channels) const
{
    if (!port || !m_suite)
        return psapi::kPSMemFullErr;
    // Leaves count at 0, which the draws answer with success. It also keeps DrawTiles from
    // dividing by a zero source width or height.
    if (VRectIsEmpty(source) || VRectIsEmpty(destination))
        return 0;
    return port->CollectHostPorts(selection, channels.ports.data(), kPortCapacity, &channels.count,
                                  &channels.maskAt);
}

int16_t CPILayerDrawer::DrawRect(CPILayerPort* port, const ChannelSelection& selection, int32_t mode,
                                 const VRect& source, const VRect& destination, void* platformContext,
                                 void* extra)
{
    if (!m_display)
        return 0;
    return Guarded([&]() -> int16_t {
        Channels channels;
        if (const int16_t status = CollectChannels(port, selection, source, destination, channels))
            return status;
        if (channels.count == 0)
            return 0;
        const VPoint size{destination.bottom - destination.top, destination.right - destination.left};
        // The buffer starts at 0, 0 whatever the destination; the position goes to the display
        // separately, as left and top.
        EnsureBuffer(VRect{0, 0, size.v, size.h}, channels.count);
        return ReadAndDisplay(channels, DisplayModeFor(mode, channels.count), source, size, destination.left,
                              destination.top, platformContext, extra);
    });
}

int16_t CPILayerDrawer::DrawRectTiled(CPILayerPort* port, const ChannelSelection& selection, int32_t mode,
                                      const VRect& source, const VRect& destination, void* platformContext,
                                      void* extra)
{
    if (!m_display)
        return 0;
    return DrawTiles(port, selection, mode, nullptr, source, destination, platformContext, extra);
}

int16_t CPILayerDrawer::DrawReadyTiles(CPILayerPort* port, const ChannelSelection& selection, int32_t mode,
                                       CBitMap2D* tileMap, const VRect& source, const VRect& destination,
                                       void* platformContext, void* extra)
{
    if (!m_display)
        return 0;
    if (!tileMap)
        return psapi::kPSMemFullErr;
    return DrawTiles(port, selection, mode, tileMap, source, destination, platformContext, extra);
}

int16_t CPILayerDrawer::DrawTiles(CPILayerPort* port, const ChannelSelection& selection, int32_t mode,
                                  CBitMap2D* tileMap, const VRect& source, const VRect& destination,
                                  void* platformContext, void* extra)
{
    return Guarded([&]() -> int16_t {
        Channels channels;
        if (const int16_t status = CollectChannels(port, selection, source, destination, channels))
            return status;
        if (channels.count == 0)
            return 0;
        const CProportionalVRects mapping(source, destination);
        VPoint origin{};
        VPoint grid{};
        port->GetTileGrid(&origin, &grid);
        const double scaleH =
            double(destination.right - destination.left) / double(source.right - source.left);
        const double scaleV =
            double(destination.bottom - destination.top) / double(source.bottom - source.top);
        const int32_t divisor = TileDivisor(grid, scaleH, scaleV);
        // A thin grid tile can divide to 0, for example 1 by divisor 2; a working tile keeps at
        // least one pixel each way.
        const VPoint tile{std::max(1, grid.v / divisor), std::max(1, grid.h / divisor)};
        // Sized from the scaled tile rounded up; ReadAndDisplay enlarges the buffer for a piece
        // that maps larger.
        EnsureBuffer(VRect{0, 0, CeilingOf(tile.v * scaleV), CeilingOf(tile.h * scaleH)}, channels.count);
        const int32_t displayMode = DisplayModeFor(mode, channels.count);

        // Held until the walk ends, also on an early return from a failing piece.
        const LockedMap lockedMap(tileMap);
        VRect piece{};
        int32_t column = 0;
        int32_t row = 0;
        RectFirstTileWithIndex(source, tile.h, tile.v, origin.h, origin.v, piece, column, row);
        bool more = !VRectIsEmpty(piece);
        while (more) {
            // row and column count working tiles, while the map has one bit per grid tile: with
            // divisor 2, rows 6 and 7 both test grid row 3.
            if (!tileMap || tileMap->GetBit(row / divisor, column / divisor)) {
                VRect mapped{};
                mapping.MapRect(mapped, piece);
                const VPoint readSize{mapped.bottom - mapped.top, mapped.right - mapped.left};
                // The first failing piece ends the walk; pieces shown before it are not taken
                // back.
                if (const int16_t status = ReadAndDisplay(channels, displayMode, piece, readSize, mapped.left,
                                                          mapped.top, platformContext, extra))
                    return status;
            }
            more =
                RectNextTileWithIndex(source, tile.h, tile.v, origin.h, origin.v, piece, column, row, true);
        }
        return 0;
    });
}
