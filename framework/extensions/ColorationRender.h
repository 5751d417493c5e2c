#pragma once
// The coloration filter's render handed to jovVips as its tile callback: the image library
// does not know the framework, so an image is rendered through a coloration tile by tile
// with a filter the caller has set up (NColorationFilter::Setup) for 8-bit work.

#include "platform/cmm/jovCMM.h"
#include "platform/vips/JovVImage.h"

#include <cstddef>
#include <cstdint>

class NColorationFilter;

namespace tvrk::extensions {

// The image's 8-bit ink samples (every band, in the colour-management space sourceSpace
// with sourceProfile, which may be null) rendered into an image of outputBands bands that
// carries the ICC bytes (may be null). 0, or the first tile's non-zero status from the
// filter, or jovVips' status (result unchanged then).
int16_t RenderColoration(const JovVImage& image, JovVImage& result, NColorationFilter& filter,
                         int16_t sourceSpace, jovCMMProfile sourceProfile, const void* icc, size_t iccSize,
                         int outputBands);

} // namespace tvrk::extensions
