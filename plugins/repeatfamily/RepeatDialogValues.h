#pragma once
// The arithmetic of the repeat family's dialogs, kept apart from the dialogs so that it
// reads plainly: clamping to the dialogs' ranges, rounding into the records' integer
// fields without wrapping, repeat steps and the drop warning's rule; the
// dialogs' unit index as a parameter unit code comes from ParameterUnitCode.h.

#include "plugins/repeatfamily/ParameterUnitCode.h"

#include <cstdint>

// Largest distance, size and drop in pixels the dialogs accept.
constexpr int32_t kRepeatPixelLimit = 30000;

// The value within [low, high]; a value that is not a number gives low.
double ClampRepeatValue(double value, double low, double high);
// Rounded half away from zero and clamped to the field's range (not a number gives 0):
// a value past the range is stored as its end, never wrapped.
int32_t RoundToInt32Field(double value);
int16_t RoundToInt16Field(double value);
// One repeat step in pixels at a resolution scaled by percent: (tile + distance) × percent / 100.
double RepeatStep(double tile, double distance, double percent);
// Whether a drop leaves a seam against a tile side of `size` pixels: a ratio
// (denominator not 0) when the integer part of numerator × size is not divisible by the
// denominator; a length of `pixels` (already rounded) when it is not 0 and the integer
// part of size is not divisible by it. Worked in 64 bits.
bool IsDropNotMultiple(double numeratorOrPixels, double denominator, double size);
