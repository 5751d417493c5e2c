// The 3D-preview panels a document keeps ('ISPn', one record a panel, versions 1 to 11)
// come with the document: a panel must read any bytes without reading past them, and a
// panel that read must write a record that reads back whole. The first write settles
// what the current record form keeps (names, path and grids as it stores them); from
// then on the record must stay the same.
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<unsigned char> Write(const CDrapescopePanel& panel)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(panel.GetFlatSize()));
    if (panel.Flatten(bytes.data()) != 0)
        std::abort();
    return bytes;
}

// The panel read back from bytes it wrote, written again.
std::vector<unsigned char> ReadAndWrite(CMemoryController& controller,
                                        const std::vector<unsigned char>& bytes)
{
    CDrapescopePanel panel(&controller, 300);
    int32_t read = 0;
    if (panel.Unflatten(bytes.data(), static_cast<int32_t>(bytes.size()), &read) != 0 ||
        static_cast<size_t>(read) != bytes.size())
        std::abort(); // a record the panel wrote does not read back whole
    return Write(panel);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A copy of exactly the input's bytes, so that a read past them is seen.
    const std::vector<unsigned char> bytes(data, data + size);
    CNewDataController controller;
    CDrapescopePanel panel(&controller, 300);
    int32_t read = 0;
    const int16_t status = panel.Unflatten(bytes.data(), static_cast<int32_t>(size), &read);
    if (read < 0 || static_cast<size_t>(read) > size)
        std::abort();
    if (status != 0 && status != CDrapescopePanel::kOldRecordBlock)
        return 0;
    const std::vector<unsigned char> second = ReadAndWrite(controller, Write(panel));
    if (ReadAndWrite(controller, second) != second)
        std::abort(); // read back, the panel is another
    return 0;
}
