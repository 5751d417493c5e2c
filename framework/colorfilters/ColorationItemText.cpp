/*
 * Gives a path only when the effective method is texture and a texture is set.
 */
#include "framework/colorfilters/ColorationItemText.h"

#include "framework/colorfilters/CColorationItem.h"

std::string ColorationItemColorText(const CColorationItem& item)
{
    if (item.GetEffectiveMethod() != colorationops::kMethodTexture || !item.HasTexture())
        return {};
    return item.GetAbsoluteTexturePath().GetUtf8();
}
