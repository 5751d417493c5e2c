// The progress suite: a plug-in's steps and amounts passed on to the program's
// HostProgress, which decides where (and whether) they show.
#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"

namespace tvrk::host::suites {

namespace {

template <typename F> SPErr WithProgress(F&& f)
{
    return Guarded([&]() -> SPErr {
        if (HostProgress* progress = CurrentHost().Progress())
            f(*progress);
        return psapi::kNoErr;
    });
}

SPErr SetStep(const char* text)
{
    return WithProgress([&](HostProgress& p) { p.Step(text ? text : ""); });
}

SPErr SetAmount(double done, double total)
{
    return WithProgress([&](HostProgress& p) { p.Amount(done, total); });
}

SPErr End()
{
    return WithProgress([](HostProgress& p) { p.End(); });
}

const TvrkProgressSuite1 kSuite = {SetStep, SetAmount, End};

} // namespace

const TvrkProgressSuite1* GetProgressSuite()
{
    return &kSuite;
}

} // namespace tvrk::host::suites
