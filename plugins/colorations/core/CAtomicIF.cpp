/*
 * Runs a caller-chosen function over each pixel of an area, and holds the 16-bit four-plane
 * inversion that can serve as such a function. SetParameters stores the block; FilterTile picks
 * the 8-bit or 16-bit function from it by the destination's depth, then steps both images in
 * parallel. InvertCMYK16Area gives the same result as InvertCMYK16Pixel without that indirection,
 * since both go through Inverted.
 */
#include "plugins/colorations/core/CAtomicIF.h"

#include <cstring>

namespace {

// The depth of a record: 8 below kind 3.
int32_t DepthOf(const TImageRect& image)
{
    // The record's own Depth counts from kind 3 up; below that it is ignored, so a kind 2 record
    // with Depth 16 is still handled as 8-bit.
    return image.Kind >= 3 ? image.Depth : 8;
}

const uint8_t* AreaStart(const TImageRect& image, const VRect& area)
{
    // Widened to ptrdiff_t before multiplying, so a large row number times the row bytes does not
    // overflow 32 bits.
    return image.Data + static_cast<ptrdiff_t>(area.top) * image.RowStep +
           static_cast<ptrdiff_t>(area.left) * image.ColumnStep;
}

uint16_t Inverted(const uint8_t* sample)
{
    uint16_t value = 0;
    std::memcpy(&value, sample, sizeof value);
    // The subtraction is unsigned and the cast keeps the low 16 bits: 0 gives 32768, 32768 gives
    // 0, and 40000 wraps to 58304. Applying it twice returns the first value.
    return static_cast<uint16_t>(32768u - value); // modulo 65536
}

} // namespace

void CAtomicIF::SetParameters(const void* params)
{
    // Null keeps the block already stored; otherwise params must point to a whole Parameters, as
    // all 32 bytes are copied.
    if (params)
        std::memcpy(&m_parameters, params, sizeof m_parameters);
}

int16_t CAtomicIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                              const VRect* sourceArea, const VRect* destinationArea)
{
    if (m_parameters.argument == 0 || !source || !destination || !sourceArea || !destinationArea ||
        !source->Data || !destination->Data)
        return -1;
    // Only the destination's depth picks the function, so the installed function must know how to
    // read the source's samples.
    const int32_t depth = DepthOf(*destination);
    if (depth != 8 && depth != 16)
        return -1;
    const PixelFunction function = depth == 16 ? m_parameters.function16 : m_parameters.function8;
    if (!function)
        return -1;
    const int32_t rows = destinationArea->bottom - destinationArea->top;
    const int32_t columns = destinationArea->right - destinationArea->left;
    const uint8_t* sourceRow = AreaStart(*source, *sourceArea);
    auto* destinationRow = const_cast<uint8_t*>(AreaStart(*destination, *destinationArea));
    for (int32_t r = 0; r < rows; ++r, sourceRow += source->RowStep, destinationRow += destination->RowStep) {
        const uint8_t* s = sourceRow;
        uint8_t* d = destinationRow;
        for (int32_t c = 0; c < columns; ++c, s += source->ColumnStep, d += destination->ColumnStep)
            function(s, source->PlaneStep, d, destination->PlaneStep, m_parameters.argument,
                     m_parameters.userValue);
    }
    return 0;
}

void InvertCMYK16Pixel(const uint8_t* source, int32_t sourcePlaneStep, uint8_t* destination,
                       int32_t destinationPlaneStep, int32_t, uint64_t)
{
    // Each image by its own step: a destination laid out unlike the source is still
    // written plane by plane where its planes are.
    const ptrdiff_t s = sourcePlaneStep & ~1;
    // Clearing the low bit keeps every plane offset even, so a step of 7 puts the planes at 0, 6,
    // 12 and 18.
    const ptrdiff_t d = destinationPlaneStep & ~1;
    for (int k = 0; k < 4; ++k) {
        const uint16_t value = Inverted(source + k * s);
        std::memcpy(destination + k * d, &value, sizeof value);
    }
}

int16_t InvertCMYK16Area(const TImageRect& source, const VRect& sourceArea, const TImageRect& destination,
                         const VRect& destinationArea)
{
    if (!source.Data || !destination.Data || DepthOf(source) != 16 || DepthOf(destination) != 16)
        return -1;
    const int32_t rows = destinationArea.bottom - destinationArea.top;
    const int32_t columns = destinationArea.right - destinationArea.left;
    const ptrdiff_t s = source.PlaneStep & ~1;
    const ptrdiff_t d = destination.PlaneStep & ~1;
    const uint8_t* sourceRow = AreaStart(source, sourceArea);
    auto* destinationRow = const_cast<uint8_t*>(AreaStart(destination, destinationArea));
    // Planes are the middle loop, so each row is finished in all four planes before the next one
    // starts. The column loop then only adds a fixed step.
    for (int32_t r = 0; r < rows; ++r, sourceRow += source.RowStep, destinationRow += destination.RowStep)
        for (int k = 0; k < 4; ++k) {
            const uint8_t* in = sourceRow + k * s;
            uint8_t* out = destinationRow + k * d;
            for (int32_t c = 0; c < columns; ++c, in += source.ColumnStep, out += destination.ColumnStep) {
                const uint16_t value = Inverted(in);
                std::memcpy(out, &value, sizeof value);
            }
        }
    return 0;
}
