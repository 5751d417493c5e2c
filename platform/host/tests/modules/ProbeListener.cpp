// A persistent probe module that listens to every event while the host runs.
#include "platform/host/tests/modules/ProbeSuites.h"
#include "platform/psapi/PSEntry.h"

#include <string>

namespace {

int g_events = 0;
DescriptorEventID g_last = 0;
std::string g_calls;

// Runs once for each event the host reports, between the startup and shutdown calls that add and
// remove it.
void Notified(DescriptorEventID event, PIActionDescriptor, int32_t, void*)
{
    ++g_events;
    g_last = event;
}

} // namespace

TVRK_PLUGIN_EXPORT int TvrkProbeListenerEvents()
{
    return g_events;
}

TVRK_PLUGIN_EXPORT const char* TvrkProbeListenerCalls()
{
    return g_calls.c_str();
}

TVRK_PLUGIN_EXPORT SPErr AutoPluginMain(const char* caller, const char* selector, void* message)
{
    auto* m = static_cast<SPMessageData*>(message);
    const std::string c = caller, s = selector;
    // Logged before the suite is acquired, so the call is on record even if that fails.
    g_calls += s + ";";
    auto* control = probe::Acquire<PSActionControlSuite6>(m->basic, kPSActionControlSuite, 6);
    if (!control)
        return psapi::kErrParm;
    SPErr err = psapi::kNoErr;
    // Startup and shutdown must name the same plug-in and event id, since removal passes no
    // callback to match on. Access calls, such as load and unload, need no work here and succeed;
    // any other caller gets a bad-message error.
    if (c == kSPInterfaceCaller && s == kSPInterfaceStartupSelector)
        err = control->AddNotify(m->self, FourCC("All "), Notified, nullptr);
    else if (c == kSPInterfaceCaller && s == kSPInterfaceShutdownSelector)
        err = control->RemoveNotify(m->self, FourCC("All "));
    else if (c != kSPAccessCaller)
        err = psapi::kErrBadMessage;
    m->basic->ReleaseSuite(kPSActionControlSuite, 6);
    return err;
}
