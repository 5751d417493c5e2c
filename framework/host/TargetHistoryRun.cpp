#include "framework/host/TargetHistoryRun.h"

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"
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
    const PSActionReferenceSuite3& references = RequireReferenceSuite();
    PIActionReference reference = nullptr;
    if (const SPErr err = references.Make(&reference))
        throw static_cast<uint32_t>(err);
    struct FreeReference
    {
        const PSActionReferenceSuite3& suite;
        PIActionReference reference;
        ~FreeReference() { suite.Free(reference); }
    } freeReference{references, reference};
    if (const SPErr err = references.PutEnumerated(reference, FourCC("Dcmn"), FourCC("Ordn"), FourCC("Trgt")))
        throw static_cast<uint32_t>(err);

    const ASZStringSuite1& zstrings = RequireZStringSuite();
    ASZString name = nullptr;
    {
        UIHooks hooks;
        if (const SPErr err = hooks->GetPluginName(self, &name))
            return err;
    }
    struct ReleaseName
    {
        const ASZStringSuite1& suite;
        ASZString name;
        ~ReleaseName()
        {
            if (name)
                suite.Release(name);
        }
    } releaseName{zstrings, name};
    return RequireActionControlSuite().SuspendHistory(reference, procedure, data, name);
}
