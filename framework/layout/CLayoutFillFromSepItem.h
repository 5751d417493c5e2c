#pragma once
// Fills layout cells from the filters of one separation item: the record index is
// the filter's position in the item's list. Keys: "Enable" (boolean) and "Name"
// (text).

#include "framework/layout/CLayoutFillData.h"

class CSeparationItem;

class CLayoutFillFromSepItem : public CLayoutFillData
{
public:
    explicit CLayoutFillFromSepItem(CSeparationItem* item = nullptr) : m_item(item) {}

    // The source is a CSeparationItem (not owned; it must outlive the use).
    void SetSource(void* source) override;
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;

private:
    CSeparationItem* m_item;
};
