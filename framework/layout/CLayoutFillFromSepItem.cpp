/*
 * Exchanges the enabled state and the name of one filter of a separation item with a layout field.
 * FillItem looks up the filter by record, accepts a field only when both its data name and its
 * field type match, and copies in the given direction.
 */
#include "framework/layout/CLayoutFillFromSepItem.h"

#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/LayoutSeparationExchange.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationItem.h"

void CLayoutFillFromSepItem::SetSource(void* source)
{
    m_item = static_cast<CSeparationItem*>(source);
}

bool CLayoutFillFromSepItem::FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t)
{
    if (!m_item)
        return false;
    CSeparationFilter* filter = m_item->GetFilter(record);
    if (!filter || !child)
        return false;
    // Other children are no refusal: returning false here would end FillContainer's walk before
    // the remaining children.
    if (!IsLayoutDataChild(child))
        return true;
    auto& field = static_cast<CLayoutFieldItem&>(*child);
    const std::string& name = field.GetNameUTF8();
    if (LayoutNameIs(name, "Enable") && field.GetFieldType() == kFieldBoolean) {
        if (direction == 0)
            field.SetBoolean(filter->IsEnabled());
        else
            filter->SetEnabled(field.GetBoolean());
    } else if (LayoutNameIs(name, "Name") && field.GetFieldType() == kFieldText) {
        if (direction == 0) {
            char buffer[256] = {};
            filter->GetName(buffer, sizeof buffer);
            field.SetCString(buffer);
        } else {
            filter->SetName(field.GetTextUTF8().c_str());
        }
    }
    return true;
}
