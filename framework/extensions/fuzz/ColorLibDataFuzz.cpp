// Any bytes as a dropped item's colour-library blob: every length is checked against
// what remains, and what was taken is encoded again.
#include "framework/extensions/ColorationRecordTransfer.h"
#include "libs/color/NColorLibData.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    NColoration coloration(0, nullptr);
    auto* item = new NColorationItem(0, nullptr);
    coloration.AddItem(item, false);
    if (!DecodeColorLibData(data, size, "copy", item->GetColorLibData()))
        return 0;
    const std::vector<uint8_t> again = EncodeColorLibData(*item);
    NColorLibData back;
    DecodeColorLibData(again.data(), again.size(), {}, back);
    return 0;
}
