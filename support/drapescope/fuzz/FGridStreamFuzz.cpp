// Grid streams come from stored documents: a block of any bytes reads as a
// whole grid or is refused, and a grid read writes back its own bytes.
#include "support/drapescope/NFGrid.h"
#include "support/drapescope/NFGridSelection.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

template <typename Grid> void Check(const uint8_t* data, size_t size)
{
    Grid grid;
    if (grid.ReadStream(data, static_cast<int32_t>(size)) != 0)
        return;
    const int32_t length = grid.GetStreamSize();
    if (length < 12 || static_cast<size_t>(length) > size)
        __builtin_trap();
    std::vector<unsigned char> written(static_cast<size_t>(length));
    if (grid.WriteStream(written.data()) != 0 || std::memcmp(written.data(), data, written.size()) != 0)
        __builtin_trap();
    Rect32 bounds{};
    grid.GetBounds(bounds);
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetCellCount(rows, cols);
    for (int32_t r = 0; r < rows && r < 8; ++r)
        for (int32_t c = 0; c < cols && c < 8; ++c)
            grid.GetCellBounds(r, c, bounds);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    Check<NFGrid>(data, size);
    Check<NFGridSelection>(data, size);
    return 0;
}
