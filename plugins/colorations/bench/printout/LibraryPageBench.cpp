// One page of a library printout as "Make" makes it: an A3 page at 300 pixels per inch
// holding 100 swatch cells of a library (10 columns, 10 rows of the standard colour
// presentation), rendered by the layout layer into the chain's working view and written
// through the channel-pixels helper into a new document of the host in process, at 8 and
// 16 bits per channel. Beside it, what a user would do instead with libvips: draw the
// same 100 filled rectangles into an image of the page's size and save it as TIFF. The
// page is rendered into the chain's tiled view and written from there: no second copy of
// the whole page is made.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/layout/CLayout.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/host/Host.h"
#include "plugins/colorations/ColorationsLibraryPages.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryPageRenderer.h"
#include "plugins/colorations/browser/ColorLibraryPresentations.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/tests/plugin/ColorationsTestSupport.h"

#include <benchmark/benchmark.h>
#include <unistd.h>
#include <vips/vips8>
#include <wx/app.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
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

namespace fs = std::filesystem;

constexpr int32_t kCells = 100;
constexpr int32_t kSide = 10;

// The host with this program as the plug-in, a library of 100 colours and its
// presentation, made once.
class PrintoutWorkspace
{
public:
    PrintoutWorkspace()
    {
        dir = fs::temp_directory_path() / ("tvrk-printout-bench-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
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
        // A source document for the pages to be made beside.
        auto doc = std::make_unique<tvrk::host::Document>(3, 8, 8, 8);
        doc->SetTitle("design");
        host.Host().SetTargetDocument(host.Host().AddDocument(std::move(doc)));
        MakeLibrary();
    }
    ~PrintoutWorkspace()
    {
        if (library)
            CloseColorLibraryRecord(*library);
        library.reset();
        plugin.reset();
        if (app)
            wxApp::SetInstance(app);
        ReleaseShellSuites();
        sSPBasic = nullptr;
        host.Stop();
        fs::remove_all(dir);
    }
    bool Ready() const { return library != nullptr; }

    void MakeLibrary()
    {
        const std::string path = (dir / "Muestras.vdb").string();
        VDBDatabaseRef db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
        VDBEnsureSystemFields(table);
        VDBCreateField(table, "Name", 19, 0, 32);
        VDBCreateField(table, "Color", ColorTypeCode(0, 8), 0, 0);
        const uint16_t colorField = VDBFindFieldByName(table, "Color", false);
        for (uint32_t code = 1; code <= uint32_t(kCells); ++code) {
            VDBSetRecordDefaults(table);
            VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
            const uint8_t rgb[4] = {uint8_t(code * 37), uint8_t(code * 91), uint8_t(code * 53), 0};
            VDBWriteField(table, colorField, kVDBModeNewRecord, rgb, 4);
            table->AddRecord();
        }
        table->Flush();
        VDBSetProfileName(db, "");
        VDBCloseDatabase(db);
        ColorLibraryOpenServices services;
        services.userIdentifier = "bench";
        services.alert = [](int32_t, const std::string&) {};
        services.log = [](const std::string&) {};
        services.findProfile = [](const std::string&, int32_t, TProfileEntry&) { return false; };
        services.workingProfileName = [](int16_t) { return std::string(); };
        if (OpenColorLibrary(services, library, path, false) != 0 || !library) {
            library.reset();
            return;
        }
        library->presentation->ParseTemplate(kStandardColorPresentation, nullptr);
    }

    fs::path dir;
    colorationstest::ColorationsHost host;
    std::unique_ptr<ColorationsPlugin> plugin;
    std::unique_ptr<CColorLibraryViewData> library;
    CNewDataController controller;
    wxAppConsole* app = nullptr;
};

std::unique_ptr<PrintoutWorkspace>& Held()
{
    static std::unique_ptr<PrintoutWorkspace> workspace;
    return workspace;
}

PrintoutWorkspace& Workspace()
{
    if (!Held())
        Held() = std::make_unique<PrintoutWorkspace>();
    return *Held();
}

// The page of the printout: A3 portrait at 300 pixels per inch, 10 x 10 cells.
ColorLibraryExportSettings PageSettings()
{
    ColorLibraryExportSettings s;
    s.samplesH = kSide;
    s.samplesV = kSide;
    s.docAll = false;
    s.docStart = s.docEnd = 1;
    return s;
}

void BM_PrintoutPageThroughTheHost(benchmark::State& state)
{
    PrintoutWorkspace& w = Workspace();
    if (!w.Ready()) {
        state.SkipWithError("no host or library");
        return;
    }
    const int32_t depth = int32_t(state.range(0));
    ColorLibraryExportSettings s = PageSettings();
    LibraryPageRenderer renderer(ShellChannelPortsSuite(), &w.controller, w.library->markedSets.get(),
                                 w.library->presentation.get(), w.library->layoutFiller.get(), 0, "");
    const LibraryCellMeasures cell = renderer.Measure(s.ResolutionPerInch());
    // "Automatic": the 10 x 10 cells scaled to fill the page, as the dialog's check box does.
    s.scale = s.ComputeAutoScale(cell);
    renderer.Arrange(s, 1);
    const LibraryPageRect content = LibraryPageContent(s, cell);
    const LibraryPageRect write{0, 0, std::min(content.bottom, s.PageHeight()),
                                std::min(content.right, s.PageWidth())};
    if (renderer.BeginWork() != 0) {
        state.SkipWithError("no working view");
        return;
    }
    std::unique_ptr<LibraryPageDocuments> documents = MakeHostLibraryPageDocuments();
    LibraryPageDocumentSpec spec;
    spec.name = "Muestras_1";
    spec.width = s.PageWidth();
    spec.height = s.PageHeight();
    spec.resolution = s.ResolutionPerInch();
    spec.depth = depth;
    for (auto _ : state) {
        renderer.Invalidate();
        if (const int32_t e = renderer.Render(content, depth)) {
            state.SkipWithError(("render failed " + std::to_string(e)).c_str());
            break;
        }
        if (const int32_t e = documents->MakeDocument(spec)) {
            state.SkipWithError(("make failed " + std::to_string(e)).c_str());
            break;
        }
        const int32_t written = documents->WritePage(renderer.WorkingPort(), write);
        documents->CloseDocument();
        if (written != 0) {
            state.SkipWithError(("write failed " + std::to_string(written)).c_str());
            break;
        }
    }
    renderer.EndWork();
    state.counters["cells"] = kCells;
    state.SetBytesProcessed(int64_t(state.iterations()) * spec.width * spec.height * 3 * (depth / 8));
}
BENCHMARK(BM_PrintoutPageThroughTheHost)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

// The anchor: libvips draws the same cells as filled rectangles on a white page of the
// same size and saves it.
void BM_VipsDrawsTheSameRectangles(benchmark::State& state)
{
    const int32_t depth = int32_t(state.range(0));
    const ColorLibraryExportSettings s = PageSettings();
    PrintoutWorkspace& w = Workspace();
    const std::string out = (w.dir / "anchor.tif").string();
    const int32_t width = s.PageWidth(), height = s.PageHeight();
    const int32_t cellW = width / kSide, cellH = height / kSide / 2;
    const double white = depth == 16 ? 65535 : 255;
    for (auto _ : state) {
        vips::VImage page =
            vips::VImage::black(width, height, vips::VImage::option()->set("bands", 3)) + white;
        page = page.cast(depth == 16 ? VIPS_FORMAT_USHORT : VIPS_FORMAT_UCHAR).copy_memory();
        for (int32_t k = 0; k < kCells; ++k) {
            const int32_t column = k / kSide, row = k % kSide;
            const double scale = depth == 16 ? 257 : 1;
            page.draw_rect({double(uint8_t(k * 37)) * scale, double(uint8_t(k * 91)) * scale,
                            double(uint8_t(k * 53)) * scale},
                           column * cellW, row * cellH, cellW, cellH,
                           vips::VImage::option()->set("fill", true));
        }
        page.write_to_file(out.c_str());
    }
    state.counters["cells"] = kCells;
    state.SetBytesProcessed(int64_t(state.iterations()) * width * height * 3 * (depth / 8));
}
BENCHMARK(BM_VipsDrawsTheSameRectangles)->Arg(8)->Arg(16)->Unit(benchmark::kMillisecond)->Iterations(3);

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
