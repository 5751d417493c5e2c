// A plug-in's strings file is read line by line into its string table: any bytes must
// give a table or an answer, and every stored entry has a key and a text.
#include "libs/adm/ADMPluginFiles.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

// A plug-in file "<folder>/fuzz.8bf" whose strings file is "<folder>/fuzz.pkg/module.strings".
struct Package
{
    std::filesystem::path folder;
    SPPlatformFileSpecification spec{};

    Package()
    {
        char pattern[] = "/tmp/tvrk-module-strings-XXXXXX";
        folder = mkdtemp(pattern);
        std::filesystem::create_directory(folder / "fuzz.pkg");
        const std::string plugin = (folder / "fuzz.8bf").string();
        std::strncpy(spec.path, plugin.c_str(), sizeof spec.path - 1);
    }
    ~Package()
    {
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Package package;
    ADMStringTable table;
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        (void)ParseModuleStringsLine(
            text.substr(start, end == std::string::npos ? std::string::npos : end - start), table);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    FILE* file = std::fopen(BuildModuleStringsPath(package.spec).c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    ADMStringTable loaded;
    const int status = LoadModuleStrings(package.spec, loaded);
    if ((status == 0) == loaded.empty())
        std::abort();
    for (const auto& [key, value] : loaded)
        if (key.empty() || value.empty())
            std::abort();
    return 0;
}
