#pragma once
// Fills the coloration row layout's cells from a coloration set: record n is coloration
// n, its "Name" the text field of that name; storing back writes the name. The set is
// not owned and must outlive the use.

#include "framework/layout/CLayoutFillData.h"

#include <cstdint>

class NColorations;

class ColorationsRowFill : public CLayoutFillData
{
public:
    explicit ColorationsRowFill(NColorations* set = nullptr) : m_set(set) {}
    void SetSource(void* source) override;
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;

private:
    NColorations* m_set;
};
