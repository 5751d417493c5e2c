/*
 * Reads the rectangles of a dialog or its items, works out new edges in whole pixels and writes
 * them back through the dialog-manager suites. Centring and restoring share two replaceable screen
 * queries. SaveDialogBounds writes four preference values under a key; the restore functions need
 * all four back from ReadPlace, and RestorePlace then moves the dialog only where the place meets
 * a screen. Scaling and the logo text go by the panel scale instead.
 */
#include "framework/panes/DialogPlacement.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/geometric/display/DisplayQueries.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <filesystem>
#include <string>
#include <wx/control.h>
#include <wx/dialog.h>

namespace {

int32_t DefaultWorkspace(_t_ADMRect* rect)
{
    return sADMBasic.GetWorkspaceBounds(rect);
}

// Neither pointer is ever null: SetPlacementScreenQueries swaps null for the default, so both are
// called without a check.
WorkspaceQuery sWorkspace = &DefaultWorkspace;
SecondaryMonitorQuery sMonitor = &GetSecondaryMonitorBounds;

int32_t Width(const _t_ADMRect& r)
{
    return r.right - r.left;
}

int32_t Height(const _t_ADMRect& r)
{
    return r.bottom - r.top;
}

// Rectangles that lie apart give an inside-out result: sides 0 to 100 and 200 to 300 yield left
// 200 and right 100. Meets relies on this.
_t_ADMRect Intersection(const _t_ADMRect& a, const _t_ADMRect& b)
{
    return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
}

// A place counts when it meets the screen in more than a single point: touching
// along an edge is enough, touching a corner is not.
bool Meets(const _t_ADMRect& place, const _t_ADMRect& screen, _t_ADMRect& common)
{
    common = Intersection(place, screen);
    const bool overlaps = common.right >= place.left && common.left <= place.right &&
                          common.bottom >= place.top && common.top <= place.bottom;
    // A place starting at 1920 beside a screen that ends there shares a strip with no width but
    // some height, and passes. If it also starts at the screen's bottom edge, both extents are
    // zero and it fails.
    const bool point = common.top == common.bottom && common.left == common.right;
    return overlaps && !point;
}

// Stops at the first missing value, which can leave stored half filled; both callers drop it then.
// A null key gives the bare names, as it does in SaveDialogBounds.
bool ReadPlace(const char* key, _t_ADMRect& stored)
{
    const std::string base = key ? key : "";
    // Stored with PrefSetULong and read back signed, so places left of or above the
    // main screen come back negative.
    return PrefGetLong((base + ".top").c_str(), &stored.top) &&
           PrefGetLong((base + ".left").c_str(), &stored.left) &&
           PrefGetLong((base + ".bottom").c_str(), &stored.bottom) &&
           PrefGetLong((base + ".right").c_str(), &stored.right);
}

// The workspace test, then the secondary monitor's: the first that passes gives the
// new bounds (with the common rectangle when a side is to be pulled in).
bool RestorePlace(wxDialog* dialog, const _t_ADMRect& place, bool clipped, bool clipRight, bool clipBottom)
{
    _t_ADMRect workspace{};
    // True tells the caller that the stored values were found, not that the dialog moved.
    if (!QueryWorkspaceBounds(workspace))
        return true;
    // Clipping either side also takes left and top from the common rectangle. Left 1500, top 100,
    // right 2100, bottom 500 on a 1920 by 1080 workspace with only clipRight becomes 1500, 100,
    // 1920, 500.
    auto apply = [&](const _t_ADMRect& common) {
        _t_ADMRect bounds = place;
        if (clipped && (clipRight || clipBottom))
            bounds = {common.left, common.top, clipRight ? common.right : place.right,
                      clipBottom ? common.bottom : place.bottom};
        sADMDialog.SetBoundsRect(dialog, &bounds);
    };
    _t_ADMRect common{};
    if (Meets(place, workspace, common))
        apply(common);
    _t_ADMRect monitor{};
    if (QuerySecondaryMonitor(monitor) && Meets(place, monitor, common))
        apply(common);
    return true;
}

} // namespace

