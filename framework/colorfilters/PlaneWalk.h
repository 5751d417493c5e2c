#pragma once
// The per-pixel walk the small colour filters share: rows x columns pixels of two image
// records, each addressed with its own row, column and plane bytes from its area's first
// pixel (CImageFilter's addressing), calling op(source pixel, destination pixel) per pixel.

#include "framework/filters/ImageRecords.h"

#include <cstddef>
#include <cstdint>

// The first byte of an area of a record.
inline uint8_t* AreaStart(const TImageRect& image, const VRect& area)
{
    return image.Data + static_cast<ptrdiff_t>(area.top) * image.RowStep +
           static_cast<ptrdiff_t>(area.left) * image.ColumnStep;
}

template <class Op>
void WalkPixels(const TImageRect& source, const VRect& sourceArea, const TImageRect& destination,
                const VRect& destinationArea, int32_t rows, int32_t columns, Op op)
{
    const uint8_t* sourceRow = AreaStart(source, sourceArea);
    uint8_t* destinationRow = AreaStart(destination, destinationArea);
    for (int32_t r = 0; r < rows; ++r, sourceRow += source.RowStep, destinationRow += destination.RowStep) {
        const uint8_t* s = sourceRow;
        uint8_t* d = destinationRow;
        for (int32_t c = 0; c < columns; ++c, s += source.ColumnStep, d += destination.ColumnStep)
            op(s, d);
    }
}
