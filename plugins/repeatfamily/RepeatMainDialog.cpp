/*
 * Sizes a main window over one or two screens, fills its "Original" texts and decides whether a
 * drop fits the tile. PlaceRepeatMainDialog gathers the bounds, lets ComputeRepeatMainPlacement
 * work out the rectangles and applies them; the returned controlShift is meant for a later
 * ShiftDialogItems. The warning's draw procedure fetches the current drop through the item's user
 * data, so the window's state is read anew at each drawing.
 */
#include "plugins/repeatfamily/RepeatMainDialog.h"

#include "framework/host/ShellFunctions.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/geometric/LengthUnits.h"
#include "plugins/repeatfamily/RepeatDialogValues.h"

#include <wx/dialog.h>

RepeatMainPlacement ComputeRepeatMainPlacement(const _t_ADMRect& resource, const _t_ADMRect* workspace,
                                               const std::vector<MonitorBounds>& monitors)
{
    // Stays all zero when there is no workspace or no second monitor is found, which stands for a
    // single screen in the bounds computed below.
    _t_ADMRect second{};
    Rect16 found{};
    if (workspace && SelectSecondaryMonitor(monitors, found))
        second = {found.left, found.top, found.right, found.bottom};
    const WorkspaceDialogBounds b = ComputeWorkspaceDialogBounds(resource, workspace, &second);
    RepeatMainPlacement placed;
    placed.dialogRect = b.dialogRect;
    placed.workspace = b.mainRect;
    placed.secondMonitor = b.secondRect;
    // Only with two screens are the workspace's coordinates the window's own.
    if (!IsEmptyADMRect(b.secondRect))
        placed.controlShift = b.mainRect.left;
    return placed;
}

RepeatMainPlacement PlaceRepeatMainDialog(wxDialog* dialog, const std::vector<MonitorBounds>& monitors)
{
    // The bounds must be read before SetBoundsRect replaces them: the resource size also becomes
    // the minimum width and height further down.
    _t_ADMRect resource{};
    sADMDialog.GetBoundsRect(dialog, &resource);
    _t_ADMRect workspace{};
    const bool haveWorkspace = QueryWorkspaceBounds(workspace);
    const RepeatMainPlacement placed =
        ComputeRepeatMainPlacement(resource, haveWorkspace ? &workspace : nullptr, monitors);
    sADMDialog.SetBoundsRect(dialog, &placed.dialogRect);
    sADMDialog.SetMinWidth(dialog, resource.right - resource.left);
    sADMDialog.SetMinHeight(dialog, resource.bottom - resource.top);
    return placed;
}

void ShiftDialogItems(wxDialog* dialog, int32_t dh)
{
    if (dh == 0 || !dialog)
        return;
    const int32_t highest = FindHighestItemID(dialog);
    // Ids may have gaps, so missing items are skipped. The move is relative to the present bounds:
    // a second call with the same dh moves the items again.
    for (int32_t id = 1; id <= highest; ++id)
        if (wxControl* item = sADMDialog.GetItem(dialog, id)) {
            _t_ADMRect bounds{};
            sADMItem.GetBoundsRect(item, &bounds);
            bounds.left += dh;
            bounds.right += dh;
            sADMItem.SetBoundsRect(item, &bounds);
        }
}

void ShowOriginalTexts(wxDialog* dialog, const int32_t (&items)[3], double tileWidth, double tileHeight,
                       double resolution, int32_t rulerUnits, int32_t resolutionUnit)
{
    if (!dialog)
        return;
    if (wxControl* item = sADMDialog.GetItem(dialog, items[0]))
        SetItemTextPixelsAndUnit(item, tileWidth, resolution, tileWidth, rulerUnits, 3);
    if (wxControl* item = sADMDialog.GetItem(dialog, items[1]))
        SetItemTextPixelsAndUnit(item, tileHeight, resolution, tileHeight, rulerUnits, 3);
    if (wxControl* item = sADMDialog.GetItem(dialog, items[2]))
        SetItemTextValueWithUnit(item, resolution, resolutionUnit, 3);
}

double DropReference(const RepeatDropState& drop)
{
    return drop.horizontal ? drop.tileWidth : drop.tileHeight;
}

double DropToPixels(const RepeatDropState& drop, double value, int32_t unit)
{
    const double reference = DropReference(drop);
    // A resolution of 0 or less falls back to 72, so physical units still convert. With a
    // reference of 400, a value of 0.5 repeats stands for 200 pixels.
    const double resolution = drop.resolution > 0.0 ? drop.resolution : 72.0;
    return ConvertUnitValue(value, resolution, reference > 0.0 ? reference : 1.0, unit, kLengthPixels);
}

double DropFromPixels(const RepeatDropState& drop, double pixels, int32_t unit)
{
    const double reference = DropReference(drop);
    const double resolution = drop.resolution > 0.0 ? drop.resolution : 72.0;
    return ConvertUnitValue(pixels, resolution, reference > 0.0 ? reference : 1.0, kLengthPixels, unit);
}

bool DropWarningShown(const RepeatDropState& drop)
{
    const double side = DropReference(drop);
    // For a ratio the units play no part. 1/4 on a side of 400 fits, as 400 is divisible by 4; 1/3
    // on the same side warns.
    if (drop.denominator != 0.0)
        return IsDropNotMultiple(drop.value, drop.denominator, side);
    // Rounding comes before the test because a converted length is seldom whole: 99.6 pixels
    // counts as 100 and divides a side of 400. The 0.0 passed below marks the value as a length.
    const double pixels = RoundToInt32Field(DropToPixels(drop, drop.value, drop.units));
    return IsDropNotMultiple(pixels, 0.0, side);
}

void DrawDropWarning(wxControl* item, NDrawer* drawer)
{
    sADMItem.DefaultDraw(item, drawer);
    // The user data must have been stored as a DropWarningSource pointer. In a window with several
    // bases, such as RapportDialog, that base can lie at another address than the object itself,
    // and this cast from an untyped pointer cannot adjust for it.
    const auto* source = static_cast<const DropWarningSource*>(sADMItem.GetUserData(item));
    if (!source || !DropWarningShown(source->CurrentDrop()))
        return;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    const _t_ADMPoint at{local.left, local.top};
    jovADMDrawerSuite5().DrawResPicture(drawer, sADMItem.GetPluginRef(item), kDropWarningPicture, &at);
}