void SetPlacementScreenQueries(WorkspaceQuery workspace, SecondaryMonitorQuery monitor)
{
    sWorkspace = workspace ? workspace : &DefaultWorkspace;
    sMonitor = monitor ? monitor : &GetSecondaryMonitorBounds;
}

bool QueryWorkspaceBounds(_t_ADMRect& rect)
{
    return sWorkspace(&rect) != 0;
}

bool QuerySecondaryMonitor(_t_ADMRect& rect)
{
    // Starts as zeros, so a query that writes nothing counts as no monitor. The query's return
    // value is not used, and rect stays untouched on false.
    Rect16 monitor{};
    sMonitor(monitor);
    if (monitor.top == monitor.bottom && monitor.left == monitor.right)
        return false;
    rect = {monitor.left, monitor.top, monitor.right, monitor.bottom};
    return true;
}

// Right and bottom follow from the new left and top, so the size is kept. Halves are cut to whole
// pixels: a dialog 401 wide on a screen from 0 to 1920 gets left 960 - 200 = 760 and right 1161.
void CenterDialogOnRect(wxDialog* dialog, const _t_ADMRect& rect)
{
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(dialog, &bounds);
    const int32_t width = Width(bounds);
    const int32_t height = Height(bounds);
    bounds.left = rect.left + Width(rect) / 2 - width / 2;
    bounds.top = rect.top + Height(rect) / 2 - height / 2;
    bounds.right = bounds.left + width;
    bounds.bottom = bounds.top + height;
    sADMDialog.SetBoundsRect(dialog, &bounds);
}

void CenterDialogOnWorkspace(wxDialog* dialog)
{
    _t_ADMRect workspace{};
    if (QueryWorkspaceBounds(workspace))
        CenterDialogOnRect(dialog, workspace);
}

void CenterDialogOnSecondaryMonitor(wxDialog* dialog)
{
    _t_ADMRect monitor{};
    if (QuerySecondaryMonitor(monitor))
        CenterDialogOnRect(dialog, monitor);
}

// A negative edge is stored as its unsigned pattern, -10 as 4294967286, and ReadPlace gets -10
// back.
void SaveDialogBounds(wxDialog* dialog, const char* key)
{
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(dialog, &bounds);
    const std::string base = key ? key : "";
    PrefSetULong((base + ".top").c_str(), static_cast<uint32_t>(bounds.top));
    PrefSetULong((base + ".left").c_str(), static_cast<uint32_t>(bounds.left));
    PrefSetULong((base + ".bottom").c_str(), static_cast<uint32_t>(bounds.bottom));
    PrefSetULong((base + ".right").c_str(), static_cast<uint32_t>(bounds.right));
}

bool RestoreDialogBounds(wxDialog* dialog, const char* key)
{
    _t_ADMRect stored{};
    if (!ReadPlace(key, stored))
        return false;
    // The stored top-left corner with the current size.
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(dialog, &bounds);
    // Shifts the right edge as far as the left, in 64 bits so the sum cannot overflow: bounds 100
    // to 500 with stored left 300 give 500 + 300 - 100 = 700.
    const int64_t right = int64_t{bounds.right} + stored.left - bounds.left;
    const int64_t bottom = int64_t{bounds.bottom} + stored.top - bounds.top;
    // A corner so far out (a damaged preferences file) that the size does not fit after
    // it is on no screen: the dialog stays where it is.
    if (right > INT32_MAX || bottom > INT32_MAX)
        return true;
    const _t_ADMRect place{stored.left, stored.top, static_cast<int32_t>(right),
                           static_cast<int32_t>(bottom)};
    return RestorePlace(dialog, place, false, false, false);
}

// Unlike RestoreDialogBounds, this brings back the saved size too, as the stored right and bottom
// are used directly.
bool RestoreDialogBoundsClipped(wxDialog* dialog, const char* key, bool clipRight, bool clipBottom)
{
    _t_ADMRect stored{};
    if (!ReadPlace(key, stored))
        return false;
    return RestorePlace(dialog, stored, true, clipRight, clipBottom);
}

