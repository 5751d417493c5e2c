// Separation files and undo streams: the separation reader must take any bytes
// without reading past them, and what it accepts must write and read back to
// the same bytes (after the first write, which drops what only older item
// records restore).
#include "framework/separation/CSeparation.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {
std::vector<uint8_t> Write(const CSeparation& separation)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(separation.GetStreamSize()));
    int32_t written = 0;
    if (separation.WriteToStream(bytes.data(), &written) != 0 || static_cast<size_t>(written) != bytes.size())
        __builtin_trap();
    return bytes;
}

std::vector<uint8_t> ReadAndWrite(CMemoryController& controller, const std::vector<uint8_t>& bytes)
{
    CSeparation separation(&controller);
    if (separation.ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), nullptr) != 0)
        __builtin_trap();
    return Write(separation);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 21))
        return 0;
    // A copy of exactly the input's bytes, so that a read past them is seen.
    std::vector<uint8_t> bytes(data, data + size);
    CNewDataController controller;
    CSeparation separation(&controller);
    if (separation.LoadFromBuffer(bytes.data(), static_cast<int32_t>(size), {"Cyan", "Spot"}, -1) != 0)
        return 0;
    const std::vector<uint8_t> second = ReadAndWrite(controller, Write(separation));
    if (ReadAndWrite(controller, second) != second)
        __builtin_trap();
    return 0;
}
