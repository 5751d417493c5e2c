// A colorations stream is the caller's bytes: XML or the chunked binary form. Any bytes
// loaded as a stream, then saved, must load again to as many colorations, and every
// save answer must hold the text it announced. A set whose texts XML cannot carry (a
// control character in a name) is refused by the save with its code, never written
// half.
#include "support/color/jovColorDLL.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

int Count(NColorations* set)
{
    int count = -1;
    if (jovColor_GetColorationsInformation(set, 0, &count, 4) != 0)
        __builtin_trap();
    return count;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    NColorations* set =
        jovColor_LoadColorationsFromStream(data, static_cast<unsigned>(size), -1, nullptr, 0, 0);
    if (set == nullptr)
        return 0;
    unsigned doubled = 0;
    const int status = jovColor_SaveColorationsToStream(set, nullptr, &doubled, 3);
    if (status != 0) {
        jovColor_DeleteColorations(&set);
        return 0;
    }
    if (doubled % 2 != 0)
        __builtin_trap();
    std::vector<char> text(doubled / 2 + 1, '\x5A');
    unsigned length = doubled / 2;
    if (jovColor_SaveColorationsToStream(set, text.data(), &length, 3) != 0 || text[doubled / 2] != '\x5A' ||
        text[length - 1] != '\0')
        __builtin_trap();
    NColorations* again = jovColor_LoadColorationsFromStream(text.data(), length - 1, -1, nullptr, 0, 0);
    if (again == nullptr || Count(again) != Count(set))
        __builtin_trap();
    for (int position = 0; position < Count(set) && position < 4; ++position) {
        unsigned one = 0;
        if (jovColor_SaveColorationToStream(set, position, nullptr, &one, 1) != 0)
            __builtin_trap();
    }
    jovColor_DeleteColorations(&again);
    jovColor_DeleteColorations(&set);
    return 0;
}
