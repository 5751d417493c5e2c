// Opening a layered document (RGB 8-bit, three full layers with transparency, layer
// channels run-length coded) from a file, beside libtiff reading the same composite from
// an uncompressed TIFF into one buffer (the anchor), both from files in TMPDIR written
// once. The side is TVRK_HOST_BENCH_SIDE pixels. peak_MiB and anchor_peak_MiB give the
// most memory each open added to the process (the largest of the iterations), doc_MiB
// the samples the opened document holds and over_doc_MiB what the open took beyond them.
// With fresh_heap:1 the allocator hands its free memory back to the system (untimed)
// before each side. Without it the anchor's buffer is mostly carved out of heap memory
// that the setup and the earlier iterations left touched, so its read takes almost no
// page faults (anchor_peak_MiB then counts only the file libtiff maps), where a program
// opening a file faults its buffer in, at about 3 us a page on a virtual machine. The
// document's tiles, allocated on the decoding threads' heaps, which are given back as
// the document is freed, fault in each time either way.

#include "platform/base/bench/PeakMemory.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/bench/BenchDocuments.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/host/io/PsdWriter.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <string>
#include <vector>

namespace {

using namespace tvrk::host;

std::string TempFile(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return (std::filesystem::path(dir != nullptr ? dir : "/tmp") / name).string();
}

// The two files, written once from a document that is gone before anything is opened,
// and removed at exit.
struct Files
{
    std::string psd = TempFile("tvrk_bench_open.psd");
    std::string tiff = TempFile("tvrk_bench_open.tif");
    Files()
    {
        const int32_t side = bench::Side();
        Document doc(Document::kRGB, side, side, 8, 300);
        bench::AddPaintedLayers(doc, 3);
        doc.UpdateComposite();
        PsdWriter::Save(doc, psd, {});
        bench::WriteCompositeTiff(doc, tiff);
    }
    ~Files()
    {
        std::filesystem::remove(psd);
        std::filesystem::remove(tiff);
    }
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

void ReadTiff(const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (t == nullptr)
        throw std::runtime_error("libtiff cannot read " + path);
    uint32_t height = 0;
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
    const tmsize_t line = TIFFScanlineSize(t);
    std::vector<uint8_t> image(size_t(line) * size_t(height));
    for (uint32_t y = 0; y < height; ++y)
        TIFFReadScanline(t, image.data() + size_t(y) * size_t(line), y, 0);
    TIFFClose(t);
    benchmark::DoNotOptimize(image.data());
}

void BM_OpenPsdVsLibtiff(benchmark::State& state)
{
    const Files& files = TheFiles();
    double peak = 0, anchorPeak = 0, openSeconds = 0;
    int32_t side = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(
                peak, tvrk::bench::PeakMiBAdded([&] {
                    const auto start = std::chrono::steady_clock::now();
                    const auto doc = DocumentFile::Open(files.psd);
                    openSeconds +=
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    side = doc->Width();
                }));
        },
        [&] { anchorPeak = std::max(anchorPeak, tvrk::bench::PeakMiBAdded([&] { ReadTiff(files.tiff); })); },
        [&] {
            if (state.range(0) != 0)
                malloc_trim(0);
        });
    // Three layers of four channels and the three-channel composite.
    const double doc = double(side) * side * (3 * 4 + 3) / (1 << 20);
    state.counters["MB"] = double(std::filesystem::file_size(files.psd)) / 1e6;
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["doc_MiB"] = doc;
    state.counters["over_doc_MiB"] = peak - doc;
    // The time is the open and the freeing of the document together, as the anchor's
    // is its read and the freeing of its buffer; this is the open alone.
    state.counters["open_only_ms"] =
        state.iterations() > 0 ? openSeconds * 1e3 / double(state.iterations()) : 0;
}
BENCHMARK(BM_OpenPsdVsLibtiff)
    ->ArgName("fresh_heap")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
