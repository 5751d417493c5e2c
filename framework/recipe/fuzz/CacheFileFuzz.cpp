// A colour cache file lies in a folder the user can write to: whatever it holds, the
// reader must take exactly the bytes its recipe expects or refuse the file, and a
// table it took must give only entries inside itself and save back to the same bytes.
// The first byte picks the size the recipe expects (the file's own, one off it, or a
// full table of some channels) and the channel count of the lookups; the rest is the
// file.
#include "framework/recipe/CChromuxCache.h"
#include "framework/recipe/CChromuxCacheContainer.h"
#include "libs/utilities/NException.h"

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

namespace {

struct Folder
{
    std::string path;
    Folder()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tvrk-cachefile-fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr)
            path = pattern;
    }
    ~Folder()
    {
        std::error_code ignored;
        if (!path.empty())
            std::filesystem::remove_all(path, ignored);
    }
};

bool WriteFile(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}

std::unique_ptr<CChromuxCache> Read(const std::string& path, uint64_t expected)
{
    try {
        return std::make_unique<CChromuxCache>(path, expected);
    } catch (const NException& e) {
        if (e.GetCode() != -1 && e.GetCode() != -108)
            std::abort(); // a refusal with a code nobody expects
        return nullptr;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    if (folder.path.empty() || size < 1 || size > (1u << 16))
        return 0;
    const uint8_t mode = data[0];
    const int32_t channels = 1 + (mode >> 4);
    data += 1;
    size -= 1;
    uint64_t expected = size;
    switch (mode & 3) {
    case 1:
        expected = size + 1;
        break;
    case 2:
        expected = size == 0 ? 0 : size - 1;
        break;
    case 3:
        expected = uint64_t(channels) * CChromuxCacheContainer::kEntries;
        break;
    }

    const std::string path = folder.path + "/table.cache";
    if (!WriteFile(path, data, size))
        return 0;
    std::unique_ptr<CChromuxCache> cache = Read(path, expected);
    std::filesystem::remove(path);
    if (!cache)
        return 0;
    if (cache->GetSize() != expected || expected != size || std::memcmp(cache->GetData(), data, size) != 0)
        std::abort(); // a table other than the file's bytes was taken

    const std::string saved = folder.path + "/saved.cache";
    if (!cache->Save(saved))
        std::abort();
    std::unique_ptr<CChromuxCache> again = Read(saved, expected);
    std::filesystem::remove(saved);
    if (!again || std::memcmp(again->GetData(), data, size) != 0)
        std::abort(); // the saved table does not read back

    CChromuxCacheContainer container;
    container.SetChannels(channels);
    container.SetCache(std::move(cache));
    const uint8_t* begin = container.GetCache()->GetData();
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const uint8_t* entry = container.GetEntry(data[i], data[i + 1], data[i + 2]);
        if (entry != nullptr && (entry < begin || entry + channels > begin + size))
            std::abort(); // an entry outside the table
    }
    return 0;
}
