#pragma once
// The layer pixel service: the pool of tile buffers through which the layer transfers
// move pixels between the host's channel ports and memory, and the transfers
// themselves.
//
// A plug-in makes one service when it starts, on its data controller, and deletes it
// when it is unloaded. "Process-wide" is per plug-in module: modules load RTLD_LOCAL,
// so each has its own registered service, pool and fallback slots. The first service
// made registers itself; a second one registers nothing and owns nothing. Without a
// registered service the transfers still work: each makes its buffers in three
// fallback slots of its own on the controller its caller passes and frees them when it
// ends (the process-wide slots below serve callers outside a transfer).
//
// Pool rule: a buffer fits a request when its bounds equal the request's, its depth
// is the same, it has at least as many planes and its IsInterleaved answer equals the
// requested layout (a one-pixel buffer, whose layouts coincide, fits either). A new buffer is made only when
// no free buffer fits, and buffers stay pooled until the service is deleted, so the pool holds as many
// buffers of one shape as were ever in use at the same time.
//
// Threads: the pool, the slots and the walk of every transfer belong to the host's
// thread and are not locked. Only the image operation runs elsewhere, in row bands
// (framework/filters/StripRunners.h), and each transfer waits for every band before it
// writes a tile back. The filter, kernel, in-place and layer-to-layer transfers of a
// large area whose operation may run in bands run it on several tiles at once instead,
// each tile on buffers of its own (LayerTransferWalk::RunInLanes), with the same
// results, codes and writes.
//
// Transfer results are 16-bit host codes: 0, the first failing code of a suite call or
// of the operation (a band that throws gives -1), or -108 for any other failure.

#include "framework/filters/StripRunners.h"
#include "framework/host/tiles/CTileBufferPlus.h"
#include "framework/host/tiles/TileBufferRegistry.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSSuites.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CImageComposition;
class CImageFilter;
class CPILayerPort;
class NOffscreen;
struct VRapport;

class CPSLayerProcs
{
public:
    // The three fallback slots of a transfer without a service, one per port pair.
    enum StaticSlot : int32_t { kSlotA = 0, kSlotB = 1, kSlotC = 2 };

    explicit CPSLayerProcs(CNewDataController* controller);
    CPSLayerProcs(const CPSLayerProcs&) = delete;
    CPSLayerProcs& operator=(const CPSLayerProcs&) = delete;
    // The registered service deletes its free buffers and the pool; buffers still held
    // stay with their holders, whose release then deletes them.
    virtual ~CPSLayerProcs();

    // The registered service, or null.
    static CPSLayerProcs* GetRegistered();

    // ---- buffers ----
    static bool Fits(const CTileBufferPlus& buffer, const VRect& bounds, int32_t depth, int32_t planes,
                     bool interleaved);
    // The first free pooled buffer that fits, else a new one put in the pool; 0 with
    // the buffer in out, -108 (out null) when there is no service or no memory.
    static int16_t AcquireTileBuffer(CTileBufferPlus** out, const VRect& bounds, int32_t depth,
                                     int32_t planes, bool interleaved);
    // Marks the buffer's entry free. A buffer that has no entry (its entry could not be
    // added, or the service went away while it was held) is deleted. Null: 0.
    static int16_t ReleaseTileBuffer(CTileBufferPlus* buffer);
    // The slot's buffer when it fits, else a new one made on controller in its place
    // (the old one deleted). Throws as the buffer's constructor does.
    using Slots = TileBufferSlots<CTileBufferPlus, 3>;
    // The same rule on slots of the caller's own: every transfer keeps its fallback
    // buffers in slots of its walk, so that a transfer run from inside another one's
    // operation neither takes nor frees the outer transfer's buffers.
    static CTileBufferPlus* EnsureSlotBuffer(Slots& slots, StaticSlot slot, CNewDataController* controller,
                                             const VRect& bounds, int32_t depth, int32_t planes,
                                             bool interleaved);
    static CTileBufferPlus* EnsureStaticTileBuffer(StaticSlot slot, CNewDataController* controller,
                                                   const VRect& bounds, int32_t depth, int32_t planes,
                                                   bool interleaved);
    static void FreeStaticTileBuffers();
    // Tests: the pool's entries (buffer and whether it is in use), in pool order, and
    // the buffer of a slot.
    static int32_t PoolCount();
    static CTileBufferPlus* PoolBuffer(int32_t index, bool* inUse);
    static CTileBufferPlus* StaticTileBuffer(StaticSlot slot);

