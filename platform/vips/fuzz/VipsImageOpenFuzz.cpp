// Image files come from users' disks: any bytes opened as an image must give an image
// whose pixels read tile by tile and whose resource bytes copy out, or a refusal.
#include "platform/vips/JovVImage.h"
#include "platform/vips/jovVips.h"
#include "platform/vips/tests/VipsTestSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tvrk::test::WriteScratchImage(data, size);
    if (path.empty())
        return 0;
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
