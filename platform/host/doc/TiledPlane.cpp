/*
 * Keeps a plane of 1-, 2- or 4-byte samples as a grid of tiles, where a missing tile reads as the
 * plane's fill value. Tiles are held by shared pointers, so copies of a plane can share them;
 * writers get a tile through WritableTile, which first creates a missing tile or copies a shared
 * one. Helper templates cut rows and rectangles into pieces that each lie in one tile.
 * PlaneRowWriter takes rows strictly in order and makes tiles only where a row differs from the
 * fill. Large memory blocks are kept by size for reuse.
 */
#include "platform/host/doc/TiledPlane.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace tvrk::host {

namespace tilememory {
namespace {
// Below this a block goes to the system allocator and back at once: small planes'
// tiles are not worth keeping.
constexpr size_t kSmallest = 16384;

struct Store
{
    std::mutex lock;
    std::unordered_map<size_t, std::vector<void*>> free; // by size
    size_t bytes = 0;
};

Store& Blocks()
{
    // Never destroyed: planes may give their tiles back while the process ends.
    static Store* kept = new Store;
    return *kept;
}
} // namespace

void* Take(size_t bytes)
{
    if (bytes >= kSmallest) {
        Store& k = Blocks();
        const std::lock_guard<std::mutex> held(k.lock);
        // Only a block of exactly the asked size is reused, the one given back last first. It
        // still holds its old bytes. A list emptied by earlier calls stays in the map, hence the
        // second test.
        if (auto it = k.free.find(bytes); it != k.free.end() && !it->second.empty()) {
            void* block = it->second.back();
            it->second.pop_back();
            k.bytes -= bytes;
            return block;
        }
    }
    return ::operator new(bytes);
}

void Give(void* block, size_t bytes) noexcept
{
    if (!block)
        return;
    if (bytes >= kSmallest) {
        Store& k = Blocks();
        const std::lock_guard<std::mutex> held(k.lock);
        // A block that would lift the total above kKeptAtMost is not kept. The total grows only
        // after push_back has succeeded, so a failed allocation leaves it right, and the catch
        // keeps the exception inside this noexcept function.
        if (k.bytes + bytes <= kKeptAtMost) {
            try {
                k.free[bytes].push_back(block);
                k.bytes += bytes;
                return;
            } catch (...) { // No room to keep it: it goes back to the system.
            }
        }
    }
    ::operator delete(block);
}

size_t Kept()
{
    Store& k = Blocks();
    const std::lock_guard<std::mutex> held(k.lock);
    return k.bytes;
}
} // namespace tilememory

namespace {
int32_t gDefaultTileW = 256;
int32_t gDefaultTileH = 256;

// Keeps the low bytes of v in the machine's own byte order: 0x1FF stored as one byte becomes 0xFF.
// The memcpy calls let p have any alignment.
void StoreSample(uint8_t* p, int bytes, uint32_t v)
{
    if (bytes == 1) {
        *p = uint8_t(v);
    } else if (bytes == 2) {
        const uint16_t s = uint16_t(v);
        std::memcpy(p, &s, 2);
    } else {
        std::memcpy(p, &v, 4);
    }
}

uint32_t LoadSample(const uint8_t* p, int bytes)
{
    if (bytes == 1)
        return *p;
    if (bytes == 2) {
        uint16_t s;
        std::memcpy(&s, p, 2);
        return s;
    }
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// A block of a tile copied whole into a tile of another plane: its stores go past the
// cache where they can, as a large memcpy's do, so that the destination's lines are not
// read first only to be overwritten, and a large copy does not push out what the cache
// holds.
void CopyBlock(uint8_t* to, const uint8_t* from, size_t bytes)
{
#if defined(__SSE2__)
    constexpr size_t kStreamedFrom = 4096;
    // Streamed stores need a destination aligned to 16 bytes, while the loads accept any source
    // address. Of 4100 bytes, 64 rounds stream 4096 and memcpy takes the last 4.
    if (bytes >= kStreamedFrom && (reinterpret_cast<uintptr_t>(to) & 15) == 0) {
        size_t i = 0;
        for (; i + 64 <= bytes; i += 64) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 16));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 32));
            const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + i + 48));
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i), a);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 16), b);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 32), c);
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + i + 48), d);
        }
        std::memcpy(to + i, from + i, bytes - i);
        // The streamed stores are seen before whatever this thread stores next.
        _mm_sfence();
        return;
    }
