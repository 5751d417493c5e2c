#include "platform/host/io/TiffWriter.h"

#include "platform/base/ByteWriter.h"
#include "platform/base/ParallelFor.h"
#include "platform/base/ScopeGuard.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/io/ChannelBands.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PsdResources.h"
#include "platform/host/io/ResourceBlockCodec.h"
#include "platform/host/io/SaveTarget.h"
#include "platform/host/io/TiffHandle.h"

#include <tiffio.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <vector>

namespace tvrk::host {

namespace {

// Rows are interleaved in bands of about this many bytes, a few bands ahead of the
// write, by at most kWorkersAtMost threads: interleaving is a pass over memory, which
// more threads than that do not speed up.
constexpr size_t kBandBytes = size_t(1) << 20;
constexpr unsigned kWorkersAtMost = 4;

// An interleaved row of N 8-bit channels from their rows (channel c's w samples at
// planes + c x w), each sample flipped by flip[c] (255 turns the host's CMYK into ink).
template <size_t N>
void InterleaveBytesByPixel(const uint8_t* __restrict planes, uint32_t w, const uint8_t* flip,
                            uint8_t* __restrict out)
{
    uint8_t f[N];
    for (size_t c = 0; c < N; ++c)
        f[c] = flip[c];
    for (uint32_t x = 0; x < w; ++x)
        for (size_t c = 0; c < N; ++c)
            out[size_t(x) * N + c] = uint8_t(planes[c * w + x] ^ f[c]);
}

#if defined(__x86_64__)
// The same sixteen pixels at a time: each of the N output blocks gathers its bytes out
// of the channels' sixteen samples by byte shuffles.
template <size_t N>
__attribute__((target("ssse3"))) void InterleaveBytesSsse3(const uint8_t* __restrict planes, uint32_t w,
                                                           const uint8_t* flip, uint8_t* __restrict out)
{
    __m128i pick[N][N], mask[N];
    for (size_t block = 0; block < N; ++block) {
        alignas(16) uint8_t f[16];
        for (size_t i = 0; i < 16; ++i)
            f[i] = flip[(block * 16 + i) % N];
        mask[block] = _mm_load_si128(reinterpret_cast<const __m128i*>(f));
        for (size_t c = 0; c < N; ++c) {
            alignas(16) uint8_t m[16];
            for (size_t i = 0; i < 16; ++i) {
                const size_t at = block * 16 + i;
                m[i] = at % N == c ? uint8_t(at / N) : 0x80;
            }
            pick[block][c] = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
        }
    }
    uint32_t x = 0;
    for (; x + 16 <= w; x += 16) {
        __m128i in[N];
        for (size_t c = 0; c < N; ++c)
            in[c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(planes + c * w + x));
        for (size_t block = 0; block < N; ++block) {
            __m128i v = _mm_shuffle_epi8(in[0], pick[block][0]);
            for (size_t c = 1; c < N; ++c)
                v = _mm_or_si128(v, _mm_shuffle_epi8(in[c], pick[block][c]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size_t(x) * N + block * 16),
                             _mm_xor_si128(v, mask[block]));
        }
    }
    for (; x < w; ++x)
        for (size_t c = 0; c < N; ++c)
            out[size_t(x) * N + c] = uint8_t(planes[c * w + x] ^ flip[c]);
}
#endif

template <size_t N> std::vector<base::CpuPathOf<TiffInterleaveRow>> InterleavePathsOf()
{
    return base::CpuPathsOf<TiffInterleaveRow>({
        {base::CpuPath::Scalar, &InterleaveBytesByPixel<N>},
#if defined(__x86_64__)
            // Every processor with SSE4.1 has SSSE3's byte shuffles.
            {base::CpuPath::Sse41, &InterleaveBytesSsse3<N>},
#endif
    });
}

// The fastest form for n channels; null past four (the general loop takes those).
TiffInterleaveRow FastestInterleave(size_t n)
{
    static const TiffInterleaveRow fastest[] = {
        base::FastestCpuPath(InterleavePathsOf<1>()), base::FastestCpuPath(InterleavePathsOf<2>()),
        base::FastestCpuPath(InterleavePathsOf<3>()), base::FastestCpuPath(InterleavePathsOf<4>())};
    return n >= 1 && n <= 4 ? fastest[n - 1] : nullptr;
}

// The rows of a document's channels as a TIFF holds them: each pixel's samples together,
// 16-bit samples on the file's 0..65535 scale, the first `inverted` channels as ink
// (CMYK), a bitmap as bits (1 = black); with swap, samples wider than a byte in the
// other byte order.
class InterleavedRows final : public BandCoder
{
public:
    InterleavedRows(std::vector<const TiledPlane*> planes, int depth, size_t inverted, bool swap)
        : m_planes(std::move(planes)), m_depth(depth), m_inverted(inverted), m_swap(swap)
    {
        const size_t w = size_t(m_planes.front()->Width());
        m_rowBytes = depth == 1 ? (w + 7) / 8 : w * m_planes.size() * size_t(depth / 8);
        for (size_t c = 0; c < m_planes.size(); ++c)
            m_flip.push_back(c < m_inverted ? 0xFF : 0);
    }

