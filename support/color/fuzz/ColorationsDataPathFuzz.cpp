// A data path is the caller's text: any bytes as a path through a fixed set of three
// colorations with items must answer a code, fill at most the destination and leave the
// set as it was.
#include "support/color/jovColorDLL.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace {

NColorations* FixedSet()
{
    NColorations* set = jovColor_CreateColorations("Spring", 0);
    for (const char* name : {"C0", "C1", "C2"}) {
        NColoration* coloration = jovColor_CreateColoration(name, 0);
        for (int channel = 0; channel < 2; ++channel) {
            NColorationItem* item = jovColor_CreateColorationItem("Spot", channel, 0);
            jovColor_AppendColorationItem(coloration, &item);
            jovColor_DeleteColorationItem(&item);
        }
        jovColor_SetColorationIData(coloration, "Client", "Vero", 4);
        jovColor_AppendColoration(set, &coloration);
        jovColor_DeleteColoration(&coloration);
    }
    return set;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    static NColorations* set = FixedSet();
    static const unsigned checksum = jovColor_ChecksumColoration(jovColor_GetColorationAddr(set, 2));
    // A path after FF FE is UTF-16LE up to a 16-bit NUL: three NUL bytes always hold one.
    std::string path(reinterpret_cast<const char*>(data), size);
    path.append(3, '\0');
    for (unsigned capacity : {0u, 1u, 8u, 4096u}) {
        std::vector<char> text(capacity + 1, '\x5A');
        unsigned given = capacity;
        jovColor_GetColorationsData(set, path.c_str(), capacity == 0 ? nullptr : text.data(), &given);
        if (text[capacity] != '\x5A')
            __builtin_trap();
    }
    if (jovColor_ChecksumColoration(jovColor_GetColorationAddr(set, 2)) != checksum)
        __builtin_trap();
    return 0;
}
