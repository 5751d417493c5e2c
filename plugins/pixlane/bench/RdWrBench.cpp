// Pixlane's 'RdWr' end to end through the host (request, filter call, channel ports) on a
// 4096 x 4096 8-bit CMYK document: a 512 x 512 tile with a half drop repeated over the
// whole document, beside memcpy of the same bytes (every channel written once).
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/Address.h"
#include "platform/psapi/PSCodes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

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

void PutRect(psapi::ActionDescriptor& d, DescriptorKeyID key, VRect r)
{
    const auto& s = *psapi::GetActionDescriptorSuite();
    psapi::ActionDescriptor o;
    s.PutInteger(&o, FourCC("Top "), r.top);
    s.PutInteger(&o, FourCC("Left"), r.left);
    s.PutInteger(&o, FourCC("Btom"), r.bottom);
    s.PutInteger(&o, FourCC("Rght"), r.right);
    s.PutObject(&d, key, FourCC("Rctn"), &o);
}

void RdWr(benchmark::State& state)
{
    Bench& b = Shared();
    const auto& s = *psapi::GetActionDescriptorSuite();
    VRapport repeat{};
    repeat.offsetNum = 1;
    repeat.offsetDen = 2;
    Repeat display{};
    display.value1 = display.value2 = int16_t(state.range(0));
    std::memset(display.color, 255, 4);
    display.blendMode = FourCC("Nrml");
    psapi::ActionDescriptor request;
    s.PutEnumerated(&request, FourCC("Cmd "), FourCC("TCmd"), FourCC("RdWr"));
    s.PutFloat(&request, FourCC("Pntr"), psapi::AddressToDouble(nullptr));
    s.PutFloat(&request, FourCC("Rapp"), psapi::AddressToDouble(&repeat));
    s.PutFloat(&request, FourCC("RapD"), psapi::AddressToDouble(&display));
    PutRect(request, FourCC("From"), VRect{0, 0, kTile, kTile});
    PutRect(request, FourCC("T   "), VRect{0, 0, kSize, kSize});
    psapi::ActionDescriptor offset;
    s.PutInteger(&offset, FourCC("Hrzn"), 0);
    s.PutInteger(&offset, FourCC("Vrtc"), 0);
    s.PutObject(&request, FourCC("DOff"), FourCC("Pnt "), &offset);
    s.PutInteger64(&request, FourCC("CMCm"), 0xF);
    for (DescriptorKeyID key :
         {FourCC("CMLM"), FourCC("CMTr"), FourCC("CMMC"), FourCC("CMMT"), FourCC("CMAC"), FourCC("CMSl")})
        s.PutInteger64(&request, key, 0);
    DescriptorTypeID event = 0;
    const void* suite = nullptr;
    b.host->BasicSuite()->AcquireSuite(kPSActionControlSuite, kPSActionControlSuiteVersion, &suite);
    const auto* control = static_cast<const PSActionControlSuite6*>(suite);
    control->StringIDToTypeID("TvrkRdWrChannelPixels_UniqueString", &event);

    const size_t bytes = size_t(kSize) * kSize * 4;
    std::vector<uint8_t> from(bytes, 1), to(bytes);
    tvrk::bench::SideBySide(
        state,
        [&] {
            PIActionDescriptor result = nullptr;
            control->Play(&result, event, &request, psapi::kDialogSilent);
            s.Free(result);
        },
        [&] {
            std::memcpy(to.data(), from.data(), bytes);
            benchmark::DoNotOptimize(to.data());
        });
    b.host->BasicSuite()->ReleaseSuite(kPSActionControlSuite, kPSActionControlSuiteVersion);
    state.counters["Mpixel/s"] = benchmark::Counter(double(kSize) * kSize * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(RdWr)->Arg(0)->Arg(8)->ArgName("gap")->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
