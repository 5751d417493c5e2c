// A preset file is written by the user, an earlier version or another program: any bytes
// must load as a preset (long or short form) or fail with a result, and a loaded preset
// writes itself back and loads again.
#include "plugins/colorations/core/NColorationSettings.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > NColorationSettings::kMaxFileBytes)
        return 0;
    NColorationSettings preset;
    if (preset.LoadText(data, static_cast<uint32_t>(size), nullptr, nullptr, 0) != 0)
        return 0;
    (void)preset.ChecksumOfContent();
    const NXML xml = preset.GetXML();
    NColorationSettings again;
    if (again.SetXML(xml) != 0)
        std::abort();
    return 0;
}
