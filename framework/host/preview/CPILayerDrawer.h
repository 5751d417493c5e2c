#pragma once
// Paints a rectangle of a layer into a preview. The channels a channel selection names are
// read straight from the layer port's host channel ports, scaled by the host to the preview
// size, into one reusable 8-bit interleaved tile buffer; each filled buffer goes to a display
// object as a version-2 image record. The drawer knows nothing of filter chains.
//
// Three ways to draw:
// - DrawRect: one read of the whole source rectangle at the destination size;
// - DrawRectTiled: the same picture read tile by tile along the port's tile grid, the tile
//   halved in both directions until its scaled size holds at most kMaxTilePixels;
// - DrawReadyTiles: as DrawRectTiled, but only the pieces of grid tiles that a view's tile
//   map marks as computed (set bit = computed); the others are skipped without error.
//
// Results: 0; -1 when the host wrote nothing into a buffer (a sentinel in its first word is
// still there); the first failing host code; -108 for a null port or tile map and for any
// other failure. Without a display object every draw answers 0 and reads nothing; empty
// source or destination rectangles draw nothing and answer 0.
//
// Host thread only.

#include "framework/host/tiles/CTileBufferPlus.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <memory>

class CBitMap2D;
class CPILayerPort;
class CPIPixelDisplay;

class CPILayerDrawer
{
public:
    static constexpr int64_t kMaxTilePixels = 4194304; // 2048 x 2048

    // Neither the suite, the display object nor the controller is owned.
    CPILayerDrawer(const PSChannelPortsSuite3* suite, CPIPixelDisplay* display,
                   CNewDataController* controller);
    CPILayerDrawer(const CPILayerDrawer&) = delete;
    CPILayerDrawer& operator=(const CPILayerDrawer&) = delete;
    virtual ~CPILayerDrawer();

    virtual int16_t DrawRect(CPILayerPort* port, const ChannelSelection& selection, int32_t mode,
                             const VRect& source, const VRect& destination, void* platformContext,
                             void* extra);
    virtual int16_t DrawRectTiled(CPILayerPort* port, const ChannelSelection& selection, int32_t mode,
                                  const VRect& source, const VRect& destination, void* platformContext,
                                  void* extra);
    virtual int16_t DrawReadyTiles(CPILayerPort* port, const ChannelSelection& selection, int32_t mode,
                                   CBitMap2D* tileMap, const VRect& source, const VRect& destination,
                                   void* platformContext, void* extra);

    // The display mode of an image mode read with n channels: 1 (grey) for fewer than three
    // (four for CMYK) and for multichannel and duotone; else the image mode, and RGB (3) for
    // the modes a display does not know (bitmap, HSL, HSB, the 16-bit modes).
    static int32_t DisplayModeFor(int32_t imageMode, int32_t channels);
    // The working tile's divisor: 1, doubled while the grid tile divided by it, scaled, holds
    // more than kMaxTilePixels (and the divided tile is more than one pixel).
    static int32_t TileDivisor(VPoint gridTile, double scaleH, double scaleV);

    // The kept tile buffer, or null before the first draw.
    CTileBufferPlus* GetTileBuffer() const { return m_buffer.get(); }

private:
    struct Channels;
    // The host ports of the selection; -108 for a null port, and no channels (count 0) for
    // an empty source or destination.
    int16_t CollectChannels(CPILayerPort* port, const ChannelSelection& selection, const VRect& source,
                            const VRect& destination, Channels& channels) const;
    // The walk shared by DrawRectTiled and DrawReadyTiles (tileMap null: every piece).
    int16_t DrawTiles(CPILayerPort* port, const ChannelSelection& selection, int32_t mode, CBitMap2D* tileMap,
                      const VRect& source, const VRect& destination, void* platformContext, void* extra);
    // Keeps the buffer when it fits (same bounds and depth, enough planes, interleaved),
    // else makes a new one.
    void EnsureBuffer(const VRect& bounds, int32_t planes);
    // Reads every channel scaled from piece into the buffer's top-left (readSize) and shows
    // it at (left, top).
    int16_t ReadAndDisplay(const Channels& channels, int32_t displayMode, const VRect& piece, VPoint readSize,
                           int32_t left, int32_t top, void* platformContext, void* extra);

    const PSChannelPortsSuite3* m_suite;
    CPIPixelDisplay* m_display;
    CNewDataController* m_controller;
    std::unique_ptr<CTileBufferPlus> m_buffer;
};
