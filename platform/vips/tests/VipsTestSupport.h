#pragma once
// Shared by the tests and fuzz targets that read images through jovVips: every sample of
// an image in row order, and one scratch file per process for bytes to be opened as an
// image file (removed at exit).
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace tvrk::test {

inline std::vector<unsigned char> VipsSamples(const JovVImage& image)
{
    std::vector<unsigned char> out;
    _VipsRegion* region = jov_region_create(image.image());
    JovRegionView view{};
    const JovRect all{0, 0, image.Xsize(), image.Ysize()};
    if (region == nullptr || jov_region_prepare(region, &all, &view) != 0) {
        jov_region_free(region);
        return out;
    }
    for (int y = 0; y < image.Ysize(); ++y) {
        const unsigned char* line = view.data + size_t(y) * view.bytesPerLine;
        out.insert(out.end(), line, line + size_t(image.Xsize()) * view.bytesPerPixel);
    }
    jov_region_free(region);
    return out;
}

// Starts the image world once and writes the bytes into the process's scratch file;
// its path, or an empty text when the file cannot be written.
inline std::string WriteScratchImage(const unsigned char* data, size_t size)
{
    static const std::string path = [] {
        jov_vips_init_world(64u << 20, 50);
        char name[] = "/tmp/jovvips-scratch-XXXXXX";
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
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return {};
    const bool written = std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written ? path : std::string();
}

// The scratch file of the bytes when libvips opens them as an image of at most maxPixels
// pixels, else an empty text: huge declared sizes would only measure the machine's memory.
inline std::string WriteScratchImageOfAtMost(const unsigned char* data, size_t size, int64_t maxPixels)
{
    const std::string path = WriteScratchImage(data, size);
    if (path.empty())
        return path;
    try {
        JovVImage probe(path.c_str(), "r");
        if (int64_t(probe.Xsize()) * probe.Ysize() > maxPixels)
            return {};
    } catch (const JovVipsError&) {
        return {};
    }
    return path;
}

} // namespace tvrk::test
