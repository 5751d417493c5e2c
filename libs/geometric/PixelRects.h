#pragma once
// Copying, resampling, tiling, inverting and multiplying rectangles of pixels
// between memory images of different layouts (TImageRect). Statuses: 0 done
// (also for an empty rectangle), 30005 mismatched depth or channel count, -1 a
// combination that is not supported.
//
// The functions trust their descriptions: the rectangles must lie inside the
// images and the layouts must be what the descriptions say. They allocate
// nothing and own no pixel memory. Resampling (rectangles of different sizes)
// is 8-bit, averages source areas, and takes at most 56 channels (-1 beyond).

#include "libs/geometric/TImageRect.h"

#include <cstdint>

inline constexpr int16_t kPixelMismatch = 30005;
inline constexpr int16_t kPixelUnsupported = -1;

int16_t CopyPixelRect(const TImageRect& source, const TImageRect& destination, const VRect& sourceRect,
                      const VRect& destinationRect);
// Source positions s0 .. s1 to destination positions d0 .. d1 (inclusive).
int16_t CopyPixelRectChannels(const TImageRect& source, const TImageRect& destination,
                              const VRect& sourceRect, const VRect& destinationRect, int32_t s0, int32_t s1,
                              int32_t d0, int32_t d1);
// Fills the destination with copies of the source rectangle (tiles aligned to
// multiples of its size from (0, 0)), or with its one pixel.
int16_t CopyPixelRectTiled(const TImageRect& source, const TImageRect& destination, const VRect& sourceRect,
                           const VRect& destinationRect);
// Every sample inverted: 8-bit v becomes 255 - v; 16-bit v 32768 - v with equal
// plane steps, 65535 - v otherwise.
int16_t CopyPixelRectInverted(const TImageRect& source, const TImageRect& destination,
                              const VRect& sourceRect, const VRect& destinationRect, int32_t s0, int32_t s1,
                              int32_t d0, int32_t d1);
// Every 8-bit destination sample d becomes trunc(s · d / 255).
int16_t MultiplyPixelRect(const TImageRect& source, const TImageRect& destination, const VRect& sourceRect,
                          const VRect& destinationRect);
// The overlap of A and B, relative to each: true when not empty.
bool IntersectRectParts(const VRect& a, const VRect& b, VRect& partA, VRect& partB);
// The same with A at zoom z (z >= 1: A scaled up; z < 1: B scaled by z); false
// also when the checked scaling fails.
bool IntersectRectPartsZoomed(const VRect& a, const VRect& b, VRect& partA, VRect& partB, double zoom);

// The mean of each of n interleaved 8-bit channels over the source area
// [x0, x1) × [y0, y1), whole and partial pixels weighed by their cover; areas
// wider or taller than 10 pixels go to AverageBox.
void AverageArea(double x0, double y0, double x1, double y1, const uint8_t* start, int32_t rowStep,
                 int32_t columnStep, uint8_t* out, int n);
// The unweighted mean of a grid of about 10 × 10 samples of [x0, x1) × [y0, y1).
void AverageBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t* start, int32_t rowStep,
                int32_t columnStep, uint8_t* out, int n);
