// The property-list compiler reads a JSON description at build time: any text must give
// a list or an error naming the property, and a compiled list must parse back to the
// same properties.
#include "platform/psapi/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    psapi::PropertyList list;
    std::string error;
    if (!psapi::PropertyListFromJson(text, list, error)) {
        if (!list.Properties().empty() || error.empty())
            std::abort();
        return 0;
    }
    const std::vector<uint8_t> bytes = list.Serialize();
    psapi::PropertyList parsed;
    if (!psapi::PropertyList::Parse(bytes.data(), bytes.size(), "fuzz.8bf", parsed, error) ||
        parsed.Properties().size() != list.Properties().size())
        std::abort();
    for (size_t i = 0; i < list.Properties().size(); ++i) {
        const psapi::Property& a = list.Properties()[i];
        const psapi::Property& b = parsed.Properties()[i];
        if (a.key != b.key || a.vendor != b.vendor || a.id != b.id || a.data != b.data)
            std::abort();
    }
    return 0;
}
