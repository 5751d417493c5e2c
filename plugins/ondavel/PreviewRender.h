#pragma once
// A preview's rendering through a coloration of the colour library: jovVips hands the
// image tile by tile to the prepared filter (jovColor_DoFilter), which writes 8-bit RGB.

#include "platform/vips/JovVImage.h"
#include "support/color/jovColorDLL.h"

#include <cstddef>
#include <cstdint>

// The image's 8-bit bands (its channels in the coloration's order) rendered into three
// 8-bit bands carrying the ICC bytes (may be null). 0, the filter's first non-zero
// status, or jovVips' status (result unchanged then); -5 for a null filter.
int32_t RenderPreviewThroughColoration(const JovVImage& image, JovVImage& result, NColorationFilter* filter,
                                       const void* icc, size_t iccSize);
