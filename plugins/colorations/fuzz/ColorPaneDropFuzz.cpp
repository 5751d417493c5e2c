// A colour swatch's drop reader over a container built from the bytes: records of
// (4-byte flavour, 2-byte size, that many bytes), then the drop's modifiers from the
// first byte. Whatever the records hold, the reader stays inside its buffers, ends the
// profile name with a zero and takes a colour only from flavours of the right size.
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/panes/ColorDrop.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const int32_t modifiers = data[0] & 0x80;
    size_t at = 1;
    CNewDataController controller;
    CDataContainer drop(&controller, "Color");
    while (at + 6 <= size) {
        const uint32_t type = uint32_t(data[at]) << 24 | uint32_t(data[at + 1]) << 16 |
                              uint32_t(data[at + 2]) << 8 | uint32_t(data[at + 3]);
        const size_t length = std::min<size_t>(size_t(data[at + 4]) << 8 | data[at + 5], size - at - 6);
        drop.AddRecord(type, 0, "Color", data + at + 6, static_cast<uint32_t>(length));
        at += 6 + length;
    }
    const ColorDrop read = ReadColorDrop(drop, modifiers);
    if (std::strlen(read.profileName) > 256)
        std::abort();
    if (read.hasColor && (read.space < 0 || read.space > 6))
        std::abort();
    HasColorFlavour(drop);
    return 0;
}
