#pragma once
// Composition: the product of the two bytes, each source that has a mask first faded toward white by its
// coverage.

#include "framework/filters/CImageComposition.h"

class CMultiplyIC : public CImageComposition
{
public:
    explicit CMultiplyIC(intptr_t context = 0);
    int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB, const TImageRect* destination,
                          const VRect* areaA, const VRect* areaB, const VRect* destinationArea) override;
};
