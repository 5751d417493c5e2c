// Information blocks come from document resources: any bytes read as a block container,
// with no size (the stated count bounds the read) and with the input's size, then every
// element asked for by name and written back, must answer a code and never read or write
// past a buffer.
#include "support/color/jovColorDLL.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // Without a size the stated count is trusted: the copy keeps that many bytes behind it.
    std::vector<uint8_t> padded(data, data + size);
    padded.resize(std::max<size_t>(size, 4));
    const uint32_t stated =
        (uint32_t(padded[0]) << 24 | uint32_t(padded[1]) << 16 | uint32_t(padded[2]) << 8 | padded[3]) &
        0x7FFFFFFF;
    const bool trusted = stated <= (1u << 20);
    if (trusted)
        padded.resize(std::max<size_t>(padded.size(), 4 + size_t{stated}));
    for (unsigned given : {0u, static_cast<unsigned>(size)}) {
        if (given == 0 && !trusted)
            continue;
        NInformation* info = jovColor_LoadIDataFromRsrc(padded.data(), given);
        if (info == nullptr)
            __builtin_trap();
        // Names taken from the input, each asked for with every destination size.
        for (size_t at = 0; at + 1 < size && at < 64; at += 7) {
            const std::string name(reinterpret_cast<const char*>(data) + at, std::min<size_t>(size - at, 5));
            unsigned needed = 0;
            if (jovColor_GetIDataElement(info, name.c_str(), nullptr, &needed) != 0)
                continue;
            std::vector<char> text(needed + 1, '\x5A');
            unsigned length = needed;
            if (jovColor_GetIDataElement(info, name.c_str(), text.data(), &length) != 0 ||
                text[needed] != '\x5A')
                __builtin_trap();
            jovColor_SetIDataElement(info, name.c_str(), text.data(), static_cast<int>(needed - 1));
        }
        jovColor_DeleteIData(&info);
    }
    return 0;
}
