// A probe automation module: records the calls it gets, keeps its state in the globals
// slot, and on "Do It" can play another plug-in's event inside its own call.
#include "platform/host/tests/modules/ProbeSuites.h"
#include "platform/psapi/PSEntry.h"

#include <string>

namespace {

// One instance hangs from the message's globals slot: the reload call creates it, the unload call
// deletes it, and DoIt counts in it, so the count carries over from one play to the next.
struct State
{
    int doIts = 0;
};

// Holds each selector received, in order and followed by a semicolon. It lives outside State so
// that the unload call can still be read back after State is deleted.
std::string g_calls;

// Needs globals to be set, which AutoPluginMain checks before calling. Errors from nested plays
// are stored in the result descriptor under 'NErr' and 'MErr' instead of being returned, so the
// outer call still succeeds and its caller can inspect them.
SPErr DoIt(PSActionsPlugInMessage* m)
{
    SPBasicSuite* basic = m->d.basic;
    auto* d = probe::Acquire<PSActionDescriptorSuite5>(basic, kPSActionDescriptorSuite, 5);
    auto* control = probe::Acquire<PSActionControlSuite6>(basic, kPSActionControlSuite, 6);
    if (!d || !control)
        return psapi::kErrParm;
    auto* state = static_cast<State*>(m->d.globals);
    ++state->doIts;
    PIActionDescriptor in = m->actionParameters->descriptor;
    PIActionDescriptor out = nullptr;
    d->Make(&out);
    d->PutInteger(out, FourCC("Cnt "), state->doIts);
    d->PutInteger(out, FourCC("Play"), m->actionParameters->playInfo);
    uint8_t has = 0;
    // The incoming descriptor may be null. HasKey's return value is only its error code; whether
    // the key exists arrives in 'has', so both are tested.
    if (in && d->HasKey(in, FourCC("Nest"), &has) == 0 && has) {
        // Play another plug-in's event by its unique string, passing addresses.
        char unique[256] = {};
        d->GetString(in, FourCC("Nest"), unique, sizeof unique);
        DescriptorTypeID event = 0;
        control->StringIDToTypeID(unique, &event);
        // Both variables live in this block and the other plug-in writes to them by address, so
        // its writes must be done before Play returns. With the probe filter's 'Addr' command they
        // come back as 42 and -7.
        int64_t value = 0;
        int64_t count = 0;
        PIActionDescriptor request = nullptr;
        d->Make(&request);
        d->PutEnumerated(request, FourCC("Cmd "), FourCC("TCmd"), FourCC("Addr"));
        // The double carries the pointer's bits, not its numeric value, so it must reach the
        // receiver unchanged and be decoded with BitsToAddress.
        d->PutFloat(request, FourCC("Pntr"), probe::AddressToBits(&value));
        d->PutFloat(request, FourCC("Cont"), probe::AddressToBits(&count));
        PIActionDescriptor answer = nullptr;
        const SPErr err = control->Play(&answer, event, request, psapi::kDialogSilent);
        d->PutInteger(out, FourCC("NErr"), err);
        DescriptorEnumTypeID type = 0;
        DescriptorEnumID rslt = 0;
        // The played event may leave no answer, so 'Rslt' is copied only when there is one. The
        // two numbers below are stored either way and stay 0 if nothing was written.
        if (answer && d->GetEnumerated(answer, FourCC("Rslt"), &type, &rslt) == 0)
            d->PutEnumerated(out, FourCC("Rslt"), type, rslt);
        d->PutInteger64(out, FourCC("Valu"), value);
        d->PutInteger64(out, FourCC("Cont"), count);
        if (answer)
            d->Free(answer);
        d->Free(request);
    }
    if (in && d->HasKey(in, FourCC("Make"), &has) == 0 && has) {
        // Result documents ('MkCt' of them, one unless it says), left open in the host.
        char title[64] = {};
        d->GetString(in, FourCC("Make"), title, sizeof title);
        int32_t count = 1;
        // Without 'MkCt' the count stays 1. A zero or negative count skips the loop, so no
        // document is made and 'MErr' is not set.
        if (d->HasKey(in, FourCC("MkCt"), &has) == 0 && has)
            d->GetInteger(in, FourCC("MkCt"), &count);
        for (int32_t k = 0; k < count; ++k) {
            PIActionDescriptor doc = nullptr, event = nullptr, answer = nullptr;
            d->Make(&doc);
            d->Make(&event);
            // The width grows with the index so the documents can be told apart: a count of 3
            // gives widths of 36, 37 and 38 pixels, all 18 high.
            d->PutUnitFloat(doc, FourCC("Wdth"), FourCC("#Pxl"), 36.0 + k);
            d->PutUnitFloat(doc, FourCC("Hght"), FourCC("#Pxl"), 18.0);
            d->PutUnitFloat(doc, FourCC("Rslt"), FourCC("#Nne"), 72.0);
            d->PutString(doc, FourCC("Nm  "), title);
            d->PutObject(event, FourCC("Nw  "), FourCC("Dcmn"), doc);
            d->PutInteger(out, FourCC("MErr"),
                          control->Play(&answer, FourCC("Mk  "), event, psapi::kDialogDontDisplay));
            if (answer)
                d->Free(answer);
            d->Free(event);
            d->Free(doc);
        }
    }
    // The parameters to record replace the host's descriptor; the host owns both.
    m->actionParameters->descriptor = out;
    basic->ReleaseSuite(kPSActionDescriptorSuite, 5);
    basic->ReleaseSuite(kPSActionControlSuite, 6);
    return psapi::kNoErr;
}

} // namespace

TVRK_PLUGIN_EXPORT const char* TvrkProbeCalls()
{
    return g_calls.c_str();
}

TVRK_PLUGIN_EXPORT SPErr AutoPluginMain(const char* caller, const char* selector, void* message)
{
    auto* m = static_cast<PSActionsPlugInMessage*>(message);
    const std::string c = caller, s = selector;
    // Recorded before dispatch, so selectors that are refused below show up as well.
    g_calls += s + ";";
    if (c == kSPAccessCaller && s == kSPAccessReloadSelector) {
        // A repeated reload keeps the existing state and its count.
        if (!m->d.globals)
            m->d.globals = new State();
        return psapi::kNoErr;
    }
    if (c == kSPAccessCaller && s == kSPAccessUnloadSelector) {
        delete static_cast<State*>(m->d.globals);
        // Clearing the slot makes a later "Do It" fail instead of using deleted state, and lets
        // the next reload start again from zero.
        m->d.globals = nullptr;
        return psapi::kNoErr;
    }
    if (c == kPSPhotoshopCaller && s == kPSDoIt)
        return m->d.globals ? DoIt(m) : psapi::kErrPARM;
    return psapi::kErrBadMessage;
}
