// Two-dimensional arrays: cell offsets at the edges, allocation versus resizing,
// fill and the lock, the stream form with its refused blocks, the iterator and
// assignment.

#include "libs/geometric/CArray2D.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Hands out storage like its base class but fails locks on request, to reach the error paths of
// the array. The countdown is looked at first, so it refuses a lock whatever refuseLocks says.
class CannotLockController : public CNewDataController
{
public:
    void* LockHandle(MemoryHandle handle, int32_t flag) override
    {
        if (refuseNext > 0) {
            --refuseNext;
            return nullptr;
        }
        return refuseLocks ? nullptr : CNewDataController::LockHandle(handle, flag);
    }
    // Refuses each lock until it is cleared again.
    bool refuseLocks = false;
    int refuseNext = 0; // only the next locks, so that the lock after them succeeds
};

// A 2 × 2 array of 4-byte cells holding 1, 2, 3, 4 in linear order.
void FillCounting(CArray2D& array)
{
    // The loop follows the array's own count, so a 3 × 3 array gets 1 to 9. The cells must be 4
    // bytes, since each is copied from an int32_t.
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        const int32_t value = i + 1;
        ASSERT_TRUE(array.SetAtIndex(i, &value));
    }
}

// Reads a 4-byte cell. The −1 it starts from is returned if the read fails, which no counted cell
// holds, so a failed read does not pass for a value.
int32_t CellValue(const CArray2D& array, int32_t row, int32_t col)
{
    int32_t value = -1;
    EXPECT_TRUE(array.GetAt(row, col, &value));
    return value;
}

// Shifting makes the byte order the same on any host: 0x01020304 becomes 1, 2, 3, 4. The cast to
// unsigned gives negative values their two's complement bits, so −1 becomes four bytes of 0xFF.
void PutBigEndian(unsigned char* at, int32_t value)
{
    const auto bits = static_cast<uint32_t>(value);
    at[0] = static_cast<unsigned char>(bits >> 24);
    at[1] = static_cast<unsigned char>(bits >> 16);
    at[2] = static_cast<unsigned char>(bits >> 8);
    at[3] = static_cast<unsigned char>(bits);
}

// Builds a stream block of three big-endian header fields and cellBytes of filler. The cell bytes
// are given apart from the sizes on purpose, so that a header can promise more than the block
// holds.
std::vector<unsigned char> Block(int32_t rows, int32_t cols, int32_t size, size_t cellBytes)
{
    std::vector<unsigned char> block(12 + cellBytes, 0xAB);
    PutBigEndian(block.data(), rows);
    PutBigEndian(block.data() + 4, cols);
    PutBigEndian(block.data() + 8, size);
    return block;
}

} // namespace

TEST(CArray2D, CellOffsetsAtEveryEdge)
{
    CNewDataController controller;
    struct Case
    {
        int32_t rows, cols, size, row, col, offset;
    };
    // An offset is (row × columns + column) × element size: cell (2, 3) of 3 × 4 with 2-byte cells
    // is (2 × 4 + 3) × 2 = 22. A row or column outside its own range gives −1, even where the sum
    // would still land inside the storage, as for (0, 4).
    for (const Case c : {
             Case{3, 4, 2, 0, 0, 0},
             Case{3, 4, 2, 2, 3, 22},
             Case{3, 4, 2, 0, 3, 6},
             Case{3, 4, 2, 2, 0, 16},
             Case{3, 4, 2, 3, 0, -1},
             Case{3, 4, 2, 0, 4, -1},
             Case{3, 4, 2, -1, 0, -1},
             Case{3, 4, 2, 0, -1, -1},
             Case{1, 1, 1, 0, 0, 0},
             Case{1, 1, 1, 1, 0, -1},
             Case{1, 1, 1, 0, 1, -1},
             Case{2, 3, 12, 1, 2, 60},
             Case{2, 3, 12, 2, 2, -1},
             Case{2, 3, 12, 1, 3, -1},
             Case{0, 0, 4, 0, 0, -1},
         }) {
        SCOPED_TRACE(testing::Message()
                     << c.rows << "x" << c.cols << "x" << c.size << " at " << c.row << "," << c.col);
        CArray2D array(&controller, c.rows, c.cols, c.size);
        EXPECT_EQ(array.CellOffset(c.row, c.col), c.offset);
        std::vector<unsigned char> cell(static_cast<size_t>(c.size), 0x5A);
        // Setting and getting must accept exactly the cells that have an offset.
        EXPECT_EQ(array.SetAt(c.row, c.col, cell.data()), c.offset >= 0);
        EXPECT_EQ(array.GetAt(c.row, c.col, cell.data()), c.offset >= 0);
    }

    // Linear indexes run along the rows: index 7 of 3 × 4 is cell (1, 3).
    CArray2D array(&controller, 3, 4, 2);
    struct Linear
    {
        int32_t index, row, col;
    };
    for (const Linear l :
         {Linear{0, 0, 0}, Linear{3, 0, 3}, Linear{4, 1, 0}, Linear{7, 1, 3}, Linear{11, 2, 3}}) {
        SCOPED_TRACE(l.index);
        const auto value = static_cast<int16_t>(100 + l.index);
        ASSERT_TRUE(array.SetAtIndex(l.index, &value));
        int16_t back = 0;
        EXPECT_TRUE(array.GetAt(l.row, l.col, &back));
        EXPECT_EQ(back, value);
    }
    int16_t scratch = 0;
    EXPECT_FALSE(array.SetAtIndex(12, &scratch)) << "first index past the count";
    EXPECT_FALSE(array.GetAtIndex(-1, &scratch));
}

