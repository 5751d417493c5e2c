#pragma once
// The road of one repeat-family command: a reference to the target document and the
// plug-in's name from the host, then the command's work inside one history state of that
// document named after the plug-in, so that everything the command changes is one undo
// step. What the work throws becomes its answer: a plug-in object its last error, an
// integer the integer, anything else 'fbar'.

#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/CommandRoad.h"
#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/HostSuites.h"

#include <functional>

namespace repeatfamily_detail {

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
        return err;
    repeatfamily_detail::HistoryWork run{&work, 0};
    if (const SPErr err = RequireActionControlSuite().SuspendHistory(
            reference, repeatfamily_detail::HistoryProc, &run, name))
        return err;
    return run.answer;
}

// A host string of the UTF-8 text, released when it goes.
class HostZString
{
public:
    HostZString() : m_suite(RequireZStringSuite()) {}
    ~HostZString()
    {
        if (m_name)
            m_suite.Release(m_name);
    }
    HostZString(const HostZString&) = delete;
    HostZString& operator=(const HostZString&) = delete;
    ASZString* Out() { return &m_name; }
    ASZString Get() const { return m_name; }

private:
    const ASZStringSuite1& m_suite;
    ASZString m_name = nullptr;
};

// The work inside one history state named after the plug-in (the host's name of self):
// the work's answer, or the host's code of a failing name, reference or history call (a
// missing suite is thrown as its code, which the shell answers).
inline SPErr RunInHistoryState(SPPlugin* self, const std::function<int32_t()>& work)
{
    HostZString name;
    {
        repeatfamily_detail::UIHooks hooks;
        if (const SPErr err = hooks->GetPluginName(self, name.Out()))
            return err;
    }
    return RunInHistoryStateNamed(name.Get(), work);
}