// A plain move gives 0 and 0. Going from 400 by 300 to 450 by 280 gives dx 50 and dy -20, and the
// next call counts from there.
void DialogSizeChange(wxDialog* dialog, _t_ADMRect& last, int32_t& dx, int32_t& dy)
{
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(dialog, &bounds);
    dx = (bounds.right - bounds.left) - (last.right - last.left);
    dy = (bounds.bottom - bounds.top) - (last.bottom - last.top);
    last = bounds;
}

void ScaleDialogToScreen(wxDialog* dialog)
{
    const GlobalsADMItem globals; // the panel scale is read while held
    const float sx = GetPanelScaleX();
    const float sy = GetPanelScaleY();
    // Scales edges rather than sizes, so items that share an edge still do. At 1.25 an item from
    // 10 to 110 goes to 12 and 137, the fractions cut off.
    auto scaled = [&](const _t_ADMRect& r) {
        return _t_ADMRect{static_cast<int32_t>(r.left * sx), static_cast<int32_t>(r.top * sy),
                          static_cast<int32_t>(r.right * sx), static_cast<int32_t>(r.bottom * sy)};
    };
    _t_ADMRect local{};
    sADMDialog.GetLocalRect(dialog, &local);
    const _t_ADMRect newLocal = scaled(local);
    sADMDialog.SetLocalRect(dialog, &newLocal);
    for (wxControl* item = sADMDialog.GetItem(dialog, 1); item; item = sADMDialog.GetNextItem(dialog, item)) {
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(item, &bounds);
        // The unscaled height decides below: at scale 2 a line from 100 to 101 would reach from
        // 200 to 202, and its bottom is put back to 201.
        _t_ADMRect newBounds = scaled(bounds);
        // Separator lines stay one pixel thin.
        if (Height(bounds) == 1)
            newBounds.bottom = newBounds.top + 1;
        sADMItem.SetBoundsRect(item, &newBounds);
    }
}

// Either item may be missing: without the text only the picture is set, and without the picture
// the text is filled in but not moved.
void SetLogoAndVersionText(wxDialog* dialog, int32_t pictureItemID, int32_t textItemID, const char* version,
                           const char* suffix, int32_t pictureID, int32_t margin)
{
    const GlobalsADMItem globals;
    wxControl* picture = sADMDialog.GetItem(dialog, pictureItemID);
    wxControl* text = sADMDialog.GetItem(dialog, textItemID);
    if (picture)
        sADMItem.SetPictureID(picture, pictureID, GetPanelScaleX(), GetPanelScaleY());
    if (!text)
        return;
    const std::string label = std::string("v") + (version ? version : "") + (suffix ? suffix : "");
    jovADMItemSuite::SetFont(text, static_cast<ADMFont>(2));
    sADMItem.SetItemForegroundColour(text, *GetPanelColor(0));
    sADMItem.SetText(text, label.c_str());
    if (!picture)
        return;
    _t_ADMRect pictureLocal{};
    sADMItem.GetLocalRect(picture, &pictureLocal);
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(text, &bounds);
    const int32_t width = Width(bounds);
    bounds.right = pictureLocal.right - margin;
    bounds.left = bounds.right - width;
    sADMItem.SetBoundsRect(text, &bounds);
}

int32_t AvailablePicture(SPPlugin* plugin, int32_t wanted, int32_t other)
{
    // The file the dialog manager loads the plug-in's pictures from.
    const SPPlatformFileSpecification spec = jovADMBasicSuite4::GetPluginFileSpec(plugin);
    std::string path;
    if (wanted == other || spec.path[0] == 0 ||
        !BuildPluginPicturePath(path, spec, std::to_string(wanted).c_str(), "png"))
        return other;
    std::error_code error;
    // With the error argument a failed lookup gives false instead of throwing, so that case ends
    // in other too.
    return std::filesystem::is_regular_file(path, error) ? wanted : other;
}
