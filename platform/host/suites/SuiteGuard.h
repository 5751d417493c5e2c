#pragma once
// The boundary of every suite function: the host's exceptions become result codes and
// nothing crosses into the plug-in.

#include "platform/host/Host.h"
#include "platform/host/HostError.h"
#include "platform/psapi/PSCodes.h"

#include <new>

namespace tvrk::host::suites {

// The host, or a HostError when none runs (a suite called outside a host).
inline Host& CurrentHost()
{
    Host* h = Host::Current();
    if (!h)
        throw HostError(psapi::kErrParm, "no host is running");
    h->CheckThread();
    return *h;
}

// The host for the channel-ports suite, whose reads and writes may come from band
// threads: that suite serialises its look-ups of ports and planes itself.
inline Host& CurrentHostFromAnyThread()
{
    Host* h = Host::Current();
    if (!h)
        throw HostError(psapi::kErrParm, "no host is running");
    return *h;
}

template <class F> SPErr Guarded(F&& body) noexcept
{
    try {
        return body();
    } catch (const HostError& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return psapi::kPSMemFullErr;
    } catch (...) { // no exception crosses a suite: the host's code is the answer
        return psapi::kPSCantErr;
    }
}

} // namespace tvrk::host::suites
