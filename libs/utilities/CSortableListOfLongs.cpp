/*
 * Supplies the inherited Sort with an ascending order for 32-bit integers, copying both items out
 * of the list to compare them.
 */
#include "libs/utilities/CSortableListOfLongs.h"

CSortableListOfLongs::CSortableListOfLongs(CMemoryController* controller)
    : CSortableList(controller, int32_t(sizeof(int32_t)))
{
}

CSortableListOfLongs::~CSortableListOfLongs() = default;

int32_t CSortableListOfLongs::Compare(int32_t i, int32_t j)
{
    int32_t a = 0, b = 0;
    GetItem(i, &a);
    GetItem(j, &b);
    // For 5 and 3 this is 1 - 0, for equal values 0 - 0, for 3 and 5 0 - 1.
    return (a > b) - (a < b);
}
