#pragma once
// A framework coloration item through a tagged data container, for drag and drop and
// copy and paste between the coloration list views. Entries are addressed by tag and
// id 0; labels are informational. The tags and their payloads are listed in README.md.
//
// 'fvOb' carries the source item's address and 'fvSn' beside it the item's serial; they
// mean something only in this process: the reader uses them only when both equal a live
// item's (LiveColorationItems.h); otherwise the container's other entries serve.

#include "framework/colorfilters/TInkLevelBlock.h"
#include "framework/colorfilters/TRipInkSet.h"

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

// Ink levels ('fIkL', 66 bytes) re-ordered to an ink set: entry k is the set's k-th ink
// with the level the table held for that identifier among its first count entries (0
// when none); entries past the set's inks are none (255) at 0; the count is the set's.
TInkLevelBlock ReorderInkLevels(const TInkLevelBlock& levels, const TRipInkSet& set);
// The preview colour of the levels: white, multiplied channel by channel by each ink's
// colour at its level, c = (c x k + 255) / 256. RGB in the first three bytes.
void MixInkPreview(const TInkLevelBlock& levels, const TRipInkSet& set, uint8_t rgb[4]);

} // namespace transfer

// 0, or the status of the first put that failed (the rest are skipped).
int16_t WriteCColorationItem(CColorationItem& item, CDataContainer& container, int32_t flags);
// 0; what the container does not hold is left as it was, except the opacity (255
// without an entry).
int16_t ReadCColorationItem(CColorationItem& target, CDataContainer& container, int32_t flags);
bool CanReadCColorationItem(CDataContainer& container);
