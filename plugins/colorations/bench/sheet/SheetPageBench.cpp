// One multicoloration sheet as "Make" makes it: an A3 page at 300 pixels per inch with
// 2 x 3 cells of the design in six colorations and their colour samples, rendered by the
// card layer through the chain (each cell through the run's coloration chain) and written
// through the channel-pixels helper into a new document of the host in process, the
// samples on a layer of their own, at 8 and 16 bits per channel. Beside it, what a user
// would do instead with libvips: composite six cell images of the same size into a page
// of that size. The page is rendered into the chain's tiled view and written from there:
// no second copy of the whole page is made.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/color/NColoration.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "plugins/colorations/ColorationsCardDocuments.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/dialogs/CardChainPasses.h"
#include "plugins/colorations/dialogs/MulticolorationPagSetupDialog.h"
#include "plugins/colorations/dialogs/MulticolorationSheetCard.h"
#include "plugins/colorations/dialogs/MulticolorationSheetLayout.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <benchmark/benchmark.h>
#include <vips/vips8>
#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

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

constexpr int32_t kColumns = 2;
constexpr int32_t kRows = 3;

// The host with this program as the plug-in, a design of 256 x 256 pixels with six
// colorations and the run's preview chains, made once.
class SheetWorkspace
{
public:
    SheetWorkspace()
    {
        host.Start();
        if (!host.Module())
            return;
        sSPBasic = host.Host().BasicSuite();
        SPPlugin* ref = host.Module()->Ref();
        SPPlatformFileSpecification spec{};
        QueryPluginFile(ref, spec);
        jovADMBasicSuite4::SetPluginFileSpec(ref, spec);
        // Making the plug-in object replaces the toolkit's application object: put it back.
        app = wxApp::GetInstance();
        plugin = std::make_unique<ColorationsPlugin>(ref);
        wxApp::SetInstance(app);
        auto doc = std::make_unique<tvrk::host::Document>(3, 256, 256, 8, 300.0);
        doc->SetTitle("design.psd");
        host.Host().SetTargetDocument(host.Host().AddDocument(std::move(doc)));
        ColorationsRunState& run = plugin->Run();
        if (PSReadDocumentInfo(run.document) != 0 ||
            PSGetChannelList(run.document.channelCount, run.channels) != 0)
            return;
        run.documentTitle = "design.psd";
        run.selection = {};
        run.selection.mode = 3;
        run.selection.mask[kChannelListComposite] = 7;
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto* coloration = new NColoration(0, nullptr);
            coloration->SetString("Name", NString("C" + std::to_string(i), NString::kEncodingUTF8));
            run.current.AddColoration(coloration, false);
        }
        if (!CPSLayerProcs::GetRegistered())
            layerProcs = std::make_unique<CPSLayerProcs>(&controller);
        plugin->BuildPreview();
        ready = run.preview != nullptr;
    }
    ~SheetWorkspace()
    {
        if (plugin) {
            plugin->Run().preview.reset();
            plugin->Run().current.ClearColorations();
        }
        plugin.reset();
        layerProcs.reset();
        if (app)
            wxApp::SetInstance(app);
        ReleaseShellSuites();
        sSPBasic = nullptr;
        host.Stop();
    }

    colorationstest::ColorationsHost host;
    std::unique_ptr<ColorationsPlugin> plugin;
    CNewDataController controller;
    std::unique_ptr<CPSLayerProcs> layerProcs;
    wxAppConsole* app = nullptr;
    bool ready = false;
};

std::unique_ptr<SheetWorkspace>& Held()
{
    static std::unique_ptr<SheetWorkspace> workspace;
    return workspace;
}

SheetWorkspace& Workspace()
{
    if (!Held())
        Held() = std::make_unique<SheetWorkspace>();
    return *Held();
}

// A3 portrait at 300 pixels per inch, 2 x 3 cells with their samples.
MulticolorationSheetSettings A3Sheet()
{
    MulticolorationSheetSettings s;
    s.documentInfo = {256, 256, 300};
    s.selectionArea.width = s.selectionArea.height = 256;
    s.selectionArea.widthUnits = s.selectionArea.heightUnits = kLengthPixels;
    s.widthSize = 297;
    s.heightSize = 420;
    s.widthUnits = s.heightUnits = kLengthMillimetres;
    s.resolution = 300;
    s.multicoloration = true;
    s.samplesH = kColumns;
    s.samplesV = kRows;
    s.exportSamples = true;
    s.sampleSizeMode = kSampleSizeWholeRepeat;
    s.sampleFilled = true;
    return s;
}