TEST(CArray2D, AllocateKeepsBytesWhileResizeKeepsCells)
{
    CNewDataController controller;
    CArray2D allocated(&controller, 2, 2, 4);
    FillCounting(allocated);
    CArray2D resized(allocated);
    // Going from 2 to 3 columns without moving bytes shifts the cells: 3 was at linear index 2,
    // which was (1, 0) and is now (0, 2).
    ASSERT_EQ(allocated.Allocate(2, 3), 0);
    EXPECT_EQ(CellValue(allocated, 0, 2), 3) << "the old cell (1, 0) by its byte position";
    ASSERT_EQ(resized.Resize(2, 3, 4, true), 0);
    EXPECT_EQ(CellValue(resized, 1, 0), 3) << "keep: the cell stays in place";
    EXPECT_EQ(CellValue(resized, 1, 1), 4);
    EXPECT_EQ(CellValue(resized, 0, 2), 0) << "new cells start at zero";

    // The cells are 1 to 9 in rows of three, so the upper left 2 × 2 corner is 1, 2 and 4, 5.
    // Copying the first four cells in a run would leave 3 at (1, 0).
    CArray2D shrunk(&controller, 3, 3, 4);
    FillCounting(shrunk);
    ASSERT_EQ(shrunk.Resize(2, 2, 4, true), 0);
    EXPECT_EQ(CellValue(shrunk, 0, 1), 2);
    EXPECT_EQ(CellValue(shrunk, 1, 0), 4);
    EXPECT_EQ(CellValue(shrunk, 1, 1), 5);

    // Calls that leave the array as it was, and what they answer.
    struct Case
    {
        const char* what;
        int32_t rows, cols, size;
        int16_t result;
    };
    // A zero size is answered with 0 and changes nothing, while a negative one is refused. The
    // last case asks for 65536 × 32768 = 2^31 bytes, one more than a signed 32-bit size can hold.
    // The new element size is refused because the array has cells; an empty one takes it, as shown
    // further down.
    for (const Case c :
         {Case{"same sizes", 2, 2, 4, 0}, Case{"zero rows", 0, 5, 4, 0},
          Case{"zero element size", 5, 5, 0, 0}, Case{"another element size", 2, 2, 8, -50},
          Case{"negative rows", -1, 2, 4, -50}, Case{"negative columns", 2, -1, 4, -50},
          Case{"negative element size", 2, 2, -4, -50}, Case{"beyond 32 bits", 65536, 32768, 1, -50}}) {
        SCOPED_TRACE(c.what);
        CArray2D array(&controller, 2, 2, 4);
        FillCounting(array);
        EXPECT_EQ(array.Resize(c.rows, c.cols, c.size, true), c.result);
        int32_t rows = 0, cols = 0;
        array.GetSize(rows, cols);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(cols, 2);
        EXPECT_EQ(array.GetElementSize(), 4);
        EXPECT_EQ(CellValue(array, 1, 1), 4);
    }
    // The largest product that fits is accepted as a size; one byte more is not.
    CArray2D bounds(&controller);
    bounds.Init(&controller, 1);
    EXPECT_EQ(bounds.Allocate(-1, 1), -50);
    EXPECT_EQ(bounds.Allocate(65536, 32768), -50) << "2^31 bytes";
    EXPECT_EQ(bounds.Allocate(1, 1), 0);

    CArray2D empty(&controller);
    EXPECT_EQ(empty.Resize(2, 3, 8, false), 0) << "an empty array takes the new element size";
    EXPECT_EQ(empty.GetElementSize(), 8);
    EXPECT_EQ(empty.GetCount(), 6);

    CArray2D refused(&controller, -2, 3, 4);
    EXPECT_EQ(refused.GetCount(), 0) << "a constructor given impossible sizes leaves the array empty";
    // An empty array still streams its 12-byte header.
    EXPECT_EQ(refused.GetStreamSize(), 12);
}

