#include "framework/layout/CLayoutFillFromColorIndexedIntensityList.h"

#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/IndexedListEntry.h"
#include "framework/layout/LayoutSeparationExchange.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int32_t kEnabledMark = 2;
constexpr uint8_t kCheckEditKind = 2;
constexpr int16_t kRGB = 0;

} // namespace

void CLayoutFillFromColorIndexedIntensityList::SetSource(void* source)
{
    m_list = static_cast<CColorIndexed*>(source);
}

int32_t CLayoutFillFromColorIndexedIntensityList::GreyLevel(const CColorIndexedItem& entry)
{
    // 64-bit throughout: an entry's level comes from the list stream unchecked.
    const int64_t r = std::llround(entry.GetIntensity() * 255.0 / 100.0);
    const int64_t level = entry.GetIndex();
    const int64_t base = entry.GetThreshold();
    int64_t t = 255;
    if (base != 255)
        t = std::min<int64_t>(((255 - level) * 255 + (255 - base) / 2) / (255 - base), 255);
    // Below 0 (a level above 255 or a base above it) t only pushes the grey past
    // white, which the clamp below makes 255 anyway; bounding t and the product
    // keeps the arithmetic inside 64 bits and changes no result while the
    // percentage and the factor are 0 or more.
    t = std::max<int64_t>(t, 0);
    const int64_t product = std::clamp<int64_t>((r * t + 255) >> 8, -256, 256);
    int64_t g = std::clamp<int64_t>(255 - entry.GetGain() * product, 0, 255);
    // A step of 0 would divide by zero, and 1 quantises nothing.
    const int32_t step = entry.GetStep();
    if (step >= 2)
        g -= g % step;
    return static_cast<int32_t>(g);
}

bool CLayoutFillFromColorIndexedIntensityList::FillItem(int32_t record, CLayoutElement* child,
                                                        int32_t direction, int32_t)
{
    return WithIndexedEntry(m_list, record, child, [&](CColorIndexedItem& entry) {
        if (direction != 0 || !IsIndexedListElementKind(child->GetKind(), true))
            return;
        auto& field = static_cast<CLayoutFieldItem&>(*child);
        const std::string& name = field.GetNameUTF8();
        if (LayoutNameIs(name, "SeparationSelect")) {
            if (field.GetFieldType() == kCheckEditKind)
                field.SetBoolean(entry.HasMark(kEnabledMark));
        } else if (LayoutNameIs(name, "ColorBase")) {
            auto* chip = dynamic_cast<CLayoutFilterColorItem*>(child);
            if (!chip)
                return;
            const uint8_t g = static_cast<uint8_t>(GreyLevel(entry));
            const uint8_t grey[4] = {g, g, g, g};
            uint8_t shown[4];
            ShownIndexedColor(entry, grey, shown);
            chip->SetColor8(shown, kRGB, nullptr, nullptr, nullptr);
        }
    });
}
