// A storage folder's files are outside input: one file is loaded the way a folder walk
// loads it. The first byte picks the file's extension (xcm, XCL, or txt, which is
// skipped), the rest is its content. The file lands in exactly one of the lists, and
// every coloration read carries the file's path and the folder's location.
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "plugins/colorations/core/NColorationsLoadFromFolder.h"
#include "plugins/colorations/fuzz/FuzzFolder.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

const std::string& Folder()
{
    static const FuzzFolder folder("tvrk-folder-fuzz");
    return folder.Path();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    static const char* const kExtensions[] = {"xcm", "XCL", "txt"};
    const std::string path = Folder() + "/file." + kExtensions[data[0] % 3];
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    NColorations set;
    NColorationsLoadFromFolder loader(set, 2, true, "fuzz");
    loader.ReadFile(path);
    const size_t listed = loader.Loaded().size() + loader.Failed().size();
    if (listed != (data[0] % 3 == 2 ? 0u : 1u))
        std::abort();
    for (size_t i = 0; i < set.GetColorationCount(); ++i)
        if (set.GetColorationAt(int32_t(i))->GetPath().GetStdString() != path)
            std::abort();
    std::filesystem::remove(path);
    return 0;
}
