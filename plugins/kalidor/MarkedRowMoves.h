#pragma once
// Moving the selected rows of a marked list (separation items or the filters of an item)
// to the start, one up, one down or to the end, as both lists of the separation editor do.

#include <cstdint>

class CContainerMarked;

enum class RowMove : int32_t { ToStart, Up, Down, ToEnd };

// The position the last moved row reached, or -1 when nothing moved (no selection, the
// first row selected for Up, the last for Down, or every row already in place).
int32_t MoveSelectedRows(CContainerMarked& model, RowMove move);

// The row an arrow key selects next: the row before the first selected one (Up; the last
// row when none is selected) or after the last selected one (Down; the first row). -1
// when that would leave the rows 0 to count - 1.
int32_t RowBeyondSelection(const CContainerMarked& model, bool up, int32_t count);
