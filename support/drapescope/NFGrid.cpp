/*
 * Gives the model's grids their memory and fits the base grid's operations to the model's
 * conventions. Each constructor hands the base class one shared controller that serves blocks from
 * the C heap, and the building calls then pass straight through to the base. Sizing, bounds and
 * the stream calls add rules of their own: they settle what an empty grid means and reduce the
 * base's status codes to 0 or -1.
 */
#include "support/drapescope/NFGrid.h"

#include <cstdlib>
#include <new>

namespace {

// Blocks on the process heap: a header holding the size, then the data. No
// state, no last error (a refused request reads as -108 to the arrays).
class HeapStorage final : public CMemoryController
{
public:
    MemoryHandle NewHandle(int32_t size) override
    {
        if (size < 0)
            return nullptr;
        // The handle is the address of the header, and the zeroed data starts kHeader bytes after
        // it: a request for 48 bytes allocates 64. Size 0 still gets a handle, with only the
        // header behind it.
        auto* block = static_cast<unsigned char*>(std::calloc(1, kHeader + static_cast<size_t>(size)));
        if (block == nullptr)
            return nullptr;
        *reinterpret_cast<int32_t*>(block) = size;
        return reinterpret_cast<MemoryHandle>(block);
    }
    void DisposeHandle(MemoryHandle handle) override { std::free(handle); }
    void* LockHandle(MemoryHandle handle, int32_t) override
    {
        return handle ? reinterpret_cast<unsigned char*>(handle) + kHeader : nullptr;
    }
    void UnlockHandle(MemoryHandle) override {}
    int32_t GetHandleSize(MemoryHandle handle) override
    {
        return handle ? *reinterpret_cast<const int32_t*>(handle) : 0;
    }
    bool SetHandleSize(MemoryHandle, int32_t) override { return false; }
    int32_t GetStateCode() override { return 0; }
    int16_t GetLastError() override { return 0; }
    CMemoryController* GetSelf() override { return this; }

private:
    static constexpr size_t kHeader = 16;
};

} // namespace

CMemoryController* NFGrid::Storage()
{
    // Never destroyed: grids held by static objects may outlive any order of exit.
    static HeapStorage* const storage = new HeapStorage();
    return storage;
}

NFGrid::NFGrid() : CFGrid(Storage()) {}

// The argument is ignored: the grid allocates through Storage() whatever controller is passed.
NFGrid::NFGrid(CMemoryController*) : CFGrid(Storage()) {}

NFGrid::NFGrid(const NFGrid& other) : CFGrid(Storage())
{
    Assign(other);
}

NFGrid& NFGrid::operator=(const NFGrid& other)
{
    if (&other != this)
        Assign(other);
    return *this;
}

NFGrid::~NFGrid() = default;

bool NFGrid::SetPolarArc(PointF centre, double inner, double outer, double sweep, int32_t rings,
                         int32_t spokes)
{
    return BuildPolarSector(centre, inner, outer, sweep, rings, spokes);
}

bool NFGrid::SetPolar(PointF centre, double inner, double outer, int32_t rings, int32_t spokes)
{
    return BuildPolar(centre, inner, outer, rings, spokes);
}

bool NFGrid::SetCorners(PointF p00, PointF p0n, PointF pm0, PointF pmn, int32_t rows, int32_t cols)
{
    return SetCornersDivided(p00, p0n, pm0, pmn, rows, cols);
}

bool NFGrid::SetSize(int32_t rows, int32_t cols)
{
    if (rows <= 0 || cols <= 0) {
        // Emptying counts as success, so CopyPoints from an empty grid goes on to loops that run
        // zero times.
        Nodes().FreeStorage();
        Nodes().Init(Storage(), grid::FloatTraits::kElementSize);
        return true;
    }
    return CFGrid::SetSize(rows, cols);
}

void NFGrid::GetBounds(Rect32& bounds) const
{
    int32_t rows = 0;
    int32_t cols = 0;
    GetSize(rows, cols);
    if (rows <= 0 || cols <= 0) {
        bounds = {0, 0, 0, 0};
        return;
    }
    CFGrid::GetBounds(bounds);
}

int32_t NFGrid::WriteStream(unsigned char* buffer) const
{
    return Flatten(buffer) == 0 ? 0 : -1;
}

int32_t NFGrid::ReadStream(const unsigned char* buffer, int32_t length)
{
    if (buffer == nullptr || length < 0)
        return -1;
    return Unflatten(buffer, length) == 0 ? 0 : -1;
}

void NFGrid::CopyPoints(const TGrid<grid::FloatTraits>& grid)
{
    // SetSize below reshapes this grid before the source is read, so a grid copied onto itself has
    // to stop here.
    if (&grid == this)
        return;
    int32_t rows = 0;
    int32_t cols = 0;
    grid.GetSize(rows, cols);
    if (!SetSize(rows, cols))
        return;
    for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c) {
            PointF p{};
            // A source point that cannot be read is skipped, and the point here keeps what SetSize
            // left in it.
            if (grid.GetNode(r, c, p))
                SetNode(r, c, p);
        }
}