#endif
    std::memcpy(to, from, bytes);
}

void FillSamples(uint8_t* dst, int bytes, uint32_t v, size_t count)
{
    if (bytes == 1 || v == 0) {
        std::memset(dst, v == 0 ? 0 : int(uint8_t(v)), count * size_t(bytes));
        return;
    }
    for (size_t i = 0; i < count; ++i)
        StoreSample(dst + i * size_t(bytes), bytes, v);
}
} // namespace

void TiledPlane::SetDefaultTileSize(int32_t width, int32_t height)
{
    if (width < 1 || height < 1)
        throw std::invalid_argument("tile size must be positive");
    gDefaultTileW = width;
    gDefaultTileH = height;
}

int32_t TiledPlane::DefaultTileWidth()
{
    return gDefaultTileW;
}
int32_t TiledPlane::DefaultTileHeight()
{
    return gDefaultTileH;
}

TiledPlane::TiledPlane(int32_t width, int32_t height, int bytesPerSample, uint32_t fill)
    : TiledPlane(width, height, bytesPerSample, fill, gDefaultTileW, gDefaultTileH)
{
}

TiledPlane::TiledPlane(int32_t width, int32_t height, int bytesPerSample, uint32_t fill, int32_t tileWidth,
                       int32_t tileHeight)
    : width_(std::max(0, width)), height_(std::max(0, height)), bytes_(bytesPerSample), fill_(fill),
      tileW_(tileWidth), tileH_(tileHeight)
{
    if (bytes_ != 1 && bytes_ != 2 && bytes_ != 4)
        throw std::invalid_argument("samples must be 1, 2 or 4 bytes");
    if (tileW_ < 1 || tileH_ < 1)
        throw std::invalid_argument("tile size must be positive");
    // A plane smaller than a tile gets tiles of its own size (small layers are common).
    tileW_ = std::min(tileW_, std::max<int32_t>(1, width_));
    // At least 1 even for an empty plane, because the tile sizes are divisors later. A plane of
    // 100 by 50 with tiles of 256 gets one tile of 100 by 50.
    tileH_ = std::min(tileH_, std::max<int32_t>(1, height_));
    InitGrid();
}

void TiledPlane::InitGrid()
{
    // Rounded up so that a partly used last tile counts: 600 samples in tiles of 256 give (600 +
    // 255) / 256 = 3 columns.
    tilesX_ = (width_ + tileW_ - 1) / tileW_;
    tilesY_ = (height_ + tileH_ - 1) / tileH_;
    // The tile table itself is made on the first write: a large plane that is never
    // written (or a file that fails before its pixels) costs nothing.
    tiles_.clear();
}

// Null means that the whole tile reads as fill_. The table runs row by row, and the position is
// not checked, so the caller must pass one inside the grid.
const TiledPlane::Tile* TiledPlane::TileAt(int32_t tx, int32_t ty) const
{
    if (tiles_.empty())
        return nullptr;
    return tiles_[size_t(ty) * size_t(tilesX_) + size_t(tx)].get();
}

// Makes the tile this plane's own and returns its first sample. A missing tile is created, and
// filled unless overwritten promises that the caller sets all samples inside the plane; a shared
// tile is copied, so its other holders keep their samples. The pointer must be fetched again once
// the tile may have become shared or been dropped.
uint8_t* TiledPlane::WritableTile(int32_t tx, int32_t ty, bool overwritten)
{
    if (tiles_.empty())
        tiles_.assign(size_t(tilesX_) * size_t(tilesY_), nullptr);
    auto& slot = tiles_[size_t(ty) * size_t(tilesX_) + size_t(tx)];
    if (!slot) {
        slot = std::make_shared<Tile>(size_t(tileW_) * size_t(tileH_) * size_t(bytes_));
        if (!overwritten)
            FillSamples(slot->data(), bytes_, fill_, size_t(tileW_) * size_t(tileH_));
    } else if (slot.use_count() > 1) {
        slot = std::make_shared<Tile>(*slot);
    }
    return slot->data();
}

