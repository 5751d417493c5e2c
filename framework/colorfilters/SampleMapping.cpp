/*
 * Checks a pair of records, then walks their areas and passes each sample through the table or
 * copies it. MappedSamplesUse repeats the same layout, depth and plane conditions, so the two must
 * change together.
 */
#include "framework/colorfilters/SampleMapping.h"

#include "framework/colorfilters/PlaneWalk.h"

int16_t MapSamples(const uint8_t table[256], const TImageRect* source, const TImageRect* destination,
                   const VRect* sourceArea, const VRect* destinationArea, bool mixedLayouts)
{
    if (!source || !destination || !sourceArea || !destinationArea)
        return -1;
    // This comes before the depth and plane checks, so a mixed pair of 16-bit records also answers
    // 0, not -1.
    if (!mixedLayouts && (source->PlaneStep == 1) != (destination->PlaneStep == 1))
        return 0;
    // The destination sets the plane count, and further source planes are ignored.
    const int32_t planes = ImagePlaneCount(*destination);
    if (ImageSampleBits(*source) != 8 || ImageSampleBits(*destination) != 8 ||
        ImagePlaneCount(*source) < planes)
        return -1;
    const int32_t sourceStep = source->PlaneStep, destinationStep = destination->PlaneStep;
    // The destination area alone gives the extent; the source area only supplies the starting
    // pixel.
    const int32_t rows = AreaRows(*destinationArea), columns = AreaColumns(*destinationArea);
    if (!table) {
        WalkPixels(*source, *sourceArea, *destination, *destinationArea, rows, columns,
                   [&](const uint8_t* s, uint8_t* d) {
                       for (int32_t k = 0; k < planes; ++k)
                           d[k * destinationStep] = s[k * sourceStep];
                   });
        return 0;
    }
    // With a table where entry 40 holds 215, a source sample of 40 is written as 215.
    WalkPixels(*source, *sourceArea, *destination, *destinationArea, rows, columns,
               [&](const uint8_t* s, uint8_t* d) {
                   for (int32_t k = 0; k < planes; ++k)
                       d[k * destinationStep] = table[s[k * sourceStep]];
               });
    return 0;
}

CImageFilter::DestinationUse MappedSamplesUse(const TImageRect* source, const TImageRect& destination)
{
    if (source && (source->PlaneStep == 1) == (destination.PlaneStep == 1) && ImageSampleBits(*source) == 8 &&
        ImageSampleBits(destination) == 8 && ImagePlaneCount(*source) >= ImagePlaneCount(destination))
        return CImageFilter::DestinationUse::kInPlace;
    return CImageFilter::DestinationUse::kReads;
}
