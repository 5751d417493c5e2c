// Arithmetic of numeric items, kept apart from the toolkit so that it can be
// checked on its own: the limits pair of an item, clamping, the steps of the
// arrow keys, the tolerance of float ranges, the scrollbar offset by the
// limits' minimum and the font-size answers of GetFontInfo.
#pragma once

#include <cstdint>

namespace ItemNumbers {

// The limits pair counts as set only when neither value is -1, so a pair
// with a real limit of -1 means "no limits".
bool LimitsAreSet(float minimum, float maximum);

// Clamps to the limits when they are set: above the maximum gives the
// maximum, then anything not above the minimum (NaN included) gives the
// minimum. Without limits the value passes unchanged.
float ClampToLimits(float value, float minimum, float maximum);

// The step of an arrow key: the large or small increment, negated for down.
float IncrementStep(bool up, bool large, float smallIncrement, float largeIncrement);

// The new value of an integer item: value plus step, computed as float and
// truncated toward zero.
long IntegerIncrement(long value, float step);

// The tolerance of a float range: 0.001 without precision (-1), else 10 to
// the power of minus the precision.
double FloatTolerance(int32_t precision);

// True when no range is set, the value lies within [minimum, maximum], or it
// lies closer than the tolerance to either limit.
bool FloatValueInRange(double value, double minimum, double maximum, bool rangeSet, int32_t precision);
bool IntegerValueInRange(long value, long minimum, long maximum, bool rangeSet);

// Closest limit: above the maximum gives the maximum, then below the minimum
// gives the minimum.
double ClosestLimit(double value, double minimum, double maximum);
long ClosestLimit(long value, long minimum, long maximum);

// A scrollbar shows values offset by the limits' minimum (-1 without
// limits): value = thumb + minimum and thumb = value - minimum, both computed
// as float and truncated toward zero, so values round-trip.
int32_t ScrollbarValueFromThumb(int32_t thumb, float minimum);
int32_t ScrollbarThumbFromValue(int32_t value, float minimum);

// A float truncated toward zero into 32 bits, saturating at the ends (NaN 0).
int32_t TruncateFloatToInt32(float value);

// GetFontInfo: 0..2 the fixed sizes 7, 10, 12; 3..5 the current small,
// normal and large sizes; 6 and 7 the growth of the small and normal sizes
// over 7 and 10 points in pixels at 96 dpi (truncated); anything else -1.
int32_t FontInfo(int32_t type, int32_t sizeSmall, int32_t sizeNormal, int32_t sizeLarge);

} // namespace ItemNumbers
