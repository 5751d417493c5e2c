// The whole combination run as a user plays it (the module loaded in a host of this
// process, the recorded parameters of examples/kalidor, no dialog): reading the document,
// its analysis and the generation of the result document, on an RGB document holding
// the bundled fabric's separation. Three sources of side state.range(0): the fabric's
// design tiled, a photograph-like image and noise (platform/base/bench/InputKinds.h).
// Beside it, on the same pixels in the same run, libvips converting them from sRGB to
// CMYK (icc_transform). state.range(3): the threads of both sides; the whole process is
// bound to that many of the cores it started on (the host's and the plug-ins' workers
// count the cores they may run on), and libvips runs as many workers. peak_MiB and
// anchor_peak_MiB: the most memory each side added; digest: a checksum of the result
// document's channels, the same from one version to the next.
#include "platform/base/bench/InputKinds.h"
#include "platform/base/bench/PeakMemory.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/bench/PlaneDigest.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/DescriptorJson.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/kalidor/tests/FabricExample.h"

#include <benchmark/benchmark.h>
#include <vips/vips.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <memory>
#include <sched.h>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

// The module starts the toolkit in this process, which keeps its allocations for the
// life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

using tvrk::host::Document;

struct RunHost
{
    RunHost()
    {
        config =
            std::filesystem::temp_directory_path() / ("tvrk-kalidor-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        host = std::make_unique<tvrk::host::Host>();
        host->LoadPluginFolder(TVRK_PLUGIN_FOLDER);
        module = host->Modules().FindByUniqueString("Tvrk Cv Kalidor");
    }
    std::filesystem::path config;
    std::unique_ptr<tvrk::host::Host> host;
    tvrk::host::PluginModule* module = nullptr;
};

struct RemovedAtExit
{
    std::filesystem::path folder;
    ~RemovedAtExit()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
};

RunHost& Shared()
{
    static RunHost* shared = new RunHost; // lives to the end of the process, with the module
    static const RemovedAtExit removed{shared->config};
    return *shared;
}

// Binds every thread of the process, and with them the threads they start later, to the
// first `threads` of the cores the process started on; answers how many that is.
int BindToCores(int threads)
{
    static const std::vector<int> started = [] {
        std::vector<int> cores;
        cpu_set_t set;
        CPU_ZERO(&set);
        if (sched_getaffinity(0, sizeof set, &set) == 0)
            for (int c = 0; c < CPU_SETSIZE; ++c)
                if (CPU_ISSET(c, &set))
                    cores.push_back(c);
        return cores;
    }();
    if (started.empty())
        return std::max(1, int(std::thread::hardware_concurrency()));
    const size_t count = std::clamp<size_t>(size_t(std::max(threads, 1)), 1, started.size());
    cpu_set_t set;
    CPU_ZERO(&set);
    for (size_t i = 0; i < count; ++i)
        CPU_SET(started[i], &set);
    std::error_code ignored;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ignored))
        sched_setaffinity(pid_t(std::stol(task.path().filename().string())), sizeof set, &set);
    return int(count);
}

psapi::ActionDescriptor Parameters(const char* file)
{
    std::ifstream in(std::string(KALIDOR_EXAMPLES) + "/" + file);
    std::stringstream text;
    text << in.rdbuf();
    psapi::ActionDescriptor d;
    psapi::DescriptorFromJson(text.str(), d, nullptr);
    return d;
}

// The source document in the host, its pixels interleaved into rgb.
int32_t MakeSource(tvrk::host::Host& host, tvrk::bench::InputKind kind, int32_t side,
                   std::vector<uint8_t>& rgb)
{
    const int32_t id = host.NewDocument(Document::kRGB, side, side, 8, 150.0, "fabric.psd");
    Document& doc = *host.FindDocument(id)->doc;
    rgb.assign(size_t(side) * size_t(side) * 3, 0);
    std::vector<std::vector<uint8_t>> planes;
    if (kind == tvrk::bench::InputKind::Repeat) {
        planes.assign(3, std::vector<uint8_t>(size_t(side) * size_t(side)));
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x) {
                uint8_t px[3];
                kalidortest::FabricPixel(x % kalidortest::kFabricSize, y % kalidortest::kFabricSize, px);
                for (size_t c = 0; c < 3; ++c)
                    planes[c][size_t(y) * size_t(side) + size_t(x)] = px[c];
            }
    } else {
        for (int c = 0; c < 3; ++c)
            planes.push_back(tvrk::bench::MakePlane(kind, side, side, c));
    }
    auto& channels = doc.MutableChannels();
    for (size_t c = 0; c < 3; ++c) {
        for (int32_t y = 0; y < side; ++y)
            channels[c].plane.WriteRow(y, 0, side, planes[c].data() + size_t(y) * size_t(side));
        for (size_t i = 0; i < planes[c].size(); ++i)
            rgb[i * 3 + c] = planes[c][i];
    }
    doc.Resources().Add(FourCC("Sep "), kalidortest::FabricSeparationRecord());
    return id;
}

