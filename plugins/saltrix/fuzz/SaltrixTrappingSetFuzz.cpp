// A trapping set comes with the document ('HtSc') from anywhere: reading it must
// take any bytes without reading past them, and what it read must write and read
// back to the same set.
#include "libs/utilities/CNewDataController.h"
#include "plugins/saltrix/CTrapping.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<uint8_t> Written(const CTrapping& set)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(set.GetStreamSize()));
    uint8_t* cursor = bytes.data();
    if (set.WriteStream(cursor) != 0 || cursor != bytes.data() + bytes.size())
        std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly the input's length, so that a read past it is caught.
    const std::vector<uint8_t> input(data, data + size);
    CNewDataController controller;
    CTrapping first(&controller, nullptr);
    const uint8_t* cursor = input.data();
    first.ReadStream(cursor, input.data() + input.size());
    if (cursor < input.data() || cursor > input.data() + input.size())
        std::abort();

    const std::vector<uint8_t> bytes = Written(first);
    CTrapping second(&controller, nullptr);
    const uint8_t* again = bytes.data();
    if (second.ReadStream(again, bytes.data() + bytes.size()) != 0 || again != bytes.data() + bytes.size())
        std::abort();
    if (Written(second) != bytes)
        std::abort();
    return 0;
}
