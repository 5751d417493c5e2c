// tvrk scripts come from whoever writes them: reading any text must give the checked
// steps or a Refusal, before any step runs, and every step read is of a known kind.
#include "platform/host/tvrk/TvrkScript.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    try {
        for (const tvrk::host::cli::ScriptStep& step :
             tvrk::host::cli::ReadScript(std::string(reinterpret_cast<const char*>(data), size))) {
            if (step.what.empty() || step.label.empty())
                std::abort();
            if (step.what == "new" &&
                !(step.width >= 1 && step.width <= 300000 && step.height >= 1 && step.height <= 300000))
                std::abort();
        }
    } catch (const tvrk::host::cli::Refusal&) {
    }
    return 0;
}