namespace {
// Calls visit(tile column, tile row) for every tile under the area clipped to the plane,
// until one answers false; answers whether none did.
template <typename Visit>
bool EachTileUnder(int32_t width, int32_t height, int32_t tileW, int32_t tileH, int32_t y, int32_t x,
                   int32_t rows, int32_t count, Visit&& visit)
{
    // 64-bit sums keep y + rows and x + count from overflowing before they are clipped. With tiles
    // of 256, 10 rows from y = 250 end before 260, so tile rows 0 and 259 / 256 = 1 are visited.
    const int64_t top = std::max<int64_t>(y, 0), left = std::max<int64_t>(x, 0);
    const int64_t bottom = std::min<int64_t>(int64_t(y) + rows, height);
    const int64_t right = std::min<int64_t>(int64_t(x) + count, width);
    if (top >= bottom || left >= right)
        return true;
    for (int64_t ty = top / tileH; ty <= (bottom - 1) / tileH; ++ty)
        for (int64_t tx = left / tileW; tx <= (right - 1) / tileW; ++tx)
            if (!visit(int32_t(tx), int32_t(ty)))
                return false;
    return true;
}
} // namespace

// True when the tiles under the area exist and belong to this plane alone; WritableTile then
// returns them without changing the table. A plane without a table qualifies only when it is
// empty.
bool TiledPlane::AreaWritable(int32_t y, int32_t x, int32_t rows, int32_t count) const
{
    if (tiles_.empty())
        return IsEmpty();
    return EachTileUnder(width_, height_, tileW_, tileH_, y, x, rows, count, [&](int32_t tx, int32_t ty) {
        const auto& slot = tiles_[size_t(ty) * size_t(tilesX_) + size_t(tx)];
        return slot && slot.use_count() == 1;
    });
}

// Creates or copies the tiles under the area ahead of the writes, leaving their samples as they
// read now. For an area that touches the plane, AreaWritable then answers true until a tile is
// shared or dropped again.
void TiledPlane::MakeWritable(int32_t y, int32_t x, int32_t rows, int32_t count)
{
    EachTileUnder(width_, height_, tileW_, tileH_, y, x, rows, count, [&](int32_t tx, int32_t ty) {
        WritableTile(tx, ty);
        return true;
    });
}

// Builds filled tiles for the gaps under the area without changing the plane; AdoptTiles puts them
// in later. Each goes with its index in the table. Existing tiles, shared or not, are left out,
// and a plane without a table yields none.
TiledPlane::FreshTiles TiledPlane::MakeFreshTiles(int32_t y, int32_t x, int32_t rows, int32_t count) const
{
    FreshTiles fresh{width_, height_, tileW_, tileH_, fill_, {}};
    if (tiles_.empty())
        return fresh;
    EachTileUnder(width_, height_, tileW_, tileH_, y, x, rows, count, [&](int32_t tx, int32_t ty) {
        const size_t at = size_t(ty) * size_t(tilesX_) + size_t(tx);
        if (!tiles_[at]) {
            auto tile = std::make_shared<Tile>(size_t(tileW_) * size_t(tileH_) * size_t(bytes_));
            FillSamples(tile->data(), bytes_, fill_, size_t(tileW_) * size_t(tileH_));
            fresh.tiles.emplace_back(at, std::move(tile));
        }
        return true;
    });
    return fresh;
}

void TiledPlane::AdoptTiles(FreshTiles&& fresh)
{
    // Fresh tiles fit only the grid and the fill they were made for, so after a change, or once
    // Fill has cleared the table, they are not used. A slot that got a tile in the meantime keeps
    // it, since that tile may hold written samples.
    if (fresh.width != width_ || fresh.height != height_ || fresh.tileWidth != tileW_ ||
        fresh.tileHeight != tileH_ || fresh.fill != fill_ || tiles_.empty())
        return;
    for (auto& [at, tile] : fresh.tiles)
        if (at < tiles_.size() && !tiles_[at])
            tiles_[at] = std::move(tile);
}