TEST(CArray2D, FillLocksItselfWhilePointersNeedALock)
{
    CNewDataController controller;
    CArray2D array(&controller, 2, 3, 2);
    const int16_t value = 0x1234;
    array.Fill(&value);
    EXPECT_FALSE(array.IsLocked()) << "Fill releases its own lock";
    for (int32_t i = 0; i < array.GetCount(); ++i) {
        int16_t back = 0;
        ASSERT_TRUE(array.GetAtIndex(i, &back));
        EXPECT_EQ(back, value);
    }
    // The pointer starts as non-null, so the check shows that a refused RowPtr clears it.
    void* row = reinterpret_cast<void*>(1);
    EXPECT_FALSE(array.RowPtr(1, row));
    EXPECT_EQ(row, nullptr);
    EXPECT_EQ(array.PtrAt(0, 0), nullptr);
    EXPECT_EQ(array.PtrAtIndex(0), nullptr);

    auto* data = static_cast<unsigned char*>(array.Lock());
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(array.RowPtr(1, row));
    // Row 1 starts after three 2-byte cells, at byte 6; cell (1, 2) is linear index 5, at byte 10
    // by either call.
    EXPECT_EQ(row, data + 6);
    EXPECT_FALSE(array.RowPtr(2, row)) << "first row past the end";
    EXPECT_EQ(array.PtrAt(1, 2), data + 10);
    EXPECT_EQ(array.PtrAtIndex(5), data + 10);
    EXPECT_EQ(array.PtrAtIndex(6), nullptr);
    array.Unlock();

    CannotLockController refusing;
    CArray2D unlockable(&refusing, 1, 2, 2);
    const int16_t zero = 0;
    // Zeros go in while locks still work, so that the cells have a known value to keep when the
    // next Fill is refused.
    unlockable.Fill(&zero);
    refusing.refuseLocks = true;
    unlockable.Fill(&value);
    EXPECT_FALSE(unlockable.IsLocked());
    refusing.refuseLocks = false;
    int16_t back = 1;
    EXPECT_TRUE(unlockable.GetAt(0, 1, &back));
    EXPECT_EQ(back, 0) << "Fill does nothing when the storage cannot be locked";

    // The old cells cannot be locked while the new ones can: refused, and the new
    // handle is given back only after its lock is released.
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        CArray2D array(&refusing, 2, 2, 4);
        FillCounting(array);
        // The first lock taken inside Resize fails and later ones succeed. The countdown is back
        // at zero afterwards, so the reads below work again.
        refusing.refuseNext = 1;
        EXPECT_EQ(array.Resize(3, 3, 4, keep), -108);
        EXPECT_EQ(array.GetCount(), 4);
        EXPECT_EQ(CellValue(array, 1, 1), 4);
    }
}