    size_t RowBytes() const { return m_rowBytes; }

    void Code(int32_t y0, int32_t y1, std::vector<uint8_t>& bytes) const override
    {
        const uint32_t w = uint32_t(m_planes.front()->Width());
        const size_t n = m_planes.size(), sample = m_depth == 1 ? 1 : size_t(m_depth / 8);
        const size_t at = bytes.size();
        bytes.resize(at + size_t(y1 - y0) * m_rowBytes);
        std::vector<uint8_t> rows(size_t(w) * (m_depth == 1 ? 1 : n) * sample);
        const TiffInterleaveRow fast = m_depth == 8 ? FastestInterleave(n) : nullptr;
        for (int32_t y = y0; y < y1; ++y) {
            uint8_t* out = bytes.data() + at + size_t(y - y0) * m_rowBytes;
            for (size_t c = 0; c < (m_depth == 1 ? 1 : n); ++c)
                m_planes[c]->ReadRow(y, 0, int32_t(w), rows.data() + c * w * sample);
            if (fast != nullptr)
                fast(rows.data(), w, m_flip.data(), out);
            else if (m_depth == 8)
                InterleaveAny(rows.data(), w, out);
            else if (m_depth == 16)
                m_swap ? Interleave16<true>(rows.data(), w, out) : Interleave16<false>(rows.data(), w, out);
            else if (m_depth == 32)
                m_swap ? Interleave32<true>(rows.data(), w, out) : Interleave32<false>(rows.data(), w, out);
            else
                PackBits(rows.data(), w, out);
        }
    }

private:
    void InterleaveAny(const uint8_t* rows, uint32_t w, uint8_t* out) const
    {
        const size_t n = m_planes.size();
        for (size_t c = 0; c < n; ++c)
            for (uint32_t x = 0; x < w; ++x)
                out[size_t(x) * n + c] = uint8_t(rows[c * w + x] ^ m_flip[c]);
    }

    template <bool Swap> void Interleave16(const uint8_t* rows, uint32_t w, uint8_t* out) const
    {
        const size_t n = m_planes.size();
        for (size_t c = 0; c < n; ++c) {
            const uint16_t flip = c < m_inverted ? 0xFFFF : 0;
            for (uint32_t x = 0; x < w; ++x) {
                uint16_t v;
                std::memcpy(&v, rows + (c * w + x) * 2, 2);
                v = uint16_t(ScaleHostToFile16(v) ^ flip);
                if constexpr (Swap)
                    v = uint16_t(v << 8 | v >> 8);
                std::memcpy(out + (size_t(x) * n + c) * 2, &v, 2);
            }
        }
    }

    template <bool Swap> void Interleave32(const uint8_t* rows, uint32_t w, uint8_t* out) const
    {
        const size_t n = m_planes.size();
        for (size_t c = 0; c < n; ++c) {
            const bool invert = c < m_inverted;
            for (uint32_t x = 0; x < w; ++x) {
                float f;
                std::memcpy(&f, rows + (c * w + x) * 4, 4);
                if (invert)
                    f = 1.0f - f;
                uint32_t v = std::bit_cast<uint32_t>(f);
                if constexpr (Swap)
                    v = __builtin_bswap32(v);
                std::memcpy(out + (size_t(x) * n + c) * 4, &v, 4);
            }
        }
    }

    // Samples below half are black, a set bit each.
    void PackBits(const uint8_t* row, uint32_t w, uint8_t* out) const
    {
        std::memset(out, 0, m_rowBytes);
        for (uint32_t x = 0; x < w; ++x)
            if (row[x] < 128)
                out[x >> 3] |= uint8_t(0x80 >> (x & 7));
    }

