#pragma once
// One channel's samples, held in tiles (default 256 x 256; a plane smaller than that
// has tiles of its own size). Tiles are shared between copies of a plane and copied on
// the first write, so that whole-document copies (history states) cost little until
// they diverge. Tiles that were never written read as the plane's fill value and take
// no memory.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace tvrk::host {

// Tile memory. A tile given back is kept (up to a bound) for the next tile of its size,
// whichever thread asks: the system allocator keeps what a thread gives back for the
// threads of its own arena, so memory the reader's threads gave back would not serve the
// tiles the computing threads make next, and the process would hold both.
namespace tilememory {
void* Take(size_t bytes);
void Give(void* block, size_t bytes) noexcept;
// Bytes kept for reuse now, and the most kept at once.
size_t Kept();
constexpr size_t kKeptAtMost = size_t(256) << 20;
} // namespace tilememory

class TiledPlane
{
public:
    TiledPlane() = default;
    // bytesPerSample: 1 (8-bit and bitmap), 2 (16-bit), 4 (32-bit float).
    TiledPlane(int32_t width, int32_t height, int bytesPerSample, uint32_t fill = 0);
    TiledPlane(int32_t width, int32_t height, int bytesPerSample, uint32_t fill, int32_t tileWidth,
               int32_t tileHeight);

    // Tile size new planes get when none is given (tests choose other grids).
    static void SetDefaultTileSize(int32_t width, int32_t height);
    static int32_t DefaultTileWidth();
    static int32_t DefaultTileHeight();

    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    int BytesPerSample() const { return bytes_; }
    int32_t TileWidth() const { return tileW_; }
    int32_t TileHeight() const { return tileH_; }
    bool IsEmpty() const { return width_ <= 0 || height_ <= 0; }
    uint32_t FillValue() const { return fill_; }

    // count samples of row y from column x, packed native-endian into / from dst.
    void ReadRow(int32_t y, int32_t x, int32_t count, void* dst) const;
    void WriteRow(int32_t y, int32_t x, int32_t count, const void* src);
    // Rows [y, y + rows) of count samples from column x (inside the plane), row r packed
    // at dst + r x rowBytes: tile by tile, each tile looked up once for all its rows.
    void ReadRect(int32_t y, int32_t x, int32_t rows, int32_t count, void* dst, ptrdiff_t rowBytes) const;
    // A tile without memory that the rectangle covers whole gets it unfilled.
    void WriteRect(int32_t y, int32_t x, int32_t rows, int32_t count, const void* src, ptrdiff_t rowBytes);
    // Rows [y, y + rows) by columns [x, x + count) (inside this plane) from the same
    // rectangle of from at (fromY, fromX) (inside from; same sample size; from is not
    // this plane), straight from from's tiles into this plane's: a tile row of one grid
    // into a tile row of the other where the grids agree, row by row where they cut
    // other cells. With releaseFill, a tile of this plane the rectangle covers whole and
    // that would get only this plane's fill value gives its memory back instead, as
    // ReleaseIfFillTile does.
    void CopyRect(const TiledPlane& from, int32_t fromY, int32_t fromX, int32_t y, int32_t x, int32_t rows,
                  int32_t count, bool releaseFill);
    // Whole rows [y, y + rows), packed one after another in src. A tile that holds no
    // memory yet and would get only the fill value stays without memory (PlaneRowWriter).
    void WriteRows(int32_t y, int32_t rows, const void* src);
    // Sample as an unsigned integer (float samples as their bit pattern).
    uint32_t Get(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y, uint32_t value);
    // Every sample becomes value; the tiles are released.
    void Fill(uint32_t value);
    // True when the two planes hold the same samples (sizes and depth equal).
    bool SameSamples(const TiledPlane& other) const;
    // Number of tiles that hold memory.
    size_t AllocatedTiles() const;
    // False until the plane keeps its table of tiles (its first write, or
    // PlaneRowWriter::Prepare, makes it): writers of different tiles on several threads
    // need it made before they start.
    bool HasTileTable() const { return IsEmpty() || !tiles_.empty(); }
    // Whether every tile under rows [y, y + rows) by columns [x, x + count) (clipped to
    // the plane) holds memory of its own, not shared with a copy: a write there then
    // replaces no tile, so writers of other pixels of those tiles on other threads are
    // safe. MakeWritable gives them that memory (the caller holds them alone meanwhile).
    bool AreaWritable(int32_t y, int32_t x, int32_t rows, int32_t count) const;
    void MakeWritable(int32_t y, int32_t x, int32_t rows, int32_t count);
    // A write of rows [y, y + rows) by columns [x, x + count) from src (packed samples,
    // rows rowStride bytes apart) that covers exactly what one tile holds of the plane
    // and brings only the fill value: the tile gives its memory back instead, as a tile
    // that holds none reads that value, and true is answered. Any other write is left to
    // the caller (false, nothing changed). Writers of other tiles may run meanwhile.
    bool ReleaseIfFillTile(int32_t y, int32_t x, int32_t rows, int32_t count, const uint8_t* src,
                           size_t rowStride);

private:
    // Tile memory is not cleared when it is made: a new tile is filled, or written
    // whole, right away (clearing it first doubled the cost of opening a document).
    template <class T> struct Uncleared : std::allocator<T>
    {
        template <class U> struct rebind
        {
            using other = Uncleared<U>;
        };
        Uncleared() = default;
        template <class U> Uncleared(const Uncleared<U>&) noexcept {}
        T* allocate(size_t n) { return static_cast<T*>(tilememory::Take(n * sizeof(T))); }
        void deallocate(T* p, size_t n) noexcept { tilememory::Give(p, n * sizeof(T)); }
        template <class U> void construct(U* p) noexcept { ::new (static_cast<void*>(p)) U; }
        template <class U, class... Args> void construct(U* p, Args&&... args)
        {
            ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
        }
    };
    using Tile = std::vector<uint8_t, Uncleared<uint8_t>>;

public:
    // Memory for the tiles under an area that have none yet, each holding the fill value,
    // made apart from the plane: a writer that holds the plane beside other writers makes
    // it (the allocation and the first touch of every page), and AdoptTiles, with the
    // plane held alone, only puts it in place where a tile still has none. Dropped when
    // the plane's grid or fill changed in between.
    struct FreshTiles
    {
        int32_t width = 0, height = 0, tileWidth = 0, tileHeight = 0;
        uint32_t fill = 0;
        std::vector<std::pair<size_t, std::shared_ptr<Tile>>> tiles;
    };
    FreshTiles MakeFreshTiles(int32_t y, int32_t x, int32_t rows, int32_t count) const;
    void AdoptTiles(FreshTiles&& fresh);

private:
    const Tile* TileAt(int32_t tx, int32_t ty) const;
    // overwritten: the caller writes every sample of a new tile at once, so it is not
    // filled first.
    uint8_t* WritableTile(int32_t tx, int32_t ty, bool overwritten = false);
    void InitGrid();

