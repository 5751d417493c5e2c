// Image-resource blocks come from document files and format plug-ins: reading one must
// answer any bytes with its records or an error, and every record that was read must
// write a record that reads back as itself.
#include "platform/psapi/ImageResourceFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

bool Same(const psapi::ImageResourceRecord& a, const psapi::ImageResourceRecord& b)
{
    return a.type == b.type && a.id == b.id && a.name == b.name && a.size == b.size &&
           (a.size == 0 || std::memcmp(a.data, b.data, a.size) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    // The first two bytes choose the typed base, the rest is the block.
    const auto base = static_cast<int16_t>((data[0] << 8) | data[1]);
    for (const psapi::PadRule rule : {psapi::PadRule::Strict, psapi::PadRule::MissingPadOk}) {
        std::vector<psapi::ImageResourceRecord> records;
        std::string error;
        if (!psapi::ParseImageResourceBlock(data + 2, size - 2, base, rule, records, &error))
            continue;
        std::vector<uint8_t> block;
        for (const auto& r : records)
            psapi::AppendImageResourceRecord(block, r.type, r.id, r.name, r.data, r.size, true, base);
        std::vector<psapi::ImageResourceRecord> again;
        if (!psapi::ParseImageResourceBlock(block.data(), block.size(), base, psapi::PadRule::Strict, again,
                                            &error) ||
            again.size() != records.size())
            std::abort();
        for (size_t i = 0; i < records.size(); ++i)
            if (!Same(records[i], again[i]))
                std::abort();
    }
    return 0;
}
