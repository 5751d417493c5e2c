// The action-control suite: plays events, reads objects, converts string IDs, runs
// history suspensions and keeps notifiers.
#include "platform/base/Utf.h"
#include "platform/host/events/ObjectRef.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"
#include "platform/psapi/ZString.h"

#include <cstring>

namespace tvrk::host::suites {

namespace {

// The result pointer is optional. It is cleared before any work, so an early exit leaves null
// rather than an old value. Whatever the host answered passes to the caller through release(),
// even along with an error code; without a result pointer it is freed here.
SPErr Play(PIActionDescriptor* result, DescriptorEventID event, PIActionDescriptor descriptor,
           int32_t dialogOptions)
{
    return Guarded([&]() -> SPErr {
        if (result)
            *result = nullptr;
        Host& host = CurrentHost();
        std::unique_ptr<psapi::ActionDescriptor> answer;
        const SPErr err = host.Play(event, descriptor, dialogOptions, &answer);
        if (result)
            *result = answer.release();
        return err;
    });
}

// Unlike in Play, the result pointer is required, since the descriptor is the whole purpose of the
// call. The caller owns what it receives.
SPErr Get(PIActionDescriptor* result, PIActionReference reference)
{
    return Guarded([&]() -> SPErr {
        if (!result || !reference)
            return psapi::kErrParm;
        *result = nullptr;
        std::unique_ptr<psapi::ActionDescriptor> answer;
        const SPErr err = CurrentHost().Get(*reference, &answer);
        *result = answer.release();
        return err;
    });
}

SPErr StringIDToTypeID(const char* stringID, DescriptorTypeID* typeID)
{
    return Guarded([&]() -> SPErr {
        if (!stringID || !typeID)
            return psapi::kErrParm;
        *typeID = CurrentHost().Strings().ToId(stringID);
        return psapi::kNoErr;
    });
}

SPErr TypeIDToStringID(DescriptorTypeID typeID, char* stringID, uint32_t stringLength)
{
    return Guarded([&]() -> SPErr {
        if (!stringID || stringLength == 0)
            return psapi::kErrParm;
        const auto text = CurrentHost().Strings().ToText(typeID);
        if (!text)
            return psapi::kPSParamErr;
        // The terminating zero counts: text of 5 characters needs a stringLength of 6. A shorter
        // buffer is refused and left unwritten, so the caller never gets cut text.
        if (text->size() + 1 > stringLength)
            return psapi::kErrPARM;
        std::memcpy(stringID, text->c_str(), text->size() + 1);
        return psapi::kNoErr;
    });
}

SPErr SuspendHistory(PIActionReference reference, SPErr (*callback)(void*), void* parameter, ASZString name)
{
    return Guarded([&]() -> SPErr {
        if (!reference || !callback)
            return psapi::kErrParm;
        Host& host = CurrentHost();
        const ObjectRef r = ObjectRefResolver::Resolve(host, *reference);
        // Only a reference to a whole document will do; one that names a property of a document is
        // refused as the wrong type. This test precedes the next one, so a missing document has
        // its own error code.
        if (r.kind != ObjectRef::Kind::Document || r.property != 0)
            return psapi::kPSWrongTypeErr;
        if (r.missing || !r.doc)
            return psapi::kPSIndexRangeErr;
        // A null name is allowed and becomes an empty one.
        const std::string text = name ? base::Utf::Utf16ToUtf8(name->Text()) : std::string();
        // The callback runs inside the host's call, and its answer is returned to the host there.
        return host.SuspendHistory(r.doc->doc->Id(), text, [&] { return callback(parameter); });
    });
}

SPErr AddNotify(SPPlugin* plugin, DescriptorEventID event, Notifier notifier, void* data)
{
    return Guarded([&]() -> SPErr { return CurrentHost().AddNotify(plugin, event, notifier, data); });
}

SPErr RemoveNotify(SPPlugin* plugin, DescriptorEventID event)
{
    return Guarded([&]() -> SPErr { return CurrentHost().RemoveNotify(plugin, event); });
}

// The initialisers are positional, so their order must follow the members of
// PSActionControlSuite6.
const PSActionControlSuite6 kSuite = {Play,           Get,       StringIDToTypeID, TypeIDToStringID,
                                      SuspendHistory, AddNotify, RemoveNotify};

} // namespace

// The table is static and constant, so the pointer stays valid for the whole run and the caller
// must not free it.
const PSActionControlSuite6* GetActionControlSuite()
{
    return &kSuite;
}

} // namespace tvrk::host::suites
