// Opening large documents: time and peak memory beside the document's raw size (its
// layers' and composite's samples), for an RGB 8-bit document of two full layers (RLE)
// and for one mostly empty layer (deflated). Beside them, in the same run: libtiff
// reading the same picture flat into one buffer, and zlib inflating the mostly empty
// file's channels, which is all the decoding there is to do.
//
// The side is TVRK_HOST_BENCH_SIDE pixels (default 512, for the smoke pass); the files
// are written row by row into TMPDIR, so no document of that size is built to make
// them. peak_MB is the growth of the peak resident size during one open (the peak is
// reset first); ratio is peak_MB / raw_MB.

#include "platform/base/PackBits.h"
#include "platform/host/bench/BenchDocuments.h"
#include "platform/host/io/DocumentFile.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace tvrk::host;

using bench::Side;

// Resident size now and at its peak, in bytes.
size_t StatusBytes(const char* key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return size_t(std::strtoull(line.c_str() + std::strlen(key), nullptr, 10)) * 1024;
    return 0;
}

// Hands freed memory back first, so that what an earlier run left in the allocator's
// free lists neither counts nor hides growth.
void ResetPeak()
{
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// Samples as scanned textile designs have them: flat runs and noisy stretches.
void DesignRow(std::vector<uint8_t>& row, int32_t y, int seed)
{
    uint32_t s = uint32_t(y) * 2654435761u + uint32_t(seed) * 40503u + 1;
    for (size_t x = 0; x < row.size(); ++x) {
        s = s * 1664525u + 1013904223u;
        const bool flat = ((x / 64) + size_t(y / 48) + size_t(seed)) % 3 != 0;
        row[x] = flat ? uint8_t((x / 64 * 40 + size_t(seed) * 17) & 0xFF) : uint8_t(s >> 24);
    }
}

// A motif of 512 x 512 pixels in the middle of an empty layer.
void SparseRow(std::vector<uint8_t>& row, int32_t y, int channel, int32_t side)
{
    std::fill(row.begin(), row.end(), 0);
    const int32_t lo = side / 2 - 256, hi = side / 2 + 256;
    if (y < lo || y >= hi)
        return;
    for (int32_t x = std::max(0, lo); x < std::min(side, hi); ++x)
        row[size_t(x)] = channel < 0 ? 255 : uint8_t((x * 3 + y + channel * 50) & 0xFF);
}

class BigEndianFile
{
public:
    explicit BigEndianFile(const std::string& path) : m_out(path, std::ios::binary)
    {
        if (!m_out)
            throw std::runtime_error("cannot write " + path);
    }
    void U16(uint32_t v) { Raw({uint8_t(v >> 8), uint8_t(v)}); }
    void U32(uint32_t v) { Raw({uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}); }
    void Tag(const char* t) { m_out.write(t, 4); }
    void Raw(std::initializer_list<uint8_t> b) { Raw(std::vector<uint8_t>(b)); }
    void Raw(const std::vector<uint8_t>& b)
    {
        m_out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
    }

private:
    std::ofstream m_out;
};

// A channel as the file stores it: compression, then the data. Rows come from row().
struct Channel
{
    int16_t id;
    std::function<void(std::vector<uint8_t>&, int32_t)> row;
};

// RLE: row lengths, then rows (coded twice: once to size, once to write).
uint64_t RleSize(const Channel& c, int32_t side)
{
    std::vector<uint8_t> row(static_cast<size_t>(side)), coded;
    uint64_t n = 2 + 2 * uint64_t(side);
    for (int32_t y = 0; y < side; ++y) {
        c.row(row, y);
        coded.clear();
        n += tvrk::base::PackBits::Encode(row.data(), row.size(), coded);
    }
    return n;
}

void WriteRle(BigEndianFile& f, const std::vector<Channel>& chans, int32_t side, bool withCompression)
{
    std::vector<uint8_t> row(static_cast<size_t>(side)), coded;
    if (withCompression)
        f.U16(1);
    for (const auto& c : chans)
        for (int32_t y = 0; y < side; ++y) {
            c.row(row, y);
            coded.clear();
            f.U16(uint32_t(tvrk::base::PackBits::Encode(row.data(), row.size(), coded)));
        }
    for (const auto& c : chans)
        for (int32_t y = 0; y < side; ++y) {
            c.row(row, y);
            coded.clear();
            tvrk::base::PackBits::Encode(row.data(), row.size(), coded);
            f.Raw(coded);
        }
}

std::vector<uint8_t> Deflated(const Channel& c, int32_t side)
{
    z_stream z{};
    deflateInit(&z, 6);
    std::vector<uint8_t> row(static_cast<size_t>(side)), out, buf(1 << 16);
    for (int32_t y = 0; y < side; ++y) {
        c.row(row, y);
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = buf.data();
            z.avail_out = uInt(buf.size());
            deflate(&z, flush);
            out.insert(out.end(), buf.data(), buf.data() + (buf.size() - z.avail_out));
        } while (z.avail_out == 0 || (flush == Z_FINISH && z.avail_in > 0));
    }
    deflateEnd(&z);
    return out;
}

