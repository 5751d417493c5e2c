#pragma once
// Composition: B over A: B where no mask is given; with one mask that source's coverage blends the inks of
// both; with two, A's coverage wins and bytes covered by neither keep the destination.

#include "framework/filters/CImageComposition.h"

class CNormalIC : public CImageComposition
{
public:
    explicit CNormalIC(intptr_t context = 0);
    int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB, const TImageRect* destination,
                          const VRect* areaA, const VRect* areaB, const VRect* destinationArea) override;
};