    // ---- transfers through image operations ----
    // Each walks area (in the coordinates of the first port) along that port's tile
    // grid, row by row. A second port given a position (h, v) is read or written at
    // the tile moved by (v - area.top, h - area.left). Interleaved flags choose the
    // layout of the pair's buffer; the other transfers use planar buffers.

    // Reads every tile and hands it to the filter as the source; writes nothing.
    static int16_t FilterLayerTiles(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                    CPILayerPort& port, const ChannelSelection& selection, const VRect& area,
                                    CImageFilter& filter);
    // Reads, filters (the tile as the destination only) and writes back every tile.
    static int16_t FilterLayerInPlace(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                      CPILayerPort& port, const ChannelSelection& selection,
                                      const VRect& area, bool interleaved, CImageFilter& filter);
    static int16_t ApplyKernelInPlace(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                      CPILayerPort& port, const ChannelSelection& selection,
                                      const VRect& area, bool interleaved, StripKernel kernel, void* userData,
                                      bool parallel);
    // Reads the source at the tile and the destination at the moved tile, filters the
    // source into the destination and writes the destination back.
    static int16_t FilterLayerToLayer(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                      CPILayerPort& source, const ChannelSelection& sourceSelection,
                                      CPILayerPort& destination, const ChannelSelection& destinationSelection,
                                      const VRect& area, int32_t h, int32_t v, bool sourceInterleaved,
                                      bool destinationInterleaved, CImageFilter& filter);
    static int16_t ApplyKernelLayerToLayer(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                           CPILayerPort& source, const ChannelSelection& sourceSelection,
                                           CPILayerPort& destination,
                                           const ChannelSelection& destinationSelection, const VRect& area,
                                           int32_t h, int32_t v, bool sourceInterleaved,
                                           bool destinationInterleaved, StripKernel kernel, void* userData,
                                           bool parallel);
    // As FilterLayerToLayer (planar), and on every tile, after the reads, views[i]
    // becomes a copy of the source record pointing at source plane positions[i] (its
    // version and depth fields stay as the caller set them; positions outside the
    // source's planes leave their view untouched). The views are filled before the
    // records are moved to the tile, so their bounds are those of the previous tile
    // (the buffer's own on the first).
    static int16_t
    FilterLayerToLayerWithViews(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                CPILayerPort& source, const ChannelSelection& sourceSelection,
                                CPILayerPort& destination, const ChannelSelection& destinationSelection,
                                const VRect& area, int32_t h, int32_t v, int32_t count,
                                const int32_t* positions, TImageRect* views, CImageFilter& filter);
    // Reads the first source at the tile and the second at the tile moved by its
    // position, composes them into the destination and writes it at the tile moved by
    // the destination's position. The records keep the buffers' own bounds.
    static int16_t ComposeLayers(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                 CPILayerPort& first, const ChannelSelection& firstSelection,
                                 CPILayerPort& second, const ChannelSelection& secondSelection,
                                 CPILayerPort& destination, const ChannelSelection& destinationSelection,
                                 const VRect& area, int32_t secondH, int32_t secondV, int32_t destinationH,
                                 int32_t destinationV, CImageComposition& composition);

    // ---- copies, scaling, offscreens and caller memory (no strips) ----

