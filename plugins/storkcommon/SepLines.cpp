/*
 * Mirrors packed one-bit lines and converts them to and from run-length codes. Mirroring uses a
 * table of bit-reversed bytes and then shifts away the padding. The encoder carries a run across
 * byte boundaries and takes whole bytes where it can, while the decoder clears its output and sets
 * just the runs of ones.
 */
#include "plugins/storkcommon/SepLines.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace tvrk::stork {

namespace {

// Each byte with its bits in the other order.
constexpr std::array<uint8_t, 256> kReversed = [] {
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        uint8_t r = 0;
        for (int b = 0; b < 8; ++b)
            if (v & (1 << b))
                r = uint8_t(r | (0x80 >> b));
        t[size_t(v)] = r;
    }
    return t;
}();

// Sets bits [from, to) (most significant first): the bytes between whole at once.
void SetBits(uint8_t* out, int64_t from, int64_t to)
{
    // Needs from < to, as the last bit is to - 1. Bits 5 to 18 give head 0x07 in byte 0, a full
    // byte 1 and tail 0xC0 in byte 2.
    int64_t first = from >> 3;
    const int64_t last = (to - 1) >> 3;
    const auto head = uint8_t(0xFF >> (from & 7));
    const auto tail = uint8_t(0xFF << (7 - ((to - 1) & 7)));
    if (first == last) {
        out[first] = uint8_t(out[first] | (head & tail));
        return;
    }
    out[first] = uint8_t(out[first] | head);
    ++first;
    if (last > first)
        std::memset(out + first, 0xFF, size_t(last - first));
    out[last] = uint8_t(out[last] | tail);
}

} // namespace

void ReverseLinePixels(const uint8_t* in, uint8_t* out, int32_t pixels)
{
    const int32_t bytes = SepLineBytes(pixels);
    if (bytes <= 0)
        return;
    // Reversed bytes put in's padding bits first: shift them out to the left.
    const int pad = (8 - pixels % 8) % 8;
    if (pad == 0) {
        for (int32_t i = 0; i < bytes; ++i)
            out[i] = kReversed[in[bytes - 1 - i]];
        return;
    }
    // With 10 pixels pad is 6: the reversed last byte holds six padding bits, then pixels 9 and 8.
    // Shifting left by 6 puts those two on top, and the top six bits of the next reversed byte,
    // pixels 7 to 2, fill the rest.
    for (int32_t i = 0; i < bytes; ++i) {
        const uint8_t here = kReversed[in[bytes - 1 - i]];
        const uint8_t next = i + 1 < bytes ? kReversed[in[bytes - 2 - i]] : 0;
        out[i] = uint8_t((here << pad) | (next >> (8 - pad)));
    }
}

int32_t EncodeSepLine(const uint8_t* in, int32_t rawBytes, uint8_t* out, int64_t* setBits)
{
    if (rawBytes <= 0)
        return 0;
    std::memset(out, 0, size_t(rawBytes));
    int32_t emitted = 0;
    // Starting with the first pixel's value lets that pixel extend the empty run, so no code with
    // count 0 is emitted.
    int value = in[0] >> 7;
    int count = 0;
    int64_t set = 0;
    for (int32_t i = 0; i < rawBytes; ++i) {
        const uint8_t byte = in[i];
        set += std::popcount(byte);
        // A whole byte of the current value extends the run at once.
        if (byte == (value ? 0xFF : 0x00) && count + 8 <= 127) {
            count += 8;
            continue;
        }
        // Bit by bit, a run can fill up to 127 and split inside a byte. Sixteen bytes of 0xFF
        // reach 120 after fifteen; the last adds 7, emits 0xFF and leaves one pixel, coded 0x81.
        for (int b = 7; b >= 0; --b) {
            const int bit = (byte >> b) & 1;
            if (bit == value && count <= 126) {
                ++count;
            } else {
                out[emitted++] = uint8_t((value << 7) | count);
                count = 1;
                value = bit;
            }
        }
    }
    out[emitted++] = uint8_t((value << 7) | count);
    if (setBits)
        *setBits += set;
    return emitted;
}

void DecodeSepLine(const uint8_t* code, int32_t count, uint8_t* out, int32_t rawBytes)
{
    if (rawBytes <= 0)
        return;
    std::memset(out, 0, size_t(rawBytes));
    const int64_t bits = int64_t(rawBytes) * 8;
    int64_t at = 0;
    for (int32_t i = 0; i < count && at < bits; ++i) {
        // The last run is cut at the end of the line. A count of 0 moves nothing and must not
        // reach SetBits; if the codes end early, the remaining bits stay 0.
        const int64_t run = std::min<int64_t>(code[i] & 0x7F, bits - at);
        if ((code[i] & 0x80) != 0 && run > 0)
            SetBits(out, at, at + run);
        at += run;
    }
}

} // namespace tvrk::stork