    std::vector<const TiledPlane*> m_planes;
    int m_depth;
    size_t m_inverted;
    bool m_swap;
    size_t m_rowBytes = 0;
    std::vector<uint8_t> m_flip;
};

// The file libtiff writes, kept in a SaveTarget. A band of strips the writer already
// holds in one block is not copied as libtiff hands its strips over one by one: they are
// counted (Hold), and the block goes to the file in one write once they are all in
// (Release). A failure of the file is kept for the writer (libtiff sees -1) and thrown by
// Check.
class TargetFile final : public TiffClientFile
{
public:
    explicit TargetFile(SaveTarget& out) : m_out(out) {}

    void Hold(const uint8_t* block, size_t size)
    {
        m_held = block;
        m_heldSize = size;
        m_heldIn = 0;
    }
    void Release()
    {
        const uint8_t* block = m_held;
        const size_t in = m_heldIn;
        Forget();
        if (in > 0)
            m_out.Put(block, in);
    }
    // A save that fails drops the block unwritten (it goes before libtiff's last writes).
    void Forget()
    {
        m_held = nullptr;
        m_heldIn = 0;
    }
    void Check() const
    {
        if (m_error)
            std::rethrow_exception(m_error);
    }

    int64_t Read(void*, int64_t) override { return -1; }

    int64_t Write(const void* data, int64_t size) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        try {
            if (m_held != nullptr && m_pos == End() && bytes == m_held + m_heldIn &&
                uint64_t(size) <= m_heldSize - m_heldIn) {
                m_heldIn += size_t(size);
                m_pos += uint64_t(size);
                return size;
            }
            Release();
            uint64_t pos = m_pos;
            size_t left = size_t(size);
            const uint64_t end = m_out.Pos();
            if (pos > end) {
                m_out.PutZeros(size_t(pos - end));
            } else if (pos < end) {
                const size_t over = size_t(std::min<uint64_t>(left, end - pos));
                m_out.PutAt(pos, bytes, over);
                bytes += over;
                left -= over;
            }
            if (left > 0)
                m_out.Put(bytes, left);
            m_pos += uint64_t(size);
            return size;
        } catch (...) { // libtiff is C: the failure waits for the writer
            if (!m_error)
                m_error = std::current_exception();
            return -1;
        }
    }

    uint64_t Seek(uint64_t offset, int whence) override
    {
        const uint64_t from = whence == SEEK_CUR ? m_pos : whence == SEEK_END ? End() : 0;
        m_pos = from + offset;
        return m_pos;
    }

    uint64_t Size() override { return End(); }

private:
    uint64_t End() const { return m_out.Pos() + m_heldIn; }

    SaveTarget& m_out;
    uint64_t m_pos = 0;
    const uint8_t* m_held = nullptr;
    size_t m_heldSize = 0;
    size_t m_heldIn = 0;
    std::exception_ptr m_error;
};

// What stopped the save: the file's own failure when there was one, else libtiff's.
[[noreturn]] void Fail(const TargetFile& file, const TiffHandle& t, const std::string& what)
{
    file.Check();
    throw std::runtime_error(what + ": " + t.LastError());
}

} // namespace

std::vector<base::CpuPathOf<TiffInterleaveRow>> TiffInterleaveRowPaths(size_t samples)
{
    switch (samples) {
    case 1:
        return InterleavePathsOf<1>();
    case 2:
        return InterleavePathsOf<2>();
    case 3:
        return InterleavePathsOf<3>();
    default:
        return InterleavePathsOf<4>();
    }
}

