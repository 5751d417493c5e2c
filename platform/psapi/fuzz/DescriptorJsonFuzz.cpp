// Recorded parameters are descriptors in their typed JSON text, which users may edit:
// reading one must answer any text with a descriptor or an error naming the key, and a
// descriptor that was read must write a text that reads back as itself.
#include "platform/psapi/DescriptorBinary.h"
#include "platform/psapi/DescriptorJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    psapi::ActionDescriptor descriptor;
    std::string error;
    if (!psapi::DescriptorFromJson(text, descriptor, &error)) {
        if (descriptor.GetCount() != 0 || error.empty())
            std::abort();
        return 0;
    }
    psapi::ActionDescriptor again;
    if (!psapi::DescriptorFromJson(psapi::DescriptorToJson(descriptor), again, &error) ||
        !(again == descriptor))
        std::abort();
    const std::vector<uint8_t> flat = psapi::FlattenDescriptor(descriptor);
    psapi::ActionDescriptor fromFlat;
    if (!psapi::UnflattenDescriptor(flat.data(), flat.size(), fromFlat, &error) || !(fromFlat == descriptor))
        std::abort();
    return 0;
}
