/*
 * Reads single entries out of a data container by tag and turns the stored opacity into a 0 to 255
 * value. Entry is the checked way to an entry's bytes, and ReadOpacity builds on it. Has looks
 * only at whether a record is there, and HasCommonEntry runs it over the known tags, so a true
 * answer does not promise that Entry will accept the size.
 */
#include "framework/extensions/TransferEntries.h"

#include "libs/utilities/CDataContainer.h"

#include <algorithm>
#include <cstring>

namespace transfer {

std::optional<std::vector<uint8_t>> Entry(CDataContainer& container, uint32_t tag, size_t size)
{
    unsigned char name[256];
    int32_t stored = 0;
    if (container.GetRecordInfo(tag, 0, 1, name, &stored) != 0 || stored < 0)
        return std::nullopt;
    if (size != 0 && static_cast<size_t>(stored) != size)
        return std::nullopt;
    std::vector<uint8_t> bytes(static_cast<size_t>(stored));
    uint32_t length = static_cast<uint32_t>(bytes.size());
    if (container.GetRecordData(tag, 0, 1, bytes.data(), &length) != 0)
        return std::nullopt;
    bytes.resize(length);
    return bytes;
}

bool Has(CDataContainer& container, uint32_t tag)
{
    unsigned char name[256];
    int32_t stored = 0;
    return container.GetRecordInfo(tag, 0, 1, name, &stored) == 0;
}

int32_t ReadOpacity(CDataContainer& container, int32_t flags)
{
    int32_t opacity = 255;
    const bool transparency = (flags & kOpacityAsTransparency) != 0;
    // An entry of another size counts as missing and leaves 255. As transparency, 55 gives 200 and
    // 300 gives -45, held to 0.
    if (const auto bytes = Entry(container, transparency ? Tag("gPrL") : Tag("cOpt"), 4)) {
        int32_t value = 0;
        std::memcpy(&value, bytes->data(), sizeof value);
        // 64-bit difference: any stored value is held, none wraps.
        opacity =
            static_cast<int32_t>(std::clamp<int64_t>(transparency ? 255 - int64_t(value) : value, 0, 255));
    }
    return opacity;
}

bool HasCommonEntry(CDataContainer& container)
{
    for (const uint32_t tag : {Tag("fvOb"), Tag("fvBO"), Tag("path"), Tag("cOpt"), Tag("gPrS"), Tag("gPrL")})
        if (Has(container, tag))
            return true;
    for (size_t i = 0; i < kGradientTags.size(); ++i)
        if (Has(container, kGradientTags[i]) || Has(container, kFlatTags[i]))
            return true;
    return false;
}

} // namespace transfer
