#pragma once
// Fills the rows of an intensity list view (template "Indexed Color" with a
// selection icon) from the entries of a CColorIndexed: "ColorBase" shows the grey
// the entry gives in an intensity separation, "SeparationSelect" (a boolean, edit
// kind 2) whether the entry is enabled (mark bit 2). Nothing is read back.

#include "framework/layout/CLayoutFillData.h"

class CColorIndexed;
class CColorIndexedItem;

class CLayoutFillFromColorIndexedIntensityList : public CLayoutFillData
{
public:
    explicit CLayoutFillFromColorIndexedIntensityList(CColorIndexed* list = nullptr) : m_list(list) {}

    // The source is a CColorIndexed (not owned; it must outlive the use).
    void SetSource(void* source) override;
    // False without a list, an entry at record or a child; true for every other
    // child, in either direction.
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;

    // The grey level 0-255 of the entry: its level over its base, scaled by its
    // percentage and factor, then quantised to its step (a step below 2 keeps
    // every level).
    static int32_t GreyLevel(const CColorIndexedItem& entry);

private:
    CColorIndexed* m_list;
};
