#include "platform/host/io/TiffReader.h"

#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"
#include "platform/base/ParallelFor.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PsdFormat.h"
#include "platform/host/io/PsdResources.h"
#include "platform/host/io/ResourceBlockCodec.h"
#include "platform/host/io/TiffHandle.h"
#include "platform/psapi/ImageModes.h"

#include <tiffio.h>
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

namespace tvrk::host {

namespace {
[[noreturn]] void Fail(const std::string& section, const std::string& detail)
{
    throw base::FileFormatError("TIFF", section, -1, detail);
}

// One channel's 8-bit samples of an interleaved row, every stride-th byte from first,
// moved by add and flipped by flip (Stride 0: stride at run time).
template <size_t Stride>
void TakeBytes(const uint8_t* first, size_t stride, uint32_t w, uint8_t add, uint8_t flip, uint8_t* out)
{
    const size_t step = Stride != 0 ? Stride : stride;
    for (uint32_t x = 0; x < w; ++x)
        out[x] = uint8_t(uint8_t(first[size_t(x) * step] + add) ^ flip);
}

// From this many pixels on, a file is decoded on every core.
constexpr uint64_t kParallelPixels = uint64_t(1) << 20;
// The most bytes of one block of rows (a strip, or a row of tiles) that a decoding
// thread holds; a file of larger blocks is read a row at a time on one thread.
constexpr uint64_t kMaxBlockBytes = uint64_t(16) << 20;
// Rows of an uncompressed strip read at once: a few that stay in the cache.
constexpr uint64_t kPieceBytes = uint64_t(64) << 10;
// The most bytes of tag values the decoding threads' own handles of a file load together.
constexpr uint64_t kHandlesBytes = uint64_t(64) << 20;

// Bytes of the values of the first directory's tags that do not fit in their entries, as
// every libtiff handle of the file loads them (a layered file's private tags may hold
// hundreds of MB); the most a handle can load when the directory cannot be read here.
uint64_t DirectoryValueBytes(int fd, TIFF* tif)
{
    constexpr uint64_t kUnknown = ~uint64_t(0);
    const bool big = TIFFIsBigTIFF(tif) != 0, bigEndian = TIFFIsBigEndian(tif) != 0;
    auto value = [&](const uint8_t* p, size_t n) {
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i)
            v |= uint64_t(p[i]) << (8 * (bigEndian ? n - 1 - i : i));
        return v;
    };
    auto read = [&](uint64_t at, uint8_t* out, size_t n) {
        return at <= uint64_t(std::numeric_limits<off_t>::max()) &&
               ::pread(fd, out, n, off_t(at)) == ssize_t(n);
    };
    const uint64_t at = TIFFCurrentDirOffset(tif);
    const size_t countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, inlineBytes = big ? 8 : 4;
    uint8_t head[8];
    if (!read(at, head, countBytes))
        return kUnknown;
    const uint64_t entries = value(head, countBytes);
    if (entries > 65535)
        return kUnknown;
    std::vector<uint8_t> dir(size_t(entries) * entryBytes);
    if (!read(at + countBytes, dir.data(), dir.size()))
        return kUnknown;
    uint64_t total = 0;
    for (size_t i = 0; i < entries; ++i) {
        const uint8_t* e = dir.data() + i * entryBytes;
        const uint64_t count = value(e + 4, big ? 8 : 4);
        const int size = TIFFDataWidth(TIFFDataType(value(e + 2, 2)));
        const uint64_t bytes = count > kUnknown / 8 ? kUnknown : count * uint64_t(std::max(size, 1));
        if (bytes > inlineBytes)
            total = bytes > kUnknown - total ? kUnknown : total + bytes;
    }
    return total;
}

// Every channel of an interleaved row of N 8-bit samples a pixel at once, each pixel read
// once: channel c's samples go to out + c x w.
template <size_t N>
void SplitBytesByPixel(const uint8_t* __restrict src, uint32_t w, const uint8_t* add, const uint8_t* flip,
                       uint8_t* __restrict out)
{
    uint8_t a[N], f[N];
    for (size_t c = 0; c < N; ++c)
        a[c] = add[c], f[c] = flip[c];
    for (uint32_t x = 0; x < w; ++x)
        for (size_t c = 0; c < N; ++c)
            out[c * w + x] = uint8_t(uint8_t(src[size_t(x) * N + c] + a[c]) ^ f[c]);
}

#if defined(__x86_64__)
// The same sixteen pixels at a time: each channel's sixteen samples gathered out of the
// N loaded blocks by byte shuffles. Adding half the range to a byte flips its top bit,
// so the add and the flip are one exclusive or.
template <size_t N>
__attribute__((target("ssse3"))) void SplitBytesSsse3(const uint8_t* __restrict src, uint32_t w,
                                                      const uint8_t* add, const uint8_t* flip,
                                                      uint8_t* __restrict out)
{
    __m128i pick[N][N], mask[N];
    for (size_t c = 0; c < N; ++c) {
        mask[c] = _mm_set1_epi8(char(add[c] ^ flip[c]));
        for (size_t block = 0; block < N; ++block) {
            alignas(16) uint8_t m[16];
            for (size_t i = 0; i < 16; ++i) {
                const size_t at = i * N + c;
                m[i] = at / 16 == block ? uint8_t(at % 16) : 0x80;
            }
            pick[c][block] = _mm_load_si128(reinterpret_cast<const __m128i*>(m));
        }
    }
    uint32_t x = 0;
    for (; x + 16 <= w; x += 16) {
        __m128i in[N];
        for (size_t block = 0; block < N; ++block)
            in[block] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + size_t(x) * N + block * 16));
        for (size_t c = 0; c < N; ++c) {
            __m128i v = _mm_shuffle_epi8(in[0], pick[c][0]);
            for (size_t block = 1; block < N; ++block)
                v = _mm_or_si128(v, _mm_shuffle_epi8(in[block], pick[c][block]));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + c * w + x), _mm_xor_si128(v, mask[c]));
        }
    }
    for (; x < w; ++x)
        for (size_t c = 0; c < N; ++c)
            out[c * w + x] = uint8_t(uint8_t(src[size_t(x) * N + c] + add[c]) ^ flip[c]);
}
#endif

