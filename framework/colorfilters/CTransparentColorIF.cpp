/*
 * Turns a source into mask coverage by comparing each pixel with the key block. FilterPixels
 * rejects unusable input before writing, then walks source and mask together, at 16 or at 8 bits.
 * Since the mask is read before it is written, its earlier contents matter: calls with different
 * keys over one mask add up, and a caller wanting a fresh result must clear it first.
 */
#include "framework/colorfilters/CTransparentColorIF.h"

#include "framework/colorfilters/PlaneWalk.h"

#include <cstring>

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
    const int32_t bits = ImageSampleBits(*source);
    if (static_cast<size_t>(planes) > kBlockBytes || (bits != 8 && bits != 16) ||
        ImageSampleBits(*destination) != bits)
        return -1;
    const int32_t step = source->PlaneStep;
    if (bits == 16) {
        // Samples on the host's 16-bit scale: the 8-bit key is compared on that scale
        // and full coverage is 32768.
        uint16_t key[kBlockBytes];
        // The key is widened once per call, not per pixel, and the plane check above keeps k
        // inside both arrays.
        for (int32_t k = 0; k < planes; ++k)
            key[k] = static_cast<uint16_t>(Sample8To16(m_key[k]));
        WalkPixels(*source, *sourceArea, *destination, *destinationArea, AreaRows(*destinationArea),
                   AreaColumns(*destinationArea), [&](const uint8_t* s, uint8_t* d) {
                       uint16_t mask = 0;
                       std::memcpy(&mask, d, 2);
                       // This return leaves the lambda, so it ends this pixel and the walk goes
                       // on.
                       if (mask != 0)
                           return;
                       for (int32_t k = 0; k < planes; ++k) {
                           uint16_t sample = 0;
                           std::memcpy(&sample, s + ptrdiff_t(k) * step, 2);
                           // One differing plane settles the pixel, so the rest are not compared.
                           // When all planes match, nothing is written and the mask keeps its 0.
                           if (sample != key[k]) {
                               mask = 32768;
                               std::memcpy(d, &mask, 2);
                               return;
                           }
                       }
                   });
        return 0;
    }
    // The same test at 8 bits, where the key bytes compare directly with the samples.
    WalkPixels(*source, *sourceArea, *destination, *destinationArea, AreaRows(*destinationArea),
               AreaColumns(*destinationArea), [&](const uint8_t* s, uint8_t* d) {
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
