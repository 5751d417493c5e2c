/*
 * Keeps the numbers of a tile lattice and can derive them from a repeat record. The record path
 * goes from clamped tile sizes to steps, then to one sideways or downward shift with its cycle
 * correction, and ends in Set, which fills every field at once. Single setters change one value
 * and recompute nothing else, apart from the two size setters when asked to rescale. Flatten and
 * Unflatten carry fields through a fixed block and have to list them in the same order.
 */
#include "libs/geometric/CRepeater.h"

#include "libs/rapport/RapportArithmetic.h"
#include "libs/utilities/CSerializer.h"

#include <initializer_list>

namespace {
// The shift n/d of a step and its correction: shift ((n·step) ÷ d) rem step;
// for d >= 2 the correction (n·step - (d - 1)·shift) rem step; for d = 0 the
// shift is n pixels, (n + step) rem step or the whole step when that is 0. A
// step of 0 has no shift.
void Shift(int64_t n, int64_t d, int64_t step, int32_t& shift, int32_t& correction, int32_t& denominator,
           int32_t& numerator)
{
    shift = correction = denominator = numerator = 0;
    // Leaves before the remainders below, which would divide by zero.
    if (step == 0)
        return;
    if (d != 0) {
        // The product is formed in 64 bits and the division truncates, so the shift can fall short
        // of the exact fraction; the correction takes up what is lost.
        shift = static_cast<int32_t>(((n * step) / d) % step);
        if (d >= 2) {
            // With n/d = 1/3 and a step of 100 the shift is 33 and the correction 100 - 2·33 = 34,
            // so three moves add up to 33 + 33 + 34 = 100, exactly one step. A denominator of 1
            // needs no cycle: its shift is already 0.
            correction = static_cast<int32_t>((n * step - (d - 1) * shift) % step);
            denominator = static_cast<int32_t>(d);
            numerator = static_cast<int32_t>(n);
        }
        return;
    }
    // Adding the step first brings a small negative offset into range: -5 with a step of 100 gives
    // 95. An offset of 0 gives remainder 0 and so a shift of 100.
    const int64_t s = (n + step) % step;
    shift = static_cast<int32_t>(s == 0 ? step : s);
}
} // namespace

CRepeater::CRepeater() = default;

CRepeater::CRepeater(int32_t width, int32_t height)
{
    // The steps equal the tile size, so tiles touch without gaps or shifts, and the four limits of
    // -1 leave the lattice open on every side.
    Set(width, height, 0, 0, width, 0, 0, 0, height, 0, -1, -1, -1, -1, 0, 0, 0, 0, 0);
}

CRepeater::CRepeater(const VRapport& record, int16_t spacingV, int16_t spacingH)
{
    CRepeater::SetFromRecord(record, spacingV, spacingH);
}

CRepeater::~CRepeater() = default;

void CRepeater::SetFromRecord(const VRapport& record, int16_t spacingV, int16_t spacingH)
{
    // A stored record may hold any corners: sizes and steps beyond int32 saturate.
    const int32_t w = rapport::ClampToInt32(int64_t{record.tileRight} - record.tileLeft);
    const int32_t h = rapport::ClampToInt32(int64_t{record.tileBottom} - record.tileTop);
    const int32_t stepH = rapport::ClampToInt32(int64_t{w} + spacingH);
    const int32_t stepV = rapport::ClampToInt32(int64_t{h} + spacingV);
    int32_t dropV = 0;
    int32_t dropCorrection = 0;
    int32_t dropDenominator = 0;
    int32_t dropNumerator = 0;
    int32_t brickH = 0;
    int32_t brickCorrection = 0;
    int32_t brickDenominator = 0;
    int32_t brickNumerator = 0;
    // The record describes one shift, so the other direction keeps its zeros. The fraction is
    // taken of the step, spacing included, not of the bare tile: width 100, spacing 10 and offset
    // 1/2 with a non-zero tile type give a step of 110, a brick of 55 and a correction of 55.
    if (record.tileType != 0)
        Shift(record.offsetNum, record.offsetDen, stepH, brickH, brickCorrection, brickDenominator,
              brickNumerator);
    else
        Shift(record.offsetNum, record.offsetDen, stepV, dropV, dropCorrection, dropDenominator,
              dropNumerator);
    // Goes through Set, so earlier limits and walk order are lost as well: the limits return to -1
    // and the order to 0.
    Set(w, h, record.secondRight, record.secondBottom, stepH, dropV, dropCorrection, brickH, stepV,
        brickCorrection, -1, -1, -1, -1, dropDenominator, dropNumerator, brickDenominator, brickNumerator, 0);
}

