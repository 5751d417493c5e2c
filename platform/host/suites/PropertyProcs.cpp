// The host properties of signature '8BIM' that the helper filters read and set through
// their filter record, and automation plug-ins through the property suite.
#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"

#include <cmath>

namespace tvrk::host::suites {

namespace {

// Answers reads and writes of a small set of host properties. Both entry points run their body
// under Guarded, fetch the current host, accept the host signature with index 0 and then switch on
// the property key, so a refusal or an exception comes back as a result code. That code is
// narrowed to 16 bits at the end. The same two functions fill both tables, so filters and
// automation plug-ins get the same answers.
constexpr uint32_t kHostSignature = FourCC("8BIM");
// The filter interface version the host answers with: 4.0.
constexpr intptr_t kFilterInterfaceVersion = 0x00040000;

// The procedures answer 16-bit host codes.
PSErr Narrow(SPErr err)
{
    // A plain cast would turn a wide code into an unrelated one, 40000 into -25536 for instance,
    // so a code outside 16 bits is answered as kPSParamErr.
    return err >= INT16_MIN && err <= INT16_MAX ? PSErr(err) : psapi::kPSParamErr;
}

PSErr GetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t* simple, PSHandle* complex)
{
    const SPErr err = Guarded([&]() -> SPErr {
        if (!simple)
            return psapi::kErrParm;
        // Cleared before the signature and key are looked at, so a refused request leaves no stale
        // handle with the caller.
        if (complex)
            *complex = nullptr;
        Host& host = CurrentHost();
        if (signature != kHostSignature || index != 0)
            return psapi::kPSParamErr;
        switch (key) {
        case FourCC("vers"):
            *simple = kFilterInterfaceVersion;
            return psapi::kNoErr;
        case FourCC("wtch"):
            *simple = host.WatchSuspended() ? 1 : 0;
            return psapi::kNoErr;
        case FourCC("rorH"):
        case FourCC("rorV"): {
            HostDocument* hd = host.TargetDocument();
            if (!hd)
                return psapi::kPSIndexRangeErr;
            // The origin leaves as 16.16 fixed point: 20.5 becomes 1343488.
            const PixelPoint o = hd->doc->RulerOrigin();
            *simple = intptr_t(std::llround((key == FourCC("rorH") ? o.h : o.v) * 65536.0));
            return psapi::kNoErr;
        }
        default:
            return psapi::kPSParamErr;
        }
    });
    return Narrow(err);
}

PSErr SetProperty(uint32_t signature, uint32_t key, int32_t index, intptr_t simple, PSHandle)
{
    const SPErr err = Guarded([&]() -> SPErr {
        Host& host = CurrentHost();
        if (signature != kHostSignature || index != 0)
            return psapi::kPSParamErr;
        switch (key) {
        case FourCC("wtch"):
            host.SetWatchSuspended(simple != 0);
            return psapi::kNoErr;
        case FourCC("rorH"):
        // The low 32 bits are taken and signed again, so 0xFFFF8000 means -0.5 even when the wider
        // argument was not sign-extended.
        case FourCC("rorV"): {
            HostDocument* hd = host.TargetDocument();
            if (!hd)
                return psapi::kPSIndexRangeErr;
            // 16.16 fixed point, as a 32-bit value.
            const double v = double(int32_t(uint32_t(simple))) / 65536.0;
            // The setter takes a whole point, so the current one is read first and the other
            // coordinate survives.
            PixelPoint o = hd->doc->RulerOrigin();
            (key == FourCC("rorH") ? o.h : o.v) = v;
            hd->doc->SetRulerOrigin(o);
            return psapi::kNoErr;
        }
        // 'vers' lands here too: it can be read but not set.
        default:
            return psapi::kPSParamErr;
        }
    });
    return Narrow(err);
}

const PropertyProcs kProcs = {kPropertyProcsVersion, kPropertyProcsCount, GetProperty, SetProperty};
const PSPropertySuite1 kSuite = {GetProperty, SetProperty};

} // namespace

const PropertyProcs* GetPropertyProcs()
{
    return &kProcs;
}

const PSPropertySuite1* GetPropertySuite()
{
    return &kSuite;
}

} // namespace tvrk::host::suites
