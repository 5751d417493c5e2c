#pragma once
// Tells the panel event center (Pevanta, found by "TvrkPevanta_UniqueString") to stop or
// start the panels' listening. A mix-in without data: the shell's application object
// derives from it and wraps every command run with its dialog in 'Stop' and 'Strt'.
// The request carries values only, no address.

#include "framework/host/helpers/HelperRequest.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class TvrkPvnaCaller
{
public:
    static constexpr const char* kUniqueString = "TvrkPevanta_UniqueString";
    static constexpr const char* kHelperName = "Pevanta";
    static constexpr DescriptorEnumID kStop = FourCC("Stop");
    static constexpr DescriptorEnumID kStart = FourCC("Strt");

    // 'Cmd ', then 'Type', 'Scpe', 'ApId', 'ExId' and 'Data', each only when given (a
    // text that is not null, a scope other than -1). Status as HelperRequest.h, with
    // the helper alert shown on failure unless alert says Never; -36 while another call
    // of this module runs.
    static int32_t CallPevanta(DescriptorEnumID command, const char* type, int32_t scope,
                               const char* applicationId, const char* extensionId, const char* data,
                               HelperAlert alert = HelperAlert::Always);
};
