// Repixa's 'RpNO' end to end through the host on a 4096 x 4096 8-bit CMYK document: the
// 1024 x 1024 tile area of the four channels rolled by half a tile each way, beside
// memcpy of the area's bytes.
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

namespace {

constexpr int32_t kSize = 4096;
constexpr int32_t kTile = 1024;

void Roll(benchmark::State& state)
{
    // One host for the process: its ports live as long as the module's pool.
    static tvrk::host::Host* host = [] {
        auto* h = new tvrk::host::Host;
        h->Modules().LoadModule(REPIXA_MODULE);
        h->NewDocument(tvrk::host::Document::kCMYK, kSize, kSize, 8, 72.0, "bench");
        return h;
    }();
    const auto& s = *psapi::GetActionDescriptorSuite();
    VRapport repeat{};
    repeat.offsetDen = 1;
    repeat.tileBottom = kTile;
    repeat.tileRight = kTile;
    psapi::ActionDescriptor request;
    s.PutEnumerated(&request, FourCC("Cmd "), FourCC("TCmd"), FourCC("RpNO"));
    s.PutFloat(&request, FourCC("Rapp"), psapi::AddressToDouble(&repeat));
    psapi::ActionDescriptor offset;
    s.PutInteger(&offset, FourCC("Hrzn"), kTile / 2);
    s.PutInteger(&offset, FourCC("Vrtc"), kTile / 2);
    s.PutObject(&request, FourCC("Ofst"), FourCC("Rctn"), &offset);
    s.PutInteger64(&request, FourCC("CMCm"), 0xF);
    for (DescriptorKeyID key : {FourCC("CMLM"), FourCC("CMTr"), FourCC("CMAC"), FourCC("CMSl")})
        s.PutInteger64(&request, key, 0);
    helperbench::PlayBesideMemcpy(state, *host, "TvrkRdWrRapportPixels_UniqueString", request,
                                  size_t(kTile) * kTile * 4);
    state.counters["Mpixel/s"] = benchmark::Counter(double(kTile) * kTile * double(state.iterations()) / 1e6,
                                                    benchmark::Counter::kIsRate);
}
BENCHMARK(Roll)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
