#pragma once
// The merge of dragged curve edits into a filter's curves: each of the first
// count bytes t[j] of a curve's table becomes clamp(t[j] + sign x delta[j], 0,
// 255) and the curve is rebuilt from its table (preset 6 for the saturation and
// light curves, 5 for the hue and brightness curves). Only curves edited
// through their table (mode 1) take a delta.

#include <cstdint>

class CCurveBezier;

// False for a missing curve; a curve of another mode or a null delta is left
// as it is (true).
bool AddCurveDelta(CCurveBezier* curve, const uint8_t* delta, int32_t count, int32_t sign,
                   int32_t preset = 6);
