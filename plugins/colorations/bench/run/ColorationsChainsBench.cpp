// The chains part of the headless run, in process: the plug-in in a host of its own with the
// resources and channel-pixels helpers, on the same generated document as the whole run
// (4096 x 4096 RGB, nine spot channels, 50 colorations), read and merged as the run does;
// then what the run does for its chains: the preview chain (reader, pre-profile, coloration,
// proofing and repeater stages, the layout stage), the coloration chain of the rows, the
// eyedropper and the rectangle tracker, built and let go. A run without a window builds them
// and never draws them; their drawing is measured with the stages in framework/host, beside
// libvips. Beside it here, the floor of any run on the document: its reading by `tvrk info`
// (ColorationsRunBench.cpp, the same binary).
#include "plugins/colorations/bench/run/RunBenchWorkspace.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/helpers/TvrkRdWrChnlPixCaller.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "platform/host/Host.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/host/toolkit/HostToolkit.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/core/ColorationsMerge.h"
#include "plugins/colorations/core/DocumentModeCode.h"

#include <benchmark/benchmark.h>
#include <wx/app.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

// GTK, D-Bus and fontconfig keep allocations for the life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

// The shell's entry is never called here: the plug-in object is this program's.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

// The plug-in read and merged on the generated document, as far as the run gets before it
// builds its chains; empty text when it could not get there (the reason).
class InProcessRun
{
public:
    InProcessRun()
    {
        const colorationsbench::Workspace& workspace = colorationsbench::Shared();
        setenv("XDG_CONFIG_HOME", (workspace.dir / "config").c_str(), 1);
        setenv("HOME", (workspace.dir / "home").c_str(), 1);
        setenv("TMPDIR", (workspace.dir / "tmp").c_str(), 1);
        m_toolkit = tvrk::host::HostToolkit::Start(false, &m_alerts);
        m_host = std::make_unique<tvrk::host::Host>();
        for (const char* module : {RESOVA_MODULE, PIXLANE_MODULE, COLORATIONS_MODULE})
            if (!m_host->Modules().LoadModule(module)) {
                failure = std::string("the module does not load: ") + module;
                return;
            }
        tvrk::host::PluginModule* module = m_host->Modules().FindByUniqueString("Tvrk Cv Rodovarerov");
        if (module == nullptr) {
            failure = "the colorations plug-in is not among the modules";
            return;
        }
        sSPBasic = m_host->BasicSuite();
        SPPlugin* ref = module->Ref();
        SPPlatformFileSpecification spec{};
        if (QueryPluginFile(ref, spec) != 0) {
            failure = "the host does not give the plug-in's file";
            return;
        }
        jovADMBasicSuite4::SetPluginFileSpec(ref, spec);
        // Making the plug-in object replaces the toolkit's application object: put it back.
        m_app = wxApp::GetInstance();
        m_plugin = std::make_unique<ColorationsPlugin>(ref);
        wxApp::SetInstance(m_app);

        const int32_t id = m_host->OpenDocument((workspace.dir / "design.psd").string());
        if (id <= 0) {
            failure = "the generated document does not open";
            return;
        }
        m_host->SetTargetDocument(id);
        ColorationsRunState& run = m_plugin->Run();
        run.documentTitle = "design.psd";
        if (PSReadDocumentInfo(run.document) != 0 ||
            PSGetChannelList(run.document.channelCount, run.channels) != 0 ||
            TvrkRdWrChnlPixCaller::CallHelper(TvrkRdWrChnlPixCaller::kInfo, &run.selection) != 0) {
            failure = "the document's description is not read";
            return;
        }
        run.selection.mode = int16_t(DocumentModeCode(int32_t(FourCC("RGBC")), run.selection.mode));
        if (m_plugin->ReadDocumentColorations() != 0) {
            failure = "the document's colorations are not read";
            return;
        }
        m_plugin->DecideLocations();
        KeepBothQuestion keepBoth;
        m_plugin->MergeRunColorations(keepBoth);
        m_plugin->LoadRowIcons();
        if (m_plugin->BuildColorationRowLayout() != 0) {
            failure = "the row layout is not built";
            return;
        }
        m_plugin->BuildChannelLayouts();
    }
    ~InProcessRun()
    {
        if (m_plugin) {
            m_plugin->Run().preview.reset();
            m_plugin->ReleaseRowIcons();
        }
        m_plugin.reset();
        if (m_app)
            wxApp::SetInstance(m_app);
        ReleaseShellSuites();
        sSPBasic = nullptr;
        if (m_host)
            m_host->Modules().UnloadAll();
        m_host.reset();
        if (m_toolkit)
            tvrk::host::HostToolkit::Stop();
    }
    InProcessRun(const InProcessRun&) = delete;
    InProcessRun& operator=(const InProcessRun&) = delete;

    ColorationsPlugin& Plugin() { return *m_plugin; }
    std::string failure;

private:
    bool m_toolkit = false;
    std::ostringstream m_alerts;
    std::unique_ptr<tvrk::host::Host> m_host;
    wxAppConsole* m_app = nullptr;
    std::unique_ptr<ColorationsPlugin> m_plugin;
};

void BM_BuildTheRunsChains(benchmark::State& state)
{
    InProcessRun run;
    if (!run.failure.empty()) {
        state.SkipWithError(run.failure.c_str());
        return;
    }
    ColorationsRunState& s = run.Plugin().Run();
    for (auto _ : state) {
        run.Plugin().BuildPreview();
        benchmark::DoNotOptimize(s.preview->previewChain.get());
        s.preview.reset();
    }
    state.counters["colorations"] = double(s.current.GetColorationCount());
}
BENCHMARK(BM_BuildTheRunsChains)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