void CRepeater::SetTileWidth(int32_t width, bool rescale)
{
    // The old width is the divisor, so it must stay in place until both values are scaled; an old
    // width of 0 leaves them as they are. Going from 100 to 50 turns a step of 110 into 110·50/100
    // = 55, multiplied first so that the division does not drop the fraction early.
    if (rescale && m_tileWidth != 0) {
        m_stepH = static_cast<int32_t>(static_cast<int64_t>(m_stepH) * width / m_tileWidth);
        m_brickH = static_cast<int32_t>(static_cast<int64_t>(m_brickH) * width / m_tileWidth);
    }
    m_tileWidth = width;
}

void CRepeater::SetTileHeight(int32_t height, bool rescale)
{
    // Works as in SetTileWidth, on the vertical values: the old height divides, so it is replaced
    // last.
    if (rescale && m_tileHeight != 0) {
        m_dropV = static_cast<int32_t>(static_cast<int64_t>(m_dropV) * height / m_tileHeight);
        m_stepV = static_cast<int32_t>(static_cast<int64_t>(m_stepV) * height / m_tileHeight);
    }
    m_tileHeight = height;
}

// clang-format off
int32_t CRepeater::GetTileWidth() const { return m_tileWidth; }
int32_t CRepeater::GetTileHeight() const { return m_tileHeight; }
void CRepeater::SetOriginH(int32_t v) { m_originH = v; }
int32_t CRepeater::GetOriginH() const { return m_originH; }
void CRepeater::SetOriginV(int32_t v) { m_originV = v; }
int32_t CRepeater::GetOriginV() const { return m_originV; }
// The limits count tiles on each side of tile (0, 0): 2 columns before and 3 after allow columns
// -2 to 3. A limit of 0 ends at tile 0 itself, and -1 lets a walk go as far as its destination
// needs.
void CRepeater::SetColumnsBefore(int32_t v) { m_columnsBefore = v; }
int32_t CRepeater::GetColumnsBefore() const { return m_columnsBefore; }
void CRepeater::SetRowsBefore(int32_t v) { m_rowsBefore = v; }
int32_t CRepeater::GetRowsBefore() const { return m_rowsBefore; }
void CRepeater::SetColumnsAfter(int32_t v) { m_columnsAfter = v; }
int32_t CRepeater::GetColumnsAfter() const { return m_columnsAfter; }
void CRepeater::SetRowsAfter(int32_t v) { m_rowsAfter = v; }
int32_t CRepeater::GetRowsAfter() const { return m_rowsAfter; }
void CRepeater::SetDropDenominator(int32_t v) { m_dropDenominator = v; }
int32_t CRepeater::GetDropDenominator() const { return m_dropDenominator; }
void CRepeater::SetBrickDenominator(int32_t v) { m_brickDenominator = v; }
int32_t CRepeater::GetBrickDenominator() const { return m_brickDenominator; }
void CRepeater::SetStepH(int32_t v) { m_stepH = v; }
int32_t CRepeater::GetStepH() const { return m_stepH; }
void CRepeater::SetDropV(int32_t v) { m_dropV = v; }
int32_t CRepeater::GetDropV() const { return m_dropV; }
// CRepeaterIterator only tests whether a correction is zero. The amount it walks with is worked
// out again from the zoomed steps, so a non-zero value here acts as a switch for the cycle.
void CRepeater::SetDropCorrection(int32_t v) { m_dropCorrection = v; }
int32_t CRepeater::GetDropCorrection() const { return m_dropCorrection; }
void CRepeater::SetBrickH(int32_t v) { m_brickH = v; }
int32_t CRepeater::GetBrickH() const { return m_brickH; }
void CRepeater::SetStepV(int32_t v) { m_stepV = v; }
int32_t CRepeater::GetStepV() const { return m_stepV; }
void CRepeater::SetBrickCorrection(int32_t v) { m_brickCorrection = v; }
int32_t CRepeater::GetBrickCorrection() const { return m_brickCorrection; }
void CRepeater::SetWalkOrder(int32_t v) { m_walkOrder = v; }
int32_t CRepeater::GetWalkOrder() const { return m_walkOrder; }
int32_t CRepeater::GetFlatSize() const { return kFlatSize; }
// clang-format on

