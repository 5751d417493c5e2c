// Curves files handed to 'Crvs' come from users: any bytes read as a lookup table or a
// curves image, or as none, and a curve that reads maps every 8- and 16-bit value inside
// its range.
#include "platform/host/events/CurvesFile.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tvrk::host::CurvesFile;
    if (size > CurvesFile::kMaxBytes + 16)
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    for (const auto& curve : {CurvesFile::FromBytes(bytes), CurvesFile::FromCurvesImage(bytes)}) {
        if (!curve)
            continue;
        for (uint32_t v = 0; v <= 32768; v += 97)
            if (curve->Map16(uint16_t(v)) > 32768)
                __builtin_trap();
        for (uint32_t v = 0; v < 256; ++v)
            (void)curve->Map8(uint8_t(v));
    }
    return 0;
}
