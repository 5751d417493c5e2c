/*
 * Works out the main dialog's numbers without touching a pane: callers hand in rectangles, names,
 * sample bytes and sizes and get new values back. The functions don't call one another and share
 * no state, so each can be used alone and in any order. ApplyEyedropperColor is the exception to
 * pure arithmetic, since it changes the panel it is given and that panel's group mates. Rectangles
 * are filled in the order top, left, bottom, right and points in the order v, h.
 */
#include "plugins/drapescope/ui/DrapescopeDialogRules.h"

#include "framework/cms/ColorArithmetic.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/geometric/ZoomSteps.h"
#include "plugins/drapescope/ui/DrapescopePanelPanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

int32_t Width(const VRect& r)
{
    return r.right - r.left;
}

int32_t Height(const VRect& r)
{
    return r.bottom - r.top;
}

VRect At(int32_t left, int32_t top, int32_t width, int32_t height)
{
    return VRect{top, left, top + height, left + width};
}

// Limits before narrowing, because a plain cast would wrap: 300 becomes 255 here, not 44.
uint8_t Byte(int64_t value)
{
    return uint8_t(std::clamp<int64_t>(value, 0, 255));
}

} // namespace

DrapescopeAreas LayoutAreas(const VRect& mainArea, const VRect& secondArea, bool columnOnMain,
                            const VRect& column, const VRect& modelView, const VRect& textureView,
                            const VRect& splitter)
{
    // Starts from the given rectangles, so whatever a branch below doesn't assign stays where it
    // was.
    DrapescopeAreas areas{column, modelView, textureView, splitter, false};
    if (Width(secondArea) <= 0 || Height(secondArea) <= 0) {
        areas.column = At(column.left, column.top, Width(column), Height(mainArea) + 1);
        areas.splitter =
            At(splitter.left, splitter.top, Width(mainArea) - Width(column) - 1, Height(mainArea) + 1);
        return areas;
    }
    areas.twoDisplays = true;
    const VRect& left = columnOnMain ? mainArea : secondArea;
    const VRect& right = columnOnMain ? secondArea : mainArea;
    areas.column = At(left.left, left.top, Width(column), Height(left));
    // The model view starts one pixel right of the column and ends at the area's edge: in an area
    // from 0 to 1000 with a column 200 wide it runs from 201 to 1000.
    areas.modelView =
        At(left.left + Width(column) + 1, left.top, Width(left) - Width(column) - 1, Height(left));
    areas.textureView = At(right.left, right.top, Width(right) - 1, Height(right));
    return areas;
}

std::string DuplicatePanelName(const std::string& name, const std::vector<std::string>& taken,
                               const std::string& copyWord)
{
    const std::string marker = " " + copyWord;
    // With an empty copy word the marker is a single space and would cut "Left sleeve" to "Left",
    // so the search is skipped. Otherwise copying "Sleeve Copia 2" starts again from "Sleeve
    // Copia" and the markers don't pile up.
    const size_t cut = copyWord.empty() ? std::string::npos : name.find(marker);
    const std::string base = (cut == std::string::npos ? name : name.substr(0, cut)) + marker;
    const auto used = [&](const std::string& candidate) {
        return std::find(taken.begin(), taken.end(), candidate) != taken.end();
    };
    std::string candidate = base;
    for (int32_t n = 1; used(candidate) && n < 1000000; ++n)
        candidate = base + " " + std::to_string(n);
    return candidate;
}