namespace {
// Whether rows x count samples from src (rows rowStride bytes apart) all hold value.
bool HoldsOnly(const uint8_t* src, int32_t rows, size_t rowStride, int32_t count, int bytes, uint32_t value)
{
    // Real pixels differ from the fill value at once, mostly in their first sample.
    if (LoadSample(src, bytes) != value)
        return false;
    const size_t rowBytes = size_t(count) * size_t(bytes);
    std::vector<uint8_t> valueRow(rowBytes);
    FillSamples(valueRow.data(), bytes, value, size_t(count));
    for (int32_t r = 0; r < rows; ++r)
        if (std::memcmp(src + size_t(r) * rowStride, valueRow.data(), rowBytes) != 0)
            return false;
    return true;
}
} // namespace

bool TiledPlane::ReleaseIfFillTile(int32_t y, int32_t x, int32_t rows, int32_t count, const uint8_t* src,
                                   size_t rowStride)
{
    // Only a whole tile can be dropped, so the area must start on a tile corner and reach the end
    // of the tile or of the plane: with 600 columns and tiles of 256, x = 512 needs count = 88. On
    // true the plane already reads as src does; on false nothing has changed.
    if (IsEmpty() || y < 0 || x < 0 || y >= height_ || x >= width_ || y % tileH_ != 0 || x % tileW_ != 0 ||
        rows != std::min(tileH_, height_ - y) || count != std::min(tileW_, width_ - x))
        return false;
    if (!HoldsOnly(src, rows, rowStride, count, bytes_, fill_))
        return false;
    if (!tiles_.empty())
        tiles_[size_t(y / tileH_) * size_t(tilesX_) + size_t(x / tileW_)].reset();
    return true;
}

namespace {
// Splits count samples of row y from column x into runs that each lie in one tile
// and calls run(tile column, tile row, first sample's index in the tile, samples).
template <typename Run>
void ForEachTileRun(int32_t width, int32_t height, int32_t tileW, int32_t tileH, int32_t y, int32_t x,
                    int32_t count, Run&& run)
{
    // Comparing with width - x avoids the overflow that x + count could have. A count of 0 is
    // accepted even at x == width.
    if (y < 0 || y >= height || x < 0 || count < 0 || x > width || count > width - x)
        throw std::out_of_range("row outside the plane");
    const int32_t ty = y / tileH;
    const size_t rowStart = size_t(y % tileH) * size_t(tileW);
    while (count > 0) {
        const int32_t ix = x % tileW;
        // With tiles of 256, 300 samples from x = 250 become runs of 6, 256 and 38.
        const int32_t n = std::min(count, tileW - ix);
        run(x / tileW, ty, rowStart + size_t(ix), n);
        x += n;
        count -= n;
    }
}
} // namespace

void TiledPlane::ReadRow(int32_t y, int32_t x, int32_t count, void* dst) const
{
    auto* out = static_cast<uint8_t*>(dst);
    ForEachTileRun(width_, height_, tileW_, tileH_, y, x, count,
                   [&](int32_t tx, int32_t ty, size_t at, int32_t n) {
                       const size_t len = size_t(n) * size_t(bytes_);
                       if (const Tile* t = TileAt(tx, ty))
                           std::memcpy(out, t->data() + at * size_t(bytes_), len);
                       else
                           FillSamples(out, bytes_, fill_, size_t(n));
                       out += len;
                   });
}

void TiledPlane::WriteRow(int32_t y, int32_t x, int32_t count, const void* src)
{
    auto* in = static_cast<const uint8_t*>(src);
    ForEachTileRun(width_, height_, tileW_, tileH_, y, x, count,
                   [&](int32_t tx, int32_t ty, size_t at, int32_t n) {
                       const size_t len = size_t(n) * size_t(bytes_);
                       std::memcpy(WritableTile(tx, ty) + at * size_t(bytes_), in, len);
                       in += len;
                   });
}

