// The strip records come from the caller: any bytes make a document size, four records
// (each damaged or not as the input says: version, depth, row and plane bytes, planes,
// bounds, a missing block) and their pixels. Every pixel block is as large as any
// record that passes the checks may ask for, so a read past it is the detector's fault.
#include "platform/repeatdetect/jovRepeatDetect.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 7 || size > (1u << 16))
        return 0;
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const int planes = 1 + data[2] % 4;
    const uint8_t* damage = data + 3;
    const uint8_t* samples = data + 7;
    const size_t sampleCount = size - 7;
    const int bounds[4][4] = {
        {0, 0, height, 1}, {0, 0, 1, width}, {0, width - 1, height, width}, {height - 1, 0, height, width}};
    const size_t blockSize = size_t{56} * static_cast<size_t>(width) * static_cast<size_t>(height);
    std::vector<std::vector<uint8_t>> blocks(4, std::vector<uint8_t>(blockSize));
    jovRappEdgeStrip strips[4] = {};
    // The samples run through the strips in order (left, top, right, bottom; each plane by
    // plane), and round again when the input ends.
    size_t cursor = 0;
    for (int s = 0; s < 4; ++s) {
        const size_t used =
            size_t(planes) * size_t(bounds[s][2] - bounds[s][0]) * size_t(bounds[s][3] - bounds[s][1]);
        for (size_t i = 0; i < blockSize; ++i)
            blocks[s][i] = sampleCount > 0 ? samples[(cursor + i) % sampleCount] : 0;
        cursor += used;
        jovRappEdgeStrip& r = strips[s];
        const uint8_t d = damage[s];
        r.version = d & 0x01 ? 2 : 3;
        r.top = bounds[s][0];
        r.left = bounds[s][1];
        r.bottom = bounds[s][2] + (d & 0x40 ? 1 : 0);
        r.right = bounds[s][3];
        r.firstPlane = 0;
        r.lastPlane = static_cast<int16_t>(d & 0x10 ? d % 64 : planes - 1);
        r.columnBytes = 1;
        r.rowBytes = r.right - r.left + (d & 0x04 ? 1 : 0);
        r.planeBytes = (r.bottom - r.top) * (r.right - r.left) * (d & 0x08 ? 2 : 1);
        r.depth = d & 0x02 ? 16 : 8;
        r.pixels = d & 0x20 ? nullptr : blocks[s].data();
    }
    uint8_t repeat[520];
    std::memset(repeat, 0xEE, sizeof repeat);
    double confidence = -1;
    const int status = jovRapp_RapportDetection(&strips[0], &strips[1], &strips[2], &strips[3], repeat, width,
                                                height, 300000, &confidence);
    if (status == JOVRAPP_DETECT_FOUND && !(confidence > 0 && confidence <= 1.0))
        __builtin_trap();
    if (status != JOVRAPP_DETECT_FOUND && (confidence != 0 || repeat[0] != 0xEE))
        __builtin_trap();
    if (repeat[12] != 0xEE)
        __builtin_trap();
    return 0;
}
