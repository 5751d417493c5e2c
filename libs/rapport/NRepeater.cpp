#include "libs/rapport/NRepeater.h"

#include "libs/rapport/RapportArithmetic.h"

namespace {

int32_t ScaleTruncated(int32_t value, int32_t newSize, int32_t oldSize)
{
    return rapport::ClampToInt32(static_cast<int64_t>(value) * newSize / oldSize);
}

} // namespace

void NRepeater::Configure(const VRapport& record, int16_t spacingV, int16_t spacingH)
{
    fTileWidth = rapport::ClampToInt32(static_cast<int64_t>(record.tileRight) - record.tileLeft);
    fTileHeight = rapport::ClampToInt32(static_cast<int64_t>(record.tileBottom) - record.tileTop);
    fStepH = rapport::ClampToInt32(static_cast<int64_t>(fTileWidth) + spacingH);
    fStepV = rapport::ClampToInt32(static_cast<int64_t>(fTileHeight) + spacingV);
    fOriginH = record.secondRight;
    fOriginV = record.secondBottom;
    fColsBefore = fRowsBefore = fColsAfter = fRowsAfter = -1;
    fStartCorner = 0;
    fShiftV = fLastShiftV = fShiftH = fLastShiftH = 0;
    fDropDen = fDropNum = fBrickDen = fBrickNum = 0;

    const bool brick = record.tileType != 0;
    const int64_t d = record.offsetDen;
    const int64_t S = brick ? fStepH : fStepV;
    // A shift by whole steps puts every row (column) on tiles of its own row again, so
    // the numerator is first reduced by whole tiles, keeping its sign (so that the
    // truncated shifts move by whole steps only): a cycle of d rows moves by n whole
    // steps, a pixel shift by n pixels. Left as stored, a numerator far beyond its
    // denominator spreads one cycle over billions of tiles that a walk then steps over.
    int64_t n = record.offsetNum;
    if (d != 0)
        n %= d;
    else if (S != 0)
        n %= S;
    int64_t s = 0;
    int64_t l = 0;
    int32_t cycleDen = 0;
    int32_t cycleNum = 0;
    if (S != 0) { // an empty step has no shift to speak of (and nothing to divide by)
        if (d != 0) {
            s = n * S / d; // truncated toward zero
            if (n <= d)
                s %= S;
            // For d <= 1 there is no cycle: the cycle fields stay 0, so the lattice takes its
            // plain branch. (Read so because a cycle of one row with its last shift 0 would
            // drop the shift altogether whenever d = 1 and n > 1.)
            if (d > 1) {
                l = n * S - (d - 1) * s;
                if (n <= d)
                    l %= S;
                cycleDen = static_cast<int32_t>(d);
                cycleNum = static_cast<int32_t>(n);
            }
        } else {
            // Shift in pixels: stored as a positive amount in (0, S] for shifts in (-S, 0].
            s = n > 0 ? n + S : (n + S) % S;
            if (s == 0)
                s = S;
        }
    }
    if (brick) {
        fShiftH = rapport::ClampToInt32(s);
        fLastShiftH = rapport::ClampToInt32(l);
        fBrickDen = cycleDen;
        fBrickNum = cycleNum;
    } else {
        fShiftV = rapport::ClampToInt32(s);
        fLastShiftV = rapport::ClampToInt32(l);
        fDropDen = cycleDen;
        fDropNum = cycleNum;
    }
}

void NRepeater::SetTileWidth(int32_t width, bool rescale)
{
    if (rescale && fTileWidth != 0) {
        fStepH = ScaleTruncated(fStepH, width, fTileWidth);
        fShiftH = ScaleTruncated(fShiftH, width, fTileWidth);
    }
    fTileWidth = width;
}

void NRepeater::SetTileHeight(int32_t height, bool rescale)
{
    if (rescale && fTileHeight != 0) {
        fShiftV = ScaleTruncated(fShiftV, height, fTileHeight);
        fStepV = ScaleTruncated(fStepV, height, fTileHeight);
    }
    fTileHeight = height;
}

void NRepeater::Set(int32_t tileWidth, int32_t tileHeight, int32_t originH, int32_t originV, int32_t stepH,
                    int32_t shiftV, int32_t lastShiftV, int32_t shiftH, int32_t stepV, int32_t lastShiftH,
                    int32_t colsBefore, int32_t rowsBefore, int32_t colsAfter, int32_t rowsAfter,
                    int32_t dropDen, int32_t dropNum, int32_t brickDen, int32_t brickNum, int32_t startCorner)
{
    fTileWidth = tileWidth;
    fTileHeight = tileHeight;
    fOriginH = originH;
    fOriginV = originV;
    fStepH = stepH;
    fShiftV = shiftV;
    fLastShiftV = lastShiftV;
    fShiftH = shiftH;
    fStepV = stepV;
    fLastShiftH = lastShiftH;
    fColsBefore = colsBefore;
    fRowsBefore = rowsBefore;
    fColsAfter = colsAfter;
    fRowsAfter = rowsAfter;
    fDropDen = dropDen;
    fDropNum = dropNum;
    fBrickDen = brickDen;
    fBrickNum = brickNum;
    fStartCorner = startCorner;
}
