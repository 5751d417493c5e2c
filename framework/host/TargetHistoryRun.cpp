/*
 * Runs a command's work inside the host's suspended history so that it becomes one history state.
 * RunInTargetHistoryState fetches the plug-in's name for the state and hands a plain procedure to
 * PSSuspendTargetHistory. The two RunCommand functions pack a std::function into a CommandBody,
 * pass it through the void pointer, and RunCommandBody unpacks it on the other side. The answer
 * travels back both as the procedure's result and in the CommandBody.
 */
#include "framework/host/TargetHistoryRun.h"

#include "framework/host/CommandRoad.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/psapi/PSCodes.h"

namespace {

// The host's UI hooks for the length of one command.
class UIHooks
{
public:
    UIHooks()
    {
        if (!sSPBasic)
            tvrk::ThrowHostStatus(int32_t(FourCC("Parm")), "no host message reached the plug-in yet");
        const void* suite = nullptr;
        if (const SPErr err = sSPBasic->AcquireSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion, &suite))
            tvrk::ThrowHostStatus(err, "the host has no UI hooks suite");
        m_suite = static_cast<const PSUIHooksSuite1*>(suite);
    }
    // If the constructor throws, this destructor does not run, so the release always pairs with a
    // successful acquire and sSPBasic was set at that time.
    ~UIHooks() { sSPBasic->ReleaseSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion); }
    // A copy would release the same acquisition a second time.
    UIHooks(const UIHooks&) = delete;
    UIHooks& operator=(const UIHooks&) = delete;
    const PSUIHooksSuite1* operator->() const { return m_suite; }

private:
    const PSUIHooksSuite1* m_suite = nullptr;
};

// The body and its answer, for the history procedure.
struct CommandBody
{
    // Borrowed from the caller's stack: the function object has to outlive the history call.
    const std::function<int32_t()>* body = nullptr;
    const char* where = nullptr;
    int32_t answer = 0;
};

SPErr RunCommandBody(void* data)
{
    auto* run = static_cast<CommandBody*>(data);
    run->answer = RunCommandWork(*run->body, run->where);
    return run->answer;
}

} // namespace

SPErr RunInTargetHistoryState(SPPlugin* self, SPErr (*procedure)(void*), void* data)
{
    // The name is declared outside the inner block because the history call still needs it after
    // the hooks have been released.
    PSHeldZString name(RequireZStringSuite());
    {
        // The block ends the hold on the UI hooks before the procedure starts, and a failing name
        // returns before anything has run.
        UIHooks hooks;
        if (const SPErr err = hooks->GetPluginName(self, name.Out()))
            return err;
    }
    return PSSuspendTargetHistory(name.Get(), procedure, data);
}

SPErr RunCommandInTargetHistory(SPPlugin* self, const std::function<int32_t()>& body, const char* where)
{
    CommandBody run{&body, where, 0};
    if (const SPErr err = RunInTargetHistoryState(self, RunCommandBody, &run))
        return err;
    return run.answer;
}

SPErr RunCommandInHistoryNamed(ASZString name, const std::function<int32_t()>& body, const char* where)
{
    CommandBody run{&body, where, 0};
    if (const SPErr err = PSSuspendTargetHistory(name, RunCommandBody, &run))
        return err;
    // Reached when the host reported 0. The body's own answer is returned rather than a plain 0,
    // so a failing body is still seen if the host did not pass its code on.
    return run.answer;
}
