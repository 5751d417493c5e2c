// A plug-in's terminology text is read whole or not at all: any bytes give a terminology
// (perhaps empty) whose checks of a descriptor end without a fault.
#include "platform/host/tvrk/PluginTerminology.h"
#include "platform/psapi/PSCodes.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tvrk::host::cli::PluginTerminology;
    if (size > PluginTerminology::kMostBytes)
        return 0;
    const PluginTerminology t =
        PluginTerminology::Read(std::string(reinterpret_cast<const char*>(data), size));
    psapi::ActionDescriptor d;
    psapi::ActionValue v;
    v.type = psapi::kTypeEnumerated;
    v.code = 0x74476E4D;                      // 'tGnM'
    v.enumValue = 0x4D58797A;                 // 'MXyz'
    d.Put(0x6B476E4D, v);                     // 'kGnM'
    (void)t.Check(0x5476726B, 0x4B6C6472, d); // 'Tvrk' 'Kldr'
    return 0;
}
