// Stored separation items (separation files, undo streams): the item reader and
// the filter readers must take any bytes without reading past them, and an item
// they accept must write back and read again to the same bytes. The item record
// writes its marks but a current record's reader sets them from the enabled flag
// alone, and it drops the automatic flag on purpose, so marks and that flag read
// from an older record settle one pass later.
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A copy of exactly the input's bytes, so that a read past them is seen.
    std::vector<uint8_t> bytes(data, data + size);
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    int32_t read = 0;
    const int16_t code = item.Unflatten(bytes.data(), static_cast<int32_t>(size), &read);
    if (read < 0 || static_cast<size_t>(read) > size)
        __builtin_trap();
    if (code != 0)
        return 0;
    std::vector<uint8_t> first(static_cast<size_t>(item.GetFlattenedSize()));
    int32_t written = 0;
    if (item.Flatten(first.data(), &written) != 0 || static_cast<size_t>(written) != first.size())
        __builtin_trap();
    CSeparationItem again(&controller, nullptr);
    if (again.Unflatten(first.data(), written, &read) != 0 || read != written)
        __builtin_trap();
    std::vector<uint8_t> second(static_cast<size_t>(again.GetFlattenedSize()));
    if (again.Flatten(second.data(), &written) != 0 || second.size() != first.size())
        __builtin_trap();
    // Version, enabled flag, name, opacity, contrast, colour block, colour type and
    // plain ink come before the automatic flag and the marks word.
    constexpr size_t kAutomatic = 4 + 1 + 33 + 4 + 4 + CSeparationItem::kColorBlockSize + 2 + 1;
    constexpr size_t kMarks = kAutomatic + 1;
    if (std::memcmp(second.data(), first.data(), kAutomatic) != 0 ||
        std::memcmp(second.data() + kMarks + 4, first.data() + kMarks + 4, second.size() - kMarks - 4) != 0)
        __builtin_trap();
    CSeparationItem third(&controller, nullptr);
    if (third.Unflatten(second.data(), written, &read) != 0 || read != written)
        __builtin_trap();
    std::vector<uint8_t> settled(static_cast<size_t>(third.GetFlattenedSize()));
    if (third.Flatten(settled.data(), &written) != 0 || settled != second)
        __builtin_trap();
    return 0;
}
