// A document's 'cocf' resource is outside input: any bytes are either refused (the run
// takes the defaults) or read as a record that writes back to the same 573 bytes of
// fields, zero reserved bytes, and reads again as the same record.
#include "plugins/colorations/core/SelectionRectangle.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SelectionRectangle read;
    if (!ReadSelectionRectangle(data, size, read))
        return 0;
    const std::vector<uint8_t> written = WriteSelectionRectangle(read);
    if (written.size() != SelectionRectangle::kRecordSize || std::memcmp(written.data(), data, 61) != 0)
        std::abort();
    for (size_t i = 61; i < written.size(); ++i)
        if (written[i] != 0)
            std::abort();
    SelectionRectangle again;
    // NaN fields compare unequal: compare the bytes they write instead.
    if (!ReadSelectionRectangle(written.data(), written.size(), again) ||
        WriteSelectionRectangle(again) != written)
        std::abort();
    return 0;
}
