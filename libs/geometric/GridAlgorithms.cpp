/*
 * Handles byte order and selection flags for the grids. Node arrays are big-endian in a stream and
 * in machine order in memory, so WriteNodes and ReadNodes swap fields on little-endian machines. A
 * selection is a parallel array of one byte per node, nonzero meaning selected, which
 * ResetSelection fits to the dimensions of the nodes.
 */
#include "libs/geometric/GridAlgorithms.h"

#include "libs/utilities/CSerializer.h"

namespace grid {

void SwapFields(unsigned char* bytes, int64_t count, int fieldSize)
{
    // Reversing the bytes is its own inverse, so the same call serves reading and writing.
    for (int64_t i = 0; i < count; ++i) {
        unsigned char* field = bytes + i * fieldSize;
        for (int a = 0, b = fieldSize - 1; a < b; ++a, --b)
            std::swap(field[a], field[b]);
    }
}

namespace {
bool LittleEndian()
{
    const uint16_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}
} // namespace

int16_t WriteNodes(const CArray2D& nodes, unsigned char** cursor, int fieldSize)
{
    // Taken before Write moves the cursor. The swap covers only what follows the header and works
    // on the stream, so the nodes in memory keep machine order.
    unsigned char* start = *cursor + nodes.GetStreamHeaderSize();
    const int16_t result = nodes.Write(cursor);
    if (result == 0 && LittleEndian())
        SwapFields(start, (*cursor - start) / fieldSize, fieldSize);
    return result;
}

int16_t ReadNodes(CArray2D& fresh, unsigned char** cursor, int32_t length, int32_t elementSize, int fieldSize)
{
    const int16_t result = fresh.Read(cursor, length, elementSize);
    if (result != 0 || !LittleEndian() || fresh.GetCount() == 0)
        return result;
    auto* data = static_cast<unsigned char*>(fresh.Lock());
    if (!data)
        return -108;
    // Counts fields, not nodes: 6 nodes of 4 bytes with 2-byte fields make 12. The 64-bit product
    // cannot overflow.
    SwapFields(data, int64_t{fresh.GetCount()} * elementSize / fieldSize, fieldSize);
    fresh.Unlock();
    return 0;
}

bool ResetSelection(CArray2D& selection, const CArray2D& nodes, bool selectAll)
{
    int32_t rows = 0;
    int32_t cols = 0;
    nodes.GetSize(rows, cols);
    int32_t oldRows = 0;
    int32_t oldCols = 0;
    selection.GetSize(oldRows, oldCols);
    // Contents are not kept; an array of other dimensions starts afresh, so that
    // a grid that shrank to nothing gets an empty selection too.
    if (rows != oldRows || cols != oldCols || selection.GetElementSize() != 1) {
        // The old storage is gone before Allocate is tried, so a false result means the former
        // selection is lost.
        selection.FreeStorage();
        selection.Init(selection.GetController(), 1);
        if (selection.Allocate(rows, cols) != 0)
            return false;
    }
    FillSelection(selection, selectAll ? 1 : 0);
    return true;
}

void FillSelection(CArray2D& selection, uint8_t flag)
{
    const int32_t count = selection.GetCount();
    if (count == 0)
        return;
    void* data = selection.Lock();
    if (!data)
        return;
    // The count serves as the byte length because an element is one byte.
    std::memset(data, flag, static_cast<size_t>(count));
    selection.Unlock();
}

bool HasSelection(const CArray2D& selection)
{
    const int32_t count = selection.GetCount();
    if (count == 0)
        return false;
    const auto* data = static_cast<const uint8_t*>(selection.Lock());
    if (!data)
        return false;
    // The answer is kept in a variable so that the array is unlocked before returning.
    bool any = false;
    for (int32_t i = 0; i < count && !any; ++i)
        any = data[i] != 0;
    selection.Unlock();
    return any;
}

bool FirstSelected(const CArray2D& selection, int32_t& row, int32_t& col)
{
    int32_t rows = 0;
    int32_t cols = 0;
    selection.GetSize(rows, cols);
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            uint8_t flag = 0;
            // row and col are written only on a hit; without one they keep the caller's values.
            if (selection.GetAt(r, c, &flag) && flag != 0) {
                row = r;
                col = c;
                return true;
            }
        }
    return false;
}

} // namespace grid
