/*
 * Writes a tile from the fill block without looking at the source. FilterTile passes to the
 * virtual FilterPixels, which checks depth and plane count before the first write, then takes one
 * of three ways: whole rows plane by plane, or pixel by pixel at 16 or at 8 bits. GetSourceRequest
 * asks for no source to match, and GetDestinationUse reports a plain overwrite.
 */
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
    // Plane j indexes the fill block directly, so this bound keeps the reads inside it: at 16 bits
    // 56 planes need 112 bytes and pass, 57 need 114 and fail.
    if ((bits == 16 && static_cast<size_t>(planes) * 2 > kBlockBytes) ||
        (bits == 8 && static_cast<size_t>(planes) > kBlockBytes))
        return -1;
    // A plane's samples side by side in a row (planar, or a single plane): each row of
    // each plane at once.
    if ((bits == 8 || bits == 16) && destination->ColumnStep == bits / 8) {
        uint8_t* row = AreaStart(*destination, *destinationArea);
        for (int32_t r = 0; r < rows; ++r, row += destination->RowStep)
            for (int32_t j = 0; j < planes; ++j) {
                uint8_t* d = row + static_cast<ptrdiff_t>(j) * step;
                if (bits == 8) {
                    std::memset(d, m_fill[j], static_cast<size_t>(columns));
                    continue;
                }
                // A 16-bit value has two bytes that may differ, so memset cannot lay it down; each
                // sample is copied whole.
                for (int32_t c = 0; c < columns; ++c)
                    std::memcpy(d + 2 * c, m_fill + 2 * j, 2);
            }
        return 0;
    }
    if (bits == 16) {
        // Copying the block into int16 values once lets the pixel loop pick plane j by index.
        int16_t values[kBlockBytes / 2];
        std::memcpy(values, m_fill, sizeof values);
        // WalkPixels steps a source and a destination together; with no source here, the
        // destination stands in for both and the lambda ignores the first pointer.
        WalkPixels(*destination, *destinationArea, *destination, *destinationArea, rows, columns,
                   [&](const uint8_t*, uint8_t* d) {
                       for (int32_t j = 0; j < planes; ++j)
                           std::memcpy(d + j * step, &values[j], 2);
                   });
        return 0;
    }
    if (bits != 8)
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
