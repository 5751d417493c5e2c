/*
 * Marks source pixels that differ from a key colour by walking source and mask together; the key
 * is filled in through GetParameters before FilterTile passes the work to FilterPixels.
 */
#include "framework/filters/color/CTransparentColorIF.h"

#include "framework/filters/color/PlaneWalk.h"

int16_t CTransparentColorIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                        const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterPixels(source, destination, sourceArea, destinationArea);
}

int16_t CTransparentColorIF::FilterPixels(const TImageRect* source, const TImageRect* destination,
                                          const VRect* sourceArea, const VRect* destinationArea)
{
    if (!source || !destination || !sourceArea || !destinationArea)
        return -1;
    const int32_t planes = ImagePlaneCount(*source);
    // The comparison reads one key byte per source plane, so more planes than the block holds
    // would run past its end.
    if (static_cast<size_t>(planes) > kBlockBytes || ImageSampleBits(*source) != 8 ||
        ImageSampleBits(*destination) != 8)
        return -1;
    const int32_t step = source->PlaneStep;
    WalkPixels(*source, *sourceArea, *destination, *destinationArea, AreaRows(*destinationArea),
               AreaColumns(*destinationArea), [&](const uint8_t* s, uint8_t* d) {
                   // Skipping set bytes lets several runs share one mask: 0 remains only where
                   // each run matched.
                   if (*d != 0)
                       return;
                   for (int32_t k = 0; k < planes; ++k)
                       if (s[k * step] != m_key[k]) {
                           *d = 255;
                           return;
                       }
               });
    return 0;
}
