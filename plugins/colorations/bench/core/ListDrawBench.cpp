// The list of colorations drawn through the row layout: 200 colorations of 24 items, one
// cell each (the row template with a chip per item, the name below them), rendered into
// an offscreen in windows of 20 rows through the list view's body drawer and the rows'
// filler, beside the same 200 row rectangles and their 24 chips filled straight with
// cairo on a surface of the same size, in rows per second; x_anchor shows what the layout
// route costs over plain rectangles.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/CLytBodyContainerNDrawer.h"
#include "framework/layout/LayoutDrawerParams.h"
#include "framework/layout/LayoutRecords.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/core/ColorationRowLayout.h"
#include "plugins/colorations/core/ColorationsRowFill.h"
#include "plugins/colorations/core/NColorationsMarked.h"

#include <cairo.h>

#include <memory>
#include <string>

// fontconfig keeps its font cache for the life of the process; LeakSanitizer would
// report it when the sanitizer build's smoke pass ends.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

namespace {

constexpr int kColorations = 200;
constexpr int kItems = 24;
constexpr int kRowsInView = 20;

void BM_ColorationListDraw(benchmark::State& state)
{
    CNewDataController controller;
    CLayout layout(&controller, nullptr);
    layout.ParseTemplate(ColorationRowLayoutText(), nullptr);
    CLayoutBody* body = layout.GetBody();
    if (!body) {
        state.SkipWithError("the row template has no body");
        return;
    }
    const int32_t width = int32_t(body->GetWidth(1.0));
    const RowChipLayout chips = PlaceRowChips(width, kItems);
    for (size_t j = 0; j < chips.lefts.size(); ++j) {
        auto chip = std::make_unique<CLayoutFilterColorItem>(&controller, body);
        chip->SetLeft(chips.lefts[j], 1.0);
        chip->SetTop(chips.tops[j], 1.0);
        chip->SetWidth(12, 1.0);
        chip->SetHeight(12, 1.0);
        chip->SetName(("__CLR_ITM_" + std::to_string(j) + "_Color").c_str());
        body->AddChild(chip.release());
    }
    body->SetHeight(chips.bodyHeight, 1.0);
    const int32_t height = chips.bodyHeight;

    NColorations set;
    for (int c = 0; c < kColorations; ++c) {
        auto* coloration = new NColoration(0, nullptr);
        coloration->SetString("Name", NString("Colorido-" + std::to_string(c)));
        for (int i = 0; i < kItems; ++i)
            coloration->AddItem(new NColorationItem(), false);
        set.AddColoration(coloration, false);
    }
    NColorationsMarked marked(&set);
    ColorationsRowFill filler(&set);
    LayoutBodyParams params;
    params.items = &marked;
    params.layout = &layout;
    params.filler = &filler;
    params.columnLimit = 1;
    CLytBodyContainerNDrawer drawer(nullptr, nullptr, nullptr, nullptr);
    const int viewHeight = kRowsInView * height;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, viewHeight);
    cairo_t* cr = cairo_create(surface);
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (int top = 0; top < kColorations * height; top += viewHeight)
                benchmark::DoNotOptimize(
                    drawer.Render(VRect{top, 0, top + viewHeight, width}, &params, nullptr, 72));
        },
        [&] {
            for (int window = 0; window < kColorations / kRowsInView; ++window) {
                for (int r = 0; r < kRowsInView; ++r) {
                    cairo_set_source_rgb(cr, 0.9, 0.9, 0.9);
                    cairo_rectangle(cr, 0, r * height, width, height);
                    cairo_fill(cr);
                    cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
                    for (size_t j = 0; j < chips.lefts.size(); ++j)
                        cairo_rectangle(cr, chips.lefts[j], r * height + chips.tops[j], 12, 12);
                    cairo_fill(cr);
                }
                cairo_surface_flush(surface);
            }
        });
    state.counters["rows/s"] =
        benchmark::Counter(kColorations, benchmark::Counter::kIsIterationInvariantRate);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_ColorationListDraw)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
