/*
 * Keeps one repeat description and serves it in two ways. SetUp writes the record, configures the
 * repeater from it and makes the iterator, so it has to run before any walk. InitRepeat and
 * GetNextRect hand the walk to that iterator, while CalculateSrc4VRects reads the tile and shift
 * straight from the record and leaves a walk in progress alone.
 */
#include "libs/rapport/NRapport.h"

#include "libs/rapport/RapportArithmetic.h"
#include "libs/rapport/RapportSplit.h"

#include <new>

NRapport* NRapport::Create(const SetUpValues& values)
{
    NRapport* rapport = new (std::nothrow) NRapport(); // owned by the caller until EndRapport
    if (rapport != nullptr)
        rapport->SetUp(values);
    return rapport;
}

void NRapport::SetUp(const SetUpValues& values)
{
    fValues = values;
    fVRapport.tileType = values.brick != 0 ? 1 : 0;
    fVRapport.offsetNum = values.offsetNum;
    fVRapport.offsetDen = values.offsetDen;
    fVRapport.tileTop = 0;
    fVRapport.tileLeft = 0;
    fVRapport.tileBottom = values.tileHeight;
    fVRapport.tileRight = values.tileWidth;
    fVRapport.secondTop = 0;
    fVRapport.secondLeft = 0;
    fVRapport.originH = values.originH;
    fVRapport.originV = values.originV;

    fRepeater.SetTileWidth(values.tileWidth, false);
    fRepeater.SetTileHeight(values.tileHeight, false);
    fRepeater.Configure(fVRapport, 0, 0);
    // Configure has just copied the record's secondRight and secondBottom into the origin. It goes
    // back to 0 because InitRepeat adds originH and originV to the rectangle instead.
    fRepeater.SetOriginH(0);
    fRepeater.SetOriginV(0);
    fRepeater.SetStartCorner(0);

    // The iterator points at fRepeater, a member, so it is valid only as long as this object.
    // Replacing it drops a walk in progress.
    fIterator.reset(new (std::nothrow) NRepeaterIterator(&fRepeater));
}

bool NRapport::InitRepeat(int32_t x, int32_t y, int32_t width, int32_t height, RapportRect& source,
                          RapportRect& destination)
{
    if (!fIterator)
        return false;
    const int64_t left = int64_t{x} + fVRapport.originH;
    const int64_t top = int64_t{y} + fVRapport.originV;
    const int64_t right = left + width;
    const int64_t bottom = top + height;
    // A rectangle that the origin moves past the 32-bit plane is refused whole (and
    // ends any walk in progress): cut to the plane, it would be walked only in part.
    const bool fits = rapport::ClampToInt32(left) == left && rapport::ClampToInt32(top) == top &&
                      rapport::ClampToInt32(right) == right && rapport::ClampToInt32(bottom) == bottom;
    const RapportRect rect = fits ? RapportRect{int32_t(top), int32_t(left), int32_t(bottom), int32_t(right)}
                                  : RapportRect{0, 0, 0, 0};
    // Begin clears its walking flag before it turns down the empty rectangle, so GetNextRect gives
    // false afterwards.
    return fIterator->Begin(rect, 1.0, source, destination);
}

bool NRapport::GetNextRect(RapportRect& source, RapportRect& destination)
{
    if (!fIterator)
        return false;
    return fIterator->Next(source, destination);
}

int NRapport::CalculateSrc4VRects(const RapportRect& destination, RapportRect sources[4]) const
{
    const VRapport& v = fVRapport;
    const RapportRect tile{v.tileTop, v.tileLeft, v.tileBottom, v.tileRight};
    // A drop moves columns vertically, so its shift is measured against the tile height; a brick
    // moves rows sideways, against the width. With 1/2 and a height of 100 the shift is 50.
    const int64_t size =
        v.tileType == 0 ? int64_t{v.tileBottom} - v.tileTop : int64_t{v.tileRight} - v.tileLeft;
    if (size <= 0)
        return 0; // no tile to wrap around
    // The shift of one column (drop) or row (brick) in 64 bits.
    const int64_t shift = v.offsetDen != 0 ? int64_t{v.offsetNum} * size / v.offsetDen : v.offsetNum % size;
    const int reached = rapport::SplitOverTile(destination, tile, v.tileType != 0, shift, sources);
    return (1 << reached) - 1; // 0, 1, 3, 7 or 15
}
