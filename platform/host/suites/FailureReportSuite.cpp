// The failure report suite: a plug-in's reasons passed on to the program's sink, which
// tells them (and keeps them for its report); without a sink the plug-in tells them.
#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"

namespace tvrk::host::suites {

namespace {

SPErr Report(const char* reason)
{
    return Guarded([&]() -> SPErr {
        // Reasons may be told on a band thread of the plug-in: the sink takes them from any.
        const Host::FailureSink& sink = CurrentHostFromAnyThread().GetFailureSink();
        if (!sink)
            return psapi::kErrSuiteNotFound;
        sink(reason ? reason : "");
        return psapi::kNoErr;
    });
}

const TvrkFailureReportSuite1 kSuite = {Report};

} // namespace

const TvrkFailureReportSuite1* GetFailureReportSuite()
{
    return &kSuite;
}

} // namespace tvrk::host::suites