// Both forms of a width, as the path list names them; the vector form takes only adds of
// 0 or half the range (the one exclusive or), which is every add the reader settles on
// but signed Lab's other channels.
template <size_t N> std::vector<base::CpuPathOf<TiffSplitRow>> SplitPathsOf()
{
    return base::CpuPathsOf<TiffSplitRow>({
        {base::CpuPath::Scalar, &SplitBytesByPixel<N>},
#if defined(__x86_64__)
            // Every processor with SSE4.1 has SSSE3's byte shuffles.
            {base::CpuPath::Sse41, &SplitBytesSsse3<N>},
#endif
    });
}

template <size_t N>
void SplitBytes(const uint8_t* __restrict src, uint32_t w, const uint8_t* add, const uint8_t* flip,
                uint8_t* __restrict out)
{
    static const TiffSplitRow fastest = base::FastestCpuPath(SplitPathsOf<N>());
    bool halfOrNone = true;
    for (size_t c = 0; c < N; ++c)
        halfOrNone = halfOrNone && (add[c] == 0 || add[c] == 128);
    (halfOrNone ? fastest : &SplitBytesByPixel<N>)(src, w, add, flip, out);
}
} // namespace

std::vector<base::CpuPathOf<TiffSplitRow>> TiffSplitRowPaths(size_t samples)
{
    return samples == 3 ? SplitPathsOf<3>() : SplitPathsOf<4>();
}

