// Rendering a window of list cells (a field and a plain item each) beside a plain
// cairo fill of the same cell rectangles on a surface of the same size, in cells per
// second: at the top of the store, and scrolled to the end of a long store whose
// hidden entries take no cell.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/layout/CLytBodyContainerNDrawer.h"
#include "framework/layout/LayoutDrawerParams.h"
#include "framework/separation/CListMarked.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/bench/SideBySide.h"

#include <cairo.h>

#include <memory>
#include <vector>

// fontconfig keeps its font cache for the life of the process; LeakSanitizer would
// report it when the sanitizer build's smoke pass ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr int kColumns = 20;
constexpr int kRows = 50;
constexpr int kCellW = 40; // points = pixels at 72
constexpr int kCellH = 12;
constexpr int kEntries = 10000;

struct Entry : CMarker
{
    explicit Entry(int32_t marks) { SetMarks(marks); }
    ~Entry() = default;
};

// Puts the record number into the field, always four digits, so that the text costs
// the same at the top and at the end of the store.
class NumberFiller : public CLayoutFillData
{
public:
    void SetSource(void*) override {}
    bool FillItem(int32_t record, CLayoutElement* child, int32_t, int32_t) override
    {
        if (auto* field = dynamic_cast<CLayoutFieldItem*>(child))
            field->SetLong(1000 + record % 1000);
        return true;
    }
};

void RenderWindow(benchmark::State& state, bool atTheEnd)
{
    CNewDataController controller;
    CLayout layout(&controller, nullptr);
    layout.ParseTemplate("<BODY WIDTH=\"40\" HEIGHT=\"12\" <FIELD NAME=\"N\" TYPE=\"5\" TOP=\"1\" LEFT=\"1\" "
                         "WIDTH=\"26\" HEIGHT=\"10\"><ITEM TOP=\"2\" LEFT=\"30\" WIDTH=\"8\" HEIGHT=\"8\" "
                         "BACKGROUND=\"#3366CC\">>",
                         nullptr);
    std::vector<std::unique_ptr<Entry>> entries;
    CList list(&controller, static_cast<int32_t>(sizeof(void*)));
    for (int i = 0; i < kEntries; ++i) {
        entries.push_back(std::make_unique<Entry>(atTheEnd && i % 10 == 9 ? 4 : (i % 7 == 0 ? 1 : 0)));
        void* pointer = entries.back().get();
        list.AddItems(&pointer, 1);
    }
    CListMarked store(&list);
    NumberFiller filler;
    LayoutBodyParams params;
    params.items = &store;
    params.layout = &layout;
    params.filler = &filler;
    params.columnLimit = kColumns;
    params.skipHidden = atTheEnd;
    const int width = kColumns * kCellW, height = kRows * kCellH;
    // The last full window of the 9,000 shown entries.
    const int top = atTheEnd ? (kEntries * 9 / 10 / kColumns - kRows) * kCellH : 0;
    const VRect window{top, 0, top + height, width};
    CLytBodyContainerNDrawer drawer(nullptr, nullptr, nullptr, nullptr);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
    cairo_t* cr = cairo_create(surface);
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(drawer.Render(window, &params, nullptr, 72)); },
        [&] {
            cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
            for (int r = 0; r < kRows; ++r)
                for (int c = 0; c < kColumns; ++c)
                    cairo_rectangle(cr, c * kCellW, r * kCellH, kCellW, kCellH);
            cairo_fill(cr);
            cairo_surface_flush(surface);
        });
    state.counters["cells/s"] =
        benchmark::Counter(kColumns * kRows, benchmark::Counter::kIsIterationInvariantRate);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

void BM_BodyRenderTop(benchmark::State& state)
{
    RenderWindow(state, false);
}
BENCHMARK(BM_BodyRenderTop)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BodyRenderEndSkippingHidden(benchmark::State& state)
{
    RenderWindow(state, true);
}
BENCHMARK(BM_BodyRenderEndSkippingHidden)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
