// Record blocks kept in documents and resources: the keyed record stream and the
// tagged records must walk any bytes without reading past them.
#include "libs/geometric/CDummyBuffer.h"
#include "libs/geometric/CDummyStreamBuffer.h"
#include "libs/geometric/CStreamData.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    std::vector<unsigned char> bytes(data, data + size);
    const int n = static_cast<int>(size);

    CStreamData stream(n);
    char type = 0;
    unsigned char name[256];
    int length = 0;
    while (!stream.IsAtEnd() && stream.ReadRecord(type, name, length, bytes.data())) {
        // A record read back is found by its own name (or an earlier record of the
        // same name); the walk then goes on after the record it read, since going on
        // from an earlier namesake would read the same records again without end.
        const int after = stream.GetPosition();
        unsigned char copy[256];
        std::memcpy(copy, name, static_cast<size_t>(name[0]) + 1);
        if (!stream.FindRecord(copy, 1, bytes.data()) || stream.GetPosition() >= after)
            __builtin_trap();
        stream.SkipRecords(1, 0, bytes.data());
        if (!stream.Seek(after - stream.GetHeaderSize(), 1, bytes.data()))
            __builtin_trap();
    }
    (void)CountStreamRecords(n, bytes.data());

    CDummyBuffer buffer;
    if (buffer.Reserve(static_cast<uint32_t>(size)) != 0 || size == 0)
        return 0;
    std::memcpy(buffer.GetData(), data, size);
    for (int pass = 0; pass < 3; ++pass) {
        CDummyStreamBuffer records(buffer);
        unsigned char destination[64];
        int32_t count = 0;
        uint32_t tag = 0;
        int32_t value = 0;
        while (records.GetRemaining() > 0) {
            if (pass == 0)
                records.ReadRecord(destination, sizeof destination, &count, &tag);
            else if (pass == 1)
                records.ReadValueRecord(&value, &count, &tag);
            else
                records.NextRecord(&count, &tag);
        }
    }
    return 0;
}
