#pragma once
// Small conversions of the separation editor that several dialogs and panes share.

#include <cstdint>
#include <string>

struct ColorSpec;
struct EyedropperSample;

// The item level of a contrast in per cent: 255 - round(contrast x 255 / 100), halves
// away from zero (100 gives 0, 1 gives 252).
int32_t ContrastToLevel(int32_t contrast);
// The contrast in per cent of an item level: 100 - round(level x 100 / 255), halves
// away from zero.
int32_t LevelToContrast(int32_t level);

// The ink read-out of one pixel over the separation items, in item order: the strongest
// ink (the lowest channel value among enabled items, none enabled counting as 255) and
// the total ink, the sum over enabled items of round((255 - value) x 100 / 255), each
// term rounded half away from zero. The text is "strongest / total%" with the strongest
// value in per cent the same way, e.g. "100 / 150%" for enabled items at 0 and 128.
// A count of 0 or less, or null arrays, read as no enabled item ("0 / 0%").
std::string FormatInkReadout(const uint8_t* channelValues, const bool* enabled, int count);

// A picked colour as four 8-bit bytes of its colour type. Records with fewer than four
// entries or of depth 8: their first four bytes. Depth 16: RGB, CMYK, HSL and XYZ keep
// the high byte of each component; HSB takes its hue as v x 255 / 65535 (the 8-bit hue
// circle) and the high bytes of the others; Lab gives L x 255 / 10000 and (a + 12800) /
// 100, (b + 12800) / 100 from hundredths; grey gives 255 - L x 255 / 10000. Depth 32:
// ColorFloatToBytes. False (bytes untouched) without data or for another depth.
bool PickedColorToBytes(const ColorSpec& spec, uint8_t bytes[4]);
// The rule by which every pane of the filter editor turns an eyedropper sample into an
// 8-bit colour: the picked colour's bytes, then, when toRGB is set and the colour type
// is not RGB, those bytes converted to RGB by the current converter. False (bytes
// untouched) when the picked colour has no bytes or the converter refuses the conversion.
bool ReduceSampleTo8(const ColorSpec& spec, uint8_t bytes[4], bool toRGB = true);
// The same for a sample of the previews' eyedroppers, whose record carries one byte per
// channel: its first four bytes, then RGB as above.
bool ReduceSampleTo8(const EyedropperSample& sample, uint8_t bytes[4], bool toRGB = true);
// An eyedropper sample as the 8-bit colour record the framework's colour panes take: its
// first four channel bytes copied to bytes (which the record points to), its colour type
// and its profile name. False without a sample.
bool SampleColorSpec(const EyedropperSample& sample, ColorSpec& spec, uint8_t bytes[4]);
// Four bytes of the colour type to RGB in place with the current converter (nothing to do
// for RGB); false, bytes untouched, when the converter refuses.
bool ColorBytesToRGB(uint8_t bytes[4], int16_t type);
// The record's profile name, or an empty text when the name does not end inside its
// 256 bytes.
const char* PickedColorProfileName(const ColorSpec& spec);
