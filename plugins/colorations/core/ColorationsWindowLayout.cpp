/*
 * Works out zoom, scroll, panel and selection geometry from plain numbers and returns the result
 * for the caller to apply, so no function here touches a window. Screen planning relies on the
 * same library placement rule that can be called alone. The selection functions go from pixels to
 * the record's own units and back, so they need the document's resolution and pixel size. No state
 * is kept between calls.
 */
#include "plugins/colorations/core/ColorationsWindowLayout.h"

#include "libs/geometric/LengthUnits.h"
#include "libs/geometric/ZoomSteps.h"

#include <algorithm>
#include <cmath>

namespace {

int32_t Width(const _t_ADMRect& r)
{
    return r.right - r.left;
}
int32_t Height(const _t_ADMRect& r)
{
    return r.bottom - r.top;
}
bool IsEmpty(const _t_ADMRect& r)
{
    return Width(r) <= 0 || Height(r) <= 0;
}

_t_ADMRect At(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return {left, top, left + width, top + height};
}

// Pixels into the unit of a value; the same value back when the unit is pixels.
double FromPixels(int32_t pixels, int32_t unit, double resolution, int32_t reference)
{
    return ConvertUnitValue(double(pixels), resolution, double(reference), kLengthPixels, unit);
}

} // namespace

double FitPreviewZoom(int32_t previewWidth, int32_t previewHeight, double documentWidth,
                      double documentHeight)
{
    // Written as !(x > 0) so that a NaN size is turned away along with zero and negative ones.
    if (previewWidth <= 0 || previewHeight <= 0 || !(documentWidth > 0) || !(documentHeight > 0))
        return 1.0;
    // A 600 x 400 preview of a 1000 x 1000 document gives 600/1500 = 0.4 and 400/1500 = 0.26667;
    // the smaller wins and is cut to 0.2666 below, so rounding never makes the document larger
    // than the fit.
    double zoom = std::min(previewWidth / (documentWidth * 1.5), previewHeight / (documentHeight * 1.5));
    zoom = std::min(zoom, 1.0);
    double scaled = zoom * 10000.0;
    if (scaled < 0)
        scaled += 0.99999;
    zoom = std::floor(scaled) / 10000.0;
    ClampZoomFactor(zoom);
    return zoom;
}

PreviewScroll CenterPreviewScroll(double documentWidth, double documentHeight, double originH, double originV,
                                  double zoom, int32_t previewWidth, int32_t previewHeight)
{
    const auto centre = [zoom](double side, double origin, int32_t view) {
        // A side of 1000 at zoom 0.5 in a view of 400 gives 250 - 200 = 50; a view larger than the
        // zoomed document gives a negative scroll.
        const double at = std::round((side / 2 + origin) * zoom) - view / 2;
        // Clamped before the cast, because converting a double outside the int32_t range is
        // undefined.
        return int32_t(std::clamp(at, -2147483648.0, 2147483647.0));
    };
    return {centre(documentWidth, originH, previewWidth), centre(documentHeight, originV, previewHeight)};
}

LibraryPlacement PlaceLibraryBesidePreview(int32_t splitWidth, int32_t storedWidth, int32_t preferredWidth)
{
    // The stored width is outside input: one that cannot be reached on this screen is
    // not kept.
    int32_t width = storedWidth < 1 || storedWidth > splitWidth ? preferredWidth : storedWidth;
    // With a split of 1000, a stored width of 600 leaves 400, under the minimum of 480, so a
    // preferred width of 300 replaces it and leaves 700. With a split of 700 the same 300 leaves
    // only 400 and the panel is hidden, though its width is still returned.
    if (int64_t(splitWidth) - width < kColorationsPreviewMinWidth)
        width = preferredWidth;
    if (width < 1 || int64_t(splitWidth) - width < kColorationsPreviewMinWidth)
        return {false, width};
    return {true, width};
}

ScreenPlan PlanColorationsScreens(const _t_ADMRect& primary, const _t_ADMRect& secondary, bool workOnPrimary,
                                  int32_t leftColumnWidth, int32_t storedLibraryWidth, int32_t preferredWidth)
{
    ScreenPlan plan;
    if (IsEmpty(secondary)) {
        const int32_t height = Height(primary) + 1;
        plan.leftColumn = At(primary.left, primary.top, leftColumnWidth, height);
        plan.split = {plan.leftColumn.right, primary.top, primary.right, primary.top + height};
        plan.placement = PlaceLibraryBesidePreview(Width(plan.split), storedLibraryWidth, preferredWidth);
        return plan;
    }
    plan.twoScreens = true;
    const _t_ADMRect& work = workOnPrimary ? primary : secondary;
    const _t_ADMRect& other = workOnPrimary ? secondary : primary;
    plan.leftColumn = At(work.left, work.top, leftColumnWidth, Height(work));
    // For a work area 1920 wide and a column of 200 this is 1719 on the primary and 1720 on the
    // secondary.
    const int32_t previewWidth = Width(work) - leftColumnWidth - 1 + (workOnPrimary ? 0 : 1);
    plan.preview = At(plan.leftColumn.right, work.top, previewWidth, Height(work) + 1);
    plan.library = At(other.left, other.top, Width(other), Height(other) + (workOnPrimary ? 0 : 3));
    // The library has a screen to itself, so the stored and preferred widths play no part.
    plan.placement = {true, Width(other)};
    return plan;
}

