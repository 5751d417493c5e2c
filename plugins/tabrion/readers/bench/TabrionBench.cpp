// The indexed import's hot paths beside what a user would pick instead, in one binary:
// the histogram and mask pass (one scan per row building all planes) beside libvips'
// vips_hist_find on the same index image; the shared PackBits decoder in MB/s; and
// reading every row of a striped LZW TIFF through the reader beside libtiff's
// TIFFReadEncodedStrip alone.

#include "platform/base/PackBits.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/tabrion/readers/CRWTiffFile.h"
#include "plugins/tabrion/readers/IndexedPlanes.h"
#include "plugins/tabrion/readers/fixtures/TabrionFixtures.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <vips/vips.h>

#include <filesystem>
#include <unistd.h>
#include <vector>

namespace {

using namespace tvrk::tabrion;

constexpr int32_t kSide = 4000;
constexpr int kColours = 20;

// Built once on first use and then shared. The benchmarks call it before their measured part, so
// making the pattern stays out of the figures.
const fixtures::IndexedImage& Image()
{
    static const fixtures::IndexedImage image = fixtures::Pattern(kSide, kSide, kColours);
    return image;
}

void StartVips()
{
    // The static initialiser runs once per process, however often this is called. One thread keeps
    // libvips comparable with the single-threaded loop it is measured against.
    static const bool started = [] {
        const bool ok = VIPS_INIT("tvrk_tabrion_bench") == 0;
        vips_cache_set_max(0); // every iteration computes
        vips_concurrency_set(1);
        return ok;
    }();
    (void)started;
}

void BM_HistogramAndMasksVsVipsHistFind(benchmark::State& state)
{
    StartVips();
    const auto& image = Image();
    std::vector<std::vector<uint8_t>> planes(kColours, std::vector<uint8_t>(kSide));
    std::vector<uint8_t*> out;
    for (auto& p : planes)
        out.push_back(p.data());
    // libvips wraps this memory without copying it, so the pixels must outlive the image; the
    // static in Image() does.
    VipsImage* in = vips_image_new_from_memory(image.index.data(), image.index.size(), kSide, kSide, 1,
                                               VIPS_FORMAT_UCHAR);
    tvrk::bench::SideBySide(
        state,
        [&] {
            // A fresh object for each run, so the counts start from zero and the cost of clearing
            // them is included.
            IndexedPlanes indexed;
            for (int32_t r = 0; r < kSide; ++r)
                indexed.Count(image.index.data() + size_t(r) * kSide, kSide);
            // Must sit between the two passes: until it runs the map holds -1 throughout, and
            // Masks would paint nothing but 255.
            indexed.MapChannels();
            for (int32_t r = 0; r < kSide; ++r) {
                indexed.Masks(image.index.data() + size_t(r) * kSide, kSide, out.data(), kColours);
                benchmark::DoNotOptimize(out[kColours - 1][0]);
            }
        },
        [&] {
            VipsImage* hist = nullptr;
            if (vips_hist_find(in, &hist, nullptr) != 0)
                state.SkipWithError(vips_error_buffer());
            // A successful call hands over a new reference; without this, every iteration would
            // leak a histogram.
            if (hist != nullptr)
                g_object_unref(hist);
        });
    g_object_unref(in);
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_HistogramAndMasksVsVipsHistFind)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PackBitsDecode(benchmark::State& state)
{
    const auto& image = Image();
    std::vector<uint8_t> coded;
    // Row r is coded in the bytes from starts[r] up to starts[r + 1], hence the leading 0 and one
    // more entry than there are rows.
    std::vector<size_t> starts{0};
    for (int32_t r = 0; r < kSide; ++r) {
        tvrk::base::PackBits::Encode(image.index.data() + size_t(r) * kSide, kSide, coded);
        starts.push_back(coded.size());
    }
    std::vector<uint8_t> row(kSide);
    for (auto _ : state) {
        for (int32_t r = 0; r < kSide; ++r) {
            if (!tvrk::base::PackBits::Decode(coded.data() + starts[size_t(r)],
                                              starts[size_t(r) + 1] - starts[size_t(r)], row.data(),
                                              row.size()))
                state.SkipWithError("decode failed");
            benchmark::DoNotOptimize(row.data());
        }
    }
    // Throughput counts decoded bytes, 4000 * 4000 = 16,000,000 per iteration, whatever the coded
    // size is.
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_PackBitsDecode)->Unit(benchmark::kMillisecond);

void BM_TiffRowsVsReadEncodedStrip(benchmark::State& state)
{
    // The process id keeps benchmark processes running at the same time from sharing a file.
    const std::string path =
        (std::filesystem::temp_directory_path() / ("tabrion-bench-" + std::to_string(::getpid()) + ".tif"))
            .string();
    // 4000 rows at 16 to a strip make 250 strips, so one strip load serves 16 ReadRow calls.
    if (!fixtures::WriteTiff(path, Image(), {.compression = COMPRESSION_LZW, .rowsPerStrip = 16})) {
        state.SkipWithError("cannot write the TIFF");
        return;
    }
    // Kept outside the lambda so that its allocation is reused after the first pass.
    std::vector<uint8_t> strip;
    tvrk::bench::SideBySide(
        state,
        [&] {
            CRWTiffFile reader(path);
            // The short circuit keeps the order the reader needs: header after opening,
            // preparation after the header.
            if (reader.Open(1) != 0 || reader.ReadHeader() != 0 || reader.PrepareRead() != 0) {
                state.SkipWithError("reader refused the TIFF");
                return;
            }
            for (int32_t r = 0; r < kSide; ++r) {
                const uint8_t* row = nullptr;
                int32_t length = 0;
                reader.ReadRow(r, 0, &row, &length);
                benchmark::DoNotOptimize(row);
            }
            reader.FinishRead();
        },
        [&] {
            // Opening and closing the file is part of both sides, so the comparison covers reading
            // the tags as well as decoding.
            TIFF* t = TIFFOpen(path.c_str(), "r");
            if (t == nullptr)
                return;
            strip.resize(size_t(TIFFStripSize(t)));
            for (uint32_t s = 0; s < TIFFNumberOfStrips(t); ++s)
                benchmark::DoNotOptimize(TIFFReadEncodedStrip(t, s, strip.data(), tmsize_t(strip.size())));
            TIFFClose(t);
        });
    std::filesystem::remove(path);
    state.SetBytesProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_TiffRowsVsReadEncodedStrip)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
