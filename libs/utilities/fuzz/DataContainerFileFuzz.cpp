// A container file comes from a previous run, or from whoever wrote into the
// preference folder: any bytes read back must give a container or an error, never a
// read past the file; what was read writes back to a file that reads the same.
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/PrivateTemp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

// The run's folder, removed when the run ends.
struct RunFolder
{
    std::string path = tvrk::base::PrivateTemp::MakeUniqueFolder("containerfile-fuzz-");
    ~RunFolder() { tvrk::base::PrivateTemp::RemoveTree(path); }
};

const std::string& Folder()
{
    static const RunFolder folder;
    return folder.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string path = Folder() + "/input.prf";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    CNewDataController controller;
    CDataContainer container(&controller);
    if (container.ReadFromFile(path) != 0)
        return 0;
    const std::string again = Folder() + "/again.prf";
    if (container.WriteToFile(again) != 0)
        std::abort();
    CDataContainer back(&controller);
    if (back.ReadFromFile(again) != 0 || !back.IsEqual(container))
        std::abort();
    return 0;
}
