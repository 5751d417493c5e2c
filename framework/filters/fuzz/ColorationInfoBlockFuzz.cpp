// Keyed info blocks: any bytes are read within the block (records as far as they are
// whole, -1 for a block whose lengths do not hold); what was read, written again, reads
// back to the same records.
#include "framework/filters/ColorationInfoRecords.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A copy of exactly size bytes, so that a read past them is caught.
    std::vector<uint8_t> bytes(data, data + size);
    std::vector<ColorationInfoRecord> records;
    const int16_t result = ReadInfoRecords(bytes.data(), bytes.size(), records);
    if (result != 0 && result != -1)
        __builtin_trap();
    std::string block = NewInfoBlock();
    for (const ColorationInfoRecord& record : records)
        AppendInfoRecord(block, record.type, record.key, record.data, record.length);
    FinishInfoBlock(block);
    std::vector<ColorationInfoRecord> again;
    if (ReadInfoRecords(reinterpret_cast<const uint8_t*>(block.data()), block.size(), again) != 0 ||
        again.size() != records.size())
        __builtin_trap();
    for (size_t i = 0; i < records.size(); ++i) {
        if (again[i].key != records[i].key || again[i].length != records[i].length ||
            NormaliseInfoRecordType(records[i].type, records[i].length) != again[i].type ||
            (records[i].length > 0 && std::memcmp(again[i].data, records[i].data, records[i].length) != 0))
            __builtin_trap();
    }
    return 0;
}
