/*
 * Hands the tile to MapSamples with a null table, so samples keep their values, and with the extra
 * last argument that the curve and the inversion leave out, since here the two layouts may differ.
 */
#include "framework/colorfilters/CInterlaceIF.h"

#include "framework/colorfilters/SampleMapping.h"

int16_t CInterlaceIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterPixels(source, destination, sourceArea, destinationArea);
}

int16_t CInterlaceIF::FilterPixels(const TImageRect* source, const TImageRect* destination,
                                   const VRect* sourceArea, const VRect* destinationArea)
{
    return MapSamples(nullptr, source, destination, sourceArea, destinationArea, true);
}
