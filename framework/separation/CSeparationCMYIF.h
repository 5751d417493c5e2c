#pragma once
// The CMY kernel: ink from a signed, weighted mix of the cyan, magenta and
// yellow of a pixel (the inks of its R, G, B, planes 0-2), W = sum of sign x
// scale255(255 - component, |weight|), shaped by the item's contrast and the
// levels table in the full evaluation. Contrast 255 takes level sample 0 here,
// where the channel kernel takes 255: both are meant.

#include "framework/separation/CSeparationIF.h"

#include <cstdint>

struct SepCMYParams
{
    int32_t sourceKind; // 0 full, 1 plain
    int32_t amount;     // intensity x 255 / 100, rounded
    int32_t mode;
    int32_t cyan; // the weights as 0..255 of their percentages, signed
    int32_t magenta;
    int32_t yellow;
    uint8_t levels[256]; // levels[255 - i] = level sample i
    double contrast;
    bool plainInk;
};
static_assert(sizeof(SepCMYParams) == 296);

class CSeparationCMYIF : public TSeparationPlaneKernel<SepCMYParams>
{
public:
    CSeparationCMYIF();
    ~CSeparationCMYIF() override;

    // The weighted ink of a pixel (may lie outside 0..255).
    static int32_t WeightedInk(int32_t r, int32_t g, int32_t b, int32_t cyan, int32_t cyanSign,
                               int32_t magenta, int32_t magentaSign, int32_t yellow, int32_t yellowSign);
    int32_t EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t range,
                         int32_t half, int32_t amount, int32_t sign, int32_t step, int32_t cyan,
                         int32_t cyanSign, int32_t magenta, int32_t magentaSign, int32_t yellow,
                         int32_t yellowSign) const;
    int32_t EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t amount,
                          int32_t sign, int32_t cyan, int32_t cyanSign, int32_t magenta, int32_t magentaSign,
                          int32_t yellow, int32_t yellowSign) const;
    int32_t NoOperation() const { return 0; }
    // Leaves a tile whose source lacks planes 0-2 alone.
    int16_t FilterTilePlanes(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea) const override;
};
