// A format module reads the file the host opened through the shell's transfers, with
// counts taken from the file's own headers: whatever the counts and the bytes, a read
// must give exactly the bytes at its position or fail with -19, a failure must stop
// every later transfer, and nothing may be read past the buffer asked for.
// The first byte gives the number of steps, each a 16-bit count (little-endian; a
// count with its top bit set is a seek to the count's low bits); the rest is the file.
#include "framework/formatshell/FormatServices.h"
#include "framework/formatshell/FormatWXMain.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct MemoryFile
{
    int fd = ::memfd_create("tvrk-format-read-fuzz", MFD_CLOEXEC);
    ~MemoryFile()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// The shell's services are linked without a module's toolkit half: the transfers never
// alert, so an alert is a fault of its own.
void ShowFormatAlert(const std::string&)
{
    std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 16))
        return 0;
    const size_t steps = data[0] % 9;
    if (size < 1 + 2 * steps)
        return 0;
    const uint8_t* plan = data + 1;
    const uint8_t* content = plan + 2 * steps;
    const size_t length = size - 1 - 2 * steps;

    MemoryFile file;
    if (file.fd < 0 || ::write(file.fd, content, length) != ssize_t(length) ||
        ::lseek(file.fd, 0, SEEK_SET) != 0)
        return 0;

    FormatRecord record{};
    record.dataFork = file.fd;
    int16_t result = 0;
    FormatShellGlobals globals{};
    globals.result = &result;
    globals.record = &record;

    size_t at = 0;
    bool failed = false;
    for (size_t s = 0; s < steps; ++s) {
        const uint16_t word = uint16_t(plan[2 * s] | (plan[2 * s + 1] << 8));
        if (word & 0x8000u) {
            const int32_t offset = word & 0x7fff;
            SeekFile(&globals, offset);
            if (!failed && result == 0)
                at = size_t(offset);
        } else {
            const int32_t count = int32_t(word);
            // A buffer of exactly the bytes asked for, so that a write past it is seen.
            std::vector<uint8_t> buffer(static_cast<size_t>(count));
            ReadFileBytes(&globals, count, buffer.empty() ? nullptr : buffer.data());
            if (failed) {
                if (result == 0)
                    std::abort(); // a failure was forgotten
                continue;
            }
            const bool fits = count == 0 || at + size_t(count) <= length;
            if (fits != (result == 0))
                std::abort(); // a read answered other than the bytes left allow
            if (fits) {
                if (count > 0 && std::memcmp(buffer.data(), content + at, size_t(count)) != 0)
                    std::abort(); // the bytes read are not the file's
                at += size_t(count);
            } else if (result != kFormatReadError) {
                std::abort();
            }
        }
        failed = result != 0;
    }
    return 0;
}
