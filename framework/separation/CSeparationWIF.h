#pragma once
// The white kernel: ink for light pixels. The HSL lightness L (plane 9) is
// weighted by the light table and, in the full evaluation, mapped through the
// item's contrast and the levels table; the black kernel's block and its plane
// tile operation (FilterTilePlanes), with its first two tables unused. The
// evaluations of a single RGB colour take its lightness rounded half up
// ((max + min + 1) >> 1), where plane 9 rounds down.

#include "framework/separation/CSeparationIF.h"
#include "framework/separation/CSeparationKIF.h"

class CSeparationWIF : public TSeparationPlaneKernel<SepBlackParams>
{
public:
    CSeparationWIF();
    ~CSeparationWIF() override;

    int32_t EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t range,
                         int32_t half, int32_t amount, int32_t sign, int32_t step) const;
    int32_t EvaluateFullPlanes(int32_t r, int32_t g, int32_t b, int32_t l, int32_t value, int32_t mask,
                               int32_t range, int32_t half, int32_t amount, int32_t sign, int32_t step) const;
    int32_t EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t amount,
                          int32_t sign) const;
    int32_t EvaluatePlainPlanes(int32_t r, int32_t g, int32_t b, int32_t l, int32_t value, int32_t mask,
                                int32_t amount, int32_t sign) const;
    int32_t NoOperation() const { return 0; }
    int16_t FilterTilePlanes(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea) const override;
};
