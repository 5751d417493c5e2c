// Pictures named in layouts and colorations are files from users' disks: any bytes read
// by the layouts' image-file reader give an offscreen or a code, never a fault.
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/vips/JovVImage.h"
#include "platform/vips/tests/VipsTestSupport.h"
#include "plugins/colorations/core/CVipsRWNOffscreenPtr.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string path = tvrk::test::WriteScratchImageOfAtMost(data, size, int64_t(1) << 20);
    if (path.empty())
        return 0;
    static CVipsRWNOffscreenPtr reader;
    NOffscreen* offscreens[32] = {};
    int32_t horizontal = 0, vertical = 0;
    if (reader.Read(NPath(path), offscreens, &horizontal, &vertical) == 0)
        delete offscreens[0];
    return 0;
}
