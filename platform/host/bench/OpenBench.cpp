// Opening a layered document (RGB 8-bit, three full layers with transparency, layer
// channels run-length coded) from a file, beside libtiff reading an uncompressed TIFF
// into buffers (the anchor), both from files in TMPDIR written once. With all_samples:1
// the TIFF holds every sample the document holds (the composite and each layer's colour
// and transparency as a page of its own, each read into a buffer kept until the last
// page is read); with all_samples:0 the composite alone (a fifth of them). The side is
// TVRK_HOST_BENCH_SIDE pixels. peak_MiB and anchor_peak_MiB give the most memory each
// open added to the process (the largest of the iterations), doc_MiB the samples the
// opened document holds and over_doc_MiB what the open took beyond them.
// With fresh_heap:1 the allocator hands its free memory back to the system (untimed)
// before each side. Without it the anchor's buffers are mostly carved out of heap memory
// that the setup and the earlier iterations left touched, so its read takes almost no
// page faults (anchor_peak_MiB then counts only the file libtiff maps), where a program
// opening a file faults its buffer in, at about 3 us a page on a virtual machine. The
// document's tiles, allocated on the decoding threads' heaps, which are given back as
// the document is freed, fault in each time either way.

#include "platform/base/bench/InputKinds.h"
#include "platform/base/bench/PeakMemory.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/bench/BenchDocuments.h"
#include "platform/host/bench/PlaneDigest.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/host/io/PsdWriter.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>
#include <vips/vips8>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <malloc.h>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace tvrk::host;

std::string TempFile(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return (std::filesystem::path(dir != nullptr ? dir : "/tmp") / name).string();
}

// The files, written once from documents that are gone before anything is opened, and
// removed at exit: the layered document, and a flat one (the composite alone).
struct Files
{
    std::string psd = TempFile("tvrk_bench_open.psd");
    std::string tiff = TempFile("tvrk_bench_open.tif");
    std::string allTiff = TempFile("tvrk_bench_open_all.tif");
    std::string flatPsd = TempFile("tvrk_bench_open_flat.psd");
    std::string flatTiff = TempFile("tvrk_bench_open_flat.tif");
    Files()
    {
        const int32_t side = bench::Side();
        {
            Document doc(Document::kRGB, side, side, 8, 300);
            bench::AddPaintedLayers(doc, 3);
            doc.UpdateComposite();
            PsdWriter::Save(doc, psd, {});
            bench::WriteCompositeTiff(doc, tiff);
            bench::WriteDocumentTiff(doc, allTiff, bench::TiffPages::AllSamples);
        }
        Document flat(Document::kRGB, side, side, 8, 300);
        bench::PaintFlat(flat);
        PsdWriter::Save(flat, flatPsd, {});
        bench::WriteCompositeTiff(flat, flatTiff);
    }
    ~Files()
    {
        for (const auto* path : {&psd, &tiff, &allTiff, &flatPsd, &flatTiff})
            std::filesystem::remove(*path);
    }
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

// Opens psd and reads tiff side by side; state.range(0) is fresh_heap; planes is the
// number of planes the opened document holds.
void OpenSideBySide(benchmark::State& state, const std::string& psd, const std::string& tiff, int planes)
{
    double peak = 0, anchorPeak = 0, openSeconds = 0;
    int32_t side = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(
                peak, tvrk::bench::PeakMiBAdded([&] {
                    const auto start = std::chrono::steady_clock::now();
                    const auto doc = DocumentFile::Open(psd);
                    openSeconds +=
                        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                    side = doc->Width();
                }));
        },
        [&] {
            anchorPeak = std::max(anchorPeak, tvrk::bench::PeakMiBAdded([&] {
                                      benchmark::DoNotOptimize(bench::ReadTiffPages(tiff));
                                  }));
        },
        [&] {
            if (state.range(0) != 0)
                malloc_trim(0);
        });
    const double doc = double(side) * side * planes / (1 << 20);
    state.counters["MB"] = double(std::filesystem::file_size(psd)) / 1e6;
    state.counters["anchor_MB"] = double(std::filesystem::file_size(tiff)) / 1e6;
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["doc_MiB"] = doc;
    state.counters["over_doc_MiB"] = peak - doc;
    // The time is the open and the freeing of the document together, as the anchor's
    // is its read and the freeing of its buffers; this is the open alone.
    state.counters["open_only_ms"] =
        state.iterations() > 0 ? openSeconds * 1e3 / double(state.iterations()) : 0;
}

void BM_OpenPsdVsLibtiff(benchmark::State& state)
{
    const Files& files = TheFiles();
    // Three layers of four channels and the three-channel composite.
    OpenSideBySide(state, files.psd, state.range(1) != 0 ? files.allTiff : files.tiff, 3 * 4 + 3);
}
BENCHMARK(BM_OpenPsdVsLibtiff)
    ->ArgNames({"fresh_heap", "all_samples"})
    ->Args({1, 1})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({0, 0})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_OpenFlatPsdVsLibtiff(benchmark::State& state)
{
    const Files& files = TheFiles();
    OpenSideBySide(state, files.flatPsd, files.flatTiff, 3);
}
BENCHMARK(BM_OpenFlatPsdVsLibtiff)
    ->ArgName("fresh_heap")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// Opening a chunky 8-bit RGB TIFF (uncompressed, strips of 64 rows) as a document, beside