void BM_SheetPageThroughTheHost(benchmark::State& state)
{
    SheetWorkspace& w = Workspace();
    if (!w.ready) {
        state.SkipWithError("no host or preview");
        return;
    }
    const int32_t depth = int32_t(state.range(0));
    ColorationsRunState& run = w.plugin->Run();
    MulticolorationSheetSettings s = A3Sheet();
    SheetCardSources sources;
    sources.sourceTable = &run.preview->rowSourceTable;
    sources.chain = run.preview->colorationChain.get();
    sources.stageIndex = run.preview->rowColorationIndex;
    MulticolorationSheetCard card(&w.controller, &run.current, sources);
    MulticolorationSheetLayout layout(s);
    layout.SetCard(&card);
    layout.AssignColorationsToCells({0, 1, 2, 3, 4, 5}, kColumns * kRows);
    s.ApplySampleSizeMode();
    layout.FitSamplesScale();
    layout.LayoutCells();
    layout.PlaceSamples();
    double across = 0, down = 0;
    s.GetPageExtent(kLengthPoints, across, down);
    card.Card().SetWidth(across, 1.0);
    card.Card().SetHeight(down, 1.0);
    card.Card().SetCardResolution(s.RecordResolution());

    const PSChannelPortsSuite3* ports = ShellChannelPortsSuite();
    CPILayerCard layer(ports, &w.controller);
    layer.ListenToMessage(card_messages::kSetCard, static_cast<CardCalls*>(&card.Card()));
    const ChannelSelection defaults = CardPassSelection(0);
    CPILayerFilterCTNR chain(ports, &w.controller, &defaults);
    chain.AddStage(&layer);
    chain.SetStageActive(true, &layer);
    CardDialogHost host;
    BindCardDialogHost(host, &run.current, "", "", depth, s.RecordResolution());

    int32_t width = 0, height = 0;
    SheetPagePixels(s, width, height);
    const VRect whole{0, 0, height, width};
    int32_t view = -1;
    for (auto _ : state) {
        CardDocumentRequest request;
        request.width = width;
        request.height = height;
        request.resolution = s.RecordResolution();
        request.depth = depth;
        request.name = "design_M";
        int32_t index = 0;
        int32_t e = 0;
        for (bool samples : {false, true}) {
            card.Card().SetShowFilterItems(!samples);
            card.Card().SetShowEnvelopeItems(samples);
            if ((e = RenderCardChainView(chain, view, defaults, whole, depth)) != 0)
                break;
            if (!samples && (e = host.makeDocument(request, index)) != 0)
                break;
            if (samples && (e = host.addLayer()) != 0)
                break;
            const std::function<int32_t()> step = [&] {
                return WriteCardChainView(host, chain, view, whole, samples);
            };
            if ((e = host.historyStep("Multicoloration", step)) != 0)
                break;
        }
        if (index != 0)
            host.discardDocument(index);
        if (e != 0) {
            state.SkipWithError(("sheet failed " + std::to_string(e)).c_str());
            break;
        }
    }
    if (view >= 0)
        chain.DeleteView(view);
    state.counters["cells"] = kColumns * kRows;
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 3 * (depth / 8));
}
BENCHMARK(BM_SheetPageThroughTheHost)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(1);

// The anchor: libvips composites six cell images of a cell's size into a white page of
// the sheet's size and computes it.
void BM_VipsCompositesTheSameCells(benchmark::State& state)
{
    const int32_t depth = int32_t(state.range(0));
    int32_t width = 0, height = 0;
    SheetPagePixels(A3Sheet(), width, height);
    const int32_t cellW = width / kColumns, cellH = height / kRows;
    const double scale = depth == 16 ? 257 : 1;
    const VipsBandFormat format = depth == 16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR;
    std::vector<vips::VImage> cells;
    for (int32_t k = 0; k < kColumns * kRows; ++k)
        cells.push_back((vips::VImage::black(cellW, cellH, vips::VImage::option()->set("bands", 3)) +
                         std::vector<double>{double(uint8_t(k * 37)) * scale, double(uint8_t(k * 91)) * scale,
                                             double(uint8_t(k * 53)) * scale})
                            .cast(format)
                            .copy_memory());
    for (auto _ : state) {
        vips::VImage page =
            (vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + 255 * scale)
                .cast(format);
        for (int32_t k = 0; k < kColumns * kRows; ++k)
            page = page.insert(cells[size_t(k)], (k % kColumns) * cellW, (k / kColumns) * cellH);
        size_t size = 0;
        void* pixels = page.write_to_memory(&size);
        benchmark::DoNotOptimize(pixels);
        g_free(pixels);
    }
    state.counters["cells"] = kColumns * kRows;
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 3 * (depth / 8));
}
BENCHMARK(BM_VipsCompositesTheSameCells)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

// The host and the toolkit end before the program does, while the toolkit still has its
// application object.
int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Held().reset();
    return 0;
}
