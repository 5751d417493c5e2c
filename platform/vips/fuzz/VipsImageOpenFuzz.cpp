// Image files come from users' disks: any bytes opened as an image must give an image
// whose pixels read tile by tile and whose resource bytes copy out, or a refusal.
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& ScratchFile()
{
    static const std::string path = [] {
        jov_vips_init_world(64u << 20, 50);
        char name[] = "/tmp/jovvips-fuzz-XXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0)
            close(fd);
        return std::string(name);
    }();
    static const bool removed = [] {
        std::atexit([] { std::remove(path.c_str()); });
        return true;
    }();
    (void)removed;
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = ScratchFile();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    try {
        JovVImage image(path.c_str(), "r");
        if (JovRsrcCtrl* handle = jov_RsrcCtrl_Init(image.image())) {
            size_t bytes = 0;
            const void* block = nullptr;
            jov_RsrcCtrl_GetRsrcData(handle, &bytes, &block);
            jov_RsrcCtrl_Dispose(handle);
        }
        // Huge declared sizes are refused before decoding, as a caller that cannot hold
        // them would; the rest is read in 64 x 64 tiles.
        const int64_t pixels = int64_t(image.Xsize()) * image.Ysize();
        if (pixels > (int64_t(1) << 22))
            return 0;
        _VipsRegion* region = jov_region_create(image.image());
        if (region == nullptr)
            return 0;
        unsigned sum = 0;
        for (int top = 0; top < image.Ysize(); top += 64)
            for (int left = 0; left < image.Xsize(); left += 64) {
                const JovRect tile{left, top, std::min(64, image.Xsize() - left),
                                   std::min(64, image.Ysize() - top)};
                JovRegionView view{};
                if (jov_region_prepare(region, &tile, &view) != 0)
                    continue;
                for (int y = 0; y < tile.height; ++y)
                    sum += view.data[size_t(y) * view.bytesPerLine];
            }
        jov_region_free(region);
        (void)sum;
    } catch (const JovVipsError&) {
    }
    return 0;
}
