#include "framework/colorfilters/CFillColorIF.h"

#include "framework/colorfilters/PlaneWalk.h"

#include <cstring>

int16_t CFillColorIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                       int32_t& sourceMode, const VRect&, const ChannelSelection&, int32_t)
{
    sourceBounds = VRect{0, 0, 0, 0};
    sourceChannels = ChannelSelection{};
    sourceChannels.mode = -1;
    sourceMode = -1;
    return 0;
}

int16_t CFillColorIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                 const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterPixels(source, destination, sourceArea, destinationArea);
}

int16_t CFillColorIF::FilterPixels(const TImageRect*, const TImageRect* destination, const VRect*,
                                   const VRect* destinationArea)
{
    if (!destination || !destinationArea)
        return -1;
    const int32_t bits = ImageSampleBits(*destination);
    const int32_t planes = ImagePlaneCount(*destination);
    const int32_t step = destination->PlaneStep;
    const int32_t rows = AreaRows(*destinationArea), columns = AreaColumns(*destinationArea);
    if (bits == 16) {
        if (static_cast<size_t>(planes) * 2 > kBlockBytes)
            return -1;
        int16_t values[kBlockBytes / 2];
        std::memcpy(values, m_fill, sizeof values);
        WalkPixels(*destination, *destinationArea, *destination, *destinationArea, rows, columns,
                   [&](const uint8_t*, uint8_t* d) {
                       for (int32_t j = 0; j < planes; ++j)
                           std::memcpy(d + j * step, &values[j], 2);
                   });
        return 0;
    }
    if (bits != 8 || static_cast<size_t>(planes) > kBlockBytes)
        return -1;
    WalkPixels(*destination, *destinationArea, *destination, *destinationArea, rows, columns,
               [&](const uint8_t*, uint8_t* d) {
                   for (int32_t j = 0; j < planes; ++j)
                       d[j * step] = m_fill[j];
               });
    return 0;
}

CImageFilter::DestinationUse CFillColorIF::GetDestinationUse(const TImageRect*, const TImageRect&)
{
    return DestinationUse::kOverwrites;
}