struct LayerSource
{
    std::vector<Channel> channels; // -1, 0, 1, 2
    bool zip;
};

// An RGB 8-bit PSD of side x side pixels with the layers covering the canvas.
void WritePsd(const std::string& path, int32_t side, const std::vector<LayerSource>& layers,
              const std::vector<Channel>& merged)
{
    std::vector<std::vector<uint64_t>> sizes;
    std::vector<std::vector<std::vector<uint8_t>>> zipped;
    uint64_t info = 2;
    for (const auto& l : layers) {
        sizes.emplace_back();
        zipped.emplace_back();
        info += 16 + 2 + 6 * l.channels.size() + 12 + 4 + 12;
        for (const auto& c : l.channels) {
            if (l.zip) {
                zipped.back().push_back(Deflated(c, side));
                sizes.back().push_back(2 + zipped.back().back().size());
            } else {
                sizes.back().push_back(RleSize(c, side));
            }
            info += sizes.back().back();
        }
    }
    const uint64_t padded = info + info % 2;
    BigEndianFile f(path);
    f.Tag("8BPS");
    f.U16(1);
    f.Raw({0, 0, 0, 0, 0, 0});
    f.U16(3);
    f.U32(uint32_t(side));
    f.U32(uint32_t(side));
    f.U16(8);
    f.U16(3);
    f.U32(0);
    f.U32(0);
    f.U32(uint32_t(4 + padded + 4));
    f.U32(uint32_t(padded));
    f.U16(uint32_t(layers.size()));
    for (size_t k = 0; k < layers.size(); ++k) {
        f.U32(0);
        f.U32(0);
        f.U32(uint32_t(side));
        f.U32(uint32_t(side));
        f.U16(uint32_t(layers[k].channels.size()));
        for (size_t i = 0; i < layers[k].channels.size(); ++i) {
            f.U16(uint16_t(layers[k].channels[i].id));
            f.U32(uint32_t(sizes[k][i]));
        }
        f.Tag("8BIM");
        f.Tag("norm");
        f.Raw({255, 0, 0x08, 0});
        f.U32(12);
        f.U32(0);
        f.U32(0);
        f.Raw({3, 'L', 'a', uint8_t('1' + k)});
    }
    for (size_t k = 0; k < layers.size(); ++k)
        for (size_t i = 0; i < layers[k].channels.size(); ++i) {
            if (layers[k].zip) {
                f.U16(2);
                f.Raw(zipped[k][i]);
            } else {
                WriteRle(f, {layers[k].channels[i]}, side, true);
            }
        }
    if (padded != info)
        f.Raw({0});
    f.U32(0); // global layer mask
    WriteRle(f, merged, side, true);
}

