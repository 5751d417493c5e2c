// NRapport: the repeat iteration object handed to callers of jovRapportDLL. It sets up
// a repeater from a tile size, a brick or drop shift and an origin, walks destination
// rectangles of the repeated plane piece by piece and splits a rectangle into at most
// four source pieces of a wrapping tile.
//
// Calling order: Create, then any number of walks (InitRepeat, then GetNextRect until
// it returns false), then EndRapport and delete. CalculateSrc4VRects may be called at
// any time in between.
#pragma once

#include "libs/rapport/NRepeater.h"
#include "libs/rapport/NRepeaterIterator.h"
#include "libs/rapport/RapportRect.h"
#include "libs/rapport/VRapport.h"

#include <memory>

class NRapport
{
public:
    // The eleven set-up values, in the order the exported set-up function takes them.
    // p1, p2, p8 and p9 are kept and take no part in any computation.
    struct SetUpValues
    {
        int32_t p1;
        int32_t p2;
        int32_t tileWidth;
        int32_t tileHeight;
        int32_t brick; // non-zero = brick by row, 0 = drop by column
        int32_t offsetNum;
        int32_t offsetDen; // 0 = offsetNum is a shift in pixels
        int32_t p8;
        int32_t p9;
        int32_t originH; // moves every walked rectangle
        int32_t originV;
    };

    // A new, set-up object, or null when memory runs out.
    static NRapport* Create(const SetUpValues& values);

    NRapport() = default;
    NRapport(const NRapport&) = delete;
    NRapport& operator=(const NRapport&) = delete;
    // Deletes the iterator, then the repeater.
    virtual ~NRapport() = default;

    // Begins a walk over the rectangle at (x + originH, y + originV) of width x height
    // and gives its first piece; false when no tile meets it or there is no iterator,
    // and false (no walk) when a corner of that moved rectangle lies outside the 32-bit
    // range. The destination stays in that moved frame.
    virtual bool InitRepeat(int32_t x, int32_t y, int32_t width, int32_t height, RapportRect& source,
                            RapportRect& destination);
    // The next piece of the walk; false at its end or when no walk is in progress.
    virtual bool GetNextRect(RapportRect& source, RapportRect& destination);
    // Splits destination over the tile seen as wrapping: pieces 1 (at destination's
    // top-left corner), 2, 3 and 4, as (top, left, bottom, right) inside the tile. Returns
    // the mask of written pieces (1, 3, 7 or 15), 0 for an empty tile. A piece inside
    // the mask may be empty; callers skip those.
    virtual int CalculateSrc4VRects(const RapportRect& destination, RapportRect sources[4]) const;
    // Runs before the object is deleted; nothing to do here.
    virtual void EndRapport() {}
    virtual void SetUp(const SetUpValues& values);

    const NRepeater& GetRepeater() const { return fRepeater; }
    NRepeaterIterator* GetIterator() const { return fIterator.get(); }
    const VRapport& GetVRapport() const { return fVRapport; }
    const SetUpValues& GetSetUpValues() const { return fValues; }

private:
    NRepeater fRepeater;
    std::unique_ptr<NRepeaterIterator> fIterator; // may be null when it could not be allocated
    VRapport fVRapport{};
    SetUpValues fValues{};
};
