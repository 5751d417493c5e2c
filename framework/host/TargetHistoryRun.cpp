#include "framework/host/TargetHistoryRun.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSHistoryCommands.h"
#include "platform/psapi/PSCodes.h"

namespace {

// The host's UI hooks for the length of one command.
class UIHooks
{
public:
    UIHooks()
    {
        if (!sSPBasic)
            throw static_cast<uint32_t>(FourCC("Parm"));
        const void* suite = nullptr;
        if (const SPErr err = sSPBasic->AcquireSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion, &suite))
            throw static_cast<uint32_t>(err);
        m_suite = static_cast<const PSUIHooksSuite1*>(suite);
    }
    ~UIHooks() { sSPBasic->ReleaseSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion); }
    UIHooks(const UIHooks&) = delete;
    UIHooks& operator=(const UIHooks&) = delete;
    const PSUIHooksSuite1* operator->() const { return m_suite; }

private:
    const PSUIHooksSuite1* m_suite = nullptr;
};

} // namespace

SPErr RunInTargetHistoryState(SPPlugin* self, SPErr (*procedure)(void*), void* data)
{
    PSHeldZString name(RequireZStringSuite());
    {
        UIHooks hooks;
        if (const SPErr err = hooks->GetPluginName(self, name.Out()))
            return err;
    }
    return PSSuspendTargetHistory(name.Get(), procedure, data);
}