// A scratch folder for the generated files, removed at exit (kept alive until then).
const std::string& Scratch()
{
    static const std::string* dir = [] {
        const char* tmp = std::getenv("TMPDIR");
        auto* d = new std::string(std::string(tmp ? tmp : "/tmp") + "/tvrk-host-bench-XXXXXX");
        if (!mkdtemp(d->data()))
            throw std::runtime_error("no scratch folder");
        return d;
    }();
    static const bool removed = [] { return std::atexit([] { std::filesystem::remove_all(*dir); }) == 0; }();
    (void)removed;
    return *dir;
}

// The merged picture of the two-layer document: the top layer blended by its own
// transparency over the opaque bottom one.
void MergedRow(std::vector<uint8_t>& row, int32_t y, int c)
{
    std::vector<uint8_t> a(row.size()), top(row.size());
    DesignRow(row, y, c);
    DesignRow(top, y, 10 + c);
    DesignRow(a, y, 20);
    for (size_t x = 0; x < row.size(); ++x)
        row[x] = uint8_t((top[x] * a[x] + row[x] * (255 - a[x]) + 127) / 255);
}

// Two layers covering the canvas with designs, RLE.
const std::string& TwoLayerFile()
{
    static const std::string path = [] {
        const std::string p = Scratch() + "/two-layers.psd";
        auto design = [](int seed) {
            return [seed](std::vector<uint8_t>& row, int32_t y) { DesignRow(row, y, seed); };
        };
        auto opaque = [](std::vector<uint8_t>& row, int32_t) { std::fill(row.begin(), row.end(), 255); };
        auto merged = [](int c) {
            return [c](std::vector<uint8_t>& row, int32_t y) { MergedRow(row, y, c); };
        };
        WritePsd(p, Side(),
                 {{{{-1, opaque}, {0, design(0)}, {1, design(1)}, {2, design(2)}}, false},
                  {{{-1, design(20)}, {0, design(10)}, {1, design(11)}, {2, design(12)}}, false}},
                 {{0, merged(0)}, {1, merged(1)}, {2, merged(2)}});
        return p;
    }();
    return path;
}

// The two-layer document's merged picture as a flat TIFF (chunky RGB, LZW).
const std::string& FlatTiffFile()
{
    static const std::string path = [] {
        const std::string p = Scratch() + "/flat.tif";
        const int32_t n = Side();
        const size_t w = static_cast<size_t>(n);
        std::vector<uint8_t> r(w), g(w), b(w);
        bench::WriteRgbTiff(p, n, COMPRESSION_LZW, [&](int32_t y, std::vector<uint8_t>& line) {
            MergedRow(r, y, 0);
            MergedRow(g, y, 1);
            MergedRow(b, y, 2);
            for (size_t x = 0; x < w; ++x) {
                line[x * 3] = r[x];
                line[x * 3 + 1] = g[x];
                line[x * 3 + 2] = b[x];
            }
        });
        return p;
    }();
    return path;
}

std::vector<Channel> SparseChannels()
{
    const int32_t n = Side();
    std::vector<Channel> sparse;
    for (int c = -1; c < 3; ++c)
        sparse.push_back(
            {int16_t(c), [c, n](std::vector<uint8_t>& row, int32_t y) { SparseRow(row, y, c, n); }});
    return sparse;
}

// One layer, empty but for a motif in the middle, deflated; the merged image is paper
// around the motif.
const std::string& MostlyEmptyFile()
{
    static const std::string path = [] {
        const std::string p = Scratch() + "/mostly-empty.psd";
        const int32_t n = Side();
        auto paper = [n](int c) {
            return [c, n](std::vector<uint8_t>& row, int32_t y) {
                SparseRow(row, y, c, n);
                for (int32_t x = 0; x < n; ++x)
                    if (y < n / 2 - 256 || y >= n / 2 + 256 || x < n / 2 - 256 || x >= n / 2 + 256)
                        row[size_t(x)] = 255;
            };
        };
        WritePsd(p, n, {{SparseChannels(), true}}, {{0, paper(0)}, {1, paper(1)}, {2, paper(2)}});
        return p;
    }();
    return path;
}

