#pragma once
// The channel pixel service: rectangle operations on single host channel ports that
// move pixels tile by tile through one-tile buffers (CTileBuffer) and run a kernel on
// the way: two compositions, a filter, a copy, a scaled copy, a fill and a CRC-32.
//
// Buffers come from the caller's provider (CPSLocalChannelProcs) when one is passed,
// else from the plug-in's global pool, else from five scratch slots of the operation's
// own that live as long as it does. The global pool belongs to the first CPSChannelProcs made (a second one
// is inert); it is process-wide per plug-in module (modules load RTLD_LOCAL), used on
// the host's thread only and not locked: operations must not run at the same time.
// Every buffer has the rectangle (0, 0, tile height, tile width) of the first source's
// tiling grid and the depth of the channel it serves; every buffer is unlocked and
// handed back on every path.
//
// Tiles follow the first source's grid, row by row. Offsets are (h, v) positions: a
// channel given one is read or written at the tile shifted by (v - rect.top,
// h - rect.left). Results: 0; 1 for a missing destination or one that cannot be
// written; the first host status (the low 16 bits of the suite's code), which stops the
// walk; -50 for a mask whose depth differs from its source's; -108 for anything else
// (memory, a kernel that throws).

#include "framework/host/tiles/CPSLocalChannelProcs.h"
#include "framework/host/tiles/CTileBuffer.h"
#include "framework/host/tiles/TileBufferRegistry.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CImageComposition;
class CImageFilter;

class CPSChannelProcs
{
public:
    static constexpr int32_t kScratchSlots = 5;

    explicit CPSChannelProcs(CNewDataController* controller);
    CPSChannelProcs(const CPSChannelProcs&) = delete;
    CPSChannelProcs& operator=(const CPSChannelProcs&) = delete;
    // The global instance deletes its free buffers and its registry; buffers still
    // held stay with their holders, whose release deletes them.
    virtual ~CPSChannelProcs();

    static CPSChannelProcs* GetGlobal();
    // The global pool: the first free buffer whose rectangle and depth equal the
    // request, else a new one. -108 (out null) without a global instance or memory.
    static int16_t AcquireBuffer(CTileBuffer** out, const VRect& rect, int32_t depth);
    static int16_t ReleaseBuffer(CTileBuffer* buffer);
    // The slot's buffer when its rectangle and depth equal the request, else a new one
    // made on controller in its place. Throws as CTileBuffer's constructor does.
    using ScratchSlots = TileBufferSlots<CTileBuffer, kScratchSlots>;
    // The same rule on slots of the caller's own; the operations keep theirs, so that an
    // operation started from inside another one's kernel does not free the outer buffers.
    static CTileBuffer* EnsureScratchBuffer(ScratchSlots& slots, int32_t slot, CNewDataController* controller,
                                            const VRect& rect, int32_t depth);
    static CTileBuffer* EnsureScratchBuffer(int32_t slot, CNewDataController* controller, const VRect& rect,
                                            int32_t depth);
    static void FreeScratchBuffers();
    // Tests: the global registry's entries and the scratch slots.
    static int32_t PoolCount();
    static CTileBuffer* PoolBuffer(int32_t index, bool* inUse);
    static CTileBuffer* ScratchBuffer(int32_t slot);

    // Source 1 (with mask 1) at the tile and source 2 (with mask 2) at its offset are
    // composed into the destination, written at its offset. Masks may be null.
    static int16_t ComposeChannelRectsMasked(const PSChannelPortsSuite3* suite,
                                             CNewDataController* controller, PIChannelPort source1,
                                             PIChannelPort mask1, PIChannelPort source2, PIChannelPort mask2,
                                             PIChannelPort destination, const VRect& rect, int32_t h2,
                                             int32_t v2, int32_t destinationH, int32_t destinationV,
                                             CImageComposition& composition, CPSLocalChannelProcs* provider);
    static int16_t ComposeChannelRects(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                       PIChannelPort source1, PIChannelPort source2,
                                       PIChannelPort destination, const VRect& rect, int32_t h2, int32_t v2,
                                       int32_t destinationH, int32_t destinationV,
                                       CImageComposition& composition, CPSLocalChannelProcs* provider);
    // Reads the source at the tile and the destination at its offset, filters one into
    // the other and writes the destination.
    static int16_t FilterChannelRect(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                     PIChannelPort source, PIChannelPort destination, const VRect& rect,
                                     int32_t destinationH, int32_t destinationV, CImageFilter& filter,
                                     CPSLocalChannelProcs* provider);
    // A failed read stops the copy with its status (nothing of that tile is written).
    static int16_t CopyChannelRect(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                   PIChannelPort source, PIChannelPort destination, const VRect& rect,
                                   int32_t destinationH, int32_t destinationV,
                                   CPSLocalChannelProcs* provider);
    // Each source tile, resampled by the host onto its proportional place in
    // destinationRect, is written there. The buffer holds the largest mapped tile, so
    // enlarging works; a failed read stops the copy with its status.
    static int16_t CopyChannelRectScaled(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                         PIChannelPort source, PIChannelPort destination,
                                         const VRect& sourceRect, const VRect& destinationRect,
                                         CPSLocalChannelProcs* provider);
    // Part of that copy, so that several threads can make it: only the rows in
    // [rowsTop, rowsBottom) of the places of the source tiles (each place resampled whole,
    // as by the whole copy). Parts whose rows cover the destination once write each
    // sample once, with the value the whole copy gives it; parts on rows of the
    // destination's tiles share no tile. Where the places of two rows of source tiles
    // overlap (ScaledCopyComesApart false) only the whole copy writes them in its order:
    // nothing is copied and *parted is false.
    static int16_t CopyChannelRectScaledPart(const PSChannelPortsSuite3* suite,
                                             CNewDataController* controller, PIChannelPort source,
                                             PIChannelPort destination, const VRect& sourceRect,
                                             const VRect& destinationRect, int32_t rowsTop,
                                             int32_t rowsBottom, bool* parted,
                                             CPSLocalChannelProcs* provider);
    // False where a reduction maps a row of the source's tiles onto less than a row, so
    // that its place overlaps the one above (or the source's grid cannot be had).
    static bool ScaledCopyComesApart(const PSChannelPortsSuite3* suite, PIChannelPort source,
                                     const VRect& sourceRect, const VRect& destinationRect);
    // Every sample byte of rect becomes value, along the channel's own grid.
    static int16_t FillChannelRect(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                   PIChannelPort channel, uint8_t value, const VRect& rect,
                                   CPSLocalChannelProcs* provider);
    // CRC-32 over rect tile by tile: the rows of each tile, top to bottom, tile width x
    // depth / 8 bytes each. checksum is 0 at the start and the value reached at the
    // end, also after a failure.
    static int16_t ChecksumChannelRect(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                       PIChannelPort channel, const VRect& rect, int32_t* checksum,
                                       CPSLocalChannelProcs* provider);
};