bool EyedropperBytes(int32_t kind, const void* values, int16_t space, int32_t depth, uint8_t bytes[4])
{
    if (!values)
        return false;
    // Kinds below 4 ignore the depth. Four bytes are read here, 16 at depth 32 and 8 at depth 16,
    // so values must hold that many; memcpy spares the caller any alignment.
    if (kind < 4 || depth == 8) {
        std::memcpy(bytes, values, 4);
        return true;
    }
    if (depth == 32) {
        float components[4];
        std::memcpy(components, values, sizeof components);
        ColorFloatToBytes(components, bytes, space);
        return true;
    }
    if (depth != 16)
        return false;
    uint16_t c[4];
    std::memcpy(c, values, sizeof c);
    const auto high = [](uint16_t v) { return uint8_t(v >> 8); };
    switch (space) {
    case 0:
        bytes[0] = high(c[0]), bytes[1] = high(c[1]), bytes[2] = high(c[2]), bytes[3] = 0;
        break;
    case 1:
        bytes[0] = Byte(int64_t(c[0]) * 360 / 65535), bytes[1] = high(c[1]), bytes[2] = high(c[2]),
        bytes[3] = 0;
        break;
    case 3:
        bytes[0] = Byte(int64_t(c[0]) * 255 / 10000);
        // The cast gives the unsigned word its sign back: 52736 is -12800 and becomes 0, 0 becomes
        // 128 and 12700 becomes 255.
        bytes[1] = Byte((int64_t(int16_t(c[1])) + 12800) / 100);
        bytes[2] = Byte((int64_t(int16_t(c[2])) + 12800) / 100);
        bytes[3] = 0;
        break;
    case 4:
        // Grey is turned round: 0 gives 255, 2500 gives 192 and 10000 gives 0.
        bytes[0] = Byte(255 - int64_t(c[0]) * 255 / 10000), bytes[1] = 0, bytes[2] = 0, bytes[3] = 0;
        break;
    default:
        for (int k = 0; k < 4; ++k)
            bytes[k] = high(c[k]);
        break;
    }
    return true;
}

bool ApplyEyedropperColor(CDrapescopePanel& panel, const uint8_t bytes[4], int16_t space)
{
    const auto take = [&](CDrapescopePanel& p) {
        p.SetColor(bytes, space);
        p.SetFillMode(2);
    };
    // The panel is changed before its mates, and the result speaks of the mates alone: false still
    // means that this panel took the colour.
    take(panel);
    return ForEachGroupMate(panel, take);
}

int32_t GroupMenuEntries(const std::vector<int32_t>& groups)
{
    int32_t largest = 0;
    for (const int32_t g : groups)
        largest = std::max(largest, g);
    return std::max(largest + 1, 5);
}

double SimulationFitZoom(int32_t previewWidth, int32_t previewHeight, int32_t documentWidth,
                         int32_t documentHeight)
{
    if (documentWidth <= 0 || documentHeight <= 0)
        return 1;
    double zoom = std::min(double(previewWidth) / documentWidth, double(previewHeight) / documentHeight);
    // Cut, not rounded, so the scaled document doesn't outgrow the preview: 500 / 3000 gives
    // 0.1666 and 499.8 pixels, where 0.1667 would need 500.1.
    zoom = std::trunc(zoom * 10000) / 10000;
    ClampZoomFactor(zoom);
    return zoom;
}

DrapescopeRuleLengths RuleLengths(const VPoint& start, const VPoint& end, double resolution, int32_t unit,
                                  double rate)
{
    // Converted to double before subtracting, so far-apart points can't overflow an integer.
    const double dh = double(end.h) - start.h, dv = double(end.v) - start.v;
    const double pixels = std::sqrt(dh * dh + dv * dv);
    DrapescopeRuleLengths lengths;
    lengths.measured = ConvertUnitValue(pixels, resolution, 0, 0, unit);
    lengths.measuredUnit = unit;
    lengths.real = lengths.measured * rate;
    lengths.realUnit = unit;
    return lengths;
}

VRect TextureVisibleArea(int32_t repeatPreview, const VRect& tile, int32_t width, int32_t height)
{
    if (repeatPreview == 1)
        return tile;
    if (repeatPreview == 2)
        return VRect{0, 0, height, width};
    return VRect{-1000000, -1000000, 1000000, 1000000};
}

VPoint CentredOrigin(const VRect& bounds, double zoom, int32_t width, int32_t height)
{
    // Halving in double keeps the half pixel of an odd size: bounds from 0 to 101 at zoom 2 have
    // their centre at 101, and a preview 400 wide then gets the origin -99. A negative origin is
    // normal for content smaller than the preview.
    const double ch = (double(bounds.left) + bounds.right) / 2, cv = (double(bounds.top) + bounds.bottom) / 2;
    return VPoint{int32_t(std::lround(cv * zoom)) - height / 2, int32_t(std::lround(ch * zoom)) - width / 2};
}
