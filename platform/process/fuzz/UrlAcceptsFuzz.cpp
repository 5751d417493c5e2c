// Web addresses come from settings files and server replies: the check must answer
// any bytes, and what it accepts must be an http(s) address without a blank or a
// control character, so that it reaches the opener as one harmless argument.
#include "platform/process/UrlLauncher.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!process::UrlLauncher::Accepts(text))
        return 0;
    if (text.size() < 4 || (text[0] | 0x20) != 'h' || (text[1] | 0x20) != 't' || (text[2] | 0x20) != 't' ||
        (text[3] | 0x20) != 'p')
        std::abort();
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) == 0x7F)
            std::abort();
    return 0;
}
