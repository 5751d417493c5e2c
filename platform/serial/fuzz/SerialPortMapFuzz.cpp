// TVRK_SERIAL_PORTS is outside input: any text (up to its first NUL, as the environment
// holds it) maps the port names to absolute device paths free of control characters, or
// leaves the defaults.

#include "platform/serial/SerialPort.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string map(reinterpret_cast<const char*>(data), size);
    ::setenv("TVRK_SERIAL_PORTS", map.c_str(), 1);
    for (const char* name : {"COM1", "COM2", "COM3", "COM4", "COM5", ""}) {
        const std::string path = tvrk::serial::PortPath(name);
        if (path.empty())
            continue;
        if (path.front() != '/')
            std::abort();
        for (unsigned char c : path)
            if (c < 0x20 || c == 0x7f)
                std::abort();
    }
    ::unsetenv("TVRK_SERIAL_PORTS");
    return 0;
}
