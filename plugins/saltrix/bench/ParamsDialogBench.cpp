// Opening the trapping parameters dialog on a set of 56 channels (a multichannel
// document's most) beside the same dialog on 8: the matrix of 56 x 56 cells drawn by one
// pane per row, with one set of cell controls, then the dialog closed again. Beside it,
// the plain toolkit controls of every cell made and destroyed in one dialog, what a
// matrix of a widget per cell part costs at the least.
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/TrappingParamsDialog.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <wx/button.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/wx.h>

#include <chrono>
#include <memory>
#include <string>

// GTK and fontconfig keep allocations for the life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

// The toolkit and the dialog resource, made once.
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
        started = true;
        ready = panetest::LoadResourceFile("saltrix-module", SALTRIX_XRC);
    }
    ~Bench()
    {
        if (!started)
            return;
        wxTheApp->OnExit();
        wxEntryCleanup();
    }
    bool started = false;
    bool ready = false;
};

Bench& TheBench()
{
    static Bench bench;
    return bench;
}

// A set of n channels, each trapping into every other one.
void MakeSet(CTrapping& set, int32_t n)
{
    for (int32_t t = 0; t < n; ++t) {
        CTrappingItem* item = set.AddItem(nullptr);
        if (!item)
            return;
        item->SetName(("Channel " + std::to_string(t)).c_str());
        item->SetChannel(int16_t(t));
        for (int32_t s = 0; s < n; ++s) {
            if (s == t)
                continue;
            CTrappingItemElement* element = item->AddElement(nullptr);
            if (!element)
                return;
            element->SetChannel(int16_t(s));
            element->SetSize(3);
            element->SetHardness(50);
            element->SetShape(1);
        }
    }
}

// The controls a cell of the matrix is made of, made plainly: a panel for the frame
// holding the size field, slider, hardness text and three buttons (children of a panel,
// as the dialog's cell parts are children of their frame).
void MakePlainCells(wxDialog* dialog, int32_t n)
{
    for (int32_t t = 0; t < n; ++t) {
        new wxStaticText(dialog, wxID_ANY, "Channel", wxPoint(4, 30 + t * 45), wxSize(100, 16));
        for (int32_t s = 0; s < n; ++s) {
            auto* frame = new wxPanel(dialog, wxID_ANY, wxPoint(110 + s * 77, 30 + t * 45), wxSize(78, 46));
            if (s == t)
                continue;
            new wxTextCtrl(frame, wxID_ANY, "3", wxPoint(4, 4), wxSize(46, 16));
            new wxSlider(frame, wxID_ANY, 50, 0, 100, wxPoint(4, 24), wxSize(31, 11));
            new wxStaticText(frame, wxID_ANY, "50%", wxPoint(36, 22), wxSize(34, 12));
            for (int32_t b = 0; b < 3; ++b)
                new wxButton(frame, wxID_ANY, "", wxPoint(4 + 18 * b, 30), wxSize(16, 14));
        }
    }
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

// The time to open (made, shown and drawn); closing is counted beside it ("close_s", per dialog).
void BM_ParamsDialog(benchmark::State& state)
{
    if (!TheBench().ready) {
        state.SkipWithError("no display");
        return;
    }
    const int32_t n = int32_t(state.range(0));
    CNewDataController controller;
    CTrapping set(&controller, nullptr);
    MakeSet(set, n);
    double closing = 0;
    for (auto _ : state) {
        auto dialog = std::make_unique<TrappingParamsDialog>(panetest::TestPlugin(), &set, nullptr, 0, 300.0,
                                                             nullptr, nullptr);
        const auto start = Clock::now();
        dialog->Create(panetest::TestPlugin(), nullptr, TrappingParamsDialog::kDialogID, 0, 8, nullptr);
        // Shown and drawn, as a user sees it open.
        dialog->GetDialog()->Show();
        dialog->GetDialog()->Update();
        const auto opened = Clock::now();
        benchmark::DoNotOptimize(dialog->ElementAt(n - 1, 0));
        dialog.reset();
        closing += Seconds(opened, Clock::now());
        state.SetIterationTime(Seconds(start, opened));
    }
    state.counters["close_s"] = benchmark::Counter(closing, benchmark::Counter::kAvgIterations);
    state.counters["cells"] = double(n) * n;
}
BENCHMARK(BM_ParamsDialog)
    ->Arg(8)
    ->Arg(14)
    ->Arg(28)
    ->Arg(56)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The controls of every cell made plainly in one dialog, then the dialog deleted. Under
// the sanitizers 56 channels of them would take many minutes: the smoke run keeps to 14.
#if defined(__SANITIZE_ADDRESS__)
#define SALTRIX_CHANNEL_ARGS Arg(8)->Arg(14)
#else
#define SALTRIX_CHANNEL_ARGS Arg(8)->Arg(14)->Arg(28)->Arg(56)
#endif
void BM_PlainControls(benchmark::State& state)
{
    if (!TheBench().ready) {
        state.SkipWithError("no display");
        return;
    }
    const int32_t n = int32_t(state.range(0));
    double closing = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        auto* dialog = new wxDialog(nullptr, wxID_ANY, "plain");
        MakePlainCells(dialog, n);
        const auto made = Clock::now();
        delete dialog;
        closing += Seconds(made, Clock::now());
        state.SetIterationTime(Seconds(start, made));
    }
    state.counters["close_s"] = benchmark::Counter(closing, benchmark::Counter::kAvgIterations);
    state.counters["cells"] = double(n) * n;
}
BENCHMARK(BM_PlainControls)
    ->SALTRIX_CHANNEL_ARGS->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
