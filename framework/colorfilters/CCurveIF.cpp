/*
 * Runs each tile through the object's own 256-byte table. FilterTile hands straight on to the
 * virtual FilterPixels, so a derived class can replace the pixel work alone, and GetDestinationUse
 * answers from the same helper family as MapSamples, so the two must change together.
 */
#include "framework/colorfilters/CCurveIF.h"

#include "framework/colorfilters/SampleMapping.h"

CCurveIF::CCurveIF()
{
    for (int i = 0; i < 256; ++i)
        m_table[i] = static_cast<uint8_t>(i);
}

int16_t CCurveIF::FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea)
{
    return FilterPixels(source, destination, sourceArea, destinationArea);
}

int16_t CCurveIF::FilterPixels(const TImageRect* source, const TImageRect* destination,
                               const VRect* sourceArea, const VRect* destinationArea)
{
    return MapSamples(m_table, source, destination, sourceArea, destinationArea);
}

CImageFilter::DestinationUse CCurveIF::GetDestinationUse(const TImageRect* source,
                                                         const TImageRect& destination)
{
    return MappedSamplesUse(source, destination);
}
