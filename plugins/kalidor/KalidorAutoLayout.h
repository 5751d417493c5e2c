#pragma once
// Where the separation editor's window and its three columns go: the window over the
// whole workspace (joined with a second monitor when there is one), the left column as
// tall as the workspace and the two previews sharing what is left, or the second preview
// alone on the second monitor. Plain rectangle arithmetic, apart from the dialog.

#include "framework/host/ShellFunctions.h"
#include "framework/panes/PaneMessages.h"
#include "libs/adm/ADMRecords.h"

#include <cstdint>

class ItemPane;

using KalidorDialogBounds = WorkspaceDialogBounds;

inline KalidorDialogBounds ComputeDialogBounds(const _t_ADMRect& resourceBounds, const _t_ADMRect* workspace,
                                               const _t_ADMRect* secondMonitor)
{
    return ComputeWorkspaceDialogBounds(resourceBounds, workspace, secondMonitor);
}

// One pane's change: grown first, then moved by, then (when moveTo) moved so that the
// top-left corner of its bounds is at a place.
struct KalidorPaneMove
{
    int32_t growWidth = 0, growHeight = 0;
    int32_t moveH = 0, moveV = 0;
    bool moveTo = false;
    int32_t toH = 0, toV = 0;
};

struct KalidorLayoutPlan
{
    KalidorPaneMove edit, preview1, preview2;
    // The preview (0 or 1) that does not announce its first view: the one that grows
    // less (width growth times height growth), the second on a tie.
    int32_t quietPreview = 1;
};

// The layout over the main workspace W and the second monitor S (all zero without one),
// from the current bounds of the edit group and the two preview groups.
KalidorLayoutPlan PlanDialogLayout(const _t_ADMRect& mainRect, const _t_ADMRect& secondRect,
                                   const PaneRect& edit, const PaneRect& preview1, const PaneRect& preview2);

void ApplyPaneMove(ItemPane& pane, const KalidorPaneMove& move);