namespace {
// Splits rows [y, y + rows) by columns [x, x + count) into the pieces that each lie in
// one tile and calls piece(tile column, tile row, first row and column in the tile,
// first row and column in the rectangle, rows, columns).
template <typename Piece>
void ForEachTilePiece(int32_t width, int32_t height, int32_t tileW, int32_t tileH, int32_t y, int32_t x,
                      int32_t rows, int32_t count, Piece&& piece)
{
    if (y < 0 || rows < 0 || rows > height - y || x < 0 || count < 0 || count > width - x)
        throw std::out_of_range("rectangle outside the plane");
    for (int32_t r = 0; r < rows;) {
        const int32_t ty = (y + r) / tileH, iy = (y + r) % tileH;
        // With tiles of 256, 100 rows from y = 200 give pieces of 56 and 44 rows. A piece has at
        // least one row and one column.
        const int32_t n = std::min(rows - r, tileH - iy);
        for (int32_t c = 0; c < count;) {
            const int32_t tx = (x + c) / tileW, ix = (x + c) % tileW;
            const int32_t m = std::min(count - c, tileW - ix);
            piece(tx, ty, iy, ix, r, c, n, m);
            c += m;
        }
        r += n;
    }
}
} // namespace

void TiledPlane::ReadRect(int32_t y, int32_t x, int32_t rows, int32_t count, void* dst,
                          ptrdiff_t rowBytes) const
{
    auto* out = static_cast<uint8_t*>(dst);
    const size_t bytes = size_t(bytes_), tileRowBytes = size_t(tileW_) * bytes;
    ForEachTilePiece(
        width_, height_, tileW_, tileH_, y, x, rows, count,
        [&](int32_t tx, int32_t ty, int32_t iy, int32_t ix, int32_t r, int32_t c, int32_t n, int32_t m) {
            // Offsets are signed, so rowBytes may be negative, with dst at the first row and later
            // rows at lower addresses.
            uint8_t* to = out + ptrdiff_t(r) * rowBytes + ptrdiff_t(c) * ptrdiff_t(bytes);
            const size_t len = size_t(m) * bytes;
            const Tile* t = TileAt(tx, ty);
            if (!t) {
                for (int32_t i = 0; i < n; ++i, to += rowBytes)
                    FillSamples(to, bytes_, fill_, size_t(m));
                return;
            }
            const uint8_t* from = t->data() + size_t(iy) * tileRowBytes + size_t(ix) * bytes;
            // Whole rows of the tile to or from rows of the same length: one block.
            if (len == tileRowBytes && rowBytes == ptrdiff_t(len)) {
                std::memcpy(to, from, len * size_t(n));
                return;
            }
            for (int32_t i = 0; i < n; ++i, to += rowBytes, from += tileRowBytes)
                std::memcpy(to, from, len);
        });
}

void TiledPlane::WriteRect(int32_t y, int32_t x, int32_t rows, int32_t count, const void* src,
                           ptrdiff_t rowBytes)
{
    const auto* in = static_cast<const uint8_t*>(src);
    const size_t bytes = size_t(bytes_), tileRowBytes = size_t(tileW_) * bytes;
    ForEachTilePiece(
        width_, height_, tileW_, tileH_, y, x, rows, count,
        [&](int32_t tx, int32_t ty, int32_t iy, int32_t ix, int32_t r, int32_t c, int32_t n, int32_t m) {
            const uint8_t* from = in + ptrdiff_t(r) * rowBytes + ptrdiff_t(c) * ptrdiff_t(bytes);
            const size_t len = size_t(m) * bytes;
            // A new tile the piece covers whole (as far as the plane reaches) is not filled
            // first.
            const bool whole = iy == 0 && ix == 0 && n == std::min(tileH_, height_ - ty * tileH_) &&
                               m == std::min(tileW_, width_ - tx * tileW_);
            // A piece that covers part of a new tile needs the fill, since the rest of the tile
            // must read as before. Where whole holds at the plane's edge, only samples outside the
            // plane stay unset.
            uint8_t* to = WritableTile(tx, ty, whole) + size_t(iy) * tileRowBytes + size_t(ix) * bytes;
            // Whole rows of the tile to or from rows of the same length: one block.
            if (len == tileRowBytes && rowBytes == ptrdiff_t(len)) {
                std::memcpy(to, from, len * size_t(n));
                return;
            }
            for (int32_t i = 0; i < n; ++i, from += rowBytes, to += tileRowBytes)
                std::memcpy(to, from, len);
        });
}

