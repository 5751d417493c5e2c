// One envelope page rendered by the layout layer: a 4096 x 4096 RGB view on 256 x 256
// tiles, the envelope's header, rules and body laid over 16 x 16 cells of 256 pixels for
// 256 colorations, every tile cleared, painted and drawn again each time. Beside a memcpy
// of the page's bytes (counter x_anchor). Items processed are pixels.
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/stages/bench/MemcpyAnchor.h"
#include "framework/host/tiles/bench/BenchHost.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutContainer.h"
#include "libs/color/NColorations.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/suites/ChannelPorts.h"
#include "platform/host/suites/HostSuites.h"
#include "plugins/colorations/core/CPILayerLayout.h"
#include "plugins/colorations/core/LayoutEnvelopeCalls.h"
#include "plugins/colorations/core/NColorationsMarked.h"

#include <benchmark/benchmark.h>

namespace {

// The sizes depend on each other: 16 cells of 256 pixels make the 4096-pixel side, so each cell is
// as large as one tile. The template text further down repeats the 256, and a change here has to
// be carried there as well.
constexpr int32_t kPage = 4096;
constexpr int32_t kTile = 256;
constexpr int32_t kCells = 16;
constexpr VRect kView{0, 0, kPage, kPage};

// Hands the layer a layout and a cell it only borrows: both pointers are kept as given and never
// deleted here, so the objects behind them must outlive every use of this one.
class Envelope : public LayoutEnvelopeCalls
{
public:
    Envelope(CLayout* layout, CLayoutContainer* cell) : m_layout(layout), m_cell(cell) {}
    double GetEnvelopeResolution() const override { return 72.0; }
    CLayoutContainer* GetCellTemplate() const override { return m_cell; }
    CLayout* GetEnvelopeLayout() const override { return m_layout; }

private:
    CLayout* m_layout;
    CLayoutContainer* m_cell;
};

void BM_EnvelopePageBesideMemcpy(benchmark::State& state)
{
    BenchHost();
    tvrk::host::ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{kTile, kTile});
    CNewDataController controller;
    const PSChannelPortsSuite3* suite = tvrk::host::suites::GetChannelPortsSuite();
    ChannelSelection rgb = EmptyChannelSelection();
    rgb.mode = 3;
    // Three bits select the composite channels and one bit the transparency, four planes in all.
    rgb.mask[kChannelListComposite] = 0b111;
    rgb.mask[kChannelListTransparency] = 0b1;
    CPILayerLayout layer(suite, &controller);
    CPILayerFilterCTNR chain(suite, &controller, &rgb);
    chain.AddStage(&layer);
    const int32_t view = chain.AddView(nullptr, -2);

    CLayout layout(&controller, nullptr);
    if (layout.ParseTemplate("<HEADER HEIGHT=\"64\" <TEXT STRING=\"Colorations\">>"
                             "<BODY WIDTH=\"256\" HEIGHT=\"256\" <TEXT STRING=\"x\">>",
                             nullptr) != 0) {
        state.SkipWithError("the envelope template did not parse");
        return;
    }
    // One coloration for each cell: 16 x 16 gives 256, so no cell of the grid is left without one.
    NColorations set;
    for (int i = 0; i < kCells * kCells; ++i)
        set.AddColoration(new NColoration(0, &set), false);
    NColorationsMarked marked(&set);
    CLayoutContainer cell(&controller, nullptr);
    cell.SetWidthPixels(72.0, kTile, 1.0);
    cell.SetHeightPixels(72.0, kTile, 1.0);
    Envelope envelope(&layout, &cell);
    // The layer receives the addresses of locals declared after it, which are destroyed before it.
    // That is why the data set and the envelope are set back to null at the end.
    layer.ListenToMessage(layout_messages::kEnvelope, &envelope);
    layer.ListenToMessage(layout_messages::kDataSet, &marked);
    int32_t cells = kCells;
    layer.ListenToMessage(layout_messages::kRows, &cells);
    layer.ListenToMessage(layout_messages::kColumns, &cells);

    bool changed = false;
    ChannelSelection request = rgb;
    request.mask[kChannelListComposite] = InheritMask;
    request.mask[kChannelListTransparency] = InheritMask;
    // The view is pulled once, outside the timed part, so that only rendering is measured.
    if (chain.PullPixels(kView, kView, request, 3, 1.0, &rgb, 8, &changed, view) != 0) {
        state.SkipWithError("no view");
        return;
    }
    // Four bytes a pixel, for three colours and transparency: 4096 x 4096 x 4 is 67,108,864 bytes.
    MemcpyAnchor anchor(size_t(kPage) * kPage * 4);
    tvrk::bench::SideBySide(
        state,
        [&] {
            // Marked dirty before every pass, so that each one paints the whole page again instead
            // of finding it already done by the pass before.
            layer.SetViewRectDirty(true, view, nullptr);
            bool computed = false;
            if (chain.ProcessViewRect(nullptr, kView, &rgb, &computed, nullptr, nullptr, view) != 0)
                state.SkipWithError("the page did not render");
        },
        anchor);
    state.SetItemsProcessed(state.iterations() * int64_t(kPage) * kPage);
    layer.ListenToMessage(layout_messages::kDataSet, nullptr);
    layer.ListenToMessage(layout_messages::kEnvelope, nullptr);
    // The view and the stage go while the chain and the layer both still exist; index 0 is the one
    // stage added above. The tile grid was set through a static call and would otherwise outlast
    // this function.
    chain.DeleteView(view);
    chain.RemoveStage(0);
    tvrk::host::ChannelPorts::ResetTestControls();
}
BENCHMARK(BM_EnvelopePageBesideMemcpy)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
