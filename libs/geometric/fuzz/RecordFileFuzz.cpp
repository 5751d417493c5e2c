// Record files and the lookup-table curve files read through them come from
// users: any bytes must be walked, searched and loaded without reading past the
// file or allocating what it cannot hold.
#include "libs/geometric/NCurveLUT.h"
#include "libs/geometric/TSerializer.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The file each input is written to, removed when the run ends.
struct ScratchFile
{
    std::string path;
    ScratchFile()
    {
        char name[] = "/tmp/tvrk-recordfuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) {
            close(fd);
            path = name;
        }
    }
    ~ScratchFile()
    {
        if (!path.empty())
            unlink(path.c_str());
    }
};

const std::string& ScratchPath()
{
    static const ScratchFile file;
    return file.path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::string& path = ScratchPath();
    if (path.empty())
        return 0;
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // Every record of the file, at any level.
    if (TSerializer* serializer = OpenRecordFile(path, false)) {
        int16_t values[4];
        if (serializer->ReadHeader(&values[0], &values[1], &values[2], &values[3]) == 0) {
            TRecordHeader header;
            void* buffer = nullptr;
            uint32_t length = 0;
            for (int i = 0; i < 10000 && serializer->ReadAnyRecord(&header, &buffer, &length, -1) == 0; ++i) {
                std::free(buffer);
                buffer = nullptr;
            }
            std::free(buffer);
        }
        CloseRecordFile(serializer);
    }
    for (uint32_t id : {2u, 19u, 1000u}) {
        uint32_t length = 0;
        std::free(LoadRecordFromFile(path, id, &length));
    }
    (void)IsRecordFile(path, -1);

    NCurveLUT map;
    if (map.LoadFromFile(path) == 0) {
        static std::vector<int32_t> table(65536);
        for (int c = 0; c < map.Count() && c < 20; ++c) {
            map.Raster8(table.data(), c);
            map.Raster16(table.data(), c);
            NCurvePoints points;
            map.GetPoints(c, points);
            (void)map.GetCurveName(c);
        }
    }
    return 0;
}
