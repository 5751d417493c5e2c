// tvrk's command line comes from whoever runs it: reading any arguments must give
// options or a UsageError. The bytes are split at zero bytes into arguments.
#include "platform/host/tvrk/TvrkOptions.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<std::string> args(1);
    for (size_t i = 0; i < size && args.size() < 64; ++i) {
        if (data[i] == 0)
            args.emplace_back();
        else
            args.back().push_back(char(data[i]));
    }
    try {
        tvrk::host::cli::ParseCommandLine(args);
    } catch (const tvrk::host::cli::UsageError&) {
    }
    return 0;
}
