#include "platform/base/PackBits.h"

#include <bit>
#include <cstring>

namespace tvrk::base {

namespace {

static_assert(std::endian::native == std::endian::little, "the wide scans read bytes in little-endian order");

constexpr uint64_t kOnes = 0x0101010101010101ull;
constexpr uint64_t kHighs = 0x8080808080808080ull;

uint64_t Load8(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// The high bit of each zero byte of v; the lowest marked byte is exact (those
// above it may be false marks, which the callers never read).
uint64_t ZeroBytes(uint64_t v)
{
    return (v - kOnes) & ~v & kHighs;
}

// How many bytes from src[0] on equal src[0], at most limit.
size_t RunLength(const uint8_t* src, size_t limit)
{
    const uint64_t pattern = src[0] * kOnes;
    size_t run = 1;
    while (run + 8 <= limit) {
        const uint64_t differ = Load8(src + run) ^ pattern;
        if (differ != 0)
            return run + size_t(std::countr_zero(differ)) / 8;
        run += 8;
    }
    while (run < limit && src[run] == src[0])
        ++run;
    return run;
}

// The first j in [from, to) where src[j] == src[j + 1] == src[j + 2] with
// j + 2 < n; to when there is none.
size_t FirstTriple(const uint8_t* src, size_t n, size_t from, size_t to)
{
    size_t j = from;
    // Eight candidates at a time while their three loads stay inside the source.
    while (j + 8 <= to && j + 10 <= n) {
        const uint64_t a = Load8(src + j);
        const uint64_t b = Load8(src + j + 1);
        const uint64_t c = Load8(src + j + 2);
        const uint64_t marks = ZeroBytes((a ^ b) | (b ^ c));
        if (marks != 0)
            return j + size_t(std::countr_zero(marks)) / 8;
        j += 8;
    }
    for (; j < to; ++j)
        if (j + 2 < n && src[j] == src[j + 1] && src[j] == src[j + 2])
            return j;
    return to;
}

} // namespace

// Runs of two or more are coded as runs; literals reach up to the next run of
// three or more (a run of two inside literals costs no more as literals). Both
// scans compare eight bytes at a time, and the code goes into room reserved for
// the worst case, so no byte is appended one by one.
size_t PackBits::Encode(const uint8_t* src, size_t n, std::vector<uint8_t>& out)
{
    const size_t start = out.size();
    out.resize(start + MaxEncodedSize(n));
    uint8_t* const first = out.data() + start;
    uint8_t* o = first;
    size_t i = 0;
    while (i < n) {
        const size_t limit = n - i < 128 ? n - i : 128;
        const size_t run = limit >= 2 && src[i + 1] == src[i] ? RunLength(src + i, limit) : 1;
        if (run >= 2) {
            *o++ = uint8_t(int8_t(1 - int(run)));
            *o++ = src[i];
            i += run;
            continue;
        }
        const size_t lit = FirstTriple(src, n, i + 1, i + limit) - i;
        *o++ = uint8_t(lit - 1);
        std::memcpy(o, src + i, lit);
        o += lit;
        i += lit;
    }
    const auto coded = size_t(o - first);
    out.resize(start + coded);
    return coded;
}

bool PackBits::Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen)
{
    size_t s = 0, d = 0;
    while (d < dstLen) {
        if (s >= srcLen)
            return false;
        const int8_t h = int8_t(src[s++]);
        if (h >= 0) {
            const size_t n = size_t(h) + 1;
            if (s + n > srcLen || d + n > dstLen)
                return false;
            std::memcpy(dst + d, src + s, n);
            s += n;
            d += n;
        } else if (h != -128) {
            const size_t n = size_t(1 - int(h));
            if (s >= srcLen || d + n > dstLen)
                return false;
            std::memset(dst + d, src[s++], n);
            d += n;
        }
    }
    return true;
}

} // namespace tvrk::base