    // Reads the source's channels at each tile into one planar buffer of the source's
    // depth and writes the destination's channels from the same planes at the tile
    // moved to (h, v). Extra destination channels take planes the read left as they were.
    static int16_t CopyLayerTiles(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                  CPILayerPort& source, const ChannelSelection& sourceSelection,
                                  CPILayerPort& destination, const ChannelSelection& destinationSelection,
                                  const VRect& area, int32_t h, int32_t v);
    // Each source tile is resampled by the host onto its proportional place in
    // destinationRect and written there. The buffer holds the largest mapped tile, so
    // enlarging works; the first failing read ends the transfer with its status.
    static int16_t CopyLayerScaled(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                   CPILayerPort& source, const ChannelSelection& sourceSelection,
                                   CPILayerPort& destination, const ChannelSelection& destinationSelection,
                                   const VRect& sourceArea, const VRect& destinationRect);
    // The offscreen's red, green and blue (area in offscreen coordinates) into the
    // pair's first three channels at the area moved to (h, v); 8-bit samples become
    // b x 128.50197 (single precision, rounded half away from zero) at 16 bits; the
    // transparency becomes opaque; other channels keep their content. -50 for a pair of
    // fewer than three channels or an area outside the offscreen, -108 for a byte order
    // other than BGRA (1) or ARGB (0); nothing is written then.
    static int16_t ImportOffscreenToLayer(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                          NOffscreen& offscreen, CPILayerPort& destination,
                                          const ChannelSelection& selection, const VRect& area, int32_t h,
                                          int32_t v);
    // The pair's channels over area into the caller's record at (h, v) of its data:
    // channel k into record plane k while both have one (the transparency skipped, and
    // read into the record's mask only when it has one). An interleaved 8-bit record
    // (planeBytes 1, colBytes above 1) is filled through a planar tile buffer and the
    // interlace filter; its mask is not written, nor without a mask its plane at the
    // transparency's position. -1 for a pair without channels.
    static int16_t ReadPortPixelsTiled(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                       CPILayerPort& port, ChannelSelection selection,
                                       const TImageRect& target, const VRect& area, int32_t h, int32_t v);
    // The caller's record (area in its coordinates) into the pair's channels at the area
    // moved to (h, v), channels chosen as ReadPortPixelsTiled chooses them, the
    // transparency from the record's mask. Takes no buffer.
    static int16_t TransferChannelTiles(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                        const TImageRect& target, CPILayerPort& port,
                                        const ChannelSelection& selection, const VRect& area, int32_t h,
                                        int32_t v);

    // ---- repeat-tile and mapped transfers ----

    // Each grid tile of the area (the source's grid) is cut into cells of the repeat
    // tile's size from its top-left, and each cell by SplitRectOverTile into the pieces
    // the repeat tile supplies. Fold (true) reads the source at a piece's document
    // rectangle and writes the destination at its tile piece placed at the repeat's
    // origin (originV, originH); unfold (false) reads the source at the tile piece and
    // writes the destination at the document rectangle. One planar buffer of the
    // source's depth carries every piece.
    static int16_t CopyLayerOverRepeat(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                       CPILayerPort& source, const ChannelSelection& sourceSelection,
                                       CPILayerPort& destination,
                                       const ChannelSelection& destinationSelection, const VRect& area,
                                       const VRapport& repeat, bool fold);
    // The same pieces, the destination read where it is written and composed with the
    // source (composition: source, destination, destination; the grid tile's area) in
    // bands; the records keep their buffers' bounds.
    static int16_t ComposeLayerOverRepeat(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                          CPILayerPort& source, const ChannelSelection& sourceSelection,
                                          CPILayerPort& destination,
                                          const ChannelSelection& destinationSelection, const VRect& area,
                                          const VRapport& repeat, CImageComposition& composition, bool fold);
    // For each tile T of the area on gridPort's grid the filter's source request
    // (GetSourceRequest) gives the source rectangle S; the source is read at S into a
    // buffer of S's size taken for that tile (where S reaches past the source port, as a
    // median's margin does on the view's edge, only its part inside the port is read and
    // the nearest pixel of that part stands beyond it), the destination at T, the filter
    // runs from S into T (in bands only when S has T's height: bands are cut from each
    // area alone) and the destination is written at T. A non-zero request ends the
    // transfer with its code, earlier tiles written.
    static int16_t FilterLayerPullMapped(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                         CPILayerPort& source, const ChannelSelection& sourceSelection,
                                         CPILayerPort& destination,
                                         const ChannelSelection& destinationSelection, CPILayerPort& gridPort,
                                         const VRect& area, CImageFilter& filter, bool interleaved);
    // The mirror: the filter's MapRequest gives the destination rectangle D for each
    // source tile T; the destination buffer of D's size is taken for that tile, read and
    // written at D (planar buffers).
    static int16_t FilterLayerPushMapped(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                         CPILayerPort& source, const ChannelSelection& sourceSelection,
                                         CPILayerPort& destination,
                                         const ChannelSelection& destinationSelection, CPILayerPort& gridPort,
                                         const VRect& area, CImageFilter& filter);
};
