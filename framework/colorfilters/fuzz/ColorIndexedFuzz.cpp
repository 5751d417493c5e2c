// Indexed colour lists: any bytes are read within their length (all entries or none);
// what was read writes to the bytes it was read from.
#include "framework/colorfilters/CColorIndexed.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<uint8_t> bytes(data, data + size);
    CNewDataController controller;
    CColorIndexed list(&controller);
    int32_t read = 0;
    const int16_t result = list.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size()), &read);
    if (result != 0) {
        if (list.GetCount() != 0 || read != 0)
            __builtin_trap();
        return 0;
    }
    if (read != list.GetFlattenedSize() || read > static_cast<int32_t>(size))
        __builtin_trap();
    std::vector<uint8_t> out(static_cast<size_t>(read));
    int32_t written = 0;
    if (list.Flatten(out.data(), &written) != 0 || written != read ||
        std::memcmp(out.data(), bytes.data(), static_cast<size_t>(read)) != 0)
        __builtin_trap();
    return 0;
}
