#pragma once
// Moving pixels between the framework's offscreens and the dialog manager's
// images. A dialog-manager image is an NOffscreen made by jovADMImageSuite2,
// straight ARGB32 like the offscreens, so copies move bytes unchanged. An image
// slot is a pointer the caller owns: the functions destroy and create the image
// it holds. Results are 16-bit codes: 0 done, -108 no image could be made.

#include "platform/psapi/PSTypes.h" // VRect

#include <cstdint>

class NOffscreen;

// Copies the rectangle {top, left, bottom, right} of the offscreen into the
// image with the rectangle's top-left pixel at (h, v) of the image. The
// rectangle must lie inside the offscreen and its copy inside the image.
int16_t CopyToADMImage(NOffscreen* offscreen, const VRect& rect, NOffscreen* image, int32_t h, int32_t v);
// Every byte of the image set to 0.
int16_t ClearADMImage(NOffscreen* image);
// A new image of the size in the slot (which must be empty); -108 leaves it empty.
int16_t CreateADMImage(NOffscreen** slot, int32_t width, int32_t height);
// Keeps the slot's image when it has that width, height and resolution; otherwise
// replaces it by a new one.
int16_t EnsureADMImage(NOffscreen** slot, int32_t width, int32_t height, float resolution);
// EnsureADMImage with the slot image's own resolution (72 for an empty slot).
int16_t ResizeADMImage(NOffscreen** slot, int32_t width, int32_t height);
// The slot's image made the size of the offscreen and the whole offscreen
// copied to its (0, 0).
int16_t MakeADMImageFromOffscreen(NOffscreen** slot, NOffscreen* offscreen);
// The source resampled into the slot's image of the given size; -108 without a
// source, 0 without work when the source has that size already, else the result
// of the resampling.
int16_t ScaleADMImage(NOffscreen** slot, NOffscreen* source, int32_t width, int32_t height);