void TiffWriter::Write(const Document& doc, int fd, const std::string& path, bool bigEndian, bool lzw)
{
    const int16_t mode = doc.Mode();
    const int depth = doc.Depth();
    uint16_t photometric;
    switch (mode) {
    case Document::kBitmap:
        photometric = PHOTOMETRIC_MINISWHITE;
        break;
    case Document::kGrayscale:
        photometric = PHOTOMETRIC_MINISBLACK;
        break;
    case Document::kIndexed:
        photometric = PHOTOMETRIC_PALETTE;
        break;
    case Document::kRGB:
        photometric = PHOTOMETRIC_RGB;
        break;
    case Document::kCMYK:
        photometric = PHOTOMETRIC_SEPARATED;
        break;
    case Document::kLab:
        if (depth == 32)
            throw NotSupportedError("TIFF of a 32-bit Lab document");
        photometric = PHOTOMETRIC_ICCLAB;
        break;
    default:
        throw NotSupportedError("TIFF of a " +
                                std::string(mode == Document::kDuotone ? "duotone" : "multichannel") +
                                " document");
    }
    doc.UpdateComposite();
    const auto& channels = doc.Channels();
    const int comps = Document::ComponentCount(mode);
    const size_t spp = mode == Document::kBitmap ? 1 : channels.size();
    const int32_t w = doc.Width();
    const int32_t h = doc.Height();

    SaveTarget out(fd, path);
    TargetFile sink(out);
    TiffHandle t(sink, path, bigEndian ? "wb" : "wl");
    if (!t)
        Fail(sink, t, "cannot create TIFF \"" + path + "\"");
    TIFF* tif = t.Get();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(depth));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(spp));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, depth == 32 ? SAMPLEFORMAT_IEEEFP : SAMPLEFORMAT_UINT);
    if (spp > size_t(comps)) {
        std::vector<uint16_t> extra(spp - size_t(comps), EXTRASAMPLE_UNSPECIFIED);
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(extra.size()), extra.data());
    }
    if (mode == Document::kCMYK)
        TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
    std::vector<uint16_t> map;
    if (mode == Document::kIndexed) {
        map.resize(768);
        for (size_t i = 0; i < 768; ++i)
            map[i] = uint16_t(doc.Palette()[i] * 257);
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + 256, map.data() + 512);
    }
    if (lzw) {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
        if (depth == 8 || depth == 16)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
        else if (depth == 32)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_FLOATINGPOINT);
    } else {
        TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    }
    const uint32_t rowsPerStrip = TIFFDefaultStripSize(tif, 0);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(doc.Resolution()));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(doc.Resolution()));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (!doc.IccProfile().empty())
        TIFFSetField(tif, TIFFTAG_ICCPROFILE, uint32_t(doc.IccProfile().size()), doc.IccProfile().data());
    if (!doc.Xmp().empty())
        TIFFSetField(tif, TIFFTAG_XMLPACKET, uint32_t(doc.Xmp().size()), doc.Xmp().data());
    base::ByteWriter res;
    ResourceBlockCodec::Encode(PsdResources::Build(doc, false), res);
    TIFFSetField(tif, TIFFTAG_PHOTOSHOP, uint32_t(res.Bytes().size()), res.Bytes().data());

    // Uncompressed strips are the rows as the file holds them (libtiff only places them):
    // they come in the file's byte order and go to the file a band at a time. libtiff
    // codes compressed rows itself, from rows in this processor's order.
    const bool raw = !lzw;
    std::vector<const TiledPlane*> planes;
    for (size_t s = 0; s < spp; ++s)
        planes.push_back(&channels[s].plane);
    const InterleavedRows coder(planes, depth, mode == Document::kCMYK ? 4 : 0,
                                raw && bigEndian != (std::endian::native == std::endian::big));
    const size_t rowBytes = coder.RowBytes();
    const int32_t bandRows =
        int32_t(std::clamp<size_t>(kBandBytes / rowBytes / rowsPerStrip, 1, size_t(h) / rowsPerStrip + 1) *
                rowsPerStrip);
    std::vector<ChannelBand> list;
    for (int32_t y = 0; y < h; y += bandRows)
        list.push_back({planes.front(), ChannelBand::Coding::Own, y, std::min(h, y + bandRows), &coder});
    ChannelBands bands(std::move(list), depth, std::min(base::DefaultWorkerCount(), kWorkersAtMost));
    for (size_t i = 0; i < bands.Size(); ++i) {
        CodedBand band = bands.Take(i);
        const int32_t y0 = int32_t(i) * bandRows;
        const int32_t y1 = std::min(h, y0 + bandRows);
        if (raw) {
            sink.Hold(band.bytes.data(), band.bytes.size());
            const base::ScopeGuard forget([&] { sink.Forget(); });
            for (int32_t y = y0; y < y1; y += int32_t(rowsPerStrip)) {
                const size_t rows = size_t(std::min<int32_t>(y1 - y, int32_t(rowsPerStrip)));
                if (TIFFWriteRawStrip(tif, uint32_t(y) / rowsPerStrip,
                                      band.bytes.data() + size_t(y - y0) * rowBytes,
                                      tmsize_t(rows * rowBytes)) < 0)
                    Fail(sink, t, "cannot write TIFF row " + std::to_string(y) + " of \"" + path + "\"");
            }
            sink.Release();
        } else {
            for (int32_t y = y0; y < y1; ++y)
                if (TIFFWriteScanline(tif, band.bytes.data() + size_t(y - y0) * rowBytes, uint32_t(y), 0) < 0)
                    Fail(sink, t, "cannot write TIFF row " + std::to_string(y) + " of \"" + path + "\"");
        }
    }
    if (!TIFFWriteDirectory(tif) || !t.Close())
        Fail(sink, t, "cannot complete TIFF \"" + path + "\"");
    sink.Check();
    out.Flush();
}

} // namespace tvrk::host