    int32_t width_ = 0;
    int32_t height_ = 0;
    int bytes_ = 1;
    uint32_t fill_ = 0;
    int32_t tileW_ = 256;
    int32_t tileH_ = 256;
    int32_t tilesX_ = 0;
    int32_t tilesY_ = 0;
    std::vector<std::shared_ptr<Tile>> tiles_;

    friend class PlaneRowWriter;
};

// Takes a plane's rows in order, top to bottom, and copies each one straight into the
// tiles of its tile row, while the row is fresh in the cache: a tile that has held only
// the fill value so far gets no memory, so a decoded file's tiles that hold only the
// fill value take none, and no band of rows is held besides the tiles.
class PlaneRowWriter
{
public:
    // adoptFill: every sample of the plane will be written, so its fill value is free;
    // it becomes the first sample's value (the colour a writer left under transparent
    // pixels, for instance), so that tiles of that value take no memory either.
    explicit PlaneRowWriter(TiledPlane& plane, bool adoptFill = false);
    // Rows [y0, y1) only. Writers of different tile rows of one plane may write at once
    // on different threads, once the plane is Prepare()d and while nothing else uses it.
    PlaneRowWriter(TiledPlane& plane, int32_t y0, int32_t y1);
    // A writer left before the end of a tile row leaves its rows below as fill.
    ~PlaneRowWriter();
    PlaneRowWriter(const PlaneRowWriter&) = delete;
    PlaneRowWriter& operator=(const PlaneRowWriter&) = delete;

    // Makes the plane ready for writers of its tile rows on several threads.
    static void Prepare(TiledPlane& plane);

    // Row y (the plane's width of native-endian samples); y is the row after the last one.
    void Put(int32_t y, const void* samples);

private:
    void StartTileRow(int32_t y);

    TiledPlane& m_plane;
    size_t m_rowBytes;
    int32_t m_next;
    int32_t m_end;
    bool m_adoptFill;
    // The tile row being written: from row m_rowTop, whole (every row the tile row has
    // in the plane, so new tiles are not filled first), and its tiles, null while the
    // rows so far held only the fill value.
    int32_t m_rowTop = -1;
    bool m_whole = false;
    std::vector<uint8_t*> m_tiles;
    std::vector<uint8_t> m_fillRow; // one tile's width of the fill value
};

} // namespace tvrk::host