void TiledPlane::CopyRect(const TiledPlane& from, int32_t fromY, int32_t fromX, int32_t y, int32_t x,
                          int32_t rows, int32_t count, bool releaseFill)
{
    // The planes must differ because pieces are written while later ones are still to be read.
    if (&from == this || from.bytes_ != bytes_)
        throw std::invalid_argument("samples are copied between two planes of one sample size");
    if (fromY < 0 || fromX < 0 || rows < 0 || count < 0 || rows > from.height_ - fromY ||
        count > from.width_ - fromX)
        throw std::out_of_range("rectangle outside the plane");
    const size_t bytes = size_t(bytes_), tileRowBytes = size_t(tileW_) * bytes;
    const size_t fromTileRowBytes = size_t(from.tileW_) * bytes;
    ForEachTilePiece(
        width_, height_, tileW_, tileH_, y, x, rows, count,
        [&](int32_t tx, int32_t ty, int32_t iy, int32_t ix, int32_t r, int32_t c, int32_t n, int32_t m) {
            const bool whole = iy == 0 && ix == 0 && n == std::min(tileH_, height_ - ty * tileH_) &&
                               m == std::min(tileW_, width_ - tx * tileW_);
            const auto release = [&] {
                if (!tiles_.empty())
                    tiles_[size_t(ty) * size_t(tilesX_) + size_t(tx)].reset();
            };
            const int32_t fy = fromY + r, fx = fromX + c;
            const int32_t fiy = fy % from.tileH_, fix = fx % from.tileW_;
            const size_t len = size_t(m) * bytes;
            if (fiy + n <= from.tileH_ && fix + m <= from.tileW_) {
                // The piece lies in one tile of from too.
                const Tile* t = from.TileAt(fx / from.tileW_, fy / from.tileH_);
                const uint8_t* in =
                    t ? t->data() + size_t(fiy) * fromTileRowBytes + size_t(fix) * bytes : nullptr;
                // For a missing source tile there are no samples to look at, so comparing the two
                // fill values is enough.
                if (whole && releaseFill &&
                    (in ? HoldsOnly(in, n, fromTileRowBytes, m, bytes_, fill_) : from.fill_ == fill_)) {
                    release();
                    return;
                }
                // If both planes share this tile, WritableTile gives this plane a copy and from
                // keeps the old one, so in stays valid and the two areas do not overlap.
                uint8_t* to = WritableTile(tx, ty, whole) + size_t(iy) * tileRowBytes + size_t(ix) * bytes;
                if (!in) {
                    for (int32_t i = 0; i < n; ++i, to += tileRowBytes)
                        FillSamples(to, bytes_, from.fill_, size_t(m));
                } else if (len == tileRowBytes && len == fromTileRowBytes) {
                    // Whole tile rows of both grids: one block.
                    CopyBlock(to, in, len * size_t(n));
                } else {
                    for (int32_t i = 0; i < n; ++i, to += tileRowBytes, in += fromTileRowBytes)
                        std::memcpy(to, in, len);
                }
                return;
            }
            // The grids cut other cells: each row of the piece from the tiles of from it
            // crosses.
            uint8_t* const first =
                WritableTile(tx, ty, whole) + size_t(iy) * tileRowBytes + size_t(ix) * bytes;
            uint8_t* to = first;
            for (int32_t i = 0; i < n; ++i, to += tileRowBytes)
                from.ReadRow(fy + i, fx, m, to);
            // The samples come from several tiles of from, so they are compared only once they are
            // gathered here; a tile that turns out to hold only the fill is dropped again.
            if (whole && releaseFill && HoldsOnly(first, n, tileRowBytes, m, bytes_, fill_))
                release();
        });
}

