// A module's property list is read before the module is trusted with anything: parsing
// must answer any bytes with a list or an error, every typed read must answer any
// property, and a list that was read serializes to bytes that read back as itself.
#include "platform/psapi/PropertyList.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    psapi::PropertyList list;
    std::string error;
    if (!psapi::PropertyList::Parse(data, size, "fuzz.8bf", list, error))
        return 0;
    for (const psapi::Property& p : list.Properties()) {
        uint32_t code = 0;
        int32_t number = 0;
        std::string text;
        psapi::Terminology terminology;
        (void)list.GetCode(p.key, code, error);
        (void)list.GetInt32(p.key, number, error);
        (void)list.GetPascalString(p.key, text, error);
        (void)list.GetCString(p.key, text, error);
        (void)list.GetTerminology(p.key, terminology, error);
    }
    const std::vector<uint8_t> bytes = list.Serialize();
    psapi::PropertyList again;
    if (!psapi::PropertyList::Parse(bytes.data(), bytes.size(), "fuzz.8bf", again, error) ||
        again.Properties().size() != list.Properties().size())
        std::abort();
    for (size_t i = 0; i < list.Properties().size(); ++i) {
        const psapi::Property& a = list.Properties()[i];
        const psapi::Property& b = again.Properties()[i];
        if (a.key != b.key || a.vendor != b.vendor || a.id != b.id || a.data != b.data)
            std::abort();
    }
    return 0;
}
