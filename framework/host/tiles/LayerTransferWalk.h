#pragma once
// The walk that every layer transfer of CPSLayerProcs shares: up to three port pairs
// (a layer port with a channel selection), each with its host ports, one tile buffer,
// the image record, transparency mask and memory descriptor that describe the locked
// buffer; the area walked tile by tile along the first pair's tile grid, row by row.
//
// Buffers come from the registered service's pool, or from fallback slots of the walk's
// own on the caller's controller when no service is registered. The slots belong to one
// walk, never to the process, so a transfer whose operation runs another transfer (a
// chain rendered inside a layer that itself renders through a chain) keeps its buffers.
// Whatever the outcome, the destructor undoes the walk's own locks and hands every
// buffer back (and frees its slots), so a walk abandoned by an exception leaks nothing.
//
// Run runs on the calling thread: every suite call and every buffer of the pool is
// taken there, and the operation given to it may start workers and must wait for them
// before it returns. RunInLanes takes the buffers of several lanes there too, then runs
// whole tiles (reads, operation, writes) on the band threads, each lane on buffers of its
// own; nothing in it asks the host about cancel or progress.

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/CTileBufferPlus.h"
#include "framework/host/tiles/HostTileGrid.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class LayerTransferWalk
{
public:
    // Seven lists of 56 channels: no selection can name more.
    static constexpr int32_t kMaxHostPorts = 7 * CPILayerPort::kMaxChannels;
    static constexpr int32_t kMaxPairs = 3;

    struct Pair
    {
        CPILayerPort* port = nullptr;
        bool interleaved = false;
        bool read = false;
        bool written = false;
        // Added to a tile to give this pair's rectangle (vertical, horizontal).
        VPoint shift{0, 0};
        std::array<PIChannelPort, kMaxHostPorts> hostPorts{};
        int32_t count = 0;
        int32_t transparencyAt = -1;
        int32_t depth = 0;
        CTileBufferPlus* buffer = nullptr;
        // The buffer's memory while this walk holds its lock.
        uint8_t* memory = nullptr;
        // From the pool (handed back) rather than a fallback slot (kept to the end).
        bool pooled = false;
        // Reads and writes through another pair's buffer, which it does not own.
        bool sharing = false;
        // Run and RunInLanes give this pair the buffer of pair sharesWith (taken with the
        // larger plane count of the two) rather than one of its own; -1: its own.
        int32_t sharesWith = -1;
        // The operation sets every sample of this pair's tile without reading one: the
        // pair is not read, and what its buffer held before cannot reach a write.
        bool covered = false;
        // Written by the host itself from pair copiedFrom's channels (channel k from its
        // channel k, each pair at the tile moved by its own shift), through no buffer;
        // -1: written from its buffer.
        int32_t copiedFrom = -1;
        TImageRect image{};
        TImageMask mask{};
        PixelMemoryDesc descriptor{};
    };

    // descriptorByLayout: the descriptor's column stride is colBytes x 8 (transfers
    // that take a layout) rather than the depth (planar-only transfers).
    LayerTransferWalk(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                      bool descriptorByLayout);
    LayerTransferWalk(const LayerTransferWalk&) = delete;
    LayerTransferWalk& operator=(const LayerTransferWalk&) = delete;
    ~LayerTransferWalk();

    // Collects the pair's host ports, transparency position and depth; answers the
    // port's code (-108 past kMaxHostPorts).
    int16_t AddPair(CPILayerPort& port, const ChannelSelection& selection, bool interleaved, bool read,
                    bool written);
    // The pair is read or written with the area's top-left corner at (v, h).
    void SetPosition(int32_t pair, const VRect& area, int32_t h, int32_t v);
    // The tile grid of the pair's port.
    HostTileGrid GridOf(int32_t pair) const;
    // The record Run would give the pair over a buffer of these bounds: every stride,
    // depth and channel as it will be, no memory (Data and Mask null).
    TImageRect LayoutOf(int32_t pair, const VRect& bounds) const;
    // Whether the two pairs' records have one layout: depth, planes, transparency
    // position and interleaving.
    bool SameLayout(int32_t a, int32_t b) const;
    // Whether the host can copy pair from's channels into pair to's itself: its suite has
    // CopyPixels, the pairs one depth, to no more channels than from, every one of them a
    // port of the host's.
    bool HostCopies(int32_t from, int32_t to) const;
    // Pair to is then written by the host from pair from; neither is read, and neither
    // takes a buffer (the operation gets records without memory for them).
    void CopyThroughHost(int32_t from, int32_t to);
    Pair& operator[](int32_t pair) { return m_pairs[static_cast<size_t>(pair)]; }
    int32_t PairCount() const { return m_pairCount; }

    // Called with the tile in buffer coordinates, (0, 0, tile height, tile width).
    using Operation = std::function<int16_t(const VRect& tileArea)>;
    // Takes the buffers and walks the area: per tile the reads of the pairs that are
    // read, afterReads, the records' bounds moved to the tile (when moveBounds), the
    // operation and the writes of the pairs that are written. The first non-zero code
    // ends the walk. An empty area does nothing.
    int16_t Run(const VRect& area, bool moveBounds, const Operation& operate,
                const std::function<void()>& afterReads = {});

    // The records of a lane's pairs, in pair order (null past PairCount).
    using Images = std::array<const TImageRect*, kMaxPairs>;
    using LaneOperation = std::function<int16_t(const Images& images, const VRect& tileArea)>;
    // As Run without afterReads, with up to StripWorkerCount() tiles (as many as the
    // workers, not capped) at once, each a lane's task: the lanes take the tiles in walk
    // order, each reading its tile into its own buffers, running the operation and writing
    // the tile back. Codes are those of Run: the walk answers the first failure in walk
    // order, every tile before it written; a tile after it is written only when its
    // operation and those of every tile before it finished before the failure was known,
    // which only a failing write can leave behind (a read or an operation that fails
    // stops every later tile before its write). Lanes are taken only where the result
    // cannot differ from Run's and the batch pays: allowed (the operation may run on
    // several tiles at once), a registered pool, more than one worker, every pair at the
    // tile itself (no pair reads what another tile writes), every written pair also read
    // or covered (no buffer keeps another tile's samples), and an area of at least two tiles and
    // kMinimumLanePixels pixels. Otherwise it is Run. Pairs whose host grids cut other
    // cells than the first pair's take turns for their reads and writes, as two tiles
    // of the walk may then share a cell of the host's storage.
    int16_t RunInLanes(const VRect& area, bool moveBounds, bool allowed, const LaneOperation& operate);
    static constexpr int64_t kMinimumLanePixels = 512 * 512;

    // Steps for transfers whose buffers or rectangles change from tile to tile.
    // A locked buffer for the pair (from the pool, or the pair's fallback slot of this
    // walk on the caller's controller), with its record, mask and descriptor; throws -108.
    void TakeBuffer(int32_t pair, const VRect& bounds, int32_t depth, int32_t planes, bool interleaved);
    // The pair reads and writes through owner's buffer (planes beyond its own count
    // included); its descriptor carries the owner's depth.
    void ShareBuffer(int32_t pair, int32_t owner);
    // Unlocks the pair's buffer and hands a pooled one back at once; a fallback slot
    // keeps its buffer for the next tile.
    void ReleaseBuffer(int32_t pair);
    // Channel k of the pair from or into plane k, at rect (no shift applied); a read
    // lands with rect's top-left at the buffer's pixel (row, column) = offset.
    int16_t ReadAt(int32_t pair, const VRect& rect, VPoint offset = {0, 0});
    int16_t WriteAt(int32_t pair, const VRect& rect);
    // Channel k of the pair into plane k: source resampled by the host onto mapped.
    int16_t ReadScaledAt(int32_t pair, const VRect& source, const VRect& mapped);

private:
    using Pairs = std::array<Pair, kMaxPairs>;

    void Describe(Pair& pair);
    void TakeBufferOf(Pair& pair, int32_t slot, const VRect& bounds, int32_t depth, int32_t planes,
                      bool interleaved);
    // Every pair of pairs its buffer over bounds: its own, or (sharesWith) its owner's.
    void TakeBuffers(Pairs& pairs, const VRect& bounds);
    void ShareBufferOf(Pair& pair, const Pair& owner);
    static void ReleaseBufferOf(Pair& pair);
    int16_t ReadPair(Pair& pair, const VRect& rect, VPoint offset = {0, 0});
    int16_t WritePair(Pair& pair, const VRect& rect);
    // The pair's writes at the tile: from its buffer, or by the host from the pair it is
    // copied from.
    int16_t WriteTile(Pairs& pairs, int32_t index, const VRect& tile);
    bool Laned(const HostTileGrid& grid, const VRect& area, bool allowed, int32_t lanes) const;
    Pairs& Lane(int32_t lane) { return lane == 0 ? m_pairs : m_lanes[static_cast<size_t>(lane - 1)]; }
    Images ImagesOf(Pairs& pairs) const;
    // The tiles of the area on the lanes; see RunInLanes.
    int16_t RunLanes(const HostTileGrid& grid, const VRect& area, int32_t lanes, bool moveBounds,
                     const LaneOperation& operate);

    const PSChannelPortsSuite3* m_suite;
    CNewDataController* m_controller;
    bool m_descriptorByLayout;
    // The fallback buffers, one per pair, kept from tile to tile of this walk only.
    CPSLayerProcs::Slots m_slots;
    int32_t m_pairCount = 0;
    Pairs m_pairs{};
    // Lanes 1 and on of RunInLanes (lane 0 is m_pairs), their buffers from the pool.
    std::vector<Pairs> m_lanes;
};
