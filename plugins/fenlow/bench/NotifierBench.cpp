// The notifier on the path most events take: a 'slct' of a layer in a document that does
// not use automatic repeat, handled after every host event while the monitor listens. It
// reads the document's mode and stops at the current document's flag; the time per event
// is what every host event costs with the monitor on. There is no library a user would
// pick instead: a host without the monitor pays nothing.
#include "plugins/fenlow/FenlowPlugin.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionReference.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/PSCodes.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kEvents = 100000;

void NotifierOnSelectWithoutAutomaticRepeat(benchmark::State& state)
{
    auto host = std::make_unique<tvrk::host::Host>();
    host->Modules().LoadModule(RESOVA_MODULE);
    sSPBasic = host->BasicSuite();
    host->NewDocument(tvrk::host::Document::kRGB, 256, 256, 8, 72.0, "plain");
    tvrk::host::Document& doc = *host->TargetDocument()->doc;
    for (const char* name : {"A", "B", "C"})
        doc.AddLayer(name, tvrk::host::PixelRect{0, 0, 256, 256});
    doc.TargetLayerIds() = {doc.Layers().front().id};
    ResetFenlowModuleForTests();
    FenlowPlugin monitor(nullptr);
    monitor.Reload(nullptr);
    monitor.Startup(nullptr);
    psapi::ActionDescriptor d;
    psapi::ActionReference r;
    psapi::GetActionReferenceSuite()->PutEnumerated(&r, FourCC("Lyr "), FourCC("Ordn"), FourCC("Trgt"));
    psapi::GetActionDescriptorSuite()->PutReference(&d, FourCC("null"), &r);
    // The document's state is read once, as on its first selection.
    psapi::ActionDescriptor select;
    psapi::ActionReference document;
    psapi::GetActionReferenceSuite()->PutEnumerated(&document, FourCC("Dcmn"), FourCC("Ordn"),
                                                    FourCC("Trgt"));
    psapi::GetActionDescriptorSuite()->PutReference(&select, FourCC("null"), &document);
    monitor.Notify(FourCC("slct"), &select);
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i)
            monitor.Notify(FourCC("slct"), &d);
    }
    // Seconds per event, printed with its prefix (31.2us is 31.2 microseconds).
    state.counters["per_event"] = benchmark::Counter(
        double(kEvents), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    monitor.Shutdown(nullptr);
    monitor.Unload(nullptr);
    host.reset();
    sSPBasic = nullptr;
}
BENCHMARK(NotifierOnSelectWithoutAutomaticRepeat)->Unit(benchmark::kMillisecond);

} // namespace
