/*
 * Maps samples through one constant table by the same MapSamples call as the curve, with no
 * parameters or state per object.
 */
#include "framework/colorfilters/CInvertIF.h"

#include "framework/colorfilters/SampleMapping.h"

namespace {

struct InvertTable
{
    uint8_t m_bytes[256];
    InvertTable()
    {
        for (int i = 0; i < 256; ++i)
            m_bytes[i] = static_cast<uint8_t>(255 - i);
    }
};

} // namespace

int16_t CInvertIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                              const VRect* sourceArea, const VRect* destinationArea)
{
    // A function-local static is built on the first call, thread-safely, and only read afterwards;
    // entry 200, for example, holds 55.
    static const InvertTable table;
    return MapSamples(table.m_bytes, source, destination, sourceArea, destinationArea);
}

CImageFilter::DestinationUse CInvertIF::GetDestinationUse(const TImageRect* source,
                                                          const TImageRect& destination)
{
    return MappedSamplesUse(source, destination);
}
