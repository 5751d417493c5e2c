// Pixlane end to end through the host (request, filter call, channel ports) on a
// 4096 x 4096 8-bit CMYK document, beside memcpy of the bytes each writes: 'RdWr' of a
// 512 x 512 tile with a half drop over the whole document (every channel written once),
// and 'Read' of the whole document scaled to one quarter into the caller's ports.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/ports/CPILayerPort.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/helperframe/bench/PlayBesideMemcpy.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

constexpr int32_t kSize = 4096;
constexpr int32_t kTile = 512;

// One host with Pixlane and the document for the whole run.
struct Bench
{
    Bench()
    {
        host = std::make_unique<tvrk::host::Host>();
        host->Modules().LoadModule(PIXLANE_MODULE);
        host->NewDocument(tvrk::host::Document::kCMYK, kSize, kSize, 8, 72.0, "bench");
        for (auto& c : host->TargetDocument()->doc->MutableChannels())
            for (int32_t y = 0; y < kTile; ++y)
                for (int32_t x = 0; x < kTile; ++x)
                    c.plane.Set(x, y, uint32_t(x ^ y) & 0xFF);
    }
    std::unique_ptr<tvrk::host::Host> host;
};

Bench& Shared()
{
    static Bench* bench = new Bench; // lives to the end of the process, with the host's ports
    return *bench;
}

using helperbench::PutRect;

// A transfer request with the composite mask 0xF (the four CMYK channels).
psapi::ActionDescriptor Transfer(DescriptorEnumID command, const void* port, const VRapport* repeat,
                                 const Repeat* display, VRect from, VRect to)
{
    const auto& s = *psapi::GetActionDescriptorSuite();
    psapi::ActionDescriptor request;
    s.PutEnumerated(&request, FourCC("Cmd "), FourCC("TCmd"), command);
    s.PutFloat(&request, FourCC("Pntr"), psapi::AddressToDouble(port));
    s.PutFloat(&request, FourCC("Rapp"), psapi::AddressToDouble(repeat));
    s.PutFloat(&request, FourCC("RapD"), psapi::AddressToDouble(display));
    PutRect(request, FourCC("From"), from);
    PutRect(request, FourCC("T   "), to);
    psapi::ActionDescriptor offset;
    s.PutInteger(&offset, FourCC("Hrzn"), 0);
    s.PutInteger(&offset, FourCC("Vrtc"), 0);
    s.PutObject(&request, FourCC("DOff"), FourCC("Pnt "), &offset);
    s.PutInteger64(&request, FourCC("CMCm"), 0xF);
    for (DescriptorKeyID key :
         {FourCC("CMLM"), FourCC("CMTr"), FourCC("CMMC"), FourCC("CMMT"), FourCC("CMAC"), FourCC("CMSl")})
        s.PutInteger64(&request, key, 0);
    return request;
}

// Plays the request on every iteration beside memcpy of bytes bytes.
void PlayBeside(benchmark::State& state, psapi::ActionDescriptor& request, size_t bytes)
{
    helperbench::PlayBesideMemcpy(state, *Shared().host, "TvrkRdWrChannelPixels_UniqueString", request,
                                  bytes);
}

// Pixels of the document the command covers, per second of its own time.
void CountPixels(benchmark::State& state)
{
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSize) * kSize * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}

void RdWr(benchmark::State& state)
{
    VRapport repeat{};
    repeat.offsetNum = 1;
    repeat.offsetDen = 2;
    Repeat display{};
    display.value1 = display.value2 = int16_t(state.range(0));
    std::memset(display.color, 255, 4);
    display.blendMode = FourCC("Nrml");
    psapi::ActionDescriptor request = Transfer(FourCC("RdWr"), nullptr, &repeat, &display,
                                               VRect{0, 0, kTile, kTile}, VRect{0, 0, kSize, kSize});
    PlayBeside(state, request, size_t(kSize) * kSize * 4);
    CountPixels(state);
}
BENCHMARK(RdWr)->Arg(0)->Arg(8)->ArgName("gap")->UseManualTime()->Unit(benchmark::kMillisecond);

void WriteOverlapping(benchmark::State& state)
{
    // The caller's 512 x 512 tile written over the document with tiles overlapping by 8
    // pixels: blended through the colour mask made from the caller's channels.
    Bench& b = Shared();
    const void* suite = nullptr;
    b.host->BasicSuite()->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite);
    {
        CPILayerPort layer(static_cast<const PSChannelPortsSuite3*>(suite), psapi::kImageModeCMYK, "write",
                           8);
        layer.SetRect(VRect{0, 0, kTile, kTile});
        for (int16_t type :
             {psapi::kChannelCyan, psapi::kChannelMagenta, psapi::kChannelYellow, psapi::kChannelBlack})
            layer.AddChannel(type, "", 0);
        VRapport repeat{};
        repeat.offsetNum = 1;
        repeat.offsetDen = 2;
        Repeat display{};
        display.value1 = display.value2 = -8;
        std::memset(display.color, 255, 4);
        display.blendMode = FourCC("Nrml");
        psapi::ActionDescriptor request = Transfer(FourCC("Writ"), &layer, &repeat, &display,
                                                   VRect{0, 0, kTile, kTile}, VRect{0, 0, kSize, kSize});
        PlayBeside(state, request, size_t(kSize) * kSize * 4);
    }
    b.host->BasicSuite()->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
    CountPixels(state);
}
BENCHMARK(WriteOverlapping)->UseManualTime()->Unit(benchmark::kMillisecond);

void ReadQuarter(benchmark::State& state)
{
    Bench& b = Shared();
    const void* suite = nullptr;
    b.host->BasicSuite()->AcquireSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion, &suite);
    constexpr int32_t kQuarter = kSize / 2; // a quarter of the pixels
    {
        CPILayerPort layer(static_cast<const PSChannelPortsSuite3*>(suite), psapi::kImageModeCMYK, "read", 8);
        layer.SetRect(VRect{0, 0, kQuarter, kQuarter});
        for (int16_t type :
             {psapi::kChannelCyan, psapi::kChannelMagenta, psapi::kChannelYellow, psapi::kChannelBlack})
            layer.AddChannel(type, "", 0);
        psapi::ActionDescriptor request =
            Transfer(FourCC("Read"), &layer, nullptr, nullptr, VRect{0, 0, kSize, kSize},
                     VRect{0, 0, kQuarter, kQuarter});
        PlayBeside(state, request, size_t(kQuarter) * kQuarter * 4);
    }
    b.host->BasicSuite()->ReleaseSuite(kPSChannelPortsSuite, kPSChannelPortsSuiteVersion);
    CountPixels(state);
}
BENCHMARK(ReadQuarter)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