// state.range(1): the input kind; state.range(2): 0 the separation document ('MSep'),
// 1 the coloration document ('MCol'); state.range(3): the threads.
void CombinationRunBesideVipsCmyk(benchmark::State& state)
{
    static const bool vipsStarted = VIPS_INIT("tvrk_kalidor_bench") == 0 && (vips_cache_set_max(0), true);
    RunHost& run = Shared();
    if (!vipsStarted || !run.module) {
        state.SkipWithError("libvips or the combinations plug-in did not start");
        return;
    }
    const auto side = int32_t(state.range(0));
    const tvrk::bench::InputKind kind = tvrk::bench::InputKindOf(state.range(1));
    const bool coloration = state.range(2) != 0;
    state.SetLabel(std::string(tvrk::bench::InputKindName(kind)) + (coloration ? " mcol" : " msep"));
    tvrk::host::Host& host = *run.host;
    std::vector<uint8_t> rgb;
    const int32_t source = MakeSource(host, kind, side, rgb);
    const psapi::ActionDescriptor parameters = Parameters(coloration ? "mcol.json" : "msep.json");
    const DescriptorEventID event = host.Modules().EventOf(*run.module);
    const int threads = BindToCores(int(state.range(3)));
    vips_concurrency_set(threads);
    SPErr failed = 0;
    double peak = 0, anchorPeak = 0;
    tvrk::host::bench::PlaneDigest digest;
    std::vector<int32_t> made;
    auto closeMade = [&] {
        for (int32_t id : made)
            if (tvrk::host::HostDocument* hd = host.FindDocument(id)) {
                digest = {};
                for (const tvrk::host::DocChannel& c : hd->doc->Channels())
                    digest.Add(c.plane);
                host.CloseDocument(id);
            }
        made.clear();
        malloc_trim(0);
    };
    tvrk::bench::SideBySide(
        state,
        [&] {
            peak = std::max(peak, tvrk::bench::PeakMiBAdded([&] {
                                host.SetTargetDocument(source);
                                const size_t mark = host.CreationMark();
                                std::unique_ptr<psapi::ActionDescriptor> result;
                                if (const SPErr err = host.Play(event, &parameters, 2, &result))
                                    failed = err;
                                made = host.CreatedSince(mark);
                            }));
        },
        [&] {
            anchorPeak = std::max(
                anchorPeak, tvrk::bench::PeakMiBAdded([&] {
                    VipsImage* in =
                        vips_image_new_from_memory(rgb.data(), rgb.size(), side, side, 3, VIPS_FORMAT_UCHAR);
                    VipsImage* out = nullptr;
                    if (!in || vips_icc_transform(in, &out, "cmyk", "input_profile", "srgb", nullptr) != 0) {
                        state.SkipWithError(vips_error_buffer());
                    } else {
                        size_t size = 0;
                        void* bytes = vips_image_write_to_memory(out, &size);
                        benchmark::DoNotOptimize(bytes);
                        g_free(bytes);
                    }
                    if (out)
                        g_object_unref(out);
                    if (in)
                        g_object_unref(in);
                }));
        },
        closeMade);
    closeMade();
    host.CloseDocument(source);
    BindToCores(CPU_SETSIZE); // the benchmarks after this one run on every core again
    if (failed != 0)
        state.SkipWithError(("the run failed: " + std::to_string(failed) + " " + host.LastError()).c_str());
    state.counters["threads"] = threads;
    state.counters["peak_MiB"] = peak;
    state.counters["anchor_peak_MiB"] = anchorPeak;
    state.counters["digest"] = digest.Counter();
    state.counters["MPixel/s"] = benchmark::Counter(double(side) * side * 1e-6 * double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(CombinationRunBesideVipsCmyk)
    ->ArgNames({"side", "input", "mcol", "threads"})
    ->ArgsProduct({{256, 4096, 8192}, {0, 1, 2}, {0, 1}, {8, 1, 2, 4}})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
