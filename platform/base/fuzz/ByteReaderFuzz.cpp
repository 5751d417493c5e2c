// A reader walked by the bytes it reads: every length and count comes from the input,
// so a hostile one must end in FileFormatError, never in a read past the end.
#include "platform/base/ByteReader.h"
#include "platform/base/FileFormatError.h"

#include <cstddef>
#include <cstdint>

namespace {

void Walk(tvrk::base::ByteReader& r, int depth)
{
    while (!r.AtEnd()) {
        switch (r.U8() % 8) {
        case 0:
            (void)r.U16();
            break;
        case 1:
            (void)r.U32();
            break;
        case 2:
            (void)r.U64();
            break;
        case 3:
            (void)r.F64();
            break;
        case 4:
            (void)r.Utf16(r.U32());
            break;
        case 5:
            r.Skip(r.Length((r.U8() & 1) != 0));
            break;
        case 6:
            if (depth < 16) {
                tvrk::base::ByteReader sub = r.Sub(r.U16(), "nested");
                Walk(sub, depth + 1);
            }
            break;
        default:
            (void)r.Peek4("8BIM");
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (auto order : {tvrk::base::ByteOrder::Big, tvrk::base::ByteOrder::Little}) {
        tvrk::base::ByteReader r(data, size, 1000, "fuzz", "walk", order);
        try {
            Walk(r, 0);
        } catch (const tvrk::base::FileFormatError&) {
        }
    }
    return 0;
}
