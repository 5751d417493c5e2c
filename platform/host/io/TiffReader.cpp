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
#include <cstring>
#include <memory>
#include <vector>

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

// From this many pixels on, an interleaved 8-bit file is split into its channels on
// several threads.
constexpr uint64_t kParallelPixels = uint64_t(1) << 20;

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
    // the first read past its new end instead of failing the open.
    TiffHandle t(path, "rm");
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
    std::vector<uint8_t> plane(size_t(w) * 4);
    // Rows go to the planes a band at a time; one writer per plane being filled.
    std::vector<std::unique_ptr<PlaneRowWriter>> writers(spp);
    auto startPlanes = [&](uint16_t s) {
        for (uint16_t k = 0; k < spp; ++k)
            writers[k].reset(!separate || k == s ? new PlaneRowWriter(chans[k].plane) : nullptr);
    };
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
    auto store = [&](int s, uint32_t y, const uint8_t* src) {
        if (depth == 1) {
            const uint8_t on = whiteIsZero ? 0 : 255, off = uint8_t(255 - on);
            for (uint32_t x = 0; x < w; ++x)
                plane[x] = (src[x >> 3] & (0x80 >> (x & 7))) != 0 ? on : off;
        } else {
            const SampleCode code = codes[size_t(s)];
            const uint8_t* first = src + (separate ? 0 : size_t(s)) * size_t(bytes);
            if (bytes == 1) {
                const auto add = uint8_t(code.add), flip = uint8_t(code.flip);
                (perPixel == 1 ? TakeBytes<1> : TakeBytes<0>)(first, perPixel, w, add, flip, plane.data());
            } else if (bytes == 2) {
                const auto add = uint16_t(code.add), flip = uint16_t(code.flip);
                uint8_t* out = plane.data();
                for (uint32_t x = 0; x < w; ++x) {
                    uint16_t v;
                    std::memcpy(&v, first + size_t(x) * perPixel * 2, 2);
                    v = ScaleFileToHost16(uint16_t(uint16_t(v + add) ^ flip));
                    std::memcpy(out + 2 * size_t(x), &v, 2);
                }
            } else {
                uint8_t* out = plane.data();
                for (uint32_t x = 0; x < w; ++x) {
                    float f;
                    std::memcpy(&f, first + size_t(x) * perPixel * 4, 4);
                    if (code.invert)
                        f = 1.0f - f;
                    std::memcpy(out + 4 * size_t(x), &f, 4);
                }
            }
        }
        writers[size_t(s)]->Put(int32_t(y), plane.data());
    };
    // Three or four interleaved 8-bit channels, the usual RGB and CMYK files, are split
    // in one pass over the row.
    const bool split = !separate && depth == 8 && (spp == 3 || spp == 4);
    std::vector<uint8_t> splitRows(split ? size_t(w) * spp : 0), adds(spp), flips(spp);
    for (size_t k = 0; k < spp; ++k)
        adds[k] = uint8_t(codes[k].add), flips[k] = uint8_t(codes[k].flip);
    // Rows of stored samples (one plane's, or every sample's) go to the channels.
    auto storeRow = [&](uint16_t s, uint32_t y, const uint8_t* src) {
        if (separate)
            store(s, y, src);
        else if (split) {
            (spp == 3 ? SplitBytes<3> : SplitBytes<4>)(src, w, adds.data(), flips.data(), splitRows.data());
            for (size_t k = 0; k < spp; ++k)
                writers[k]->Put(int32_t(y), splitRows.data() + k * size_t(w));
        } else
            for (uint16_t k = 0; k < (depth == 1 ? 1 : spp); ++k)
                store(k, y, src);
    };
    // Plane after plane: a compressed strip or tile decodes only from its start, so
    // going back and forth between the planes would fail or decode everything again
    // for each row.
    const uint16_t storedPlanes = separate ? spp : 1;
    if (split && !TIFFIsTiled(tif) && uint64_t(w) * h >= kParallelPixels) {
        const tmsize_t lineSize = TIFFScanlineSize(tif);
        if (lineSize <= 0 || size_t(lineSize) < rowBytes)
            Fail("first directory", t.LastError().empty() ? "no scanline size" : t.LastError());
        // A large interleaved file is read a band of rows (one tile row of the planes) at
        // a time on one thread while the bands read before it are split into the
        // channels on others: libtiff reads one strip after another, the splitting of
        // different tile rows does not meet.
        for (DocChannel& c : chans)
            PlaneRowWriter::Prepare(c.plane);
        const uint32_t band = uint32_t(chans[0].plane.TileHeight());
        const size_t bands = (h + band - 1) / band;
        constexpr size_t kBatch = 2; // bands split at once while the next ones are read
        const size_t bandBytes = size_t(lineSize) * band;
        std::vector<std::vector<uint8_t>> ready(kBatch, std::vector<uint8_t>(bandBytes)), next = ready;
        // Strips that tile the band exactly are decoded straight into it.
        uint32_t stripRows = 0;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &stripRows);
        const bool wholeStrips = stripRows > 0 && stripRows <= band && band % stripRows == 0 &&
                                 TIFFStripSize(tif) == tmsize_t(stripRows) * lineSize;
        auto readBands = [&](size_t first, std::vector<std::vector<uint8_t>>& into) {
            for (size_t i = 0; i < kBatch && first + i < bands; ++i) {
                const uint32_t y0 = uint32_t(first + i) * band, y1 = std::min(h, y0 + band);
                for (uint32_t y = y0; wholeStrips && y < y1; y += stripRows) {
                    const tmsize_t want = tmsize_t(std::min(stripRows, h - y)) * lineSize;
                    if (TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y, 0),
                                             into[i].data() + size_t(y - y0) * size_t(lineSize),
                                             want) != want)
                        Fail("strip data", "the strip of row " + std::to_string(y) + ": " +
                                               (t.LastError().empty() ? "short" : t.LastError()));
                }
                for (uint32_t y = y0; !wholeStrips && y < y1; ++y)
                    if (TIFFReadScanline(tif, into[i].data() + size_t(y - y0) * size_t(lineSize), y, 0) < 0)
                        Fail("strip data", "row " + std::to_string(y) + ": " + t.LastError());
            }
        };
        auto splitBand = [&](size_t b, const std::vector<uint8_t>& rows) {
            const uint32_t y0 = uint32_t(b) * band, y1 = std::min(h, y0 + band);
            std::vector<uint8_t> out(size_t(w) * spp);
            std::vector<std::unique_ptr<PlaneRowWriter>> bandWriters;
            for (DocChannel& c : chans)
                bandWriters.push_back(std::make_unique<PlaneRowWriter>(c.plane, int32_t(y0), int32_t(y1)));
            for (uint32_t y = y0; y < y1; ++y) {
                (spp == 3 ? SplitBytes<3> : SplitBytes<4>)(rows.data() + size_t(y - y0) * size_t(lineSize), w,
                                                           adds.data(), flips.data(), out.data());
                for (size_t k = 0; k < spp; ++k)
                    bandWriters[k]->Put(int32_t(y), out.data() + k * size_t(w));
            }
        };
        readBands(0, ready);
        for (size_t first = 0; first < bands; first += kBatch) {
            const size_t count = std::min(kBatch, bands - first);
            base::ParallelFor(count + 1, unsigned(count + 1), [&](size_t i) {
                if (i == 0) {
                    if (first + kBatch < bands)
                        readBands(first + kBatch, next);
                } else {
                    splitBand(first + i - 1, ready[i - 1]);
                }
            });
            std::swap(ready, next);
        }
    } else if (!TIFFIsTiled(tif)) {
        const tmsize_t lineSize = TIFFScanlineSize(tif);
        if (lineSize <= 0 || size_t(lineSize) < rowBytes)
            Fail("first directory", t.LastError().empty() ? "no scanline size" : t.LastError());
        std::vector<uint8_t> line(static_cast<size_t>(lineSize));
        for (uint16_t s = 0; s < storedPlanes; ++s) {
            startPlanes(s);
            for (uint32_t y = 0; y < h; ++y) {
                if (TIFFReadScanline(tif, line.data(), y, s) < 0)
                    Fail("strip data", "row " + std::to_string(y) +
                                           (separate ? " of sample " + std::to_string(s) : std::string()) +
                                           ": " + t.LastError());
                storeRow(s, y, line.data());
            }
        }
    } else {
        uint32_t tw = 0, th = 0;
        TIFFGetField(tif, TIFFTAG_TILEWIDTH, &tw);
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &th);
        const tmsize_t tileSize = TIFFTileSize(tif);
        const tmsize_t tileRow = TIFFTileRowSize(tif);
        if (tw < 1 || th < 1 || tw > std::max<uint32_t>(w, 8192) || th > std::max<uint32_t>(h, 8192) ||
            (depth == 1 && tw % 8 != 0) || tileSize <= 0 || tileRow <= 0 ||
            uint64_t(tileRow) * th > uint64_t(tileSize))
            Fail("first directory", "tiles of " + std::to_string(tw) + " x " + std::to_string(th) +
                                        " pixels" +
                                        (t.LastError().empty() ? std::string() : ": " + t.LastError()));
        // A band of whole rows, one tile high, is put together from the tiles across.
        std::vector<uint8_t> tile(static_cast<size_t>(tileSize)), band(rowBytes * th);
        for (uint16_t s = 0; s < storedPlanes; ++s) {
            startPlanes(s);
            for (uint32_t ty = 0; ty < h; ty += th) {
                const uint32_t rows = std::min(th, h - ty);
                for (uint32_t tx = 0; tx < w; tx += tw) {
                    if (TIFFReadTile(tif, tile.data(), tx, ty, 0, s) < 0)
                        Fail("tile data", "tile at " + std::to_string(tx) + ", " + std::to_string(ty) +
                                              (separate ? " of sample " + std::to_string(s) : std::string()) +
                                              ": " + t.LastError());
                    const size_t at = size_t(tx) * perPixel * bits / 8;
                    const size_t n = (size_t(std::min(tw, w - tx)) * perPixel * bits + 7) / 8;
                    for (uint32_t r = 0; r < rows; ++r)
                        std::memcpy(band.data() + size_t(r) * rowBytes + at,
                                    tile.data() + size_t(r) * size_t(tileRow), n);
                }
                for (uint32_t r = 0; r < rows; ++r)
                    storeRow(s, ty + r, band.data() + size_t(r) * rowBytes);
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
