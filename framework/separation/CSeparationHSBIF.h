#pragma once
// The HSB kernel: ink by a pixel's hue (plane 6), saturation (plane 7) and
// brightness (plane 8) weighted through three tables; its tiles run through the
// tables of SepHueModel.h (FilterHueTile). The evaluations of a single RGB colour take the
// HSL saturation where the tile reads plane 7 (the HSB saturation), so a colour
// alone and the same colour in a tile can differ.

#include "framework/separation/CSeparationIF.h"
#include "framework/separation/SepHueModel.h"

class CSeparationHSBIF : public TSeparationPlaneKernel<SepHueParams>
{
public:
    CSeparationHSBIF();
    ~CSeparationHSBIF() override;

    int32_t EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t range,
                         int32_t half, int32_t amount, int32_t sign, int32_t step) const;
    int32_t EvaluateFullPlanes(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s, int32_t br, int32_t l,
                               int32_t value, int32_t mask, int32_t range, int32_t half, int32_t amount,
                               int32_t sign, int32_t step) const;
    int32_t EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t amount,
                          int32_t sign) const;
    // l is passed and not used.
    int32_t EvaluatePlainPlanes(int32_t r, int32_t g, int32_t b, int32_t h, int32_t s, int32_t br, int32_t l,
                                int32_t value, int32_t mask, int32_t amount, int32_t sign) const;
    int32_t NoOperation() const { return 0; }
    int16_t FilterTilePlanes(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea) const override;

private:
    SepHueTableCache m_tables;
};
