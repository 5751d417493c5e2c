// Flattened print schemes: any 4,964 bytes (shorter inputs padded with zeros) read
// within their fields, and what was read writes to the same bytes every time after.
#include "framework/cms/CRipSettings.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<unsigned char> bytes(CRipSettings::kFlatSize, 0);
    std::memcpy(bytes.data(), data, std::min(size, bytes.size()));
    CRipSettings settings(NString("fuzz"), nullptr);
    unsigned char* cursor = bytes.data();
    if (settings.Unflatten(&cursor) != 0 || cursor != bytes.data() + bytes.size())
        __builtin_trap();
    std::vector<unsigned char> first(CRipSettings::kFlatSize + 1, 0xCC);
    cursor = first.data();
    if (settings.Flatten(&cursor) != 0 || cursor != first.data() + CRipSettings::kFlatSize ||
        first.back() != 0xCC)
        __builtin_trap();
    CRipSettings again(NString("again"), nullptr);
    cursor = first.data();
    again.Unflatten(&cursor);
    if (!again.IsEqual(settings))
        __builtin_trap();
    std::vector<unsigned char> second(CRipSettings::kFlatSize + 1, 0xCC);
    cursor = second.data();
    again.Flatten(&cursor);
    if (second != first)
        __builtin_trap();
    return 0;
}
