#pragma once
// A per-pixel filter: a function of the layer stage's choice is called once for every
// pixel of the destination area, with the source and destination pixel, each image's
// plane step, the argument and the user value. One function for 8-bit and one for
// 16-bit destinations; an argument of 0 switches the filter off (-1, nothing written).
// The layout layer installs the 16-bit CMYK inversion (InvertCMYK16Pixel) with
// argument 4.
//
// Pixels are addressed with each image's own row and column bytes from its area's
// top-left corner (data + top x row bytes + left x column bytes), right for interleaved
// and planar images at any depth. May run on several bands of one area at once.

#include "framework/filters/CImageFilter.h"

#include <cstddef>
#include <cstdint>

class CAtomicIF : public CImageFilter
{
public:
    using PixelFunction = void (*)(const uint8_t* source, int32_t sourcePlaneStep, uint8_t* destination,
                                   int32_t destinationPlaneStep, int32_t argument, uint64_t userValue);

    struct Parameters
    {
        PixelFunction function8 = nullptr;
        PixelFunction function16 = nullptr;
        int32_t argument = 0;
        int32_t reserved = 0;
        uint64_t userValue = 0;
    };
    static_assert(sizeof(Parameters) == 32 && offsetof(Parameters, argument) == 16 &&
                  offsetof(Parameters, userValue) == 24);

    void SetParameters(const void* params) override;
    // The block itself: callers may fill it in place.
    void* GetParameters() override { return &m_parameters; }
    // -1 with argument 0, a missing image or area, a depth other than 8 or 16 or no
    // function for the destination's depth; else 0. The destination area's size is walked.
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;

private:
    Parameters m_parameters;
};

// Four 16-bit planes at 0, s, 2s and 3s bytes (s each image's plane step rounded down to
// an even number): destination = 32768 - source, modulo 65536.
void InvertCMYK16Pixel(const uint8_t* source, int32_t sourcePlaneStep, uint8_t* destination,
                       int32_t destinationPlaneStep, int32_t argument, uint64_t userValue);
// The same inversion over a whole area pair, row by row without a call per pixel; the
// destination area's size is walked. -1 for a missing image or area or a record that
// is not 16-bit.
int16_t InvertCMYK16Area(const TImageRect& source, const VRect& sourceArea, const TImageRect& destination,
                         const VRect& destinationArea);
