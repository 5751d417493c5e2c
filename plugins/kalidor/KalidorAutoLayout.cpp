/*
 * Works out how the edit column and the two previews must grow and move to fill the screen, and
 * carries such a change out on a pane. PlanDialogLayout only computes from rectangles and touches
 * no pane; ApplyPaneMove applies one KalidorPaneMove at a time. Growth is relative, so a plan fits
 * only the bounds it was computed from.
 */
#include "plugins/kalidor/KalidorAutoLayout.h"

#include "framework/host/ShellFunctions.h"
#include "framework/panes/ItemPane.h"

#include <algorithm>

namespace {

int32_t Width(const _t_ADMRect& r)
{
    return r.right - r.left;
}

int32_t Height(const _t_ADMRect& r)
{
    return r.bottom - r.top;
}

int32_t Width(const PaneRect& r)
{
    return r.right - r.left;
}

int32_t Height(const PaneRect& r)
{
    return r.bottom - r.top;
}

int64_t Growth(const KalidorPaneMove& move)
{
    // Widened before multiplying, because the product of two 32-bit growths can overflow 32 bits.
    return int64_t(move.growWidth) * int64_t(move.growHeight);
}

} // namespace

KalidorLayoutPlan PlanDialogLayout(const _t_ADMRect& W, const _t_ADMRect& S, const PaneRect& E,
                                   const PaneRect& P1, const PaneRect& P2)
{
    KalidorLayoutPlan plan;
    plan.edit.growHeight = Height(W) - Height(E);
    if (IsEmptyADMRect(S)) {
        const int32_t spare = Width(W) - Width(E) - Width(P1) - Width(P2) - 7;
        const int32_t half = spare / 2; // toward zero
        // The first preview takes the odd pixel: with widths 1600, 300, 400 and 400, spare is 493,
        // half 246 and first 247. The second preview also moves right by 247 to make room for that
        // growth.
        const int32_t first = spare - half;
        const int32_t dh = Height(W) - Height(P1) + 1;
        plan.preview1.growWidth = first;
        plan.preview1.growHeight = dh;
        plan.preview2.moveH = first;
        plan.preview2.growWidth = half;
        plan.preview2.growHeight = dh;
    } else {
        plan.edit.moveTo = true;
        plan.edit.toH = W.left;
        plan.edit.toV = W.top;
        plan.preview1.growWidth = Width(W) - Width(E) - Width(P1) - 1;
        plan.preview1.growHeight = Height(W) - Height(P1) + 1;
        plan.preview1.moveTo = true;
        plan.preview1.toH = W.left + Width(E);
        plan.preview1.toV = W.top;
        plan.preview2.growWidth = Width(S) - Width(P2) - 1;
        plan.preview2.growHeight = Height(S) - Height(P2) + 1;
        plan.preview2.moveTo = true;
        plan.preview2.toH = S.left;
        plan.preview2.toV = S.top;
    }
    plan.quietPreview = Growth(plan.preview1) < Growth(plan.preview2) ? 0 : 1;
    return plan;
}

void ApplyPaneMove(ItemPane& pane, const KalidorPaneMove& move)
{
    if (move.growWidth != 0 || move.growHeight != 0)
        pane.ResizeBy(move.growWidth, move.growHeight);
    if (move.moveH != 0 || move.moveV != 0)
        pane.MoveBy(move.moveH, move.moveV);
    if (move.moveTo) {
        // The group's whole extent goes to the place (its sizes were computed from that
        // extent), not only its main pane: a preview's rulers stay on the screen.
        PaneRect bounds{};
        pane.GetBounds(bounds);
        // MoveBy is relative, so the target becomes a difference from bounds read after the
        // growth: left 310 with toH 300 moves by -10.
        pane.MoveBy(move.toH - bounds.left, move.toV - bounds.top);
    }
}
