// Flattened descriptors arrive in handles from plug-ins and recorded actions: reading one
// must answer any bytes with a descriptor or an error. A descriptor that was read must
// flatten to a form that reads back as itself, and must survive its JSON text form
// exactly, so that whatever can be recorded can be replayed.
#include "platform/psapi/DescriptorBinary.h"
#include "platform/psapi/DescriptorJson.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    psapi::ActionDescriptor descriptor;
    std::string error;
    if (!psapi::UnflattenDescriptor(data, size, descriptor, &error)) {
        if (descriptor.GetCount() != 0 || error.empty())
            std::abort(); // a refusal leaves the descriptor empty and says why
        return 0;
    }
    const std::vector<uint8_t> flat = psapi::FlattenDescriptor(descriptor);
    psapi::ActionDescriptor again;
    if (!psapi::UnflattenDescriptor(flat.data(), flat.size(), again, &error) || !(again == descriptor))
        std::abort();
    psapi::ActionDescriptor fromText;
    if (!psapi::DescriptorFromJson(psapi::DescriptorToJson(descriptor), fromText, &error) ||
        !(fromText == descriptor))
        std::abort();
    return 0;
}
