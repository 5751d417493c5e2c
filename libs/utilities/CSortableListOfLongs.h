#pragma once

#include "libs/utilities/CSortableList.h"

// A sortable list of signed 32-bit values, sorted ascending. The comparison
// compares the values rather than subtracting them, so values far apart (the
// most negative and the most positive) still sort in order.
class CSortableListOfLongs : public CSortableList
{
public:
    explicit CSortableListOfLongs(CMemoryController* controller);
    ~CSortableListOfLongs() override;

    int32_t Compare(int32_t i, int32_t j) override;
};
