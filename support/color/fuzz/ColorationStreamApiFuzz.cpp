// Colorations and ink schemes come to the library as caller's bytes: any bytes read
// as a coloration's XML and as an ink scheme, then every question asked of them with
// sizes taken from the input, must answer a code and never write past a buffer; read as
// binary coloration records of their size, they never take a byte past it.
#include "support/color/jovColorDLL.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const unsigned sizeHint = size > 0 ? data[0] : 0;
    const auto* text = reinterpret_cast<const char*>(data);

    NColoration* coloration = jovColor_CreateColoration("fuzz", 0);
    if (coloration == nullptr)
        __builtin_trap();
    jovColor_SetColorationXMLObject(coloration, "Coloration", text, static_cast<unsigned>(size));
    static const int kSelectors[] = {0, 1, 4, 5, 6, 7, 12, 14, 15, 16, 17};
    for (int selector : kSelectors)
        for (unsigned bytes : {4u, 8u, 256u, sizeHint}) {
            // A guard byte behind the destination catches a write past its size.
            std::vector<unsigned char> buffer(bytes + 1, 0xA5);
            jovColor_GetColorationInformation(coloration, selector, buffer.data(), bytes);
            if (buffer[bytes] != 0xA5)
                __builtin_trap();
        }
    for (const char* key : {"Coloration", "IData", "ProfileInfo", "InkSettings", "Curve", "Item"}) {
        unsigned needed = 0;
        if (jovColor_GetColorationXMLObject(coloration, nullptr, key, nullptr, &needed) != 0)
            continue;
        std::vector<char> xml(needed);
        unsigned given = needed;
        if (jovColor_GetColorationXMLObject(coloration, nullptr, key, xml.data(), &given) != 0 ||
            std::strlen(xml.data()) + 1 != needed)
            __builtin_trap();
    }
    jovColor_ChecksumColoration(coloration);
    jovColor_DeleteColoration(&coloration);

    NInkScheme* scheme = jovColor_LoadInkSchemeFromStream(data, static_cast<unsigned>(size), 0);
    if (scheme != nullptr) {
        InkSchemeInfo info;
        jovColor_GetInkSchemeInformation(scheme, 13, &info, sizeof info);
        if (info.inkCount < 0 || info.inkCount > 32)
            __builtin_trap();
        for (int i = 0; i < info.inkCount; ++i)
            if (std::memchr(info.shortName[i], 0, 4) == nullptr ||
                std::memchr(info.longName[i], 0, 64) == nullptr)
                __builtin_trap();
        jovColor_DeleteInkScheme(&scheme);
    }
    // The same bytes as binary coloration blocks of the size given: nothing past them is read.
    if (size > 1) {
        NColoration* binary = jovColor_LoadColorationFromRsrc(data, static_cast<int>(size), data,
                                                              static_cast<int>(size), nullptr, 0, 0);
        if (binary != nullptr)
            jovColor_DeleteColoration(&binary);
    }
    return 0;
}
