// Any bytes as a chunked colorations file: chunks whose lengths pass the end fail the
// read, and what was read is kept.
#include "framework/extensions/records/BinaryColorations.h"
#include "libs/color/NColorations.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    for (const int32_t index : {-1, 0, 1}) {
        NColorations set(0);
        size_t consumed = 0;
        ReadColorationsChunks(data, size, set, consumed, index);
        if (consumed > size)
            std::abort();
    }
    return 0;
}
