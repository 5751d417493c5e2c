/*
 * Moves one 8-bit colour between an indexed list entry and the chip in its row. FillItem reaches
 * the entry through WithIndexedEntry, picks the chip by its data name and lets ShowColor or
 * StoreColor do the move by direction. The list is borrowed and has to be set before a record can
 * be served.
 */
#include "framework/layout/CLayoutFillFromColorIndexedList.h"

#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/IndexedListEntry.h"
#include "framework/layout/LayoutSeparationExchange.h"

namespace {

constexpr int16_t kRGB = 0;

bool IsColorEdit(int32_t kind)
{
    return kind >= 100 && kind <= 106;
}

void ShowColor(const CColorIndexedItem& entry, CLayoutFilterColorItem* chip)
{
    if (!chip)
        return;
    uint8_t color[4], shown[4];
    entry.GetColorBytes(color);
    ShownIndexedColor(entry, color, shown);
    // The null arguments make SetColor8 drop the chip's colour name and reset its conversion and
    // proofing settings.
    chip->SetColor8(shown, kRGB, nullptr, nullptr, nullptr);
}

void StoreColor(CColorIndexedItem& entry, const CLayoutFilterColorItem* chip)
{
    if (!chip)
        return;
    uint8_t color[4];
    // The space and name that come with the colour are dropped; only the four bytes go to the
    // entry.
    int16_t space = 0;
    char name[kLayoutColorNameBytes + 1] = {};
    chip->GetColor8(color, space, name, sizeof name);
    entry.SetColorBytes(color);
}

} // namespace

void CLayoutFillFromColorIndexedList::SetSource(void* source)
{
    m_list = static_cast<CColorIndexed*>(source);
}

bool CLayoutFillFromColorIndexedList::FillItem(int32_t record, CLayoutElement* child, int32_t direction,
                                               int32_t)
{
    return WithIndexedEntry(m_list, record, child, [&](CColorIndexedItem& entry) {
        if (!IsIndexedListElementKind(child->GetKind(), false))
            return;
        auto& field = static_cast<CLayoutFieldItem&>(*child);
        // Null for a data child that is no colour item, which ShowColor and StoreColor then skip.
        auto* chip = dynamic_cast<CLayoutFilterColorItem*>(child);
        const bool colorEdit = IsColorEdit(field.GetFieldType());
        const std::string& name = field.GetNameUTF8();
        if (LayoutNameIs(name, "ColorBase")) {
            // A chip of a gradient edit kind is shown the colour but gives none back.
            if (direction == 0)
                ShowColor(entry, chip);
            else if (colorEdit)
                StoreColor(entry, chip);
        } else if (LayoutNameIs(name, "GradientBase")) {
            // Only colour edits move a value: an entry holds no gradient for a
            // gradient edit to fill or to take.
            if (!colorEdit)
                return;
            if (direction == 0)
                ShowColor(entry, chip);
            else
                StoreColor(entry, chip);
        }
    });
}
