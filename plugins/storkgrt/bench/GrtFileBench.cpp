// Reading and writing an 8000 x 8000 greyscale image as a GRT file (lines are columns:
// the transposition and reversal included), file to memory and back, beside libtiff
// reading and writing the same image as an uncompressed strip TIFF. Both sides go
// through a file in TMPDIR. Counters: MB_s and anchor_MB_s (image megabytes a second),
// x_anchor (our time over libtiff's).
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/storkgrt/GrtFile.h"

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace tvrk::stork;

// Gives 64,000,000 pixels of one byte each, which Rates counts as 64 megabytes a pass. The value
// has to stay within kGrtMaxSide, as WriteGrt refuses larger sides.
constexpr int32_t kSide = 8000;
// ReadTiffFile places each strip by this same constant, so the writer and the reader must agree on
// it. 8000 rows make 125 full strips.
constexpr uint32_t kRowsPerStrip = 64;

// Built on the first call and shared by every benchmark after that, so the cost of filling it
// falls on whichever caller comes first.
const GrtDocument& Image()
{
    static const GrtDocument doc = [] {
        GrtDocument d;
        d.width = d.height = kSide;
        // 254 dots per inch in 16.16 fixed point, which is exactly 10000 dots per metre, the unit
        // the GRT header holds.
        d.hRes = d.vRes = 254 << 16;
        d.pixels.resize(size_t(kSide) * kSide);
        // The multiplier scatters neighbouring indices: pixel 0 becomes 0, pixel 1 becomes 158 and
        // pixel 2 becomes 60. The cast keeps only the low byte of the shifted product.
        for (size_t i = 0; i < d.pixels.size(); ++i)
            d.pixels[i] = uint8_t((i * 2654435761u) >> 24);
        return d;
    }();
    return doc;
}

std::string TempFile(const char* name)
{
    const char* dir = std::getenv("TMPDIR");
    return (std::filesystem::path(dir != nullptr ? dir : "/tmp") / name).string();
}

void WriteGrtFile(const std::string& path)
{
    GrtSaveRecords records;
    // Has to come before WriteGrt, which takes the header and blocks from these records.
    PrepareGrtSave(Image(), records);
    // A new sequence with the default seed on each call, so every pass splits the data offset the
    // same way.
    GrtOffsetNoise noise;
    const std::vector<uint8_t> bytes = WriteGrt(Image(), records, noise);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Flushing here brings a failed write to light while it can still be thrown; the stream's
    // destructor would drop the error silently.
    if (!out.flush())
        throw std::runtime_error("cannot write " + path);
}

GrtDocument ReadGrtFile(const std::string& path)
{
    // Opening at the end makes tellg return the file's size; the seek back to 0 must then come
    // before the read.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::vector<uint8_t> bytes(size_t(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
    return ReadGrt(bytes.data(), bytes.size());
}

void WriteTiffFile(const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "w");
    if (t == nullptr)
        throw std::runtime_error("cannot write " + path);
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(kSide));
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(kSide));
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, kRowsPerStrip);
    const uint8_t* pixels = Image().pixels.data();
    for (uint32_t strip = 0; strip * kRowsPerStrip < uint32_t(kSide); ++strip) {
        // Shortens the last strip when the rows do not divide evenly. With 8000 rows every strip
        // has 64, or 512,000 bytes.
        const uint32_t rows = std::min(kRowsPerStrip, uint32_t(kSide) - strip * kRowsPerStrip);
        // The cast is there because libtiff takes a non-const buffer.
        TIFFWriteEncodedStrip(t, strip, const_cast<uint8_t*>(pixels + size_t(strip) * kRowsPerStrip * kSide),
                              tmsize_t(rows) * kSide);
    }
    TIFFClose(t);
}