// libtiff reading the same file into a buffer, on each kind of input (TVRK_HOST_BENCH_SIDE
// pixels a side). peak_MiB and anchor_peak_MiB: the most memory each side added;
// digest: a checksum of the opened document's samples, the same from one version to the
// next.
// An uncompressed chunky RGB TIFF of the input kind, side x side pixels, at path.
void WriteKindTiff(tvrk::bench::InputKind kind, int32_t side, const std::string& path)
{
    std::vector<std::vector<uint8_t>> planes;
    for (int c = 0; c < 3; ++c)
        planes.push_back(tvrk::bench::MakePlane(kind, side, side, c));
    bench::WriteRgbTiff(path, side, COMPRESSION_NONE, [&](int32_t y, std::vector<uint8_t>& line) {
        for (size_t x = 0; x < size_t(side); ++x)
            for (size_t c = 0; c < 3; ++c)
                line[x * 3 + c] = planes[c][size_t(y) * size_t(side) + x];
    });
}

void BM_OpenTiffVsLibtiff(benchmark::State& state)
{
    const tvrk::bench::InputKind kind = tvrk::bench::InputKindOf(state.range(0));
    state.SetLabel(tvrk::bench::InputKindName(kind));
    const int32_t side = bench::Side();
    const std::string path = TempFile("tvrk_bench_open_kind.tif");
    WriteKindTiff(kind, side, path);
    bench::PlaneDigest digest;
    for (const auto opened = DocumentFile::Open(path); const DocChannel& c : opened->Channels())
        digest.Add(c.plane);
    double peak = 0, anchorPeak = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(
                peak, tvrk::bench::PeakMiBAdded([&] { benchmark::DoNotOptimize(DocumentFile::Open(path)); }));
        },
        [&] {
            anchorPeak = std::max(anchorPeak, tvrk::bench::PeakMiBAdded([&] {
                                      benchmark::DoNotOptimize(bench::ReadTiffPages(path));
                                  }));
        },
        [] { malloc_trim(0); });
    std::filesystem::remove(path);
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["digest"] = digest.Counter();
}
BENCHMARK(BM_OpenTiffVsLibtiff)
    ->ArgName("input")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// What tiffcp does with an uncompressed chunky TIFF: every tag it needs and every
