#pragma once

#include "libs/utilities/CList.h"

// A list that sorts itself in place (exchange sort, not stable) by the
// comparison its subclass supplies.
class CSortableList : public CList
{
public:
    CSortableList(const CSortableList& source) = default;
    CSortableList(int32_t growBy, CMemoryController* controller);
    CSortableList(int32_t growBy, CMemoryController* controller, int32_t itemSize);
    CSortableList(int32_t growBy, CMemoryController* controller, int32_t itemSize, int32_t initialCount);
    explicit CSortableList(CMemoryController* controller);
    CSortableList(CMemoryController* controller, int32_t itemSize);
    CSortableList(CMemoryController* controller, int32_t itemSize, int32_t initialCount);
    ~CSortableList() override;
    using CList::operator=;

    // 0, or -108 when a swap failed (the sort stops there).
    virtual int16_t Sort();
    // Positive when item i belongs after item j.
    virtual int32_t Compare(int32_t i, int32_t j) = 0;
};
