// A stand-in for the panel event center, loaded by the host like the real one: it reads
// 'Cmd ' and answers 'Rslt' = 'OK  ' for 'Stop' and 'Strt'. Every play is in the host's
// event log, which is what the tests read. Commands of the tests only: 'Nons' leaves no
// result descriptor; any other command fails with a 'Msge'.
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSEntry.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSSuites.h"

#include <string_view>

namespace {

SPErr DoIt(PSActionsPlugInMessage* m)
{
    const void* s = nullptr;
    if (m->d.basic->AcquireSuite(kPSActionDescriptorSuite, 5, &s) != 0 || !s)
        return psapi::kErrParm;
    const auto* d = static_cast<const PSActionDescriptorSuite5*>(s);
    DescriptorEnumTypeID type = 0;
    DescriptorEnumID command = 0;
    PIActionDescriptor in = m->actionParameters->descriptor;
    if (!in || d->GetEnumerated(in, FourCC("Cmd "), &type, &command) != 0)
        command = 0;
    if (command == FourCC("Nons")) {
        // The host owns the request it gave and frees it.
        m->actionParameters->descriptor = nullptr;
    } else {
        PIActionDescriptor out = nullptr;
        d->Make(&out);
        DescriptorEnumID answer = FourCC("OK  ");
        if (command != FourCC("Stop") && command != FourCC("Strt")) {
            answer = FourCC("Unkn");
            d->PutString(out, FourCC("Msge"), "The panel event center does not know this command.");
        }
        d->PutEnumerated(out, FourCC("Rslt"), FourCC("TRsl"), answer);
        m->actionParameters->descriptor = out;
    }
    m->d.basic->ReleaseSuite(kPSActionDescriptorSuite, 5);
    return psapi::kNoErr;
}

} // namespace

TVRK_PLUGIN_EXPORT SPErr AutoPluginMain(const char* caller, const char* selector, void* message)
{
    auto* m = static_cast<PSActionsPlugInMessage*>(message);
    if (std::string_view(caller) == kPSPhotoshopCaller && std::string_view(selector) == kPSDoIt)
        return DoIt(m);
    return psapi::kNoErr;
}
