#pragma once
// The road of one repeat-family command: a reference to the target document and the
// plug-in's name from the host, then the command's work inside one history state of that
// document named after the plug-in, so that everything the command changes is one undo
// step. What the work throws becomes its answer: a plug-in object its last error, an
// integer the integer, anything else 'fbar'.

#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/CommandRoad.h"
#include "framework/host/TargetHistoryRun.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSHistoryCommands.h"

#include <functional>

namespace repeatfamily_detail {

struct HistoryWork
{
    const std::function<int32_t()>* work = nullptr;
    int32_t answer = 0;
};

inline SPErr HistoryProc(void* data)
{
    auto* run = static_cast<HistoryWork*>(data);
    if (!run || !run->work)
        return int32_t(FourCC("Parm"));
    run->answer = RunCommandWork(*run->work);
    return run->answer;
}

} // namespace repeatfamily_detail

// The work inside the history state named name, on a reference to the target document:
// the work's answer, or the host's code of a failing reference or history call.
inline SPErr RunInHistoryStateNamed(ASZString name, const std::function<int32_t()>& work)
{
    repeatfamily_detail::HistoryWork run{&work, 0};
    if (const SPErr err = PSSuspendTargetHistory(name, repeatfamily_detail::HistoryProc, &run))
        return err;
    return run.answer;
}

// A host string, released when it goes.
class HostZString : public PSHeldZString
{
public:
    HostZString() : PSHeldZString(RequireZStringSuite()) {}
};

// The work inside one history state named after the plug-in (the host's name of self):
// the work's answer, or the host's code of a failing name, reference or history call (a
// missing suite is thrown as its code, which the shell answers).
inline SPErr RunInHistoryState(SPPlugin* self, const std::function<int32_t()>& work)
{
    repeatfamily_detail::HistoryWork run{&work, 0};
    if (const SPErr err = RunInTargetHistoryState(self, repeatfamily_detail::HistoryProc, &run))
        return err;
    return run.answer;
}
