#pragma once
// The black kernel: gives ink to dark pixels. Darkness comes from the HSL
// lightness L (plane 9) weighted by the light table and, in the full
// evaluation, by the HSB saturation S (plane 7) through the saturation table;
// the full evaluation maps it through the item's contrast and the levels table.
// The tile runs through FilterTilePlanes (SeparationPixels.h), which the white
// and Lab kernels share.

#include "framework/separation/CSeparationIF.h"

#include <cstdint>

struct SepBlackParams
{
    int32_t sourceKind; // 0 full, 1 plain
    int32_t amount;     // intensity x 255 / 100, rounded
    int32_t mode;       // 0 add, 1 mask, 2 select
    uint8_t reserved[256];
    uint8_t saturation[256]; // round(2.55 x clamp(s, 0, 100))
    uint8_t light[256];      // 255 - round(2.55 x clamp(l, 0, 100))
    uint8_t levels[256];     // levels[j] = level sample 255 - j
    double contrast;         // owner's contrast, 255 without owner
    bool plainInk;
};
static_assert(sizeof(SepBlackParams) == 1056);

class CSeparationKIF : public TSeparationPlaneKernel<SepBlackParams>
{
public:
    CSeparationKIF();
    ~CSeparationKIF() override;

    // The evaluations of one pixel: from its own R, G, B, or from the analysis
    // planes S (7) and L (9) (the R, G, B of the plane forms are not used).
    int32_t EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t range,
                         int32_t half, int32_t amount, int32_t sign, int32_t step) const;
    int32_t EvaluateFullPlanes(int32_t r, int32_t g, int32_t b, int32_t s, int32_t l, int32_t value,
                               int32_t mask, int32_t range, int32_t half, int32_t amount, int32_t sign,
                               int32_t step) const;
    int32_t EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t amount,
                          int32_t sign) const;
    int32_t EvaluatePlainPlanes(int32_t r, int32_t g, int32_t b, int32_t l, int32_t value, int32_t mask,
                                int32_t amount, int32_t sign) const;
    int32_t NoOperation() const { return 0; }
    int16_t FilterTilePlanes(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea) const override;
};