// scanline copied into a new big-endian file, uncompressed, in libtiff's default strips.
// With sync the file is flushed to the disk before it is closed, as a save that replaces
// a file safely must.
void CopyTiff(const std::string& in, const std::string& out, bool sync)
{
    TIFF* from = TIFFOpen(in.c_str(), "r");
    TIFF* to = TIFFOpen(out.c_str(), "wb");
    if (from == nullptr || to == nullptr)
        throw std::runtime_error("libtiff cannot copy " + in);
    uint32_t width = 0, height = 0;
    uint16_t bits = 0, samples = 0, photometric = 0, planar = 0;
    TIFFGetField(from, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(from, TIFFTAG_IMAGELENGTH, &height);
    TIFFGetField(from, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetField(from, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(from, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetField(from, TIFFTAG_PLANARCONFIG, &planar);
    TIFFSetField(to, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(to, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(to, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(to, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(to, TIFFTAG_PHOTOMETRIC, photometric);
    TIFFSetField(to, TIFFTAG_PLANARCONFIG, planar);
    TIFFSetField(to, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(to, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(to, 0));
    std::vector<uint8_t> line(size_t(TIFFScanlineSize(from)));
    for (uint32_t y = 0; y < height; ++y)
        if (TIFFReadScanline(from, line.data(), y, 0) < 0 || TIFFWriteScanline(to, line.data(), y, 0) < 0)
            throw std::runtime_error("libtiff cannot copy row " + std::to_string(y));
    TIFFClose(from);
    if (sync && (TIFFFlush(to) == 0 || ::fsync(TIFFFileno(to)) != 0))
        throw std::runtime_error("cannot flush " + out);
    TIFFClose(to);
}

// `tvrk convert` of an uncompressed chunky RGB TIFF to a TIFF (the host's open, then its
// save: big-endian, uncompressed, through a temporary renamed into place), beside the
// same copy made by libtiff as tiffcp makes it, on each kind of input (TVRK_HOST_BENCH_SIDE
// pixels a side). With anchor_sync:1 the copy is flushed to the disk before it closes, as
// the host's save is before its rename (without, the page cache takes tiffcp's file and the
// disk writes it later). Before each side the page cache is written out (untimed), so that
// neither side's flush waits on the disk writing the other side's file of the iteration before.
// digest: a checksum of the document the host's file opens as, the same from one version to
// the next.
void BM_ConvertTiffVsTiffcp(benchmark::State& state)
{
    const tvrk::bench::InputKind kind = tvrk::bench::InputKindOf(state.range(0));
    state.SetLabel(tvrk::bench::InputKindName(kind));
    const int32_t side = bench::Side();
    const std::string in = TempFile("tvrk_bench_convert_in.tif"),
                      out = TempFile("tvrk_bench_convert_out.tif"),
                      copy = TempFile("tvrk_bench_convert_copy.tif");
    WriteKindTiff(kind, side, in);
    double peak = 0, anchorPeak = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(peak, tvrk::bench::PeakMiBAdded([&] {
                                const auto doc = DocumentFile::Open(in);
                                DocumentFile::SaveAsTIFF(*doc, out, true, false);
                            }));
        },
        [&] {
            anchorPeak = std::max(
                anchorPeak, tvrk::bench::PeakMiBAdded([&] { CopyTiff(in, copy, state.range(1) != 0); }));
        },
        [] {
            malloc_trim(0);
            ::sync();
        });
    bench::PlaneDigest digest;
    if (std::filesystem::exists(out))
        for (const auto saved = DocumentFile::Open(out); const DocChannel& c : saved->Channels())
            digest.Add(c.plane);
    for (const auto* path : {&in, &out, &copy})
        std::filesystem::remove(*path);
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["digest"] = digest.Counter();
}
BENCHMARK(BM_ConvertTiffVsTiffcp)
    ->ArgNames({"input", "anchor_sync"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Opening the same pixels from an uncompressed chunky RGB TIFF, from a flat PSD (the
// host's own writer's) and, by libvips, as `vips avg` of the same TIFF does (the file
// read in order, on libvips' threads, and the mean of its samples taken), on each kind of
// input: x_anchor is the TIFF open over the PSD open, x_vips the TIFF open over libvips'.
// peak_MiB, anchor_peak_MiB and vips_peak_MiB: the most memory each added; digest: a
// checksum of the document the TIFF opens as, the same from one version to the next
// (and the PSD's: psd_digest).
void BM_OpenTiffVsPsd(benchmark::State& state)
{
    if (vips_init("tvrk_host_bench") != 0)
        throw std::runtime_error("libvips did not start");
    const tvrk::bench::InputKind kind = tvrk::bench::InputKindOf(state.range(0));
    state.SetLabel(tvrk::bench::InputKindName(kind));
    const int32_t side = bench::Side();
    const std::string tiff = TempFile("tvrk_bench_same_pixels.tif"),
                      psd = TempFile("tvrk_bench_same_pixels.psd");
    WriteKindTiff(kind, side, tiff);
    bench::PlaneDigest digest, psdDigest;
    {
        const auto opened = DocumentFile::Open(tiff);
        for (const DocChannel& c : opened->Channels())
            digest.Add(c.plane);
        PsdWriter::Save(*opened, psd, {});
    }
    for (const auto opened = DocumentFile::Open(psd); const DocChannel& c : opened->Channels())
        psdDigest.Add(c.plane);
    // Each open of the file is libvips' work again, not a result it kept.
    const int cached = vips_cache_get_max();
    vips_cache_set_max(0);
    using Clock = std::chrono::steady_clock;
    double ours = 0, anchor = 0, vips = 0, peak = 0, anchorPeak = 0, vipsPeak = 0, mean = 0;
    // The seconds and the most memory added of one run of work, from the same state of
    // the process.
    auto run = [](double& seconds, double& most, const auto& work) {
        malloc_trim(0);
        double took = 0;
        most = std::max(most, tvrk::bench::PeakMiBAdded([&] {
                            const auto start = Clock::now();
                            work();
                            took = std::chrono::duration<double>(Clock::now() - start).count();
                        }));
        seconds += took;
        return took;
    };
    for (auto _ : state) {
        state.SetIterationTime(run(ours, peak, [&] { benchmark::DoNotOptimize(DocumentFile::Open(tiff)); }));
        run(anchor, anchorPeak, [&] { benchmark::DoNotOptimize(DocumentFile::Open(psd)); });
        run(vips, vipsPeak, [&] {
            mean = vips::VImage::new_from_file(tiff.c_str(),
                                               vips::VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL))
                       .avg();
        });
    }
    vips_cache_set_max(cached);
    std::filesystem::remove(tiff);
    std::filesystem::remove(psd);
    state.counters["x_anchor"] = anchor > 0 ? ours / anchor : 0;
    state.counters["x_vips"] = vips > 0 ? ours / vips : 0;
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["vips_peak_MiB"] = vipsPeak;
    state.counters["vips_mean"] = mean;
    state.counters["digest"] = digest.Counter();
    state.counters["psd_digest"] = psdDigest.Counter();
}
BENCHMARK(BM_OpenTiffVsPsd)
    ->ArgName("input")
    ->DenseRange(0, 2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
