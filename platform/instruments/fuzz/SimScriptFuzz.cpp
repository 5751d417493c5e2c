// A user's script for a simulated instrument is outside input: any text is read into
// readings, each of which must be a failure or whole samples of finite numbers.

#include "platform/instruments/SimScript.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const tvrk::instruments::SimReading& reading : tvrk::instruments::ParseSimScript(text)) {
        if (reading.fail)
            continue;
        if (reading.values.empty() || reading.values.size() % 3 != 0)
            std::abort();
        for (double value : reading.values)
            if (!std::isfinite(value))
                std::abort();
    }
    return 0;
}
