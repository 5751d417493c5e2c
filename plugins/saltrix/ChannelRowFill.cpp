/*
 * Fills one cell of a channel row at a time: the record number picks an item of the coloration,
 * and the cell's name decides whether it takes the item's display colour or its name.
 */
#include "plugins/saltrix/ChannelRowFill.h"

#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/LayoutFieldTypes.h"
#include "framework/layout/LayoutSeparationExchange.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/utilities/NString.h"
#include "plugins/saltrix/TrappingParamsDialog.h"

void ChannelRowFill::SetSource(void* source)
{
    m_coloration = static_cast<NColoration*>(source);
}

bool ChannelRowFill::FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t)
{
    // The sign is tested before the cast to size_t, which would turn -1 into a huge index.
    if (!m_coloration || record < 0 || size_t(record) >= m_coloration->GetItemCount() || !child)
        return false;
    NColorationItem* item = m_coloration->GetItemAt(record);
    if (!item)
        return false;
    // Nothing to write still counts as success: only a missing coloration, record, item or child
    // gives false.
    if (direction != 0 || !IsLayoutDataChild(child))
        return true;
    auto& field = static_cast<CLayoutFieldItem&>(*child);
    const std::string& name = field.GetNameUTF8();
    if (LayoutNameIs(name, "Color")) {
        if (auto* chip = dynamic_cast<CLayoutFilterColorItem*>(child)) {
            uint8_t rgb[4] = {};
            GetChannelDisplayRGB(m_coloration, *item, rgb);
            chip->SetColor8(rgb, 0, nullptr, nullptr, nullptr);
        }
    } else if (LayoutNameIs(name, "ChannelName") && field.GetFieldType() == kFieldText) {
        NString text;
        item->GetString("Name", text);
        field.SetCString(text.GetUtf8().c_str());
    }
    return true;
}
