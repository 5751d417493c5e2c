#pragma once
// The undo states on a separation, read by undoing them all and redoing them again. Undo
// and redo rebuild the items and filters, so pointers into the separation are taken again
// after a count.

#include "framework/separation/CSeparation.h"

inline int UndoStateCount(CSeparation& separation)
{
    int n = 0;
    while (separation.CanUndo() && separation.Undo() == 0)
        ++n;
    for (int i = 0; i < n; ++i)
        separation.Redo();
    return n;
}
