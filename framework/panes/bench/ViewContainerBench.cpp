// The list view on a dialog item: drawing a container of 10,000 entries at the top
// and scrolled to its end (cells drawn per second), beside a plain cairo fill of the same item area;
// and a Shift-click that selects the range over all 10,000 entries (single selection
// off), read beside a memcpy of the 40,000 bytes of marks the range sets (the setup
// clicks of each round are not timed, so the two run as separate cases).
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/panes/ViewContainerPaneDD.h"
#include "framework/separation/CListMarked.h"
#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/base/bench/SideBySide.h"

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <gtk/gtk.h>
#include <wx/wx.h>

#include <cstring>
#include <memory>
#include <vector>

// GTK and fontconfig keep allocations for the life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

class AutomationWXPlugin;
struct SPPlugin;
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

constexpr int32_t kEntries = 10000;
constexpr int32_t kWidth = 400;
constexpr int32_t kHeight = 600;

struct Entry : CMarker
{
};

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

// The toolkit, a dialog and a container over 10,000 entries; made once.
struct Bench
{
    Bench()
    {
        int argc = 0;
        char** argv = nullptr;
        if (!gtk_init_check(&argc, &argv))
            return;
        wxApp::SetInstance(new wxApp());
        if (!wxEntryStart(argc, argv))
            return;
        wxTheApp->CallOnInit();
        dialog =
            new wxDialog(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(kWidth + 20, kHeight + 20));
        const _t_ADMRect r{0, 0, kWidth, kHeight};
        wxControl* item = sADMDialog.CreateItem(dialog, 1, "ADM User Type", &r, nullptr, nullptr, 0);
        layout.ParseTemplate(
            "<BODY WIDTH=\"120\" HEIGHT=\"14\" <FIELD NAME=\"N\" TYPE=\"5\" TOP=\"1\" LEFT=\"1\" "
            "WIDTH=\"60\" HEIGHT=\"12\"><ITEM TOP=\"2\" LEFT=\"70\" WIDTH=\"40\" HEIGHT=\"10\" "
            "BACKGROUND=\"#3366CC\">>",
            nullptr);
        entries.resize(kEntries);
        for (Entry& e : entries) {
            void* p = &e;
            list.AddItems(&p, 1);
        }
        container =
            std::make_unique<ViewContainerPaneDD>(item, &controller, &model, &layout, &filler, nullptr);
        container->SetSingleSelection(false);
        container->SetColumns(3); // a grid: 3 columns of 3,334 rows
        container->Init();
        ready = true;
    }
    bool ready = false;
    wxDialog* dialog = nullptr;
    CNewDataController controller;
    CLayout layout{&controller, nullptr};
    std::vector<Entry> entries;
    CList list{&controller, int32_t(sizeof(void*))};
    CListMarked model{&list};
    NumberFiller filler;
    std::unique_ptr<ViewContainerPaneDD> container;
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

void ButtonUp(wxControl* item, int32_t x, int32_t y, bool shift)
{
    wxMouseEvent event(wxEVT_LEFT_UP);
    event.SetEventObject(item);
    event.SetId(item->GetId());
    event.m_x = x;
    event.m_y = y;
    event.m_shiftDown = shift;
    item->GetEventHandler()->ProcessEvent(event);
}

// The same window of cells at the top and at the end: the cost must not grow with
// the entries before the window.
void DrawScrolledTo(benchmark::State& state, int32_t position)
{
    Bench& b = TheBench();
    if (!b.ready) {
        state.SkipWithError("no display");
        return;
    }
    b.container->ScrollToCell(position);
    NOffscreen target(kWidth, kHeight);
    NDrawer* drawer = target.GetDrawer();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    cairo_t* cr = cairo_create(surface);
    tvrk::bench::SideBySide(
        state, [&] { b.container->Draw(drawer); },
        [&] {
            cairo_set_source_rgb(cr, 0.2, 0.4, 0.8);
            cairo_rectangle(cr, 0, 0, kWidth, kHeight);
            cairo_fill(cr);
            cairo_surface_flush(surface);
        });
    state.counters["cells/s"] =
        benchmark::Counter(b.container->GetVisibleCellCount(), benchmark::Counter::kIsIterationInvariantRate);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    target.ReleaseDrawer(drawer);
    b.container->ScrollToCell(0);
}
void BM_DrawAtTheTop(benchmark::State& state)
{
    DrawScrolledTo(state, 0);
}
BENCHMARK(BM_DrawAtTheTop)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DrawScrolledToTheEnd(benchmark::State& state)
{
    DrawScrolledTo(state, kEntries - 1);
}
BENCHMARK(BM_DrawScrolledToTheEnd)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ShiftClickSelectsAllEntries(benchmark::State& state)
{
    Bench& b = TheBench();
    if (!b.ready) {
        state.SkipWithError("no display");
        return;
    }
    wxControl* item = b.container->GetItem();
    const int32_t firstRow = 1 + 7;
    for (auto _ : state) {
        state.PauseTiming();
        b.container->ScrollToCell(kEntries - 1);
        int32_t row = 0, column = 0;
        b.container->GetCellPosition(kEntries - 1, row, column);
        const int32_t lastV = 1 + row * b.container->GetCellHeight() - b.container->GetScrollV() + 7;
        const int32_t lastH = 1 + column * b.container->GetCellWidth() - b.container->GetScrollH() + 10;
        ButtonUp(item, lastH, lastV, false); // the anchor: the last entry alone
        b.container->ScrollToCell(0);
        state.ResumeTiming();
        ButtonUp(item, 10, firstRow, true);
        benchmark::DoNotOptimize(b.model.CountMarked(1));
    }
    state.counters["entries/s"] = benchmark::Counter(kEntries, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ShiftClickSelectsAllEntries)->Unit(benchmark::kMillisecond);

void BM_MemcpyOfTheMarks(benchmark::State& state)
{
    std::vector<int32_t> marks(kEntries, 1), copy(kEntries);
    for (auto _ : state) {
        std::memcpy(copy.data(), marks.data(), marks.size() * sizeof(int32_t));
        benchmark::DoNotOptimize(copy.data());
    }
    state.counters["entries/s"] = benchmark::Counter(kEntries, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_MemcpyOfTheMarks)->Unit(benchmark::kMillisecond);

} // namespace
