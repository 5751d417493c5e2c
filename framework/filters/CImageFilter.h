#pragma once
// The base of every per-pixel image filter: a filter keeps its own settings
// (one flat parameter block after the base part) and turns the pixels of an
// area of one image record into the pixels of an area of the same size of
// another. The strip runners (StripRunners.h) run FilterTile on row bands of
// one area pair at once unless CanFilterInBands answers false.
//
// Results are 16-bit codes: 0 success, -1 unsupported layout or a caught
// exception, -50 an invalid parameter, -108 out of memory. FilterTile reports
// failures through its result only.
//
// Addressing: the byte of plane k of the pixel at row r, column c lies at
// Data + r·RowStep + c·ColumnStep + k·PlaneStep, rows and columns counted from
// the data origin (not from Bounds).

#include "libs/geometric/TImageRect.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSTypes.h"

#include <atomic>
#include <cstdint>

class CImageFilter
{
public:
    CImageFilter() = default;
    CImageFilter(const CImageFilter&) = delete;
    CImageFilter& operator=(const CImageFilter&) = delete;
    virtual ~CImageFilter() = default;

    // Copies the whole parameter block from params; no effect without a block.
    virtual void SetParameters(const void* params);
    // The parameter block, through which callers write settings and read
    // results; null without a block.
    virtual void* GetParameters();
    // What the filter must read for the output asked of it; the default asks
    // for exactly that.
    virtual int16_t GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                     int32_t& sourceMode, const VRect& bounds,
                                     const ChannelSelection& channels, int32_t mode);
    virtual int16_t MapRequest(VRect& sourceBounds, ChannelSelection& sourceChannels, int32_t& sourceMode,
                               const VRect& bounds, const ChannelSelection& channels, int32_t mode);
    virtual int16_t End();
    // The default copies 8-bit interleaved pixels between records of the same
    // plane count; -1 for any other pair.
    virtual int16_t FilterTile(const TImageRect* source, const TImageRect* destination,
                               const VRect* sourceArea, const VRect* destinationArea);
    // True when FilterTile may run at once on different row bands of one area pair.
    virtual bool CanFilterInBands();
    // Tiles in turn: a filter not allowed in bands whose FilterTile gathers what its
    // tiles hold (so its result depends on the order the tiles come in) may say true
    // here, and then has its tiles computed at once: every FilterTile call of one tile is
    // made on one thread between OpenTurn(ticket) and CloseTurn() there, and gathers only
    // (any thread, several tiles at once); CommitTurn(ticket) then takes in what the
    // tile's calls gathered, called on one thread in walk order, before any other call;
    // DropTurns forgets what no commit took (a walk ended by a failure).
    virtual bool FiltersTilesInTurn();
    virtual void OpenTurn(int64_t ticket);
    virtual void CloseTurn();
    // 0, or the code the tile would have failed with (the walk ends there).
    virtual int16_t CommitTurn(int64_t ticket);
    virtual void DropTurns();

    // What FilterTile does with the destination of a pair of records of these layouts
    // (source null: the transfer gives none), so that a transfer may leave out moving
    // samples the result cannot depend on. Each answer includes the ones before it:
    //   kReads       it may read destination samples or leave some as they were (the
    //                default: the destination is read before the filter runs);
    //   kOverwrites  it sets every sample of every destination plane in the area and
    //                reads none (the destination need not be read);
    //   kInPlace     and it gives the same samples when the destination is the source's
    //                own memory, records of one layout;
    //   kCopies      and every sample it sets is the source's at the same place: on the
    //                source's own memory there is nothing to do.
    enum class DestinationUse : int32_t { kReads, kOverwrites, kInPlace, kCopies };
    virtual DestinationUse GetDestinationUse(const TImageRect* source, const TImageRect& destination);

protected:
    // One band at a time through a section that calls a service that is not
    // thread-safe: a busy-wait exchange lock, not re-entrant.
    void Lock();
    void Unlock();

private:
    std::atomic<int32_t> m_lock{0};
};
