/*
 * Copies a coloration's "Name" between the set and a row's text field: FillItem looks the
 * coloration up by record number in the set last given to SetSource, fills the field when
 * direction is 0 and writes back otherwise.
 */
#include "plugins/colorations/core/ColorationsRowFill.h"

#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/LayoutSeparationExchange.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"

void ColorationsRowFill::SetSource(void* source)
{
    m_set = static_cast<NColorations*>(source);
}

bool ColorationsRowFill::FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t)
{
    NColoration* coloration = m_set ? m_set->GetColorationAt(record) : nullptr;
    if (!coloration || !child)
        return false;
    // Such a child is passed over with true; false means there is no coloration or child.
    if (!IsLayoutDataChild(child))
        return true;
    auto& field = static_cast<CLayoutFieldItem&>(*child);
    if (LayoutNameIs(field.GetNameUTF8(), "Name") && field.GetFieldType() == kFieldText) {
        if (direction == 0) {
            NString name;
            field.SetCString(coloration->GetString("Name", name) ? name.GetUtf8().c_str() : "");
        } else {
            coloration->SetString("Name", NString(field.GetCString(), NString::kEncodingUTF8));
        }
    }
    return true;
}