LibraryToggle ToggleLibraryWidth(bool hidden, int32_t currentWidth, int32_t storedWidth,
                                 int32_t preferredWidth)
{
    // Preferred 300 and stored 450 give a move of -450; the stored width is handed back unchanged,
    // so opening never overwrites it.
    if (hidden)
        return {-std::max(preferredWidth, storedWidth), false, storedWidth};
    return {0, true, currentWidth};
}

int32_t LibraryPanelPreferredWidth(int32_t columns, int32_t widestView, double scaleX)
{
    // Fewer than one column counts as one. Three columns of 200 at scale 1.5 have two gaps of 14
    // (13.5 rounded), 628 in all; the sum is 64-bit and is clamped only at the end.
    const int64_t n = std::max(1, columns);
    const int64_t gaps = (n - 1) * int64_t(std::lround(9.0 * scaleX));
    return int32_t(std::clamp<int64_t>(n * std::max(0, widestView) + gaps, 0, INT32_MAX));
}

int32_t FitLibrarySplitterMove(int32_t currentWidth, int32_t preferredWidth, int32_t contentWidth)
{
    // Current 200 against preferred 300 gives -100, which widens the panel to the left; current
    // 500 with content of 420 gives 80, which narrows it.
    return currentWidth < preferredWidth ? currentWidth - preferredWidth : currentWidth - contentWidth;
}

void TakeDraggedSelection(SelectionRectangle& s, const _t_ADMRect& dragged, const SelectionDocument& doc)
{
    int32_t width = Width(dragged), height = Height(dragged);
    // Exchanged before the conversion, so that each extent is converted into the unit of the
    // record field it lands in.
    if (s.swapped)
        std::swap(width, height);
    s.left = FromPixels(dragged.left, s.leftUnit, doc.resolution, doc.width);
    s.top = FromPixels(dragged.top, s.topUnit, doc.resolution, doc.height);
    s.width = FromPixels(width, s.widthUnit, doc.resolution, doc.width);
    s.height = FromPixels(height, s.heightUnit, doc.resolution, doc.height);
}

SelectionExtent SelectionInPixels(const SelectionRectangle& s, const SelectionDocument& doc)
{
    const SelectionPixels p = SelectionRectangleInPixels(s, doc.resolution, doc.width, doc.height);
    const auto extent = [](int32_t from, int32_t to) {
        // Subtracted in 64 bits so that far apart edges cannot overflow; an end before its start
        // gives 0.
        return int32_t(std::max<int64_t>(0, int64_t(to) - from));
    };
    return {p.left, p.top, extent(p.left, p.right), extent(p.top, p.bottom)};
}

SelectionClip ClipSelectionToBounds(SelectionRectangle& s, const _t_ADMRect& bounds,
                                    const SelectionDocument& doc)
{
    SelectionClip clip;
    SelectionExtent& p = clip.pixels;
    p = SelectionInPixels(s, doc);
    const int32_t boundsWidth = std::max(0, Width(bounds)), boundsHeight = std::max(0, Height(bounds));
    // The record's width is the horizontal extent unless it is swapped.
    int32_t& widthPixels = s.swapped ? p.height : p.width;
    int32_t& heightPixels = s.swapped ? p.width : p.height;
    // With bounds of 400 x 300 and a swapped record, the record's width is vertical and is limited
    // to 300, its height to 400.
    const int32_t widthLimit = s.swapped ? boundsHeight : boundsWidth;
    const int32_t heightLimit = s.swapped ? boundsWidth : boundsHeight;
    // Only a value that is really cut is converted back, so the others keep their exact figures
    // instead of being rounded through pixels.
    if (widthPixels > widthLimit) {
        widthPixels = widthLimit;
        s.width = FromPixels(widthPixels, s.widthUnit, doc.resolution, doc.width);
        clip.sizeChanged = true;
    }
    if (heightPixels > heightLimit) {
        heightPixels = heightLimit;
        s.height = FromPixels(heightPixels, s.heightUnit, doc.resolution, doc.height);
        clip.sizeChanged = true;
    }
    if (p.h < bounds.left) {
        p.h = bounds.left;
        s.left = FromPixels(p.h, s.leftUnit, doc.resolution, doc.width);
        clip.originChanged = true;
    }
    if (p.v < bounds.top) {
        p.v = bounds.top;
        s.top = FromPixels(p.v, s.topUnit, doc.resolution, doc.height);
        clip.originChanged = true;
    }
    return clip;
}
