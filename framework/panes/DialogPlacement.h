#pragma once
// Where a plug-in dialog goes: centred on the workspace, a rectangle or the secondary
// monitor; its place remembered in the preference file under "<key>.top", ".left",
// ".bottom" and ".right" and put back only where it is still visible; its items
// scaled from the 96-DPI design to the screen; the version text beside the logo.
// All take the dialog-manager dialog, not the dialog object.

#include "framework/host/ShellFunctions.h"
#include "libs/adm/ADMRecords.h"
#include "libs/geometric/GridRecords.h"

#include <cstdint>

class wxDialog;
struct SPPlugin;

void CenterDialogOnRect(wxDialog* dialog, const _t_ADMRect& rect);
void CenterDialogOnWorkspace(wxDialog* dialog);
void CenterDialogOnSecondaryMonitor(wxDialog* dialog);
void SaveDialogBounds(wxDialog* dialog, const char* key);
// Whether all four values were found; the dialog moves only onto a visible place.
bool RestoreDialogBounds(wxDialog* dialog, const char* key);
bool RestoreDialogBoundsClipped(wxDialog* dialog, const char* key, bool clipRight, bool clipBottom);
void ScaleDialogToScreen(wxDialog* dialog);
// How much wider (dx) and taller (dy) the dialog is than last; last becomes its bounds.
// Dialogs whose items follow a resize move them by these.
void DialogSizeChange(wxDialog* dialog, _t_ADMRect& last, int32_t& dx, int32_t& dy);
// The picture to show: wanted when the plug-in's pictures hold it, else the other (a
// plug-in may ship only the light set, or only the common logo).
int32_t AvailablePicture(SPPlugin* plugin, int32_t wanted, int32_t other);
void SetLogoAndVersionText(wxDialog* dialog, int32_t pictureItemID, int32_t textItemID, const char* version,
                           const char* suffix, int32_t pictureID, int32_t margin);

// Where the screens come from: the dialog manager's workspace and the secondary
// monitor of the display queries unless replaced; null restores either. Lets tests
// stand in for a set of monitors.
using WorkspaceQuery = int32_t (*)(_t_ADMRect* rect);
using SecondaryMonitorQuery = bool (*)(Rect16& rect);
void SetPlacementScreenQueries(WorkspaceQuery workspace, SecondaryMonitorQuery monitor);
// The window over the whole workspace of the queries below, joined with a second monitor
// when there is one (ComputeWorkspaceDialogBounds); its design size becomes its least
// size. The bounds it was given and the screens relative to it.
WorkspaceDialogBounds PlaceDialogOverWorkspace(wxDialog* dialog);
// The current answers of the two queries.
bool QueryWorkspaceBounds(_t_ADMRect& rect);
bool QuerySecondaryMonitor(_t_ADMRect& rect);
