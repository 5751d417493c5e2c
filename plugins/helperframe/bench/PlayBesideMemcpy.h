#pragma once
// The helpers' benchmarks: a helper's event played on every iteration, as a plug-in
// plays it, beside memcpy of the bytes the command writes.
#include "platform/base/bench/SideBySide.h"
#include "platform/host/Host.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/PSCodes.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace helperbench {

// A rectangle object ('Rctn': 'Top ', 'Left', 'Btom', 'Rght') under key.
inline void PutRect(psapi::ActionDescriptor& d, DescriptorKeyID key, VRect r)
{
    const auto& s = *psapi::GetActionDescriptorSuite();
    psapi::ActionDescriptor o;
    s.PutInteger(&o, FourCC("Top "), r.top);
    s.PutInteger(&o, FourCC("Left"), r.left);
    s.PutInteger(&o, FourCC("Btom"), r.bottom);
    s.PutInteger(&o, FourCC("Rght"), r.right);
    s.PutObject(&d, key, FourCC("Rctn"), &o);
}

inline void PlayBesideMemcpy(benchmark::State& state, tvrk::host::Host& host, const char* unique,
                             psapi::ActionDescriptor& request, size_t bytes)
{
    const auto& s = *psapi::GetActionDescriptorSuite();
    const void* suite = nullptr;
    host.BasicSuite()->AcquireSuite(kPSActionControlSuite, kPSActionControlSuiteVersion, &suite);
    const auto* control = static_cast<const PSActionControlSuite6*>(suite);
    DescriptorTypeID event = 0;
    control->StringIDToTypeID(unique, &event);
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
    host.BasicSuite()->ReleaseSuite(kPSActionControlSuite, kPSActionControlSuiteVersion);
}

} // namespace helperbench
