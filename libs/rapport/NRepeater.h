// NRepeater: the tile lattice of a repeat. Tile (i, j), column i and row j, has its
// top-left corner at
//   brickDen != 0: q = floor(j / brickDen); X = originH + i*stepH + (j - q)*shiftH + q*lastShiftH;
//                                           Y = originV + j*stepV
//   dropDen  != 0: q = floor(i / dropDen);  X = originH + i*stepH;
//                                           Y = originV + j*stepV + (i - q)*shiftV + q*lastShiftV
//   otherwise:                              X = originH + i*stepH + j*shiftH;
//                                           Y = originV + i*shiftV + j*stepV
// A fractional shift n/d of the tile is carried by shift and lastShift so that the
// shifts of one cycle of d rows (brick) or columns (drop) add up to exactly n tiles.
#pragma once

#include "libs/rapport/VRapport.h"

#include <cstdint>

class NRepeater
{
public:
    NRepeater() = default;
    virtual ~NRepeater() = default;

    // Takes the lattice from a repeat description; spacing is added to the tile size to
    // give the steps. The tile counts go to -1 (work the range out from the rectangle).
    virtual void Configure(const VRapport& record, int16_t spacingV, int16_t spacingH);
    // With rescale, stepH and shiftH are first scaled by new / old width (truncated).
    virtual void SetTileWidth(int32_t width, bool rescale);
    virtual int32_t GetTileWidth() const { return fTileWidth; }
    // With rescale, shiftV and stepV are first scaled by new / old height (truncated).
    virtual void SetTileHeight(int32_t height, bool rescale);
    virtual int32_t GetTileHeight() const { return fTileHeight; }
    virtual void SetOriginH(int32_t value) { fOriginH = value; }
    virtual int32_t GetOriginH() const { return fOriginH; }
    virtual void SetOriginV(int32_t value) { fOriginV = value; }
    virtual int32_t GetOriginV() const { return fOriginV; }
    virtual void SetColsBefore(int32_t value) { fColsBefore = value; }
    virtual int32_t GetColsBefore() const { return fColsBefore; }
    virtual void SetRowsBefore(int32_t value) { fRowsBefore = value; }
    virtual int32_t GetRowsBefore() const { return fRowsBefore; }
    virtual void SetColsAfter(int32_t value) { fColsAfter = value; }
    virtual int32_t GetColsAfter() const { return fColsAfter; }
    virtual void SetRowsAfter(int32_t value) { fRowsAfter = value; }
    virtual int32_t GetRowsAfter() const { return fRowsAfter; }
    virtual void SetDropDen(int32_t value) { fDropDen = value; }
    virtual int32_t GetDropDen() const { return fDropDen; }
    virtual void SetBrickDen(int32_t value) { fBrickDen = value; }
    virtual int32_t GetBrickDen() const { return fBrickDen; }
    virtual void SetStepH(int32_t value) { fStepH = value; }
    virtual int32_t GetStepH() const { return fStepH; }
    virtual void SetShiftV(int32_t value) { fShiftV = value; }
    virtual int32_t GetShiftV() const { return fShiftV; }
    virtual void SetLastShiftV(int32_t value) { fLastShiftV = value; }
    virtual int32_t GetLastShiftV() const { return fLastShiftV; }
    virtual void SetShiftH(int32_t value) { fShiftH = value; }
    virtual int32_t GetShiftH() const { return fShiftH; }
    virtual void SetStepV(int32_t value) { fStepV = value; }
    virtual int32_t GetStepV() const { return fStepV; }
    virtual void SetLastShiftH(int32_t value) { fLastShiftH = value; }
    virtual int32_t GetLastShiftH() const { return fLastShiftH; }
    virtual void SetStartCorner(int32_t value) { fStartCorner = value; }
    virtual int32_t GetStartCorner() const { return fStartCorner; }
    virtual void Set(int32_t tileWidth, int32_t tileHeight, int32_t originH, int32_t originV, int32_t stepH,
                     int32_t shiftV, int32_t lastShiftV, int32_t shiftH, int32_t stepV, int32_t lastShiftH,
                     int32_t colsBefore, int32_t rowsBefore, int32_t colsAfter, int32_t rowsAfter,
                     int32_t dropDen, int32_t dropNum, int32_t brickDen, int32_t brickNum,
                     int32_t startCorner);

    // The cycle numerators have no setter of their own (Set and Configure give them).
    int32_t GetDropNum() const { return fDropNum; }
    int32_t GetBrickNum() const { return fBrickNum; }

private:
    int32_t fTileWidth = 0;
    int32_t fTileHeight = 0;
    int32_t fOriginH = 0;
    int32_t fOriginV = 0;
    int32_t fStepH = 0;
    int32_t fShiftV = 0;
    int32_t fLastShiftV = 0;
    int32_t fShiftH = 0;
    int32_t fStepV = 0;
    int32_t fLastShiftH = 0;
    int32_t fStartCorner = 0; // where a walk starts: 0 top left, 1 bottom left, 2 top right, 3 bottom right
    int32_t fColsBefore = -1; // fixed tile counts; -1 = from the rectangle
    int32_t fRowsBefore = -1;
    int32_t fColsAfter = -1;
    int32_t fRowsAfter = -1;
    int32_t fDropDen = 0;  // columns in a drop cycle, 0 = no cycle
    int32_t fBrickDen = 0; // rows in a brick cycle, 0 = no cycle
    int32_t fDropNum = 0;
    int32_t fBrickNum = 0;
};
