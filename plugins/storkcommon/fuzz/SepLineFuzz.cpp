// Any bytes as the coded line of a SEP file against any line length: the first two
// bytes choose the length L (1..32767 pixels), the rest are code bytes. Decoding never
// writes past the line's R bytes; coding the result again and decoding that gives the
// same line.
#include "plugins/storkcommon/SepLines.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tvrk::stork;
    if (size < 2)
        return 0;
    const int32_t pixels = 1 + ((data[0] | data[1] << 8) & 0x7FFF) % 32767;
    const int32_t raw = SepLineBytes(pixels);
    const auto* code = data + 2;
    const auto count = int32_t(std::min<size_t>(size - 2, size_t(raw) * 8));
    std::vector<uint8_t> line(static_cast<size_t>(raw));
    DecodeSepLine(code, count, line.data(), raw);
    std::vector<uint8_t> again(size_t(raw) * 8);
    const int32_t n = EncodeSepLine(line.data(), raw, again.data());
    if (n < 1 || n > raw * 8)
        std::abort();
    std::vector<uint8_t> back(static_cast<size_t>(raw));
    DecodeSepLine(again.data(), n, back.data(), raw);
    if (back != line)
        std::abort();
    std::vector<uint8_t> reversed(static_cast<size_t>(raw)), twice(static_cast<size_t>(raw));
    ReverseLinePixels(line.data(), reversed.data(), pixels);
    ReverseLinePixels(reversed.data(), twice.data(), pixels);
    // The padding bits are dropped by the reversal; the pixels come back.
    for (int32_t k = 0; k < pixels; ++k)
        if (((twice[size_t(k) >> 3] ^ line[size_t(k) >> 3]) & (0x80 >> (k & 7))) != 0)
            std::abort();
    return 0;
}
