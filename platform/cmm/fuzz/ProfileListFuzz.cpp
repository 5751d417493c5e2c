// Profile-list files are kept by the plug-ins in the user's settings and edited or copied
// by hand: loading one must answer any bytes with the list or a refusal, and a list that
// loaded must save a file that loads again and saves the same. Entries survive a save
// only while their file exists, so the seeds name /proc/self/exe, a file every process
// has. The profile folders are the empty ones of the test folders.
#include "platform/cmm/jovCMM.h"
#include "platform/cmm/tests/TestFolders.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

std::string Text(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path folder = cmmtest::TempRoot();
    const std::filesystem::path input = folder / "input.xml";
    const std::filesystem::path first = folder / "first.xml";
    const std::filesystem::path second = folder / "second.xml";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    if (jovCMM_LoadProfileListFromFile(input.c_str()) != 0)
        return 0;
    if (jovCMM_SaveProfileListToFile(first.c_str()) != 0)
        std::abort(); // a list that loaded cannot be saved
    if (jovCMM_LoadProfileListFromFile(first.c_str()) != 0)
        std::abort(); // the list saved a file it cannot load
    if (jovCMM_SaveProfileListToFile(second.c_str()) != 0 || Text(first) != Text(second))
        std::abort(); // read back, the list is another
    return 0;
}
