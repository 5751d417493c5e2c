/*
 * Run-length codes bytes as PackBits: a signed header byte, then either literals or one byte to
 * repeat. Encode appends to its output, so rows can be coded one after another, and Decode must
 * fill an exact length.
 */
#include "platform/host/io/PackBits.h"

#include <cstring>

namespace tvrk::host {

size_t PackBits::Encode(const uint8_t* src, size_t n, std::vector<uint8_t>& out)
{
    const size_t start = out.size();
    size_t i = 0;
    while (i < n) {
        // Length of the run starting at i.
        size_t run = 1;
        while (i + run < n && run < 128 && src[i + run] == src[i])
            ++run;
        if (run >= 2) {
            // A run of n is stored as 1 - n: 3 equal bytes give -2 (0xFE), and the longest run,
            // 128, gives -127 (0x81). The value -128 is therefore never produced.
            out.push_back(uint8_t(int8_t(1 - int(run))));
            out.push_back(src[i]);
            i += run;
            continue;
        }
        // Literals up to the next run of three or more (a run of two inside literals
        // costs no more as literals).
        size_t lit = 1;
        while (i + lit < n && lit < 128) {
            // Needs three equal bytes still inside the input, so a pair at the very end stays with
            // the literals.
            if (i + lit + 2 < n && src[i + lit] == src[i + lit + 1] && src[i + lit] == src[i + lit + 2])
                break;
            ++lit;
        }
        out.push_back(uint8_t(lit - 1));
        out.insert(out.end(), src + i, src + i + lit);
        i += lit;
    }
    return out.size() - start;
}

bool PackBits::Decode(const uint8_t* src, size_t srcLen, uint8_t* dst, size_t dstLen)
{
    size_t s = 0, d = 0;
    // Stops once dst is full; source bytes left over are not an error.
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

} // namespace tvrk::host
