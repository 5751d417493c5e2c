// Any bytes as a flattened data container dropped on a coloration item of both
// families: addresses that name no live item are ignored, entries of other sizes are
// skipped, and what was read is written out again.
#include "framework/colorfilters/CColoration.h"
#include "framework/colorfilters/CColorationItem.h"
#include "framework/extensions/ColorationItemTransfer.h"
#include "framework/extensions/ColorationRecordTransfer.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    CNewDataController memory;
    CDataContainer container(&memory);
    if (container.Unflatten(data, static_cast<int32_t>(size)) != 0)
        return 0;
    CColoration coloration(&memory, nullptr, 0, "", NPath());
    if (CColorationItem* target = coloration.AddItem(nullptr)) {
        CanReadCColorationItem(container);
        ReadCColorationItem(*target, container, 0);
        ReadCColorationItem(*target, container, transfer::kOpacityAsTransparency);
        CDataContainer out(&memory);
        WriteCColorationItem(*target, out, 0);
    }
    NColoration record(0, nullptr);
    auto* item = new NColorationItem(0, nullptr);
    record.AddItem(item, false);
    CanReadColorationItem(container);
    ReadColorationItem(*item, container, 0);
    ReadColorationItem(*item, container, transfer::kOpacityAsTransparency);
    CDataContainer out(&memory);
    WriteColorationItem(*item, out, 0);
    return 0;
}