double FileMB(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    return double(in.tellg()) / 1e6;
}

// Runs body once per iteration and reports its peak memory beside raw bytes.
template <typename Body>
void Measure(benchmark::State& state, double rawBytes, const std::string& file, Body&& body)
{
    size_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ResetPeak();
        const size_t start = StatusBytes("VmRSS:");
        state.ResumeTiming();
        body();
        state.PauseTiming();
        // An open that adds less than the process gives back meanwhile leaves the peak
        // below the start: it grew by nothing.
        const size_t high = StatusBytes("VmHWM:");
        const size_t grown = high > start ? high - start : 0;
        peak = std::max(peak, grown);
        state.ResumeTiming();
    }
    state.counters["raw_MB"] = rawBytes / 1e6;
    state.counters["peak_MB"] = double(peak) / 1e6;
    state.counters["ratio"] = double(peak) / rawBytes;
    state.counters["file_MB"] = FileMB(file);
    state.counters["side"] = Side();
}

double Pixels()
{
    return double(Side()) * double(Side());
}

void BM_OpenTwoLayers(benchmark::State& state)
{
    // Two layers of four channels and the three-channel composite.
    Measure(state, Pixels() * 11, TwoLayerFile(), [&] {
        auto doc = DocumentFile::Open(TwoLayerFile());
        benchmark::DoNotOptimize(doc.get());
    });
}
BENCHMARK(BM_OpenTwoLayers)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_OpenMostlyEmpty(benchmark::State& state)
{
    Measure(state, Pixels() * 7, MostlyEmptyFile(), [&] {
        auto doc = DocumentFile::Open(MostlyEmptyFile());
        benchmark::DoNotOptimize(doc.get());
    });
}
BENCHMARK(BM_OpenMostlyEmpty)->Unit(benchmark::kMillisecond)->Iterations(1);

// libtiff reads the two-layer document's merged picture, flat, into one buffer: what a
// reader of the composite alone pays (raw: the composite's three channels).
void BM_LibtiffFlatComposite(benchmark::State& state)
{
    const int32_t n = Side();
    Measure(state, Pixels() * 3, FlatTiffFile(), [&] {
        TIFF* t = TIFFOpen(FlatTiffFile().c_str(), "r");
        const tmsize_t line = TIFFScanlineSize(t);
        std::vector<uint8_t> image(size_t(line) * size_t(n));
        for (int32_t y = 0; y < n; ++y)
            TIFFReadScanline(t, image.data() + size_t(y) * size_t(line), uint32_t(y), 0);
        TIFFClose(t);
        benchmark::DoNotOptimize(image.data());
    });
}
BENCHMARK(BM_LibtiffFlatComposite)->Unit(benchmark::kMillisecond)->Iterations(1);

// zlib inflates the mostly empty layer's four channels a row at a time, keeping nothing:
// the decoding that opening that file cannot avoid.
void BM_ZlibInflateMostlyEmpty(benchmark::State& state)
{
    const int32_t n = Side();
    std::vector<std::vector<uint8_t>> streams;
    for (const auto& c : SparseChannels())
        streams.push_back(Deflated(c, n));
    Measure(state, Pixels() * 4, MostlyEmptyFile(), [&] {
        std::vector<uint8_t> row(static_cast<size_t>(n));
        for (const auto& s : streams) {
            z_stream z{};
            inflateInit(&z);
            z.next_in = const_cast<Bytef*>(s.data());
            z.avail_in = uInt(s.size());
            for (int32_t y = 0; y < n; ++y) {
                z.next_out = row.data();
                z.avail_out = uInt(row.size());
                inflate(&z, Z_NO_FLUSH);
            }
            inflateEnd(&z);
        }
        benchmark::DoNotOptimize(row.data());
    });
}
BENCHMARK(BM_ZlibInflateMostlyEmpty)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
