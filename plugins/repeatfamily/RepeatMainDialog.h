#pragma once
// What the repeat family's main windows (the repeat plug-in's and the rapport plug-in's)
// share: the placement over the whole workspace, joined with a second monitor, and the
// drop warning picture drawn beside the drop field.

#include "libs/adm/ADMRecords.h"
#include "libs/geometric/display/DisplayQueries.h"

#include <cstdint>
#include <vector>

class NDrawer;
class wxControl;
class wxDialog;

// Where a main window goes. Without a second monitor the window is the workspace; with
// one it is the union of both screens, its top kept at the workspace's top, and both
// screens are given relative to it. The controls, laid out for the workspace's left edge,
// move right by controlShift.
struct RepeatMainPlacement
{
    _t_ADMRect dialogRect{};    // the window's bounds on the screens
    _t_ADMRect workspace{};     // the workspace, relative to the window when there are two screens
    _t_ADMRect secondMonitor{}; // the second monitor relative to the window; all zero without one
    int32_t controlShift = 0;
};

// The placement for a window of the resource bounds: without a workspace the resource
// bounds; the second monitor is the one the monitor list names (SelectSecondaryMonitor).
RepeatMainPlacement ComputeRepeatMainPlacement(const _t_ADMRect& resource, const _t_ADMRect* workspace,
                                               const std::vector<MonitorBounds>& monitors);

// Sets the dialog over the dialog manager's workspace and the list's second monitor; its
// resource size becomes the least it may shrink to. The items from 1 up are not moved
// here: ShiftDialogItems does that once the window has its look.
RepeatMainPlacement PlaceRepeatMainDialog(wxDialog* dialog, const std::vector<MonitorBounds>& monitors);

// Moves every item from id 1 to the highest right by dh pixels (nothing for 0).
void ShiftDialogItems(wxDialog* dialog, int32_t dh);

// The "Original" group every repeat window shows: the tile's width and height in pixels
// with the value in the ruler unit in brackets, and the document resolution in its unit,
// each with three decimals. Missing items are skipped.
void ShowOriginalTexts(wxDialog* dialog, const int32_t (&items)[3], double tileWidth, double tileHeight,
                       double resolution, int32_t rulerUnits, int32_t resolutionUnit);

// The drop as a main window edits it: a length in a unit of the units popup (0 pixels ..
// 6 repeats) or, with a denominator that is not 0, a ratio of the tile side.
struct RepeatDropState
{
    double value = 0.0;
    double denominator = 0.0;
    bool horizontal = false;
    int32_t units = 0;
    double tileWidth = 0.0;
    double tileHeight = 0.0;
    double resolution = 72.0; // the document's, pixels per inch
};

// The tile side the drop runs along: the width for a horizontal drop, else the height.
double DropReference(const RepeatDropState& drop);
// A length of the drop's kind in pixels and back (the reference is one repeat; a
// reference of 0 counts as 1 pixel).
double DropToPixels(const RepeatDropState& drop, double value, int32_t unit);
double DropFromPixels(const RepeatDropState& drop, double pixels, int32_t unit);
// Whether the drop does not divide the tile side: a ratio when the integer part of
// numerator × side is not divisible by the denominator; a length, rounded to pixels half
// away from zero, when it is not 0 and does not divide the side's integer part.
bool DropWarningShown(const RepeatDropState& drop);

// What the drop warning asks of the window whose picture item it draws: the window sets
// itself, as this class, as the item's user data.
class DropWarningSource
{
public:
    virtual ~DropWarningSource() = default;
    virtual RepeatDropState CurrentDrop() const = 0;
};

constexpr int32_t kDropWarningPicture = 16200;

// The draw procedure of the warning item: the default drawing, then picture 16200 at the
// item's top-left corner when the drop does not divide the tile side.
void DrawDropWarning(wxControl* item, NDrawer* drawer);
