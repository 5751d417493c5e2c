#pragma once
// One byte table applied to every plane of an area pair (a null table copies): the kernel
// of the curve, the inversion and the interlace. Without mixedLayouts, a mixed
// interleaved and planar pair writes nothing and answers 0. -1 for a missing record,
// non-8-bit samples, or a source with fewer planes than the destination.

#include "framework/filters/CImageFilter.h"
#include "libs/geometric/TImageRect.h"

#include <cstdint>

int16_t MapSamples(const uint8_t table[256], const TImageRect* source, const TImageRect* destination,
                   const VRect* sourceArea, const VRect* destinationArea, bool mixedLayouts = false);

// What MapSamples (without mixedLayouts) does with the destination of such a pair (see
// CImageFilter::GetDestinationUse): each sample from the source's at its place alone, so
// in place for 8-bit records of one kind of layout whose source has every plane the
// destination has; any other pair it leaves as it was or refuses, so the destination is
// read.
CImageFilter::DestinationUse MappedSamplesUse(const TImageRect* source, const TImageRect& destination);
