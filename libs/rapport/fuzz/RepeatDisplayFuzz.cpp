// The repeat display settings a document keeps (its 'RapD' resource, 56 big-endian
// bytes) are read as the document gives them: a record of another size is not taken,
// a newer version falls back to the defaults, and the lengths are brought to the
// reference size. Any bytes and any reference size must give a record whose lengths
// respect their caps where they were set by length, and the byte order must swap back.
#include "libs/rapport/Repeat.h"
#include "libs/rapport/RepeatRecords.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 + sizeof(Repeat))
        return 0;
    double size0 = 0;
    std::memcpy(&size0, data, 8);
    Repeat record{};
    rapport::ResetRepeat(&record, size0);
    std::memcpy(&record, data + 8, sizeof record);
    Repeat swapped = record;
    rapport::EndianRepeat(&swapped);
    Repeat back = swapped;
    rapport::EndianRepeat(&back);
    if (std::memcmp(&back, &record, sizeof record) != 0)
        std::abort(); // the byte order does not swap back
    if (swapped.version > REPEAT_CURRENT_VERSION)
        rapport::ResetRepeat(&swapped, size0);
    if (size0 == 0)
        return 0; // nothing to measure the lengths by
    const Repeat before = swapped;
    rapport::UpdateRepeat(&swapped, size0);
    // A length taken as it stands is capped by the reference size (the second by half).
    if (before.percent1 == 0.0 && size0 > 0 && std::isfinite(size0) && swapped.length1 > size0)
        std::abort();
    if (before.percent2 == 0.0 && size0 > 0 && std::isfinite(size0) && swapped.length2 > size0 * 0.5)
        std::abort();
    return 0;
}
