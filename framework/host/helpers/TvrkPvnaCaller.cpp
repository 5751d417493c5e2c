/*
 * Sends one command to the panel event center, carrying just the values the caller gave. A flag
 * shared by the calls of this module refuses a nested call with kPSBusyErr before any request is
 * made.
 */
#include "framework/host/helpers/TvrkPvnaCaller.h"

#include "framework/host/helpers/HelperCallGuard.h"
#include "framework/host/helpers/HelperRequest.h"

namespace {

// Set while a panel-event-center call of this module runs.
bool g_panelCallRunning = false;

} // namespace

int32_t TvrkPvnaCaller::CallPevanta(DescriptorEnumID command, const char* type, int32_t scope,
                                    const char* applicationId, const char* extensionId, const char* data,
                                    HelperAlert alert)
{
    HelperCallGuard guard(g_panelCallRunning);
    if (!guard.Entered())
        return psapi::kPSBusyErr;
    HelperRequest request(command);
    if (type)
        request.PutString(FourCC("Type"), type);
    // -1 stands for no scope; 0 is a real value and is sent.
    if (scope != -1)
        request.PutInteger(FourCC("Scpe"), scope);
    if (applicationId)
        request.PutString(FourCC("ApId"), applicationId);
    if (extensionId)
        request.PutString(FourCC("ExId"), extensionId);
    // Null leaves the key out, whereas an empty text is still put.
    if (data)
        request.PutString(FourCC("Data"), data);
    return request.Play(kUniqueString, kHelperName, alert, HelperAnswer::ResultOnly);
}
