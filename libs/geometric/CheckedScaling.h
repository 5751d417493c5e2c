#pragma once
// Coordinates multiplied (Scale...) or divided (Divide...) in place by a zoom or
// scale factor with a range check: true with the result stored, or false with
// the value unchanged when any coordinate leaves its range (every coordinate is
// checked before any is stored). A divisor of 0 answers false.
//
// Rounding: "nearest" rounds halves toward zero (adds 0.499999 away from zero,
// then truncates); "outward" rounds left and top down and right and bottom up,
// going by the signs of the coordinate and its result. Ranges: 16-bit values
// -32768 .. 32767; 32-bit values -1247483648 .. 1247483647 (not the full
// 32-bit range). With two factors the horizontal one applies to left, right and
// h, the vertical one to top, bottom and v.

#include "libs/geometric/GridRecords.h"

#include <cstdint>

bool ScaleDoubleChecked(double& value, double factor);
bool DivideDoubleChecked(double& value, double factor);
bool ScaleFloatChecked(float& value, double factor);
bool DivideFloatChecked(float& value, double factor);
bool ScaleLongChecked(int32_t& value, double factor);
bool DivideLongChecked(int32_t& value, double factor);
bool ScaleLongChecked(int32_t* value, double factor);
bool DivideLongChecked(int32_t* value, double factor);
bool ScaleShortChecked(int16_t& value, double factor);
bool DivideShortChecked(int16_t& value, double factor);
bool ScalePoint16Checked(Point16& point, double factor);
bool DividePoint16Checked(Point16& point, double factor);
bool ScalePointChecked(Point32& point, double factor);
bool DividePointChecked(Point32& point, double factor);
bool ScaleRect16ByScalesChecked(Rect16& rect, double factorH, double factorV);
bool DivideRect16ByScalesChecked(Rect16& rect, double factorH, double factorV);
bool ScaleRect16Checked(Rect16& rect, double factor);
bool DivideRect16Checked(Rect16& rect, double factor);
bool ScaleRect16ByScalesOutward(Rect16& rect, double factorH, double factorV);
bool DivideRect16ByScalesOutward(Rect16& rect, double factorH, double factorV);
bool ScaleRect16Outward(Rect16& rect, double factor);
bool DivideRect16Outward(Rect16& rect, double factor);
bool ScaleRectByScalesChecked(VRect& rect, double factorH, double factorV);
bool DivideRectByScalesChecked(VRect& rect, double factorH, double factorV);
bool ScaleRectChecked(VRect& rect, double factor);
bool DivideRectChecked(VRect& rect, double factor);
bool ScaleRectByScalesOutward(VRect& rect, double factorH, double factorV);
bool DivideRectByScalesOutward(VRect& rect, double factorH, double factorV);
bool ScaleRectOutward(VRect& rect, double factor);
bool DivideRectOutward(VRect& rect, double factor);
