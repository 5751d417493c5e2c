#pragma once
// A framework coloration item through a tagged data container, for drag and drop and
// copy and paste between the coloration list views. Entries are addressed by tag and
// id 0; labels are informational. The tags and their payloads are listed in README.md.
//
// 'fvOb' carries the source item's address and means something only in this process:
// the reader uses it only when it equals a live item (LiveColorationItems.h);
// otherwise the container's other entries serve.

#include <cstdint>

class CColorationItem;
class CDataContainer;

namespace transfer {

constexpr uint32_t Tag(const char (&t)[5])
{
    return (uint32_t(uint8_t(t[0])) << 24) | (uint32_t(uint8_t(t[1])) << 16) |
           (uint32_t(uint8_t(t[2])) << 8) | uint32_t(uint8_t(t[3]));
}

// Reads take the opacity from 'gPrL' (as 255 - transparency) instead of 'cOpt'.
constexpr int32_t kOpacityAsTransparency = 0x80;

} // namespace transfer

// 0, or the status of the first put that failed (the rest are skipped).
int16_t WriteCColorationItem(CColorationItem& item, CDataContainer& container, int32_t flags);
// 0; what the container does not hold is left as it was, except the opacity (255
// without an entry).
int16_t ReadCColorationItem(CColorationItem& target, CDataContainer& container, int32_t flags);
bool CanReadCColorationItem(CDataContainer& container);
