/*
 * Compares layers and masks and looks up uninterpreted layer blocks by key. Plain fields are
 * tested before planes, and a mask or transparency plane that its flag marks as absent has no say
 * in the result.
 */
#include "platform/host/doc/DocLayer.h"

#include <cstring>

namespace tvrk::host {

namespace {
bool SamePlanes(const std::vector<TiledPlane>& a, const std::vector<TiledPlane>& b)
{
    // The count is settled first because the loop indexes both lists by the size of a.
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!a[i].SameSamples(b[i]))
            return false;
    return true;
}
} // namespace

bool LayerMask::operator==(const LayerMask& o) const
{
    if (present != o.present)
        return false;
    // Two absent masks are equal whatever their other fields still hold.
    if (!present)
        return true;
    return bounds == o.bounds && defaultColor == o.defaultColor && enabled == o.enabled &&
           linked == o.linked && inverted == o.inverted && extra == o.extra && plane.SameSamples(o.plane);
}

const LayerInfoBlock* DocLayer::FindInfo(const char (&key)[5]) const
{
    // The first block with the key wins. Four bytes are compared, without the literal's closing
    // zero, and the block's signature plays no part.
    for (const auto& b : extraInfo)
        if (std::memcmp(b.key.data(), key, 4) == 0)
            return &b;
    return nullptr;
}

bool DocLayer::HasVectorMask() const
{
    return FindInfo("vmsk") != nullptr || FindInfo("vsms") != nullptr;
}

bool DocLayer::HasFilterMask() const
{
    return FindInfo("FMsk") != nullptr;
}

bool DocLayer::operator==(const DocLayer& o) const
{
    if (!(id == o.id && name == o.name && visible == o.visible && opacity == o.opacity &&
          blendMode == o.blendMode && clipping == o.clipping && isBackground == o.isBackground &&
          bounds == o.bounds && hasTransparency == o.hasTransparency && mask == o.mask &&
          protectTransparency == o.protectTransparency && protectComposite == o.protectComposite &&
          protectPosition == o.protectPosition && protectAll == o.protectAll && kind == o.kind &&
          section == o.section && groupOpen == o.groupOpen && linkGroup == o.linkGroup &&
          pixelDataIrrelevant == o.pixelDataIrrelevant && blendingRanges == o.blendingRanges &&
          extraInfo == o.extraInfo && rawChannels == o.rawChannels))
        return false;
    if (!SamePlanes(colorPlanes, o.colorPlanes))
        return false;
    // Both flags are known to be equal by now, so testing this layer's own is enough.
    return !hasTransparency || transparency.SameSamples(o.transparency);
}

} // namespace tvrk::host