bool TiffReader::Sniff(const uint8_t* d, size_t n)
{
    return n >= 4 && ((d[0] == 'I' && d[1] == 'I' && (d[2] == 42 || d[2] == 43) && d[3] == 0) ||
                      (d[0] == 'M' && d[1] == 'M' && d[2] == 0 && (d[3] == 42 || d[3] == 43)));
}

std::unique_ptr<Document> TiffReader::Read(const std::string& path)
{
    // Read, not mapped: the mapped file's pages would count against the process beside
    // the document's, and a file another program cuts short would end the process at
    // the first read past its new end instead of failing the open. The threads that
    // decode a large file read this descriptor too, so they all read the same file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail("header", "cannot open \"" + path + "\": " + std::strerror(errno));
    const struct Closer
    {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    TiffHandle t(fd, path, TiffHandle::PositionedReads{});
    if (!t)
        Fail("header", t.LastError().empty() ? "cannot open \"" + path + "\"" : t.LastError());
    TIFF* tif = t.Get();
    if (!t.DroppedTag().empty())
        Fail("first directory", t.DroppedTag());
    uint32_t w = 0, h = 0;
    uint16_t bits = 1, spp = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, format = SAMPLEFORMAT_UINT;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h))
        Fail("first directory", "no image size");
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
    if (!TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric))
        Fail("first directory", "no photometric interpretation");
    if (w < 1 || h < 1 || w > uint32_t(PsdFormat::kMaxSidePsb) || h > uint32_t(PsdFormat::kMaxSidePsb))
        Fail("first directory",
             "size " + std::to_string(w) + " x " + std::to_string(h) + " outside 1..300000");
    if (bits != 1 && bits != 8 && bits != 16 && bits != 32)
        throw NotSupportedError("TIFF samples of " + std::to_string(bits) + " bits");
    if ((bits == 32) != (format == SAMPLEFORMAT_IEEEFP))
        throw NotSupportedError("TIFF samples of " + std::to_string(bits) + " bits in sample format " +
                                std::to_string(format));
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    if (photometric == PHOTOMETRIC_YCBCR && compression == COMPRESSION_JPEG) {
        // JPEG-compressed colour is stored as YCbCr; libtiff's codec hands out RGB.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        photometric = PHOTOMETRIC_RGB;
    }
    int16_t mode;
    bool invert = false, signedLab = false, whiteIsZero = false;
    switch (photometric) {
    case PHOTOMETRIC_MINISWHITE:
    case PHOTOMETRIC_MINISBLACK:
        mode = bits == 1 ? Document::kBitmap : Document::kGrayscale;
        whiteIsZero = photometric == PHOTOMETRIC_MINISWHITE;
        break;
    case PHOTOMETRIC_PALETTE:
        mode = Document::kIndexed;
        break;
    case PHOTOMETRIC_RGB:
        mode = Document::kRGB;
        break;
    case PHOTOMETRIC_SEPARATED: {
        uint16_t inkset = INKSET_CMYK;
        TIFFGetFieldDefaulted(tif, TIFFTAG_INKSET, &inkset);
        if (inkset != INKSET_CMYK)
            throw NotSupportedError("TIFF separations other than CMYK");
        mode = Document::kCMYK;
        invert = true;
        break;
    }
    case PHOTOMETRIC_ICCLAB:
        mode = Document::kLab;
        break;
    case PHOTOMETRIC_CIELAB:
        mode = Document::kLab;
        signedLab = true;
        break;
    default:
        throw NotSupportedError("TIFF photometric interpretation " + std::to_string(photometric));
    }
    const int depth = bits;
    if (!Document::IsSupported(mode, depth) || (mode == Document::kLab && depth == 32))
        throw NotSupportedError("TIFF mode " + std::to_string(mode) + " at " + std::to_string(depth) +
                                " bits");
    const int comps = Document::ComponentCount(mode);
    if (spp < comps || spp > psapi::kMaxDocumentChannels || (depth == 1 && spp != 1))
        Fail("first directory",
             std::to_string(spp) + " samples per pixel for photometric " + std::to_string(photometric));

    auto doc = std::make_unique<Document>(mode, int32_t(w), int32_t(h), depth);
    std::vector<DocChannel> chans(doc->Channels().begin(), doc->Channels().end());
    const int bytes = Document::BytesFor(depth);
    for (int s = comps; s < spp; ++s)
        chans.push_back(Document::FileChannel(mode, s, int32_t(w), int32_t(h), depth));
    if (mode == Document::kIndexed) {
        uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(tif, TIFFTAG_COLORMAP, &r, &g, &b))
            Fail("first directory", "palette image without a colour map");
        std::vector<uint8_t> pal(768);
        for (int i = 0; i < 256; ++i) {
            pal[size_t(i)] = uint8_t(r[i] >> 8);
            pal[size_t(256 + i)] = uint8_t(g[i] >> 8);
            pal[size_t(512 + i)] = uint8_t(b[i] >> 8);
        }
        doc->SetPalette(std::move(pal));
    }

    const bool separate = planar == PLANARCONFIG_SEPARATE && spp > 1;
    // Samples of one stored pixel: all of them, or one when each has its own plane.
    const size_t perPixel = separate ? 1 : spp;
    const size_t rowBytes = (size_t(w) * perPixel * bits + 7) / 8;
    // What each sample needs is settled once per channel, not per pixel: signed Lab
    // moves by half the range (an add), inversion flips every bit (255 - v, 65535 - v).
    struct SampleCode
    {
        uint32_t add = 0, flip = 0;
        bool invert = false;
    };
    std::vector<SampleCode> codes(spp);
    const uint32_t full = bytes == 2 ? 0xFFFFu : 0xFFu;
    for (int s = 0; s < spp; ++s) {
        codes[size_t(s)].invert = (invert && s < 4) || (whiteIsZero && s == 0);
        codes[size_t(s)].flip = codes[size_t(s)].invert ? full : 0;
        codes[size_t(s)].add = signedLab && (s == 1 || s == 2) ? (full + 1) / 2 : 0;
    }
    // Three or four interleaved 8-bit channels, the usual RGB and CMYK files, are split
    // in one pass over the row.
    const bool split = !separate && depth == 8 && (spp == 3 || spp == 4);
    std::vector<uint8_t> adds(spp), flips(spp);
    for (size_t k = 0; k < spp; ++k)
        adds[k] = uint8_t(codes[k].add), flips[k] = uint8_t(codes[k].flip);
    // Where decoded rows go: scratch rows and a writer for each plane the rows of one
    // stored plane fill, over rows [y0, y1); every thread that decodes has its own.
    struct RowSink
    {
        std::vector<uint8_t> plane, split;
        std::vector<std::unique_ptr<PlaneRowWriter>> writers;
    };
    auto sinkFor = [&](uint16_t s, uint32_t y0, uint32_t y1) {
        RowSink sink;
        sink.plane.resize(size_t(w) * 4);
        sink.split.resize(split ? size_t(w) * spp : 0);
        sink.writers.resize(spp);
        for (uint16_t k = 0; k < spp; ++k)
            if (!separate || k == s)
                sink.writers[k] = std::make_unique<PlaneRowWriter>(chans[k].plane, int32_t(y0), int32_t(y1));
        return sink;
    };
    auto store = [&](RowSink& sink, int s, uint32_t y, const uint8_t* src) {
        uint8_t* out = sink.plane.data();
        if (depth == 1) {
            const uint8_t on = whiteIsZero ? 0 : 255, off = uint8_t(255 - on);
            for (uint32_t x = 0; x < w; ++x)
                out[x] = (src[x >> 3] & (0x80 >> (x & 7))) != 0 ? on : off;
        } else {
            const SampleCode code = codes[size_t(s)];
            const uint8_t* first = src + (separate ? 0 : size_t(s)) * size_t(bytes);
            if (bytes == 1) {
                const auto add = uint8_t(code.add), flip = uint8_t(code.flip);
                (perPixel == 1 ? TakeBytes<1> : TakeBytes<0>)(first, perPixel, w, add, flip, out);
            } else if (bytes == 2) {
                const auto add = uint16_t(code.add), flip = uint16_t(code.flip);
                for (uint32_t x = 0; x < w; ++x) {
                    uint16_t v;
                    std::memcpy(&v, first + size_t(x) * perPixel * 2, 2);
                    v = ScaleFileToHost16(uint16_t(uint16_t(v + add) ^ flip));
                    std::memcpy(out + 2 * size_t(x), &v, 2);
                }
            } else {
                for (uint32_t x = 0; x < w; ++x) {
                    float f;
                    std::memcpy(&f, first + size_t(x) * perPixel * 4, 4);
                    if (code.invert)
                        f = 1.0f - f;
                    std::memcpy(out + 4 * size_t(x), &f, 4);
                }
            }
        }
        sink.writers[size_t(s)]->Put(int32_t(y), out);
    };
    // Rows of stored samples (one plane's, or every sample's) go to the channels.
    auto storeRow = [&](RowSink& sink, uint16_t s, uint32_t y, const uint8_t* src) {
        if (separate)
            store(sink, s, y, src);
        else if (split) {
            (spp == 3 ? SplitBytes<3> : SplitBytes<4>)(src, w, adds.data(), flips.data(), sink.split.data());
            for (size_t k = 0; k < spp; ++k)
                sink.writers[k]->Put(int32_t(y), sink.split.data() + k * size_t(w));
        } else
            for (uint16_t k = 0; k < (depth == 1 ? 1 : spp); ++k)
                store(sink, k, y, src);
    };

    const bool tiled = TIFFIsTiled(tif) != 0;
    tmsize_t lineSize = 0, tileSize = 0, tileRow = 0;
    uint32_t tw = 0, th = 0;
    if (!tiled) {
        lineSize = TIFFScanlineSize(tif);
        if (lineSize <= 0 || size_t(lineSize) < rowBytes)
            Fail("first directory", t.LastError().empty() ? "no scanline size" : t.LastError());
    } else {
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        tileSize = TIFFTileSize(tif);
        tileRow = TIFFTileRowSize(tif);
        if (tw < 1 || th < 1 || tw > std::max<uint32_t>(w, 8192) || th > std::max<uint32_t>(h, 8192) ||
            (depth == 1 && tw % 8 != 0) || tileSize <= 0 || tileRow <= 0 ||
            uint64_t(tileRow) * th > uint64_t(tileSize))
            Fail("first directory", "tiles of " + std::to_string(tw) + " x " + std::to_string(th) +
                                        " pixels" +
                                        (t.LastError().empty() ? std::string() : ": " + t.LastError()));
    }
    // Rows come a block at a time: a strip, or a row of tiles put together into whole
    // rows (blockStride bytes apart).
    uint32_t blockRows = th;
    if (!tiled) {
        uint32_t stripRows = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &stripRows);
        blockRows = stripRows == 0 ? h : std::min(stripRows, h);
    }
    const size_t blockStride = tiled ? rowBytes : size_t(lineSize);
    const uint32_t blocksDown = uint32_t((uint64_t(h) + blockRows - 1) / blockRows);
    const uint64_t blockBytes = uint64_t(blockStride) * blockRows;
    auto ofSample = [&](uint16_t s) { return separate ? " of sample " + std::to_string(s) : std::string(); };
    auto reason = [](const TiffHandle& from) {
        return from.LastError().empty() ? "short" : from.LastError();
    };
    // Row of tiles b of stored plane s from the file open in `from`, into out.
    auto readTileRow = [&](TiffHandle& from, uint16_t s, uint32_t b, uint8_t* out,
                           std::vector<uint8_t>& tile) {
        const uint32_t y = b * blockRows, rows = std::min(blockRows, h - y);
        tile.resize(size_t(tileSize));
        for (uint32_t tx = 0; tx < w; tx += tw) {
            if (TIFFReadTile(from.Get(), tile.data(), tx, y, 0, s) < 0)
                Fail("tile data", "tile at " + std::to_string(tx) + ", " + std::to_string(y) + ofSample(s) +
                                      ": " + reason(from));
            const size_t at = size_t(tx) * perPixel * bits / 8;
            const size_t n = (size_t(std::min(tw, w - tx)) * perPixel * bits + 7) / 8;
            for (uint32_t r = 0; r < rows; ++r)
                std::memcpy(out + size_t(r) * rowBytes + at, tile.data() + size_t(r) * size_t(tileRow), n);
        }
    };
    // Plane after plane: a compressed strip or tile decodes only from its start, so
    // going back and forth between the planes would fail or decode everything again
    // for each row.
    const uint16_t storedPlanes = separate ? spp : 1;
    bool sameGrid = true;
    for (const DocChannel& c : chans)
        sameGrid = sameGrid && c.plane.TileHeight() == chans[0].plane.TileHeight();
    const bool everyThreadDecodes = compression == COMPRESSION_NONE || compression == COMPRESSION_LZW ||
                                    compression == COMPRESSION_ADOBE_DEFLATE ||
                                    compression == COMPRESSION_DEFLATE || compression == COMPRESSION_PACKBITS;
    // Uncompressed 8-bit strips need no codec: their rows are read in place from the file,
    // a few at a time. Other files are read through a libtiff handle per thread, each of
    // which loads the directory's tags again: as many threads as the tags' bytes allow.
    uint16_t fillOrder = FILLORDER_MSB2LSB;
    TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &fillOrder);
    const bool inPlace =
        !tiled && compression == COMPRESSION_NONE && bits == 8 && fillOrder == FILLORDER_MSB2LSB;
    const unsigned workers = inPlace
                                 ? base::DefaultWorkerCount()
                                 : unsigned(std::clamp<uint64_t>(
                                       kHandlesBytes / std::max<uint64_t>(DirectoryValueBytes(fd, tif), 1), 1,
                                       base::DefaultWorkerCount()));
    if (uint64_t(w) * h >= kParallelPixels && blocksDown > 1 && blockBytes <= kMaxBlockBytes && sameGrid &&
        everyThreadDecodes && workers > 1 &&
        (tiled || (TIFFStripSize(tif) == tmsize_t(blockRows) * lineSize &&
                   TIFFNumberOfStrips(tif) == blocksDown * storedPlanes))) {
        // A large file is decoded on every core, each thread reading the file through
        // a libtiff handle of its own (a handle decodes one strip at a time), straight
        // into the document's tiles. A job takes the blocks that start in a span of whole
        // tile rows, so that most tile rows are written by one job; the tiles of a tile
        // row two jobs share get their memory first, so that neither replaces them.
        const uint32_t tileRows = uint32_t(chans[0].plane.TileHeight());
        const uint64_t span = uint64_t(tileRows) * ((uint64_t(blockRows) + tileRows - 1) / tileRows);
        struct Job
        {
            uint16_t s;
            uint32_t b0, b1; // blocks [b0, b1) of stored plane s
        };
        std::vector<Job> jobs;
        for (uint16_t s = 0; s < storedPlanes; ++s)
            for (uint32_t b = 0; b < blocksDown; ++b) {
                if (b == 0 || uint64_t(b) * blockRows / span != uint64_t(jobs.back().b0) * blockRows / span)
                    jobs.push_back({s, b, b + 1});
                else
                    jobs.back().b1 = b + 1;
            }
        for (DocChannel& c : chans)
            PlaneRowWriter::Prepare(c.plane);
        for (const Job& job : jobs)
            if (const uint32_t y = job.b0 * blockRows; y % tileRows != 0)
                for (uint16_t k = 0; k < spp; ++k)
                    if (!separate || k == job.s)
                        chans[k].plane.MakeWritable(int32_t(y - y % tileRows), 0, int32_t(tileRows),
                                                    int32_t(w));
        const uint32_t piece = uint32_t(std::clamp<uint64_t>(kPieceBytes / blockStride, 1, blockRows));
        // Where each strip lies, looked up here: libtiff may load the table on first use.
        std::vector<std::pair<uint64_t, uint64_t>> strips(inPlace ? size_t(blocksDown) * storedPlanes : 0);
        for (size_t i = 0; i < strips.size(); ++i)
            strips[i] = {TIFFGetStrileOffset(tif, uint32_t(i)), TIFFGetStrileByteCount(tif, uint32_t(i))};
        std::mutex handlesMutex;
        std::vector<std::unique_ptr<TiffHandle>> handles;
        base::ParallelFor(jobs.size(), workers, [&](size_t j) {
            std::unique_ptr<TiffHandle> from;
            if (!inPlace) {
                const std::lock_guard<std::mutex> lock(handlesMutex);
                if (!handles.empty()) {
                    from = std::move(handles.back());
                    handles.pop_back();
                }
            }
            if (!from && !inPlace) {
                from = std::make_unique<TiffHandle>(fd, path, TiffHandle::PositionedReads{});
                if (!*from)
                    Fail("first directory",
                         "the file could not be read again: " +
                             (from->LastError().empty() ? "no directory" : from->LastError()));
            }
            const Job& job = jobs[j];
            const uint32_t y0 = job.b0 * blockRows, y1 = std::min(h, job.b1 * blockRows);
            RowSink sink = sinkFor(job.s, y0, y1);
            const size_t held = inPlace ? size_t(piece) * blockStride
                                : tiled ? size_t(blockBytes)
                                        : blockStride;
            const std::unique_ptr<uint8_t[]> block(new uint8_t[held]);
            std::vector<uint8_t> tile;
            for (uint32_t b = job.b0; b < job.b1; ++b) {
                const uint32_t y = b * blockRows, rows = std::min(blockRows, h - y);
                if (tiled) {
                    readTileRow(*from, job.s, b, block.get(), tile);
                    for (uint32_t r = 0; r < rows; ++r)
                        storeRow(sink, job.s, y + r, block.get() + size_t(r) * blockStride);
                    continue;
                }
                if (!inPlace) {
                    // Through the codec a row at a time: the thread holds the strip's
                    // coded bytes, not its decoded rows.
                    for (uint32_t r = 0; r < rows; ++r) {
                        if (TIFFReadScanline(from->Get(), block.get(), y + r, job.s) < 0)
                            Fail("strip data", "the strip of row " + std::to_string(y) + ofSample(job.s) +
                                                   ": " + reason(*from));
                        storeRow(sink, job.s, y + r, block.get());
                    }
                    continue;
                }
                // The strip's rows a piece at a time, while they are fresh in the cache.
                const size_t strip = size_t(job.s) * blocksDown + b;
                const uint64_t at = strips[strip].first, count = strips[strip].second;
                const uint64_t need = uint64_t(rows) * blockStride;
                if (count < need || at > uint64_t(std::numeric_limits<int64_t>::max()) - need)
                    Fail("strip data", "the strip of row " + std::to_string(y) + ofSample(job.s) + ": " +
                                           std::to_string(count) + " bytes at " + std::to_string(at) + ", " +
                                           std::to_string(need) + " needed");
                for (uint32_t r = 0; r < rows; r += piece) {
                    const uint32_t n = std::min(piece, rows - r);
                    const uint64_t from0 = at + uint64_t(r) * blockStride;
                    const size_t size = size_t(n) * blockStride;
                    for (size_t done = 0; done < size;) {
                        const ssize_t got = ::pread(fd, block.get() + done, size - done, off_t(from0 + done));
                        if (got < 0 && errno == EINTR)
                            continue;
                        if (got <= 0)
                            Fail("strip data",
                                 "the strip of row " + std::to_string(y) + ofSample(job.s) + ": " +
                                     (got < 0 ? std::string(std::strerror(errno))
                                              : "the file ends at " + std::to_string(from0 + done) +
                                                    ", inside its " + std::to_string(count) + " bytes from " +
                                                    std::to_string(at)));
                        done += size_t(got);
                    }
                    for (uint32_t k = 0; k < n; ++k)
                        storeRow(sink, job.s, y + r + k, block.get() + size_t(k) * blockStride);
                }
            }
            if (from) {
                const std::lock_guard<std::mutex> lock(handlesMutex);
                handles.push_back(std::move(from));
            }
        });
    } else if (!tiled) {
        std::vector<uint8_t> line(static_cast<size_t>(lineSize));
        for (uint16_t s = 0; s < storedPlanes; ++s) {
            RowSink sink = sinkFor(s, 0, h);
            for (uint32_t y = 0; y < h; ++y) {
                if (TIFFReadScanline(tif, line.data(), y, s) < 0)
                    Fail("strip data", "row " + std::to_string(y) +
                                           (separate ? " of sample " + std::to_string(s) : std::string()) +
                                           ": " + t.LastError());
                storeRow(sink, s, y, line.data());
            }
        }
    } else {
        // A band of whole rows, one tile high, is put together from the tiles across.
        std::vector<uint8_t> tile, band(rowBytes * th);
        for (uint16_t s = 0; s < storedPlanes; ++s) {
            RowSink sink = sinkFor(s, 0, h);
            for (uint32_t b = 0; b < blocksDown; ++b) {
                readTileRow(t, s, b, band.data(), tile);
                const uint32_t y = b * blockRows, rows = std::min(blockRows, h - y);
                for (uint32_t r = 0; r < rows; ++r)
                    storeRow(sink, s, y + r, band.data() + size_t(r) * rowBytes);
            }
        }
    }
    doc->SetChannels(std::move(chans));
    // Only the first image is a document; the others are named, not dropped unseen.
    const tdir_t pages = TIFFNumberOfDirectories(tif);
    if (pages > 1)
        doc->AddOpenNote("the file holds " + std::to_string(pages) + " images (pages); the first was read");

    float xres = 0;
    uint16_t unit = RESUNIT_INCH;
    if (TIFFGetField(tif, TIFFTAG_XRESOLUTION, &xres) && xres > 0) {
        TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
        doc->SetResolution(unit == RESUNIT_CENTIMETER ? double(xres) * 2.54 : double(xres));
    }
    uint32_t n = 0;
    void* data = nullptr;
    if (TIFFGetField(tif, TIFFTAG_ICCPROFILE, &n, &data) && data && n > 0) {
        const auto* p = static_cast<const uint8_t*>(data);
        doc->SetIccProfile(std::vector<uint8_t>(p, p + n));
    }
    if (TIFFGetField(tif, TIFFTAG_XMLPACKET, &n, &data) && data && n > 0)
        doc->SetXmp(std::string(static_cast<const char*>(data), n));
    if (TIFFGetField(tif, TIFFTAG_PHOTOSHOP, &n, &data) && data && n > 0) {
        base::ByteReader r(static_cast<const uint8_t*>(data), n, 0, "TIFF", "image resources tag");
        const ImageResourceBlock block = ResourceBlockCodec::Decode(r);
        PsdResources::Apply(block, {}, "TIFF", *doc);
    }
    if (!t.DroppedTag().empty())
        Fail("tags", t.DroppedTag());
    if (mode != Document::kBitmap && mode != Document::kIndexed)
        doc->MakeBackgroundLayer();
    doc->SetCompositeStale(false);
    doc->SetDirty(false);
    return doc;
}

} // namespace tvrk::host
