// The simulated SpectroPad library reads the target-definition file it is handed: any
// bytes at that path are loaded, and a load that succeeds is run as a job.

#include "platform/base/PrivateTemp.h"
#include "platform/instruments/SpectroPadLibrary.h"
#include "platform/instruments/SpectroPadSimControl.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// One folder for the run, removed when the program ends.
struct Folder
{
    std::string path = tvrk::base::PrivateTemp::MakeUniqueFolder("speclib-fuzz-");
    ~Folder() { tvrk::base::PrivateTemp::RemoveTree(path); }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    // The library reads no more than 64 KiB of a target; a little more tries its bound.
    if (size > (1u << 17))
        return 0;
    const std::string name = "target.tdef";
    tvrk::base::PrivateTemp::RemoveTree(folder.path + "/" + name);
    const int fd = tvrk::base::PrivateTemp::CreateFile(folder.path, name);
    const bool written = ::write(fd, data, size) == static_cast<ssize_t>(size);
    ::close(fd);
    if (!written)
        return 0;
    jovSPSim_Reset();
    Speclib_SetWorkingFolder(folder.path.c_str());
    Speclib_Open(0, 0);
    static SpeclibJob job;
    if (Speclib_LoadTarget(&job, name.c_str()) != 0 && Speclib_RunJob(&job, 0) != 0) {
        // Every patch the job names has its record.
        for (int32_t i = 0; i < job.patchCount; ++i)
            if (job.results == nullptr || job.results[static_cast<size_t>(i) * SPECLIB_RESULT_DOUBLES] != 0.0)
                std::abort();
    }
    Speclib_ReleaseJob(&job);
    return 0;
}
