#pragma once
// The Lab kernel: a pixel's closeness to a reference colour, 255 at the
// reference falling linearly to 0 at the surface of an ellipsoid around it
// (half-height tolerance / 3 in L*, radius tolerance / 4 in the a*b* plane),
// read from the analysis planes 3-5 (L* x 255 / 100, a* + 128, b* + 128); white
// pixels are never close. The full evaluation maps the closeness through the
// item's contrast and the levels table, and contrast 255 (range 0) takes level
// sample 0, where the black and white kernels take sample 255. The shared plane
// tile operation (FilterTilePlanes) runs it.

#include "framework/separation/CSeparationIF.h"

#include <cstdint>

struct SepLabParams
{
    int32_t sourceKind; // 0 full, 1 plain
    int32_t amount;     // intensity x 255 / 100, rounded
    int32_t mode;       // 0 add, 1 mask, 2 select
    float l;            // reference L* (0..100)
    float a;
    float b;
    float tolerance;
    uint8_t levels[256]; // levels[j] = level sample 255 - j
    double contrast;     // owner's contrast, 255 without owner
    bool plainInk;
};
static_assert(sizeof(SepLabParams) == 304);

// The ellipsoid's sizes of one tile.
struct SepLabShape
{
    float hL;   // tolerance / 3
    float hC;   // tolerance x 0.25
    float invL; // 1 / hL, 0 when hL is 0
    float invC;
};
SepLabShape MakeLabShape(float tolerance);

class CSeparationLABIF : public TSeparationPlaneKernel<SepLabParams>
{
public:
    CSeparationLABIF();
    ~CSeparationLABIF() override;

    // Closeness 0..255 of a colour (converted from sRGB) or of the Lab planes.
    int32_t LabMembership(int32_t r, int32_t g, int32_t b, float lRef, float aRef, float bRef, float hL,
                          float hC, float invL, float invC) const;
    int32_t LabMembershipPlanes(int32_t r, int32_t g, int32_t b, int32_t lp, int32_t ap, int32_t bp,
                                float lRef, float aRef, float bRef, float hL, float hC, float invL,
                                float invC) const;
    int32_t EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t range,
                         int32_t half, int32_t amount, int32_t sign, int32_t step, float lRef, float aRef,
                         float bRef, float hL, float hC, float invL, float invC) const;
    int32_t EvaluateFullPlanes(int32_t r, int32_t g, int32_t b, int32_t lp, int32_t ap, int32_t bp,
                               int32_t value, int32_t mask, int32_t range, int32_t half, int32_t amount,
                               int32_t sign, int32_t step, float lRef, float aRef, float bRef, float hL,
                               float hC, float invL, float invC) const;
    int32_t EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t amount,
                          int32_t sign, float lRef, float aRef, float bRef, float hL, float hC, float invL,
                          float invC) const;
    int32_t EvaluatePlainPlanes(int32_t r, int32_t g, int32_t b, int32_t lp, int32_t ap, int32_t bp,
                                int32_t value, int32_t mask, int32_t amount, int32_t sign, float lRef,
                                float aRef, float bRef, float hL, float hC, float invL, float invC) const;
    int32_t NoOperation() const { return 0; }
    int16_t FilterTilePlanes(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea) const override;

private:
    // The closeness of L*, a*, b* differences from the reference.
    static int32_t Membership(float dL, float da, float db, float hL, float hC, float invL, float invC);
    int32_t FullOfMembership(int32_t m, int32_t value, int32_t mask, int32_t range, int32_t half,
                             int32_t amount, int32_t sign, int32_t step) const;
};
