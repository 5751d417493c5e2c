// TIFF files come from anywhere: reading one through libtiff must answer any bytes with
// a document, a FileFormatError or a NotSupportedError. The reader takes a path, so the
// bytes are handed over as an anonymous in-memory file.
#include "platform/base/FileFormatError.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/TiffReader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <new>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!tvrk::host::TiffReader::Sniff(data, size))
        return 0;
    const int fd = memfd_create("tiff-fuzz", 0);
    if (fd < 0)
        return 0;
    size_t written = 0;
    while (written < size) {
        const ssize_t n = write(fd, data + written, size - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    if (written == size) {
        try {
            (void)tvrk::host::TiffReader::Read("/proc/self/fd/" + std::to_string(fd));
        } catch (const tvrk::base::FileFormatError&) {
        } catch (const tvrk::host::NotSupportedError&) {
        } catch (const std::bad_alloc&) {
        }
    }
    close(fd);
    return 0;
}