int16_t CRepeater::Flatten(unsigned char* destination) const
{
    unsigned char* cursor = destination;
    CSerializer s(&cursor);
    s.WriteInt32(0x00010000);
    // Seventeen values after the version make 18 · 4 = 72 bytes, which the destination must have
    // room for. A field added here also changes kFlatSize and the list in Unflatten.
    for (int32_t v : {m_tileWidth, m_tileHeight, m_originH, m_originV, m_stepH, m_dropV, m_dropCorrection,
                      m_brickH, m_stepV, m_brickCorrection, m_walkOrder, m_columnsBefore, m_rowsBefore,
                      m_columnsAfter, m_rowsAfter, m_dropDenominator, m_brickDenominator})
        s.WriteInt32(v);
    return 0;
}

int16_t CRepeater::Unflatten(const unsigned char* source, int32_t length)
{
    // Checked before any field is written, so a short block cannot leave the lattice half
    // replaced.
    if (length < kFlatSize)
        return -108;
    // The serializer takes a cursor to non-const bytes; the cast serves that, and this method only
    // reads through it.
    unsigned char* cursor = const_cast<unsigned char*>(source);
    CSerializer s(&cursor);
    int version = 0;
    s.ReadInt32(version);
    for (int32_t* v :
         {&m_tileWidth, &m_tileHeight, &m_originH, &m_originV, &m_stepH, &m_dropV, &m_dropCorrection,
          &m_brickH, &m_stepV, &m_brickCorrection, &m_walkOrder, &m_columnsBefore, &m_rowsBefore,
          &m_columnsAfter, &m_rowsAfter, &m_dropDenominator, &m_brickDenominator})
        s.ReadInt32(*v);
    return 0;
}

// Callers must watch the argument order: brickH comes before stepV, the limits stand ahead of the
// fractions, and each denominator precedes its numerator. Values are stored unchecked;
// CRepeaterIterator::Begin tests the lattice and the walk order before using them.
void CRepeater::Set(int32_t tileWidth, int32_t tileHeight, int32_t originH, int32_t originV, int32_t stepH,
                    int32_t dropV, int32_t dropCorrection, int32_t brickH, int32_t stepV,
                    int32_t brickCorrection, int32_t columnsBefore, int32_t rowsBefore, int32_t columnsAfter,
                    int32_t rowsAfter, int32_t dropDenominator, int32_t dropNumerator,
                    int32_t brickDenominator, int32_t brickNumerator, int32_t walkOrder)
{
    m_tileWidth = tileWidth;
    m_tileHeight = tileHeight;
    m_originH = originH;
    m_originV = originV;
    m_stepH = stepH;
    m_dropV = dropV;
    m_dropCorrection = dropCorrection;
    m_brickH = brickH;
    m_stepV = stepV;
    m_brickCorrection = brickCorrection;
    m_columnsBefore = columnsBefore;
    m_rowsBefore = rowsBefore;
    m_columnsAfter = columnsAfter;
    m_rowsAfter = rowsAfter;
    m_dropDenominator = dropDenominator;
    m_dropNumerator = dropNumerator;
    m_brickDenominator = brickDenominator;
    m_brickNumerator = brickNumerator;
    m_walkOrder = walkOrder;
}
