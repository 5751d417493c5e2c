#include "framework/panes/DialogPlacement.h"

#include "framework/host/module/ADMSuiteObjects.h"

#include <wx/dialog.h>

// Apart from the other placement functions: the workspace layout it takes is the plug-in
// shell's, which the format modules, linking the placement alone, do not carry.
WorkspaceDialogBounds PlaceDialogOverWorkspace(wxDialog* dialog)
{
    _t_ADMRect design{};
    sADMDialog.GetBoundsRect(dialog, &design);
    _t_ADMRect workspace{}, monitor{};
    const bool haveWorkspace = QueryWorkspaceBounds(workspace);
    const bool haveMonitor = haveWorkspace && QuerySecondaryMonitor(monitor);
    const WorkspaceDialogBounds placed = ComputeWorkspaceDialogBounds(
        design, haveWorkspace ? &workspace : nullptr, haveMonitor ? &monitor : nullptr);
    sADMDialog.SetBoundsRect(dialog, &placed.dialogRect);
    sADMDialog.SetMinWidth(dialog, design.right - design.left);
    sADMDialog.SetMinHeight(dialog, design.bottom - design.top);
    return placed;
}
