#pragma once
// A dialog that covers the screens, as the plug-ins' main windows do. Inline, so that only
// the modules that use it need the shell's workspace arithmetic.

#include "framework/host/ShellFunctions.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"

// What the dialog took: its bounds, the main workspace's part and the second monitor's
// part (all zero without one), both relative to the dialog.
struct CoveredScreens
{
    _t_ADMRect dialogRect{};
    _t_ADMRect mainRect{};
    _t_ADMRect secondRect{};
};

// Sets the dialog over the workspace, joined with a second monitor when there is one
// (without a workspace it keeps its resource bounds); its resource size becomes the least
// it may shrink to.
inline CoveredScreens CoverScreens(wxDialog* dialog)
{
    _t_ADMRect resource{};
    sADMDialog.GetBoundsRect(dialog, &resource);
    CoveredScreens covered;
    covered.dialogRect = resource;
    covered.mainRect = {0, 0, resource.right - resource.left, resource.bottom - resource.top};
    _t_ADMRect workspace{}, monitor{};
    if (QueryWorkspaceBounds(workspace)) {
        if (!QuerySecondaryMonitor(monitor))
            monitor = {};
        const WorkspaceDialogBounds b = ComputeWorkspaceDialogBounds(resource, &workspace, &monitor);
        covered.dialogRect = b.dialogRect;
        covered.mainRect = b.mainRect;
        covered.secondRect = b.secondRect;
        sADMDialog.SetBoundsRect(dialog, &covered.dialogRect);
    }
    sADMDialog.SetMinWidth(dialog, resource.right - resource.left);
    sADMDialog.SetMinHeight(dialog, resource.bottom - resource.top);
    return covered;
}
