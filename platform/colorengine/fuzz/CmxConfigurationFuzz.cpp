// Configuration and variables files of colour-engine transforms come from users: reading
// one must answer any bytes with a configuration or a CmxConfigurationError.
#include "platform/colorengine/CmxConfiguration.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        const auto entries = tvrk::colorengine::CmxConfiguration::ParseEntries(text, "fuzz");
        (void)tvrk::colorengine::CmxConfiguration::FromEntries(entries, "/cfg", "fuzz");
    } catch (const tvrk::colorengine::CmxConfigurationError&) {
    }
    return 0;
}
