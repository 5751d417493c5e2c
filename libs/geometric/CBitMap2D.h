#pragma once
// Rows of bits kept in a CArray2D of 32-bit words: a row of b bits takes
// ((b - 1) / 32 + 1) words. Bit k of a row lies in word k / 32 under the mask
// 0x80000000 >> (k % 32), so bit 0 is the most significant bit of the first
// word. Bits past the width but inside the last word are accepted.

#include "libs/geometric/CArray2D.h"

#include <cstdint>

class CBitMap2D : public CArray2D
{
public:
    explicit CBitMap2D(CMemoryController* controller);
    CBitMap2D(CMemoryController* controller, int32_t rows, int32_t bits);
    CBitMap2D(const CBitMap2D& other);
    ~CBitMap2D() override;

    CBitMap2D& operator=(const CBitMap2D& other);
    // Rows and the bit width (not the word count).
    void GetSize(int32_t& rows, int32_t& bits) const override;
    // The array's own resize would change the word layout behind the bit width: refused (1).
    int16_t Resize(int32_t rows, int32_t cols, int32_t elementSize, bool keep) override;

    // Keeps the bits that stay inside both sizes in place; the controller's code on
    // failure; negative rows or bits: -50, nothing changes.
    virtual int16_t SetSize(int32_t rows, int32_t bits);
    // Every word all ones (flag set) or zero; nothing when the storage cannot be locked.
    virtual void Fill(bool flag);
    // False outside the rows or past the last word of a row.
    virtual bool SetBit(int32_t row, int32_t bit, bool value);
    virtual bool GetBit(int32_t row, int32_t bit) const;
    // Whether every bit of rows firstRow..lastRow, bits firstBit..lastBit (inclusive) is
    // set, read a word at a time; false for a range leaving the map or storage that
    // cannot be locked, true for an empty range.
    bool AllSet(int32_t firstRow, int32_t lastRow, int32_t firstBit, int32_t lastBit) const;

    static int32_t WordsFor(int32_t bits);

private:
    uint32_t* WordAt(int32_t row, int32_t bit, uint32_t& mask) const;

    int32_t m_bits = 0;
};
