/*
 * Moves a list's selected rows as a block that keeps its order, and finds the row an arrow key
 * goes to. The selected positions are gathered before anything moves, then moved one at a time in
 * an order that leaves the positions still to be handled valid.
 */
#include "plugins/kalidor/MarkedRowMoves.h"

#include "framework/separation/CContainerMarked.h"

#include <cstddef>
#include <vector>

int32_t MoveSelectedRows(CContainerMarked& model, RowMove move)
{
    const int32_t sel = CContainerMarked::kSelected;
    std::vector<int32_t> rows;
    for (int32_t r = model.FirstMarked(sel); r != -1; r = model.NextMarked(r, sel))
        rows.push_back(r);
    if (rows.empty())
        return -1;
    const int32_t first = model.GetFirstIndex();
    const int32_t last = first + model.GetCount() - 1;
    int32_t reached = -1;
    // Rows already in place are skipped, and a refused move leaves the result at the last row that
    // did move.
    auto moveOne = [&](int32_t from, int32_t to) {
        if (from != to && model.MoveItem(from, to))
            reached = to;
    };
    switch (move) {
    case RowMove::ToStart:
        // Lowest row first: with first 0 and rows 2 and 4 selected, 2 goes to 0 and then 4 to 1.
        for (size_t i = 0; i < rows.size(); ++i)
            moveOne(rows[i], first + int32_t(i));
        break;
    case RowMove::Up:
        if (rows.front() == first)
            return -1;
        // Ascending, so each row steps into the place the one before it has left: rows 2 and 3 go
        // to 1 and 2. Descending order would push row 2 away before its turn.
        for (int32_t r : rows)
            moveOne(r, r - 1);
        break;
    case RowMove::Down:
        if (rows.back() == last)
            return -1;
        for (auto it = rows.rbegin(); it != rows.rend(); ++it)
            moveOne(*it, *it + 1);
        break;
    case RowMove::ToEnd:
        // Highest row first: with last 5 and rows 1 and 3 selected, 3 goes to 5 and then 1 to 4.
        for (size_t i = 0; i < rows.size(); ++i)
            moveOne(rows[rows.size() - 1 - i], last - int32_t(i));
        break;
    }
    return reached;
}

int32_t RowBeyondSelection(const CContainerMarked& model, bool up, int32_t count)
{
    int32_t row;
    if (up) {
        const int32_t first = model.FirstMarked(CContainerMarked::kSelected);
        row = first == -1 ? count - 1 : first - 1;
    } else {
        const int32_t last = model.LastMarked(CContainerMarked::kSelected);
        row = last == -1 ? 0 : last + 1;
    }
    // An empty list gives -1 both ways, as the row is then -1 or 0 with count 0.
    return row >= 0 && row < count ? row : -1;
}
