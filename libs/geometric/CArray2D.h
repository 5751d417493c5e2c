#pragma once
// A rectangular array of fixed-size cells in one memory handle of a controller,
// stored row after row (cell (r, c) at byte (c + r · columns) · element size),
// with a counted lock that gives a raw pointer to the cells while it is held.
//
// Stream form (Write, Read) on a CSerializer cursor: rows, columns and element
// size as big-endian int32, then the cells as stored. Read takes the length of
// the block and refuses, with the array unchanged, anything that does not lie
// wholly inside it.
//
// When the controller refuses a handle, the operations answer its failure code
// (its last error, or -108) and keep the array's rows and columns.

#include "libs/utilities/CMemoryController.h"

#include <cstdint>

class CArray2D
{
public:
    // Empty, element size 0.
    explicit CArray2D(CMemoryController* controller);
    CArray2D(CMemoryController* controller, int32_t rows, int32_t cols, int32_t elementSize);
    CArray2D(const CArray2D& other);
    virtual ~CArray2D();

    // Nothing while this array is locked or other is this array.
    virtual CArray2D& operator=(const CArray2D& other);
    virtual CMemoryController* GetController() const;
    virtual void GetSize(int32_t& rows, int32_t& cols) const;
    // Same size: 0. An array with cells keeps itself when r, c or e is 0 and
    // refuses another element size (-50); with keep the overlapping cells keep
    // their places, otherwise the bytes keep their positions (Allocate).
    // Negative sizes or more than int32 bytes: -50, nothing changes.
    virtual int16_t Resize(int32_t rows, int32_t cols, int32_t elementSize, bool keep);
    // Copies one element into every cell; nothing when the storage cannot be locked.
    virtual void Fill(const void* element);
    virtual int32_t GetCount() const;
    virtual bool SetAtIndex(int32_t index, const void* source);
    virtual bool SetAt(int32_t row, int32_t col, const void* source);
    virtual bool GetAtIndex(int32_t index, void* destination) const;
    virtual bool GetAt(int32_t row, int32_t col, void* destination) const;
    // Null outside the array or while it is not locked.
    virtual void* PtrAtIndex(int32_t index) const;
    virtual void* PtrAt(int32_t row, int32_t col) const;
    // Only while locked: the address of cell (row, 0).
    virtual bool RowPtr(int32_t row, void*& pointer) const;
    virtual void* Lock() const;
    virtual void Unlock() const;
    virtual bool IsLocked() const;
    virtual int32_t GetStreamSize() const;
    virtual int32_t GetStreamHeaderSize() const;
    // -108 when the storage cannot be locked.
    virtual int16_t Write(unsigned char** cursor) const;
    // From a block of length bytes at *cursor: rows and columns not negative, the
    // element size expectedElementSize (any positive size when 0), the cells
    // inside the block. -50 otherwise, with the array and cursor unchanged.
    virtual int16_t Read(unsigned char** cursor, int32_t length, int32_t expectedElementSize);
    virtual void Init(CMemoryController* controller, int32_t elementSize);
    // Bytes keep their positions, not their cells. -50 for sizes that cannot be.
    virtual int16_t Allocate(int32_t rows, int32_t cols);
    virtual void FreeStorage();
    virtual int16_t CopyFrom(const CArray2D& other);
    // The byte offset of a cell, -1 outside.
    virtual int32_t CellOffset(int32_t row, int32_t col) const;

    int32_t GetElementSize() const { return m_elementSize; }

private:
    int16_t Failure() const;

    CMemoryController* m_controller;
    MemoryHandle m_storage = nullptr;
    mutable void* m_data = nullptr;
    mutable int32_t m_lockCount = 0;
    int32_t m_rows = 0;
    int32_t m_cols = 0;
    int32_t m_elementSize = 0;
};

// Walks the cells of an array by linear index; -1 is before the first, -2 past the last.
class CArray2DIterator
{
public:
    CArray2DIterator(const CArray2D& array, int32_t start);
    // Copy the next (previous) cell out; false past either end.
    bool Next(void* destination);
    bool Previous(void* destination);
    // The next (previous) cell in the locked array, null outside.
    void* NextPtr();
    void* PreviousPtr();
    void ResetTo(int32_t index);

private:
    void Advance();
    void StepBack();

    const CArray2D& m_array;
    int32_t m_current = -1;
    int32_t m_next = -1;
};
