#pragma once
// Any bytes as a file opened through a format module's read selectors: the bytes go to
// a memory file the host opens as the data fork, so the module reads them the way it
// reads a file on disk. A refusal of any kind is fine; a crash, a read past a buffer or
// a document that does not match its description is not. One host and one load of the
// module serve every input.

#include "platform/host/Host.h"
#include "platform/host/modules/FormatCall.h"
#include "platform/host/modules/PluginHost.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <string>

namespace tvrk::fuzz {

inline void ReadThroughModule(const char* modulePath, const uint8_t* data, size_t size)
{
    static host::Host* s_host = new host::Host;
    static host::PluginModule* s_module = [modulePath]() -> host::PluginModule* {
        if (!s_host->Modules().LoadModule(modulePath))
            std::abort();
        return s_host->Modules().Modules().back().get();
    }();
    const int fd = ::memfd_create("format-fuzz", MFD_CLOEXEC);
    if (fd < 0)
        std::abort();
    for (size_t done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0)
            std::abort();
        done += size_t(n);
    }
    try {
        const auto doc = host::FormatCall::Read(*s_host, *s_module, "/proc/self/fd/" + std::to_string(fd));
        if (doc->Width() < 1 || doc->Height() < 1 || doc->Channels().empty())
            std::abort();
    } catch (const std::exception&) {
    }
    ::close(fd);
}

} // namespace tvrk::fuzz