void TiledPlane::WriteRows(int32_t y, int32_t rows, const void* src)
{
    if (y < 0 || rows < 0 || rows > height_ - y)
        throw std::out_of_range("rows outside the plane");
    const auto* in = static_cast<const uint8_t*>(src);
    const size_t rowBytes = size_t(width_) * size_t(bytes_);
    // The writer leaves tiles unmade where the rows equal the fill; WriteRow would create them.
    PlaneRowWriter out(*this, y, y + rows);
    for (int32_t r = 0; r < rows; ++r)
        out.Put(y + r, in + size_t(r) * rowBytes);
}

PlaneRowWriter::PlaneRowWriter(TiledPlane& plane, bool adoptFill) : PlaneRowWriter(plane, 0, plane.Height())
{
    // Set in the body because the delegated constructor clears it. A writer for part of the plane
    // does not adopt a fill, which would change rows outside its range.
    m_adoptFill = adoptFill;
}

PlaneRowWriter::PlaneRowWriter(TiledPlane& plane, int32_t y0, int32_t y1)
    : m_plane(plane), m_rowBytes(size_t(plane.Width()) * size_t(plane.BytesPerSample())), m_next(y0),
      m_end(y1), m_adoptFill(false), m_tiles(size_t(plane.tilesX_))
{
    if (y0 < 0 || y1 < y0 || y1 > plane.Height())
        throw std::out_of_range("rows outside the plane");
}

PlaneRowWriter::~PlaneRowWriter()
{
    if (!m_whole)
        return;
    const TiledPlane& p = m_plane;
    // End of the tile row in progress, cut at the plane's bottom. With tiles 256 high and writing
    // stopped after row 99, m_next is 100 and rows 100 to 255 are filled; after a finished tile
    // row m_next equals bottom.
    const int32_t bottom = std::min(p.height_, (m_rowTop / p.tileH_ + 1) * p.tileH_);
    if (m_next >= bottom)
        return;
    // New tiles of this tile row were not filled: the rows not written take the fill.
    const size_t at = size_t(m_next % p.tileH_) * size_t(p.tileW_);
    for (uint8_t* t : m_tiles)
        if (t != nullptr)
            FillSamples(t + at * size_t(p.bytes_), p.bytes_, p.fill_,
                        size_t(bottom - m_next) * size_t(p.tileW_));
}

// Makes the table ahead of the writing. WritableTile then changes single slots and no longer the
// table itself, which matters if several writers work on separate tile rows of one plane at once.
void PlaneRowWriter::Prepare(TiledPlane& plane)
{
    if (plane.tiles_.empty())
        plane.tiles_.assign(size_t(plane.tilesX_) * size_t(plane.tilesY_), nullptr);
}

// Fetches the tiles of the tile row that holds y: existing ones are made writable, missing ones
// stay null until a row differs from the fill. The pointers are used without a new check for the
// rest of the tile row, so meanwhile the plane must not be copied or filled, nor these tiles
// dropped.
void PlaneRowWriter::StartTileRow(int32_t y)
{
    TiledPlane& p = m_plane;
    const int32_t ty = y / p.tileH_;
    const int32_t bottom = std::min(p.height_, (ty + 1) * p.tileH_);
    m_rowTop = y;
    // True when the writer will cover the whole tile row, so new tiles can do without a first
    // fill. With tiles of 256, a writer for rows 100 to 299 gets false at y = 100, and again at y
    // = 256, as its end 300 lies short of 512.
    m_whole = y == ty * p.tileH_ && m_end >= bottom;
    for (int32_t tx = 0; tx < p.tilesX_; ++tx)
        m_tiles[size_t(tx)] = p.TileAt(tx, ty) != nullptr ? p.WritableTile(tx, ty) : nullptr;
    m_fillRow.resize(size_t(p.tileW_) * size_t(p.bytes_));
    FillSamples(m_fillRow.data(), p.bytes_, p.fill_, size_t(p.tileW_));
}

