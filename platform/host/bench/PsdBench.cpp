// Reading and writing a layered 8-bit RGB document of about three megapixels with
// run-length coded channels.

#include "platform/host/doc/Document.h"
#include "platform/host/io/PsdReader.h"
#include "platform/host/io/PsdWriter.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace tvrk::host;

// Rows with runs and noise, as scanned textile designs have.
void Paint(TiledPlane& p, int seed)
{
    // One byte per sample, so the plane must be an 8-bit one.
    std::vector<uint8_t> row(size_t(p.Width()));
    uint32_t s = uint32_t(seed) * 2654435761u + 1;
    for (int32_t y = 0; y < p.Height(); ++y) {
        for (int32_t x = 0; x < p.Width(); ++x) {
            s = s * 1664525u + 1013904223u;
            // The seed shifts the pattern of 64 by 48 patches as well as the noise. With seed 5
            // the top row starts flat at 85 (5 % 3 is 2), turns to noise at x = 64 (6 % 3 is 0)
            // and is flat again at x = 128, at 80 + 85 = 165.
            const bool flat = ((x / 64) + (y / 48) + seed) % 3 != 0;
            row[size_t(x)] = flat ? uint8_t((x / 64 * 40 + seed * 17) & 0xFF) : uint8_t(s >> 24);
        }
        p.WriteRow(y, 0, p.Width(), row.data());
    }
}

// Built at the first call and then shared by the benchmarks here, so one that changes the document
// must work on a copy.
Document& LayeredDocument()
{
    static Document doc = [] {
        Document d(Document::kRGB, 2048, 1536, 8, 300);
        for (int c = 0; c < 3; ++c)
            Paint(d.MutableChannels()[size_t(c)].plane, c);
        d.MakeBackgroundLayer();
        // The first rectangle covers the whole canvas; the others, 1200 by 1600 and 600 by 2048,
        // give layers smaller than the document.
        const PixelRect rects[] = {{0, 0, 1536, 2048}, {100, 200, 1300, 1800}, {400, 0, 1000, 2048}};
        for (int k = 0; k < 3; ++k) {
            DocLayer& l = d.AddLayer("Layer " + std::to_string(k + 1), rects[k]);
            // Seeds 5 to 13 for colour and 40 to 42 for transparency, apart from the channels' 0
            // to 2, so no two planes are painted alike.
            for (size_t c = 0; c < 3; ++c)
                Paint(l.colorPlanes[c], int(c) + 3 * k + 5);
            Paint(l.transparency, 40 + k);
        }
        d.UpdateComposite();
        return d;
    }();
    return doc;
}

void BM_WritePsdRle(benchmark::State& state)
{
    Document& doc = LayeredDocument();
    size_t bytes = 0;
    for (auto _ : state) {
        const auto out = PsdWriter::Write(doc);
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MB"] = double(bytes) / 1e6;
    // Items are pixels of the document, however many layers cover them.
    state.SetItemsProcessed(state.iterations() * int64_t(doc.Width()) * doc.Height());
}
BENCHMARK(BM_WritePsdRle)->Unit(benchmark::kMillisecond);

void BM_ReadPsdRle(benchmark::State& state)
{
    Document& doc = LayeredDocument();
    // Coded once before the loop and read from memory, so neither the writer nor the disk is in
    // the figure.
    const auto file = PsdWriter::Write(doc);
    for (auto _ : state) {
        auto back = PsdReader::Read(file.data(), file.size());
        benchmark::DoNotOptimize(back.get());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(doc.Width()) * doc.Height());
}
BENCHMARK(BM_ReadPsdRle)->Unit(benchmark::kMillisecond);

void BM_Composite(benchmark::State& state)
{
    // A copy, as the loop changes the document's state.
    Document doc = LayeredDocument();
    for (auto _ : state) {
        doc.SetCompositeStale(true);
        doc.UpdateComposite();
    }
    state.SetItemsProcessed(state.iterations() * int64_t(doc.Width()) * doc.Height());
}
BENCHMARK(BM_Composite)->Unit(benchmark::kMillisecond);

} // namespace
