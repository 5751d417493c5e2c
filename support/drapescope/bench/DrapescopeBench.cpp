// The model library's hot paths beside what a caller would use instead:
// - jovDS_CalculateTexturePt over 1M points of a 20 × 20-cell panel; the copy
//   of the panel each call makes is part of the contract, so the copy alone and
//   the mapping alone (on the panel itself) are measured beside it;
// - IsPointInPolygon on a 200-point outline beside libs/geometric's PointInPolygon;
// - loading a 100-panel model beside POCO's DOM parse of the same text (the floor).
#include "libs/geometric/GridOutline.h"
#include "support/drapescope/NDrapescopePanel.h"
#include "support/drapescope/jovDrapescope.h"
#include "support/drapescope/tests/ModelTestSupport.h"

#include <Poco/AutoPtr.h>
#include <Poco/DOM/DOMParser.h>
#include <Poco/DOM/Document.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <sstream>
#include <vector>

using namespace drapescope_test;

namespace {

constexpr int kPoints = 1000000;

std::string PanelModel(int panels)
{
    std::string text;
    for (int i = 0; i < panels; ++i)
        text += PanelText("p" + std::to_string(i), 21, 21, Lattice(21, 21, 0, 0, 10, 10),
                          Lattice(21, 21, 0, 0, 20, 20), " Resolution=\"72\" Angle=\"5\"");
    return ModelText(text);
}

// Points spread over the 200 × 200 panel, the same for every run.
std::vector<std::pair<int, int>> SpreadPoints()
{
    std::vector<std::pair<int, int>> points;
    points.reserve(kPoints);
    uint32_t state = 12345;
    for (int i = 0; i < kPoints; ++i) {
        state = state * 1664525u + 1013904223u;
        points.emplace_back(static_cast<int>(state % 200), static_cast<int>((state >> 12) % 200));
    }
    return points;
}

// Each iteration maps the next batch of the 1M points (a whole pass with its
// copies takes tens of seconds); the rate is per point, as for the mapping alone.
void BM_jovDS_CalculateTexturePt(benchmark::State& state)
{
    constexpr int kBatch = 1000;
    Model model(PanelModel(1));
    NDrapescopePanel* panel = jovDS_GetPanelAddr(model.m, 0);
    const auto points = SpreadPoints();
    size_t next = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kBatch; ++i, next = (next + 1) % points.size()) {
            int h = 0;
            int v = 0;
            jovDS_CalculateTexturePt(panel, points[next].first, points[next].second, &h, &v, 5.0, 72.0);
            sum += h + v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_jovDS_CalculateTexturePt)->Unit(benchmark::kMillisecond);

// The copy of the panel (with its texture grid brought to the resolution) that
// every call makes.
void BM_PanelCopyOnly(benchmark::State& state)
{
    Model model(PanelModel(1));
    const NDrapescopePanel* panel = jovDS_GetPanelAddr(model.m, 0);
    for (auto _ : state) {
        NDrapescopePanel copy(*panel);
        copy.SetTextureResolution(72.0);
        benchmark::DoNotOptimize(copy.GetTextureGrid().GetGrid().Nodes().GetCount());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PanelCopyOnly);

void BM_TextureMappingOnly(benchmark::State& state)
{
    constexpr int kBatch = 10000;
    Model model(PanelModel(1));
    const NDrapescopePanel* panel = jovDS_GetPanelAddr(model.m, 0);
    const auto points = SpreadPoints();
    size_t next = 0;
    for (auto _ : state) {
        int64_t sum = 0;
        for (int i = 0; i < kBatch; ++i, next = (next + 1) % points.size()) {
            int32_t h = 0;
            int32_t v = 0;
            panel->CalculateTexturePoint(points[next].first, points[next].second, 5.0, h, v);
            sum += h + v;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_TextureMappingOnly)->Unit(benchmark::kMillisecond);

// A 200-point star-shaped outline.
struct Outline
{
    std::vector<double> vh;
    std::vector<float> xs;
    std::vector<float> ys;
    Outline()
    {
        for (int i = 0; i < 200; ++i) {
            const double a = i * 2 * M_PI / 200;
            const double r = i % 2 == 0 ? 100 : 70;
            const double h = 120 + r * std::cos(a);
            const double v = 120 + r * std::sin(a);
            vh.push_back(v);
            vh.push_back(h);
            xs.push_back(static_cast<float>(h));
            ys.push_back(static_cast<float>(v));
        }
    }
};

void BM_IsPointInPolygon200(benchmark::State& state)
{
    const Outline outline;
    int inside = 0;
    for (auto _ : state)
        for (int y = 0; y < 240; y += 8)
            for (int x = 0; x < 240; x += 8)
                inside += IsPointInPolygon(outline.vh.data(), 200, x, y);
    benchmark::DoNotOptimize(inside);
    state.SetItemsProcessed(state.iterations() * 900);
}
BENCHMARK(BM_IsPointInPolygon200);

void BM_PointInPolygon200(benchmark::State& state)
{
    const Outline outline;
    int inside = 0;
    for (auto _ : state)
        for (int y = 0; y < 240; y += 8)
            for (int x = 0; x < 240; x += 8)
                inside += PointInPolygon(200, outline.xs.data(), outline.ys.data(), static_cast<float>(x),
                                         static_cast<float>(y));
    benchmark::DoNotOptimize(inside);
    state.SetItemsProcessed(state.iterations() * 900);
}
BENCHMARK(BM_PointInPolygon200);

void BM_jovDS_LoadModel100Panels(benchmark::State& state)
{
    const std::string text = PanelModel(100);
    for (auto _ : state) {
        NDrapescopeData* model =
            jovDS_LoadModelFromStream(text.data(), static_cast<unsigned>(text.size()), nullptr, nullptr);
        benchmark::DoNotOptimize(jovDS_GetPanelAddr(model, 99));
        jovDS_DeleteModel(&model);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_jovDS_LoadModel100Panels)->Unit(benchmark::kMillisecond);

void BM_PocoDOMParse100Panels(benchmark::State& state)
{
    const std::string text = PanelModel(100);
    for (auto _ : state) {
        Poco::XML::DOMParser parser;
        Poco::AutoPtr<Poco::XML::Document> document = parser.parseString(text);
        benchmark::DoNotOptimize(document.get());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_PocoDOMParse100Panels)->Unit(benchmark::kMillisecond);

} // namespace
