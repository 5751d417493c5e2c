// Any bytes as a flattened array: a form that reads must flatten back to the same bytes.
#include "framework/extensions/records/CArray.h"
#include "libs/utilities/CNewDataController.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Declared before the array, which keeps a pointer to it, so that it is destroyed after the
    // array.
    CNewDataController controller;
    // Starts with two elements so that a refused form which changed the count would show.
    CArray array(&controller, 2, 3);
    std::vector<unsigned char> input(data, data + size);
    unsigned char* cursor = input.data();
    if (array.Unflatten(&cursor, static_cast<int64_t>(input.size())) != 0) {
        if (cursor != input.data() || array.GetCount() != 2) {
            std::abort();
        }
        return 0;
    }
    // Bytes after the form are allowed: count 2 and size 3 use 8 + 6 = 14 bytes of a 20-byte
    // input.
    const auto used = static_cast<size_t>(cursor - input.data());
    std::vector<unsigned char> again(static_cast<size_t>(array.GetFlattenedSize()));
    unsigned char* out = again.data();
    // The sizes are compared first, so memcmp stays within both buffers.
    if (array.Flatten(&out) != 0 || again.size() != used ||
        std::memcmp(again.data(), input.data(), used) != 0) {
        std::abort();
    }
    return 0;
}
