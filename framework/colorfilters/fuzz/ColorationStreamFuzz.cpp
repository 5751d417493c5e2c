// Colorations with their extensions (what documents and the undo history keep): any
// bytes are read within their length; what was read writes a block that reads back to
// an equal coloration.
#include "framework/colorfilters/CColoration.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    const std::vector<uint8_t> bytes(data, data + size);
    CNewDataController allocator;
    CColoration coloration(&allocator, nullptr, 0, "", NPath());
    if (coloration.UnflattenWithExtension(bytes.data(), bytes.size()) != 0)
        return 0;
    std::vector<uint8_t> out(static_cast<size_t>(coloration.GetFlattenedSizeWithExtension()));
    if (coloration.FlattenWithExtension(out.data()) != 0)
        __builtin_trap();
    CColoration again(&allocator, nullptr, 0, "", NPath());
    if (again.UnflattenWithExtension(out.data(), out.size()) != 0 || !again.IsEqual(coloration))
        __builtin_trap();
    return 0;
}