std::vector<uint8_t> ReadTiffFile(const std::string& path)
{
    TIFF* t = TIFFOpen(path.c_str(), "r");
    if (t == nullptr)
        throw std::runtime_error("cannot read " + path);
    std::vector<uint8_t> pixels(size_t(kSide) * kSide);
    const tstrip_t strips = TIFFNumberOfStrips(t);
    // A size of -1 asks libtiff for the whole strip. The destination offset assumes the strip
    // height WriteTiffFile used.
    for (tstrip_t s = 0; s < strips; ++s)
        TIFFReadEncodedStrip(t, s, pixels.data() + size_t(s) * kRowsPerStrip * kSide, -1);
    TIFFClose(t);
    return pixels;
}

// Call it after SideBySide, since it needs the x_anchor counter. Our rate times that ratio is
// libtiff's: if we take 0.5 s and libtiff 0.25 s, the ratio is 2 and the rates are 128 and 256
// MB/s.
void Rates(benchmark::State& state)
{
    const double megabytes = double(kSide) * kSide / 1e6;
    const double ratio = state.counters["x_anchor"];
    state.counters["MB_s"] =
        benchmark::Counter(megabytes * double(state.iterations()), benchmark::Counter::kIsRate);
    // Looking up a missing counter creates it as 0, so without a ratio the anchor rate is left
    // out.
    if (ratio > 0)
        state.counters["anchor_MB_s"] =
            benchmark::Counter(megabytes * double(state.iterations()) * ratio, benchmark::Counter::kIsRate);
}

void BM_WriteGrtVsLibtiff(benchmark::State& state)
{
    const std::string grt = TempFile("tvrk-bench.grt");
    const std::string tif = TempFile("tvrk-bench-grey.tif");
    benchmark::DoNotOptimize(Image().pixels.data()); // made before either side is timed
    tvrk::bench::SideBySide(
        state, [&] { WriteGrtFile(grt); }, [&] { WriteTiffFile(tif); });
    Rates(state);
    std::remove(grt.c_str());
    std::remove(tif.c_str());
}

void BM_ReadGrtVsLibtiff(benchmark::State& state)
{
    const std::string grt = TempFile("tvrk-bench-read.grt");
    const std::string tif = TempFile("tvrk-bench-read-grey.tif");
    // Both files are written before SideBySide starts, so only reading is timed; this also builds
    // the shared image.
    WriteGrtFile(grt);
    WriteTiffFile(tif);
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(ReadGrtFile(grt).pixels.data()); },
        [&] { benchmark::DoNotOptimize(ReadTiffFile(tif).data()); });
    Rates(state);
    std::remove(grt.c_str());
    std::remove(tif.c_str());
}

// Opening the file in the host through the format module (the data fork read whole,
// the lines handed over as columns and turned by the host in bands) beside libtiff.
// Saving through the module needs its options dialog answered, so it is not timed here.
void BM_OpenGrtThroughHostVsLibtiff(benchmark::State& state)
{
    const std::string grt = TempFile("tvrk-bench-host.grt");
    const std::string tif = TempFile("tvrk-bench-host-grey.tif");
    WriteGrtFile(grt);
    WriteTiffFile(tif);
    tvrk::host::Host host;
    // Loaded once, ahead of the timed passes, so module loading does not count towards opening a
    // file.
    if (!host.Modules().LoadModule(GRT_MODULE)) {
        state.SkipWithError("the GRT module does not load");
        return;
    }
    tvrk::bench::SideBySide(
        state,
        [&] {
            const int32_t id = host.OpenDocument(grt);
            benchmark::DoNotOptimize(host.FindDocument(id));
            // Closing inside the timed pass keeps documents of 64 million pixels from piling up in
            // the host.
            host.CloseDocument(id);
        },
        [&] { benchmark::DoNotOptimize(ReadTiffFile(tif).data()); });
    Rates(state);
    std::remove(grt.c_str());
    std::remove(tif.c_str());
}

// With manual time, the rate counters divide by the time reported to the library, not by its own
// clock around the loop.
BENCHMARK(BM_WriteGrtVsLibtiff)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ReadGrtVsLibtiff)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenGrtThroughHostVsLibtiff)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
