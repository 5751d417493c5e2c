#pragma once
// Fills the rows of an indexed-colour list view (template "Indexed Color") from
// the entries of a CColorIndexed, one row per entry, and reads edited colours
// back. Keys: "ColorBase" (the entry's colour chip) and "GradientBase" (a chip
// that shows the colour for colour edit kinds 100-106 and takes nothing back for
// gradient edit kinds 107-113). Colours travel as 8-bit RGB, complemented while
// the entry is highlighted.

#include "framework/layout/CLayoutFillData.h"

class CColorIndexed;

class CLayoutFillFromColorIndexedList : public CLayoutFillData
{
public:
    explicit CLayoutFillFromColorIndexedList(CColorIndexed* list = nullptr) : m_list(list) {}

    // The source is a CColorIndexed (not owned; it must outlive the use).
    void SetSource(void* source) override;
    // False without a list, an entry at record or a child; true for every other
    // child, handled or not.
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;

private:
    CColorIndexed* m_list;
};
