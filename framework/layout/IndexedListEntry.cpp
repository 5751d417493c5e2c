/*
 * Decides which layout elements take an indexed colour, and complements a highlighted entry's
 * colour bytes.
 */
#include "framework/layout/IndexedListEntry.h"

#include "framework/layout/LayoutKinds.h"

bool IsIndexedListElementKind(uint32_t kind, bool withIcon)
{
    return kind == kLayoutKindFilterColor || kind == kLayoutKindField || kind == kLayoutKindGradient ||
           (withIcon && kind == kLayoutKindIcon);
}

void ShownIndexedColor(const CColorIndexedItem& entry, const uint8_t color[4], uint8_t shown[4])
{
    // The fourth byte is complemented with the others: 200 becomes 55.
    const bool inverted = entry.GetHighlight() != 0;
    for (int i = 0; i < 4; ++i)
        shown[i] = inverted ? static_cast<uint8_t>(255 - color[i]) : color[i];
}
