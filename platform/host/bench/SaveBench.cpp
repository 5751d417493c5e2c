// Saving a layered document (RGB 8-bit, three full layers with transparency; layer
// channels RLE or deflated, the argument) beside libtiff writing an uncompressed TIFF
// (the anchor), both to files in TMPDIR. With all_samples:1 the TIFF holds every sample
// the document holds, the composite and each layer's colour and transparency as a page
// of its own, as many samples as the PSD codes; with all_samples:0 it holds the
// composite alone (a fifth of them). The side is TVRK_HOST_BENCH_SIDE pixels. The
// counters peak_MiB and anchor_peak_MiB give the most memory each save added to the
// process (the largest of the iterations), doc_MiB the samples the document holds.

#include "platform/base/bench/PeakMemory.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/bench/BenchDocuments.h"
#include "platform/host/io/PsdChannelCodec.h"
#include "platform/host/io/PsdWriter.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tvrk::host;

Document& LayeredDocument()
{
    static Document doc = [] {
        const int32_t side = bench::Side();
        Document d(Document::kRGB, side, side, 8, 300);
        bench::AddPaintedLayers(d, 3);
        d.UpdateComposite();
        return d;
    }();
    return doc;
}

Document& FlatDocument()
{
    static Document doc = [] {
        const int32_t side = bench::Side();
        Document d(Document::kRGB, side, side, 8, 300);
        bench::PaintFlat(d);
        return d;
    }();
    return doc;
}

std::string TempFile(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return (std::filesystem::path(dir != nullptr ? dir : "/tmp") / name).string();
}

void BM_SavePsdVsLibtiff(benchmark::State& state)
{
    const Document& doc = LayeredDocument();
    const std::string psd = TempFile("tvrk_bench_save.psd"), tiff = TempFile("tvrk_bench_save.tif");
    PsdWriteOptions options;
    options.layerCompression = uint16_t(state.range(0));
    const auto pages = state.range(1) != 0 ? bench::TiffPages::AllSamples : bench::TiffPages::Composite;
    double peak = 0, anchorPeak = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(peak, tvrk::bench::PeakMiBAdded([&] { PsdWriter::Save(doc, psd, options); }));
        },
        [&] {
            anchorPeak = std::max(
                anchorPeak, tvrk::bench::PeakMiBAdded([&] { bench::WriteDocumentTiff(doc, tiff, pages); }));
        });
    state.counters["MB"] = double(std::filesystem::file_size(psd)) / 1e6;
    state.counters["anchor_MB"] = double(std::filesystem::file_size(tiff)) / 1e6;
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["doc_MiB"] = double(doc.Width()) * doc.Height() * (3 * 4 + 3) / (1 << 20);
    std::filesystem::remove(psd);
    std::filesystem::remove(tiff);
}
BENCHMARK(BM_SavePsdVsLibtiff)
    ->ArgNames({"compression", "all_samples"})
    ->Args({PsdChannelCodec::kRLE, 1})
    ->Args({PsdChannelCodec::kRLE, 0})
    ->Args({PsdChannelCodec::kZip, 1})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// A flat document (the composite alone, RLE) beside the same composite as an
// uncompressed TIFF: the same samples on both sides.
void BM_SaveFlatPsdVsLibtiff(benchmark::State& state)
{
    const Document& doc = FlatDocument();
    const std::string psd = TempFile("tvrk_bench_save_flat.psd"), tiff = TempFile("tvrk_bench_save_flat.tif");
    double peak = 0;
    tvrk::bench::SideBySide(
        state,
        [&] { peak = std::max(peak, tvrk::bench::PeakMiBAdded([&] { PsdWriter::Save(doc, psd, {}); })); },
        [&] { bench::WriteCompositeTiff(doc, tiff); });
    state.counters["MB"] = double(std::filesystem::file_size(psd)) / 1e6;
    state.counters["anchor_MB"] = double(std::filesystem::file_size(tiff)) / 1e6;
    state.counters["peak_MiB"] = peak;
    std::filesystem::remove(psd);
    std::filesystem::remove(tiff);
}
BENCHMARK(BM_SaveFlatPsdVsLibtiff)->UseManualTime()->Unit(benchmark::kMillisecond);

// The file's bytes made in memory only, without the synced save (the whole file is
// held: peak_MiB shows it).
void BM_CodePsdVsLibtiff(benchmark::State& state)
{
    const Document& doc = LayeredDocument();
    const std::string tiff = TempFile("tvrk_bench_code.tif");
    double peak = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(peak, tvrk::bench::PeakMiBAdded(
                                      [&] { benchmark::DoNotOptimize(PsdWriter::Write(doc).data()); }));
        },
        [&] { bench::WriteCompositeTiff(doc, tiff); });
    state.counters["peak_MiB"] = peak;
    std::filesystem::remove(tiff);
}
BENCHMARK(BM_CodePsdVsLibtiff)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
