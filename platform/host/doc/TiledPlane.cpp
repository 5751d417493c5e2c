#include "platform/host/doc/TiledPlane.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace tvrk::host {

namespace {
int32_t gDefaultTileW = 256;
int32_t gDefaultTileH = 256;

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
    tileH_ = std::min(tileH_, std::max<int32_t>(1, height_));
    InitGrid();
}

void TiledPlane::InitGrid()
{
    tilesX_ = (width_ + tileW_ - 1) / tileW_;
    tilesY_ = (height_ + tileH_ - 1) / tileH_;
    // The tile table itself is made on the first write: a large plane that is never
    // written (or a file that fails before its pixels) costs nothing.
    tiles_.clear();
}

const TiledPlane::Tile* TiledPlane::TileAt(int32_t tx, int32_t ty) const
{
    if (tiles_.empty())
        return nullptr;
    return tiles_[size_t(ty) * size_t(tilesX_) + size_t(tx)].get();
}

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
// Splits count samples of row y from column x into runs that each lie in one tile
// and calls run(tile column, tile row, first sample's index in the tile, samples).
template <typename Run>
void ForEachTileRun(int32_t width, int32_t height, int32_t tileW, int32_t tileH, int32_t y, int32_t x,
                    int32_t count, Run&& run)
{
    if (y < 0 || y >= height || x < 0 || count < 0 || x > width || count > width - x)
        throw std::out_of_range("row outside the plane");
    const int32_t ty = y / tileH;
    const size_t rowStart = size_t(y % tileH) * size_t(tileW);
    while (count > 0) {
        const int32_t ix = x % tileW;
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

void TiledPlane::WriteRows(int32_t y, int32_t rows, const void* src)
{
    if (y < 0 || rows < 0 || rows > height_ - y)
        throw std::out_of_range("rows outside the plane");
    const auto* in = static_cast<const uint8_t*>(src);
    const size_t bytes = size_t(bytes_);
    const size_t rowBytes = size_t(width_) * bytes;
    std::vector<uint8_t> fillRow(size_t(tileW_) * bytes);
    FillSamples(fillRow.data(), bytes_, fill_, size_t(tileW_));
    for (int32_t y0 = y; y0 < y + rows;) {
        const int32_t ty = y0 / tileH_;
        const int32_t y1 = std::min(y + rows, (ty + 1) * tileH_);
        for (int32_t tx = 0; tx < tilesX_; ++tx) {
            const size_t at = size_t(tx) * size_t(tileW_) * bytes;
            const size_t len = size_t(std::min(tileW_, width_ - tx * tileW_)) * bytes;
            if (!TileAt(tx, ty)) {
                bool onlyFill = true;
                for (int32_t r = y0; r < y1 && onlyFill; ++r)
                    onlyFill = std::memcmp(in + size_t(r - y) * rowBytes + at, fillRow.data(), len) == 0;
                if (onlyFill)
                    continue;
            }
            // Rows covering every row the tile holds of the plane write all of it
            // (the columns are all of its columns within the plane).
            const bool whole = y0 == ty * tileH_ && y1 == std::min(height_, (ty + 1) * tileH_);
            uint8_t* t = WritableTile(tx, ty, whole);
            for (int32_t r = y0; r < y1; ++r)
                std::memcpy(t + size_t(r % tileH_) * size_t(tileW_) * bytes,
                            in + size_t(r - y) * rowBytes + at, len);
        }
        y0 = y1;
    }
}

PlaneRowWriter::PlaneRowWriter(TiledPlane& plane, bool adoptFill)
    : m_plane(plane), m_rowBytes(size_t(plane.Width()) * size_t(plane.BytesPerSample())),
      m_band(m_rowBytes * size_t(std::min(plane.TileHeight(), plane.Height()))), m_adoptFill(adoptFill)
{
}

void PlaneRowWriter::Put(int32_t y, const void* samples)
{
    if (y != m_next || y >= m_plane.Height())
        throw std::logic_error("rows are written in order, each once");
    std::memcpy(m_band.data() + size_t(y - m_bandStart) * m_rowBytes, samples, m_rowBytes);
    ++m_next;
    if (m_next % m_plane.TileHeight() == 0 || m_next == m_plane.Height()) {
        if (m_adoptFill && m_bandStart == 0 && m_plane.AllocatedTiles() == 0)
            m_plane.Fill(LoadSample(m_band.data(), m_plane.BytesPerSample()));
        m_plane.WriteRows(m_bandStart, m_next - m_bandStart, m_band.data());
        m_bandStart = m_next;
    }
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

void TiledPlane::Fill(uint32_t value)
{
    fill_ = value;
    tiles_.clear();
}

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
