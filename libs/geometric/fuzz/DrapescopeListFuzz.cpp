// The panel list of a 3D preview (version, 1024 reserved bytes, a count, then the panel
// records) comes with the document: the list must read any bytes without reading past
// them, keep the panels read before a record that does not fit, and a list that read
// must write a block that reads back to the same list.
#include "libs/geometric/CDrapescopeData.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

std::vector<unsigned char> Write(const CDrapescopeData& list)
{
    std::vector<unsigned char> bytes(static_cast<size_t>(list.GetFlattenedSize()));
    int32_t written = 0;
    if (list.Flatten(bytes.data(), &written) != 0 || static_cast<size_t>(written) != bytes.size())
        std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A copy of exactly the input's bytes, so that a read past them is seen.
    const std::vector<unsigned char> bytes(data, data + size);
    CNewDataController controller;
    CDrapescopeData list(&controller, 800, 600, 300);
    int32_t read = 0;
    (void)list.Unflatten(bytes.data(), static_cast<int32_t>(size), &read);
    if (read < 0 || static_cast<size_t>(read) > size)
        std::abort();
    // Whatever was kept writes a block that reads back whole, and settles: the first
    // write keeps what the current panel record keeps.
    const std::vector<unsigned char> first = Write(list);
    CDrapescopeData again(&controller, 800, 600, 300);
    if (again.Unflatten(first.data(), static_cast<int32_t>(first.size()), &read) != 0 ||
        static_cast<size_t>(read) != first.size() || again.GetCount() != list.GetCount())
        std::abort();
    const std::vector<unsigned char> second = Write(again);
    CDrapescopeData third(&controller, 800, 600, 300);
    if (third.Unflatten(second.data(), static_cast<int32_t>(second.size()), &read) != 0 ||
        Write(third) != second)
        std::abort();
    return 0;
}
