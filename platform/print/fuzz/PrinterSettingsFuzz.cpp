// The default printer's settings file is outside input: whatever bytes it holds are read
// whole when there are 1 to 64 KiB of them, and refused otherwise, never read in part.

#include "platform/base/PrivateTemp.h"
#include "platform/print/DefaultPrinter.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// One folder for the run, removed when the program ends.
struct Folder
{
    std::string path = tvrk::base::PrivateTemp::MakeUniqueFolder("printer-settings-fuzz-");
    ~Folder() { tvrk::base::PrivateTemp::RemoveTree(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    if (size > tvrk::print::DefaultPrinter::kMaxSettings + 16)
        return 0;
    const std::string name = "settings.bin";
    const std::string path = folder.path + "/" + name;
    tvrk::base::PrivateTemp::RemoveTree(path);
    const int fd = tvrk::base::PrivateTemp::CreateFile(folder.path, name);
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (!written)
        return 0;
    const std::vector<uint8_t> untouched = {7};
    std::vector<uint8_t> settings = untouched;
    std::ostringstream err;
    const bool read = tvrk::print::DefaultPrinter::ReadSettingsFile(path, settings, err);
    const bool fits = size > 0 && size <= tvrk::print::DefaultPrinter::kMaxSettings;
    if (read != fits)
        std::abort();
    if (read ? settings != std::vector<uint8_t>(data, data + size)
             : settings != untouched || err.str().empty())
        std::abort();
    return 0;
}
