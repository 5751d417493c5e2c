#pragma once
// The repeat lattice in pixels: tile size, the origin of tile (0, 0), the step
// between columns (StepH, with each column dropped by DropV against the one
// before) and between rows (StepV, each row shifted sideways by BrickH). A
// fractional drop or brick n/d keeps its period exact with a correction: every
// d-th column (row) moves by the correction instead of the plain shift.
//
// Flat form: 72 bytes, big-endian: version 0x00010000, then TileWidth,
// TileHeight, OriginH, OriginV, StepH, DropV, DropCorrection, BrickH, StepV,
// BrickCorrection, WalkOrder, ColumnsBefore, RowsBefore, ColumnsAfter,
// RowsAfter, DropDenominator, BrickDenominator (the numerators are not stored).
//
// Not libs/rapport's NRepeater: this lattice has its own walk orders, limits and zoom.

#include "libs/rapport/VRapport.h"

#include <cstdint>

class CRepeater
{
public:
    static constexpr int32_t kFlatSize = 72;

    // Every value 0 (the limits then cover only tile (0, 0)).
    CRepeater();
    // A plain lattice of w × h tiles, unlimited.
    CRepeater(int32_t width, int32_t height);
    CRepeater(const VRapport& record, int16_t spacingV, int16_t spacingH);
    CRepeater(const CRepeater&) = default;
    CRepeater& operator=(const CRepeater&) = default;
    virtual ~CRepeater();

    // The lattice of a repeat record with the given spacing between tiles.
    virtual void SetFromRecord(const VRapport& record, int16_t spacingV, int16_t spacingH);
    // With rescale, StepH and BrickH follow the new width (truncated).
    virtual void SetTileWidth(int32_t width, bool rescale);
    virtual int32_t GetTileWidth() const;
    // With rescale, StepV and DropV follow the new height (truncated).
    virtual void SetTileHeight(int32_t height, bool rescale);
    virtual int32_t GetTileHeight() const;
    virtual void SetOriginH(int32_t v);
    virtual int32_t GetOriginH() const;
    virtual void SetOriginV(int32_t v);
    virtual int32_t GetOriginV() const;
    virtual void SetColumnsBefore(int32_t v);
    virtual int32_t GetColumnsBefore() const;
    virtual void SetRowsBefore(int32_t v);
    virtual int32_t GetRowsBefore() const;
    virtual void SetColumnsAfter(int32_t v);
    virtual int32_t GetColumnsAfter() const;
    virtual void SetRowsAfter(int32_t v);
    virtual int32_t GetRowsAfter() const;
    virtual void SetDropDenominator(int32_t v);
    virtual int32_t GetDropDenominator() const;
    virtual void SetBrickDenominator(int32_t v);
    virtual int32_t GetBrickDenominator() const;
    virtual void SetStepH(int32_t v);
    virtual int32_t GetStepH() const;
    virtual void SetDropV(int32_t v);
    virtual int32_t GetDropV() const;
    virtual void SetDropCorrection(int32_t v);
    virtual int32_t GetDropCorrection() const;
    virtual void SetBrickH(int32_t v);
    virtual int32_t GetBrickH() const;
    virtual void SetStepV(int32_t v);
    virtual int32_t GetStepV() const;
    virtual void SetBrickCorrection(int32_t v);
    virtual int32_t GetBrickCorrection() const;
    // 0 to 3: columns left to right (0, 1) or right to left (2, 3), rows down
    // (0, 2) or up (1, 3). Other values are stored; a walk refuses them.
    virtual void SetWalkOrder(int32_t v);
    virtual int32_t GetWalkOrder() const;
    virtual int32_t GetFlatSize() const;
    virtual int16_t Flatten(unsigned char* destination) const;
    // From a block of length bytes: -108 (unchanged) when shorter than 72.
    virtual int16_t Unflatten(const unsigned char* source, int32_t length);
    virtual void Set(int32_t tileWidth, int32_t tileHeight, int32_t originH, int32_t originV, int32_t stepH,
                     int32_t dropV, int32_t dropCorrection, int32_t brickH, int32_t stepV,
                     int32_t brickCorrection, int32_t columnsBefore, int32_t rowsBefore, int32_t columnsAfter,
                     int32_t rowsAfter, int32_t dropDenominator, int32_t dropNumerator,
                     int32_t brickDenominator, int32_t brickNumerator, int32_t walkOrder);

    int32_t GetDropNumerator() const { return m_dropNumerator; }
    int32_t GetBrickNumerator() const { return m_brickNumerator; }

private:
    int32_t m_tileWidth = 0;
    int32_t m_tileHeight = 0;
    int32_t m_originH = 0;
    int32_t m_originV = 0;
    int32_t m_stepH = 0;
    int32_t m_dropV = 0;
    int32_t m_dropCorrection = 0;
    int32_t m_brickH = 0;
    int32_t m_stepV = 0;
    int32_t m_brickCorrection = 0;
    int32_t m_walkOrder = 0;
    int32_t m_columnsBefore = 0;
    int32_t m_rowsBefore = 0;
    int32_t m_columnsAfter = 0;
    int32_t m_rowsAfter = 0;
    int32_t m_dropDenominator = 0;
    int32_t m_brickDenominator = 0;
    int32_t m_dropNumerator = 0;
    int32_t m_brickNumerator = 0;
};
