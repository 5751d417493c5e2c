#pragma once
// Peaks of a 256-bin histogram and the ways the automatic separation merges them.
//
// A peak is a run of non-empty bins that rises to a maximum and falls again: its
// position (the bin of the maximum), its first and last bins and its pixel count.
// Bins are read as whole pixel counts: a value is truncated, and a positive value
// below 1 counts as 1. On the hue circle (circular tables) a peak may wrap, its start
// then lying above its end.
//
// Peak tables hold 256 records; unused records are all -1. Every operation keeps the
// used records first and returns their number.

#include <array>
#include <cstdint>

struct SepPeak
{
    int32_t position = -1;
    int32_t start = -1;
    int32_t end = -1;
    int32_t count = -1;
};
static_assert(sizeof(SepPeak) == 16);

using SepPeakTable = std::array<SepPeak, 256>;
using SepHistogramTable = double[256];

// Kinds of merge: hue (neighbours wrap around the circle), lightness, saturation.
enum SepPeakKind : int32_t { kPeakHue = 0, kPeakLightness = 1, kPeakSaturation = 2 };

// The value of one bin as the peak search reads it.
int32_t PeakBinValue(double v);

// Finds the peaks of a table; the number found. In circular mode a non-empty bin 0
// makes the scan start after the first bin, going down from 255, whose left neighbour
// is not lower than itself, so that a peak across the 255/0 border stays whole.
int32_t FindPeaks(const SepHistogramTable& table, bool circular, SepPeakTable& peaks);

// Merges peaks by their shape until nothing merges or one peak is left: flat peaks
// without prominence, and flat peaks holding fewer than threshold pixels, join a
// touching neighbour. Returns the number of peaks left.
int32_t MergePeaks(const SepHistogramTable& table, SepPeakTable& peaks, int32_t count, int64_t threshold,
                   int32_t kind);

// Merges peaks holding fewer than limit pixels into their nearer neighbour when the
// gap between the facing ends is below distance. Returns the number of peaks left.
int32_t MergeClosePeaks(const SepHistogramTable& table, SepPeakTable& peaks, int32_t count, int64_t limit,
                        int32_t kind, int32_t distance);

// Keeps at most maximum peaks (0: no limit) by merging the smaller ones into their
// neighbours. Returns the number of peaks left.
int32_t LimitPeaks(const SepHistogramTable& table, SepPeakTable& peaks, int32_t count, int32_t maximum,
                   int32_t kind, int32_t distance);
