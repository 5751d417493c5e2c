#pragma once
// What the curve panes of the filter editor read from the separation: which curve of a
// filter a pane edits, and where a colour lies on the pane's horizontal axis.

#include <cstdint>

class CCurveBezier;
class CSeparationFilter;
class CSeparationItem;

enum class SepCurveAxis { kHue, kBrightness, kLightness, kSaturation, kLevels };

// The filter's curve for the axis, null for a filter without one (and for none).
CCurveBezier* SepFilterCurve(const CSeparationFilter* filter, SepCurveAxis axis);
// The position of an RGB colour on the axis (0..255): the HSL hue stored as
// (hue + 128) mod 255 so that it sits in the middle of the hue curve, the HSB
// brightness, the HSL lightness or saturation, or 255 - the HSL lightness for levels.
int32_t SepCurvePosition(const uint8_t rgb[3], SepCurveAxis axis);
// The item's colour in RGB; false for no item or a colour the converter refuses.
bool SepItemRGB(const CSeparationItem* item, uint8_t rgb[4]);
