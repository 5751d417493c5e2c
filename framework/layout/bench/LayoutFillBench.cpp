// Filling cells from a separation's items and rebuilding a large REPEAT, each beside
// memcpy of the bytes the cells show (what a view would copy if the values were
// kept ready-made), in cells per second.
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFillFromSeparation.h"
#include "framework/layout/CLayoutRepeat.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/bench/SideBySide.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Measures two ways of putting content into a layout: filling one BODY from each separation item
// in turn, and emptying and rebuilding a REPEAT. Both parse their template once, outside the timed
// part, and set a memcpy between two vectors beside the work.
constexpr int kItems = 31;
// The yardstick charges 256 bytes to each of the twelve children, so a pass over 31 items copies
// 31 * 3072 = 95,232 bytes.
constexpr size_t kCellBytes = 12 * 256;

// Twelve data children: the four keys of a separation item and eight the source
// does not serve (cleared on every fill).
std::string TwelveFields()
{
    std::string text =
        "<BODY <FIELD NAME=\"Visible\" TYPE=\"2\"><FIELD NAME=\"Name\"><FIELD NAME=\"Opacity\" "
        "TYPE=\"8\"><FILTERCOLOR NAME=\"ColorBase\">";
    for (int i = 0; i < 8; ++i)
        text += "<FIELD NAME=\"Other" + std::to_string(i) + "\">";
    // The children sit inside the BODY tag's own brackets, so this last bracket closes BODY
    // itself.
    return text + ">";
}

void BM_FillContainer(benchmark::State& state)
{
    // The layout and the separation are given this controller's address; declared first, it is
    // destroyed after both.
    CNewDataController controller;
    CLayout layout(&controller, nullptr);
    layout.ParseTemplate(TwelveFields(), nullptr);
    CSeparation separation(&controller);
    separation.SetColorSpace(0, "");
    for (int i = 0; i < kItems; ++i) {
        CSeparationItem* item = separation.AddItem(nullptr);
        item->SetName(("Ink " + std::to_string(i)).c_str());
        // The cast holds for the present count: the last item gives 30 * 8 = 240, while an index
        // of 32 would wrap to 0.
        const uint8_t color[4] = {static_cast<uint8_t>(i * 8), 40, 200, 0};
        item->SetColor(color, 0);
    }
    CLayoutFillFromSeparation source(&separation);
    std::vector<uint8_t> from(kCellBytes * kItems, 7), to(kCellBytes * kItems);
    tvrk::bench::SideBySide(
        state,
        [&] {
            // All records go into the same BODY, each fill following the last without a new parse.
            for (int r = 0; r < kItems; ++r)
                benchmark::DoNotOptimize(source.FillContainer(r, layout.GetBody(), 0));
        },
        [&] {
            std::memcpy(to.data(), from.data(), to.size());
            benchmark::DoNotOptimize(to.data());
        });
    // This flag multiplies by the iteration count itself, so the value is the cells of one pass,
    // not a running total.
    state.counters["cells/s"] = benchmark::Counter(kItems, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_FillContainer)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_RepeatSetCount(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    CNewDataController controller;
    CLayout layout(&controller, nullptr);
    layout.ParseTemplate("<BODY <REPEAT NAME=\"Ink\" <FIELD NAME=\"Name\" CAPTION=\"Tinta\" WIDTH=\"60\" "
                         "HEIGHT=\"12\">>>",
                         nullptr);
    // The cast is unchecked and relies on REPEAT being the first child in the template above.
    auto* repeat = static_cast<CLayoutRepeat*>(layout.GetBody()->GetChild(0));
    std::vector<uint8_t> from(sizeof(CLayoutFieldItem) * static_cast<size_t>(count), 3), to(from.size());
    tvrk::bench::SideBySide(
        state,
        [&] {
            // Going through 0 makes each pass rebuild all the children; otherwise later passes
            // would ask for a count that is already set.
            repeat->SetCount(0);
            repeat->SetCount(count);
            benchmark::DoNotOptimize(repeat->GetChildCount());
        },
        [&] {
            std::memcpy(to.data(), from.data(), to.size());
            benchmark::DoNotOptimize(to.data());
        });
    state.counters["cells/s"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RepeatSetCount)->Arg(2000)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
