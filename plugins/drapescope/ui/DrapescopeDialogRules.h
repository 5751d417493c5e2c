#pragma once
// The arithmetic of the 3D preview's main dialog, its panel list and its simulation
// dialog, apart from the panes that use it:
//   where the left column and the two views go on one or two displays (LayoutAreas);
//   the name of a duplicated panel (DuplicatePanelName);
//   the colour bytes of an eyedropper sample (EyedropperBytes) and the panel's group
//     taking it (ApplyEyedropperColor);
//   how many group entries the panel list's menu offers (GroupMenuEntries);
//   the zoom at which the simulation preview shows the whole document (SimulationFitZoom).

#include "platform/psapi/PSTypes.h"

#include <cstdint>
#include <string>
#include <vector>

class CDrapescopePanel;
struct DrapescopeRuleLengths;

// The rectangles of the main dialog's parts after a layout (dialog coordinates).
struct DrapescopeAreas
{
    VRect column{};      // the left column (the edit group's frame)
    VRect modelView{};   // the model view's preview group
    VRect textureView{}; // the texture view's preview group
    VRect splitter{};    // the splitter between the two views, on one display
    bool twoDisplays = false;
};

// On one display (an empty second area) nothing moves: the column takes the main area's
// height plus 1 and the splitter the main area's width less the column's and 1, and its
// height plus 1. On two displays the column and the model view fill one area (the main
// one when columnOnMain) and the texture view the other, one pixel narrower.
DrapescopeAreas LayoutAreas(const VRect& mainArea, const VRect& secondArea, bool columnOnMain,
                            const VRect& column, const VRect& modelView, const VRect& textureView,
                            const VRect& splitter);

// The name cut before the first " " + copy word, then " " and the copy word; while a
// taken name equals it, " 1", " 2", ... after it.
std::string DuplicatePanelName(const std::string& name, const std::vector<std::string>& taken,
                               const std::string& copyWord = "Copia");

// Four colour bytes of a sample of kind and depth in the space (0 RGB, 1 HSB, 2 CMYK, 3 Lab,
// 4 grey): kinds below 4 and depth 8 the first four bytes; depth 32 four floats through
// the framework's conversion; depth 16 four 16-bit values: RGB their high bytes, HSB the
// hue x 360 / 65535, Lab L x 255 / 10000 and (a + 12800) / 100, (b + 12800) / 100 with a and
// b signed, grey 255 - v x 255 / 10000, each limited to 0..255. False for another depth.
bool EyedropperBytes(int32_t kind, const void* values, int16_t space, int32_t depth, uint8_t bytes[4]);

// The colour fill of the bytes on the panel and every other panel of its nonzero group;
// true when another panel changed.
bool ApplyEyedropperColor(CDrapescopePanel& panel, const uint8_t bytes[4], int16_t space);

// One more than the largest group in use, at least 5.
int32_t GroupMenuEntries(const std::vector<int32_t>& groups);

// The smaller of the two ratios, cut to 4 decimals toward zero and limited to the previews'
// zoom range (0.002 to 16); 1 for a document without size.
double SimulationFitZoom(int32_t previewWidth, int32_t previewHeight, int32_t documentWidth,
                         int32_t documentHeight);

// The rule's line from start to end (v, h pixels) as 17310 tells it: its length converted
// into the ruler unit at the resolution, that unit, and the length times the model's rate.
DrapescopeRuleLengths RuleLengths(const VPoint& start, const VPoint& end, double resolution, int32_t unit,
                                  double rate);

// The texture view's visible area for the preference "Interface.RepeatPreview": 1 the
// repeat tile, 2 the whole image (0, 0, height, width), anything else unlimited
// (-1000000 to 1000000 both ways).
VRect TextureVisibleArea(int32_t repeatPreview, const VRect& tile, int32_t width, int32_t height);

// The texture view's origin that centres bounds (texture-grid pixels) at the zoom in a
// preview of width x height pixels: (v, h) of the scaled centre less half the preview.
VPoint CentredOrigin(const VRect& bounds, double zoom, int32_t width, int32_t height);
