// Job files and job packages arrive in the hot folder from anywhere: reading the
// script of one must answer any bytes with a script or a JobOpenError, as an XML job
// and as a zipped package alike.
#include "platform/ripengine/JobScript.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace {

struct Folder
{
    std::filesystem::path path;
    Folder()
    {
        char pattern[] = "/tmp/tvrk-rip-job-XXXXXX";
        path = mkdtemp(pattern);
    }
    ~Folder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
};

void Read(const std::string& path, const uint8_t* data, size_t size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        (void)standin::ReadJobScript(path);
    } catch (const standin::JobOpenError&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Folder folder;
    // A zip begins with "PK": such bytes are tried as a package, all as a job file.
    if (size >= 2 && data[0] == 'P' && data[1] == 'K')
        Read((folder.path / "job.xjb").string(), data, size);
    Read((folder.path / "job.xml").string(), data, size);
    return 0;
}
