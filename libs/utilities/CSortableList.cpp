/*
 * Sorts a list in place, taking the order from the subclass's Compare and moving items with
 * SwapItems. The constructors only pass their arguments on to CList.
 */
#include "libs/utilities/CSortableList.h"

CSortableList::CSortableList(int32_t growBy, CMemoryController* controller) : CList(growBy, controller) {}

CSortableList::CSortableList(int32_t growBy, CMemoryController* controller, int32_t itemSize)
    : CList(growBy, controller, itemSize)
{
}

CSortableList::CSortableList(int32_t growBy, CMemoryController* controller, int32_t itemSize,
                             int32_t initialCount)
    : CList(growBy, controller, itemSize, initialCount)
{
}

CSortableList::CSortableList(CMemoryController* controller) : CList(controller) {}

CSortableList::CSortableList(CMemoryController* controller, int32_t itemSize) : CList(controller, itemSize) {}

CSortableList::CSortableList(CMemoryController* controller, int32_t itemSize, int32_t initialCount)
    : CList(controller, itemSize, initialCount)
{
}

CSortableList::~CSortableList() = default;

// Pass i compares position i with each later one and swaps when the later item belongs first, so
// the pass ends with the lowest remaining item at i. For 3 1 2, pass 0 gives 1 3 2 and pass 1
// gives 1 2 3.
int16_t CSortableList::Sort()
{
    if (GetCount() < 2)
        return 0;
    int16_t result = 0;
    for (int32_t i = 0; result == 0; ++i) {
        for (int32_t j = i + 1; j < GetCount(); ++j) {
            if (Compare(i, j) > 0 && !SwapItems(i, j)) {
                result = -108;
                break;
            }
        }
        // The last item has nothing after it to compare with, so the pass at count - 2 is the
        // final one.
        if (i + 1 >= GetCount() - 1)
            break;
    }
    return result;
}
