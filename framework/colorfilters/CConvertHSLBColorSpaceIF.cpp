/*
 * Turns each 8-bit RGB pixel into four output planes through one per-pixel callback; FilterTile
 * only forwards to the virtual FilterPixels, so a derived class can replace the pixel work alone.
 */
#include "framework/colorfilters/CConvertHSLBColorSpaceIF.h"

#include "framework/colorfilters/PlaneWalk.h"
#include "framework/filters/ImageRecords.h"
#include "libs/color/HueArithmetic.h"

#include <algorithm>

// The requested channels and mode are ignored, since the conversion needs all three RGB planes
// whatever was asked.
int16_t CConvertHSLBColorSpaceIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                                   int32_t& sourceMode, const VRect& bounds,
                                                   const ChannelSelection&, int32_t)
{
    return RequestSameArea(sourceBounds, sourceChannels, sourceMode, bounds, false);
}

int16_t CConvertHSLBColorSpaceIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                             const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterPixels(source, destination, sourceArea, destinationArea);
}

int16_t CConvertHSLBColorSpaceIF::FilterPixels(const TImageRect* source, const TImageRect* destination,
                                               const VRect* sourceArea, const VRect* destinationArea)
{
    if (!source || !destination || !sourceArea || !destinationArea)
        return -1;
    // Checked before any write, so a -1 leaves the destination untouched.
    if (ImagePlaneCount(*source) < 3 || ImagePlaneCount(*destination) < 4 || ImageSampleBits(*source) != 8 ||
        ImageSampleBits(*destination) != 8)
        return -1;
    const int32_t ss = source->PlaneStep, ds = destination->PlaneStep;
    WalkPixels(*source, *sourceArea, *destination, *destinationArea, AreaRows(*sourceArea),
               AreaColumns(*sourceArea), [&](const uint8_t* s, uint8_t* d) {
                   uint8_t hue, saturation, lightness;
                   RGBToHSL8(s[0], s[ss], s[2 * ss], hue, saturation, lightness);
                   d[0] = hue;
                   d[ds] = saturation;
                   d[2 * ds] = lightness;
                   // Brightness is the largest component: (200, 100, 50) gives 200 here but
                   // lightness (200 + 50) / 2 = 125. The source is read again after three planes
                   // are written, so the two images must not share these bytes.
                   d[3 * ds] = std::max({s[0], s[ss], s[2 * ss]});
               });
    return 0;
}
