// 'Aply' end to end in a host of this process (the module and its helpers loaded): a
// 1024 x 1024 RGB document of four layers repeated with a half drop over a 4096 x 4096
// final area, beside the same Pixlane 'RdWr' calls alone (one a layer, the tile over the
// final area) on a document of that size, so that what the command adds around the
// pixel work shows: the duplicate, the resampling and canvas steps, the selections, the
// trim and the marking.
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/DescriptorJson.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/helperframe/bench/PlayBesideMemcpy.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

// The module starts the toolkit in this process, which keeps its allocations for the
// life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr int32_t kTile = 1024;
constexpr int32_t kFinal = 4096;
constexpr int kLayers = 4;

using tvrk::host::Document;

// A document of the size with a background and three layers; the tile's corner of each
// holds a pattern of its own.
std::unique_ptr<Document> Layered(int32_t size, const std::string& title)
{
    auto doc = std::make_unique<Document>(Document::kRGB, size, size, 8, 300.0);
    doc->SetTitle(title);
    for (int k = 0; k < kLayers; ++k) {
        tvrk::host::DocLayer& layer = doc->AddLayer("Layer " + std::to_string(k), {0, 0, size, size});
        for (size_t c = 0; c < layer.colorPlanes.size(); ++c)
            for (int32_t y = 0; y < kTile; ++y)
                for (int32_t x = 0; x < kTile; ++x)
                    layer.colorPlanes[c].Set(x, y, uint32_t(x * (k + 1) + y * int32_t(c + 2)) & 0xFF);
        for (int32_t y = 0; y < kTile; ++y)
            for (int32_t x = 0; x < kTile; ++x)
                layer.transparency.Set(x, y, ((x >> 4) + (y >> 4) + k) % 3 == 0 ? 0 : 255);
    }
    return doc;
}

// The classic parameters of the command: a half drop, four repeats each way, the
// document's own resolution, the repeat made now.
psapi::ActionDescriptor ApplyParameters()
{
    const std::string text =
        R"({"format": "tvrk.descriptor", "version": 1, "keys": [)"
        R"({"key": "Drop", "type": "TEXT", "value": "1/2"}, {"key": "Md  ", "type": "enum", "enumType": "RpMd", "value": "Vrtc"},)"
        R"( {"key": "ROrH", "type": "TEXT", "value": "0.000 px"}, {"key": "ROrV", "type": "TEXT", "value": "0.000 px"},)"
        R"( {"key": "RWdt", "type": "TEXT", "value": "4.000 rep"}, {"key": "RHgt", "type": "TEXT", "value": "4.000 rep"},)"
        R"( {"key": "RaRp", "type": "TEXT", "value": "100.00 %"}, {"key": "MkRp", "type": "bool", "value": true}]})";
    psapi::ActionDescriptor d;
    psapi::DescriptorFromJson(text, d, nullptr);
    return d;
}

using helperbench::PutRect;

// 'RdWr' of the target layer's colour and transparency: the tile over the final area.
psapi::ActionDescriptor LayerRepeat(const VRapport* repeat, const Repeat* display)
{
    const auto& s = *psapi::GetActionDescriptorSuite();
    psapi::ActionDescriptor request;
    s.PutEnumerated(&request, FourCC("Cmd "), FourCC("TCmd"), FourCC("RdWr"));
    s.PutFloat(&request, FourCC("Pntr"), psapi::AddressToDouble(nullptr));
    s.PutFloat(&request, FourCC("Rapp"), psapi::AddressToDouble(repeat));
    s.PutFloat(&request, FourCC("RapD"), psapi::AddressToDouble(display));
    PutRect(request, FourCC("From"), VRect{0, 0, kTile, kTile});
    PutRect(request, FourCC("T   "), VRect{0, 0, kFinal, kFinal});
    psapi::ActionDescriptor offset;
    s.PutInteger(&offset, FourCC("Hrzn"), 0);
    s.PutInteger(&offset, FourCC("Vrtc"), 0);
    s.PutObject(&request, FourCC("DOff"), FourCC("Pnt "), &offset);
    const int64_t all = 0x01FFFFFFFFFFFFFF;
    s.PutInteger64(&request, FourCC("CMCm"), all);
    s.PutInteger64(&request, FourCC("CMLM"), all);
    s.PutInteger64(&request, FourCC("CMTr"), all);
    for (DescriptorKeyID key : {FourCC("CMMC"), FourCC("CMMT"), FourCC("CMAC"), FourCC("CMSl")})
        s.PutInteger64(&request, key, 0);
    return request;
}

struct Bench
{
    Bench()
    {
        config =
            std::filesystem::temp_directory_path() / ("tvrk-ondavel-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(config);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        host = std::make_unique<tvrk::host::Host>();
        host->LoadPluginFolder(TVRK_PLUGIN_FOLDER);
        module = host->Modules().FindByUniqueString("Tvrk Cv Ondavel");
        source = host->AddDocument(Layered(kTile, "motif"));
        alone = host->AddDocument(Layered(kFinal, "alone"));
    }
    ~Bench() { std::filesystem::remove_all(config); }
    std::filesystem::path config;
    std::unique_ptr<tvrk::host::Host> host;
    tvrk::host::PluginModule* module = nullptr;
    int32_t source = 0;
    int32_t alone = 0;
};

Bench& Shared()
{
    static Bench* bench = new Bench; // lives to the end of the process, with the host's ports
    return *bench;
}

void ApplyBesideItsTransfers(benchmark::State& state)
{
    Bench& b = Shared();
    if (!b.module) {
        state.SkipWithError("the repeat plug-in is not in the plug-in folder");
        return;
    }
    const psapi::ActionDescriptor parameters = ApplyParameters();
    const DescriptorEventID event = b.host->Modules().EventOf(*b.module);
    VRapport repeat{};
    repeat.offsetNum = 1;
    repeat.offsetDen = 2;
    Repeat display{};
    std::memset(display.color, 255, 4);
    display.blendMode = FourCC("Nrml");
    psapi::ActionDescriptor transfer = LayerRepeat(&repeat, &display);
    const DescriptorEventID pixlane = b.host->Strings().ToId("TvrkRdWrChannelPixels_UniqueString");
    SPErr failed = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            b.host->SetTargetDocument(b.source);
            std::unique_ptr<psapi::ActionDescriptor> result;
            if (const SPErr err = b.host->Play(event, &parameters, 2, &result))
                failed = err;
        },
        [&] {
            b.host->SetTargetDocument(b.alone);
            Document& doc = *b.host->FindDocument(b.alone)->doc;
            for (const tvrk::host::DocLayer& layer : doc.Layers()) {
                doc.TargetLayerIds() = {layer.id};
                std::unique_ptr<psapi::ActionDescriptor> result;
                b.host->Play(pixlane, &transfer, 2, &result);
            }
        });
    if (failed != 0)
        state.SkipWithError(("'Aply' failed: " + std::to_string(failed) + " " + b.host->LastError()).c_str());
    state.counters["Mpixel/s"] = benchmark::Counter(
        double(kFinal) * kFinal * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(ApplyBesideItsTransfers)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