void PlaneRowWriter::Put(int32_t y, const void* samples)
{
    // Order matters because the rows from m_rowTop to y count as skipped fill when a tile is made
    // late, and the destructor takes all rows before m_next as done.
    if (y != m_next || y >= m_end)
        throw std::logic_error("rows are written in order, each once");
    TiledPlane& p = m_plane;
    const auto* in = static_cast<const uint8_t*>(samples);
    // Done before StartTileRow, which builds the comparison row from the fill. An 8-bit plane
    // whose samples are all 255 gets 255 as its fill and no tile at all. Existing tiles rule this
    // out, since Fill would drop them.
    if (m_adoptFill && y == 0 && p.AllocatedTiles() == 0)
        p.Fill(LoadSample(in, p.bytes_));
    if (m_rowTop < 0 || y % p.tileH_ == 0)
        StartTileRow(y);
    const size_t bytes = size_t(p.bytes_);
    const size_t tileRowBytes = size_t(p.tileW_) * bytes;
    const size_t at = size_t(y % p.tileH_) * tileRowBytes;
    for (int32_t tx = 0; tx < p.tilesX_; ++tx) {
        const size_t from = size_t(tx) * tileRowBytes;
        // The last tile column may take less: with 600 one-byte samples and tiles of 256, column 2
        // starts at 512 and takes 88 bytes.
        const size_t len = std::min(tileRowBytes, m_rowBytes - from);
        uint8_t*& t = m_tiles[size_t(tx)];
        if (t == nullptr) {
            if (std::memcmp(in + from, m_fillRow.data(), len) == 0)
                continue;
            // In a tile row that started at 256, a first difference at y = 300 means that rows 256
            // to 299 matched the fill, and these 44 rows are filled now. When m_whole is false,
            // WritableTile has already filled a new tile.
            t = p.WritableTile(tx, y / p.tileH_, m_whole);
            // The rows above were skipped as fill; a tile made for a whole tile row
            // is not filled first.
            if (m_whole)
                FillSamples(t, p.bytes_, p.fill_, size_t(y - m_rowTop) * size_t(p.tileW_));
        }
        std::memcpy(t + at, in + from, len);
    }
    ++m_next;
}

uint32_t TiledPlane::Get(int32_t x, int32_t y) const
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("sample outside the plane");
    const Tile* t = TileAt(x / tileW_, y / tileH_);
    if (!t)
        return fill_;
    return LoadSample(t->data() + (size_t(y % tileH_) * size_t(tileW_) + size_t(x % tileW_)) * size_t(bytes_),
                      bytes_);
}

void TiledPlane::Set(int32_t x, int32_t y, uint32_t value)
{
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("sample outside the plane");
    uint8_t* t = WritableTile(x / tileW_, y / tileH_);
    StoreSample(t + (size_t(y % tileH_) * size_t(tileW_) + size_t(x % tileW_)) * size_t(bytes_), bytes_,
                value);
}

// Sets all samples at once by dropping this plane's tiles; other planes that share them keep
// theirs.
void TiledPlane::Fill(uint32_t value)
{
    fill_ = value;
    tiles_.clear();
}

// Compares what the planes read as, row by row, so different tile sizes do not matter, and a
// missing tile equals a written one that holds only the fill.
bool TiledPlane::SameSamples(const TiledPlane& other) const
{
    if (width_ != other.width_ || height_ != other.height_ || bytes_ != other.bytes_)
        return false;
    std::vector<uint8_t> a(size_t(width_) * size_t(bytes_)), b(a.size());
    for (int32_t y = 0; y < height_; ++y) {
        ReadRow(y, 0, width_, a.data());
        other.ReadRow(y, 0, width_, b.data());
        if (a != b)
            return false;
    }
    return true;
}

size_t TiledPlane::AllocatedTiles() const
{
    return size_t(std::count_if(tiles_.begin(), tiles_.end(), [](const auto& t) { return t != nullptr; }));
}

} // namespace tvrk::host