TEST(CArray2D, StreamRoundTripAndRefusedBlocks)
{
    CNewDataController controller;
    CArray2D empty(&controller);
    EXPECT_EQ(empty.GetStreamSize(), 12);
    // The buffer is four bytes longer than the header and filled with 0xEE, so a write past byte
    // 12 would show.
    std::vector<unsigned char> header(16, 0xEE);
    unsigned char* cursor = header.data();
    EXPECT_EQ(empty.Write(&cursor), 0);
    EXPECT_EQ(cursor, header.data() + 12) << "only the header";
    EXPECT_EQ(header[12], 0xEE);

    CArray2D array(&controller, 2, 3, 4);
    const int32_t cells[] = {0x01020304, 5, 6, 7, 8, -1};
    for (int32_t i = 0; i < 6; ++i)
        array.SetAtIndex(i, &cells[i]);
    // The size is 12 for the header and 2 × 3 × 4 = 24 for the cells.
    EXPECT_EQ(array.GetStreamSize(), 36);
    EXPECT_EQ(array.GetStreamHeaderSize(), 12);
    std::vector<unsigned char> block(36);
    cursor = block.data();
    ASSERT_EQ(array.Write(&cursor), 0);
    EXPECT_EQ(cursor, block.data() + 36);
    const unsigned char expectedHeader[] = {0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4};
    EXPECT_EQ(std::memcmp(block.data(), expectedHeader, 12), 0) << "big-endian header";
    // The cells are compared with the host's own memory, so they are not turned to big-endian as
    // the header is. A block is therefore tied to the byte order of its writer.
    EXPECT_EQ(std::memcmp(block.data() + 12, cells, sizeof cells), 0) << "cells as stored";

    CArray2D back(&controller);
    cursor = block.data();
    // The arguments after the cursor are the bytes available and the element size the caller
    // expects; an expected size of 0 accepts what the header says.
    ASSERT_EQ(back.Read(&cursor, 36, 4), 0);
    EXPECT_EQ(cursor, block.data() + 36);
    EXPECT_EQ(CellValue(back, 0, 0), 0x01020304);
    EXPECT_EQ(CellValue(back, 1, 2), -1);

    // Hostile blocks: each refused with -50, the array and the cursor as they were.
    struct Case
    {
        const char* what;
        std::vector<unsigned char> block;
        int32_t length, expected;
    };
    // Two cases aim at the size arithmetic: 65536 × 32768 is 2^31, just past a signed 32-bit
    // value, and 65536 × 65536 × 4 is 2^34, whose low 32 bits are zero and would pass for an empty
    // array if the product were allowed to wrap.
    const std::vector<Case> cases = {
        {"no header", Block(1, 1, 4, 4), 11, 0},
        {"cells one byte short", Block(2, 3, 4, 24), 35, 0},
        {"negative rows", Block(-1, 3, 4, 24), 36, 0},
        {"negative columns", Block(2, -3, 4, 24), 36, 0},
        {"negative element size", Block(2, 3, -4, 24), 36, 0},
        {"zero element size", Block(2, 3, 0, 0), 12, 0},
        {"another element size than expected", Block(2, 3, 2, 12), 24, 4},
        {"product beyond 32 bits", Block(65536, 32768, 1, 0), 12, 0},
        {"product wrapping to a small size", Block(65536, 65536, 4, 0), 12, 0},
        {"negative length", Block(0, 0, 4, 0), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bytes = c.block;
        unsigned char* at = bytes.data();
        // The same array goes through every case still holding the 2 × 3 cells read above, so a
        // refused block that changed anything would be caught here or in the next case.
        EXPECT_EQ(back.Read(&at, c.length, c.expected), -50);
        EXPECT_EQ(at, bytes.data());
        int32_t rows = 0, cols = 0;
        back.GetSize(rows, cols);
        EXPECT_EQ(rows, 2);
        EXPECT_EQ(cols, 3);
        EXPECT_EQ(back.GetElementSize(), 4);
        EXPECT_EQ(CellValue(back, 1, 2), -1);
    }
    // The last accepted length: cells that end exactly at the block's end.
    std::vector<unsigned char> exact = Block(1, 2, 3, 6);
    unsigned char* at = exact.data();
    // The 18 bytes are 12 of header and 1 × 2 × 3 of cells. Reading also replaces the element
    // size, from 4 to 3, though the array already had cells.
    EXPECT_EQ(back.Read(&at, 18, 0), 0);
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(back.GetElementSize(), 3);
    // No cells, but more rows than an element size times them fits in 32 bits: the
    // stream is the header alone and writes back as it was read.
    std::vector<unsigned char> tall = Block(1560291584, 0, 8, 0);
    at = tall.data();
    ASSERT_EQ(back.Read(&at, 12, 8), 0);
    EXPECT_EQ(back.GetStreamSize(), 12);
    std::vector<unsigned char> written(12);
    cursor = written.data();
    ASSERT_EQ(back.Write(&cursor), 0);
    EXPECT_EQ(written, tall);

    CannotLockController refusing;
    CArray2D unlockable(&refusing, 2, 2, 4);
    // Locks are refused from here on, after the constructor, so the array has its storage and it
    // is Write that meets the failure.
    refusing.refuseLocks = true;
    std::vector<unsigned char> out(28);
    cursor = out.data();
    EXPECT_EQ(unlockable.Write(&cursor), -108);
}

TEST(CArray2DIterator, WalksBothWaysAndResets)
{
    CNewDataController controller;
    CArray2D array(&controller, 2, 2, 4);
    FillCounting(array);
    // Starting at −1 puts the cursor before the first cell, so the first Next gives cell 0.
    CArray2DIterator walk(array, -1);
    int32_t value = 0;
    for (int32_t expected = 1; expected <= 4; ++expected) {
        ASSERT_TRUE(walk.Next(&value));
        EXPECT_EQ(value, expected);
    }
    EXPECT_FALSE(walk.Next(&value)) << "past the end";
    ASSERT_TRUE(walk.Previous(&value));
    EXPECT_EQ(value, 4) << "back from past the end: the last cell";
    ASSERT_TRUE(walk.Previous(&value));
    EXPECT_EQ(value, 3);

    // Where ResetTo leaves the cursor, read by the next cell it gives.
    struct Case
    {
        int32_t index, next;
    };
    // Next gives the cell after the index, so ResetTo(2) leads to the value 4. The last index and
    // anything above it leave nothing to give, written here as 0, which no cell holds. Among the
    // negative indexes −2 stands apart: it puts the cursor past the end, while −1 and −5 put it
    // before the first cell.
    for (const Case c :
         {Case{-5, 1}, Case{-1, 1}, Case{0, 2}, Case{2, 4}, Case{3, 0}, Case{4, 0}, Case{-2, 0}}) {
        SCOPED_TRACE(c.index);
        walk.ResetTo(c.index);
        value = 0;
        EXPECT_EQ(walk.Next(&value), c.next != 0);
        if (c.next != 0) {
            EXPECT_EQ(value, c.next);
        }
    }
    walk.ResetTo(-1);
    EXPECT_FALSE(walk.Previous(&value)) << "nothing before the first cell";

    // The pointer forms need the lock and answer null outside.
    walk.ResetTo(-1);
    EXPECT_EQ(walk.NextPtr(), nullptr) << "not locked";
    auto* data = static_cast<unsigned char*>(array.Lock());
    // Resetting again keeps this check independent of whether the refused call above moved the
    // cursor.
    walk.ResetTo(-1);
    EXPECT_EQ(walk.NextPtr(), data);
    walk.ResetTo(-2);
    EXPECT_EQ(walk.NextPtr(), nullptr);
    // From past the end the walk goes back to the last cell, index 3, at byte 3 × 4 = 12.
    EXPECT_EQ(walk.PreviousPtr(), data + 12);
    walk.ResetTo(0);
    EXPECT_EQ(walk.PreviousPtr(), nullptr);
    array.Unlock();
}

TEST(CArray2D, AssignmentAndCopiesOwnTheirCells)
{
    CNewDataController controller;
    CArray2D source(&controller, 2, 2, 4);
    FillCounting(source);
    CArray2D target(&controller, 1, 1, 2);
    // The lock stands for a caller holding a pointer into the cells; assigning must leave both the
    // cells and the sizes alone until Unlock.
    target.Lock();
    target = source;
    EXPECT_EQ(target.GetCount(), 1) << "a locked array is not assigned to";
    EXPECT_EQ(target.GetElementSize(), 2);
    target.Unlock();

    // Once unlocked, the same assignment goes through, and the target takes the source's size in
    // place of its own single 2-byte cell.
    target = source;
    EXPECT_EQ(target.GetCount(), 4);
    CArray2D copy(source);
    const int32_t nine = 9;
    // Changing the source after both copies were made shows whether they share its storage: they
    // must still read 1.
    source.SetAt(0, 0, &nine);
    EXPECT_EQ(CellValue(target, 0, 0), 1);
    EXPECT_EQ(CellValue(copy, 0, 0), 1);
    const CArray2D& alias = target;
    // Through the alias the array is both sides of the assignment; freeing the old cells before
    // copying would lose them.
    target = alias;
    EXPECT_EQ(CellValue(target, 1, 1), 4) << "self-assignment keeps the cells";

    CArray2D freed(source);
    // Freeing a copy resets its count and its element size to 0, and the source must still read
    // the 9 set above.
    freed.FreeStorage();
    EXPECT_EQ(freed.GetCount(), 0);
    EXPECT_EQ(freed.GetElementSize(), 0);
    EXPECT_EQ(CellValue(source, 0, 0), 9);
}
