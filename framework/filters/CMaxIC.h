#pragma once
// Composition: the brighter of the two bytes; masks are not read.

#include "framework/filters/CImageComposition.h"

class CMaxIC : public CImageComposition
{
public:
    explicit CMaxIC(intptr_t context = 0);
    int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB, const TImageRect* destination,
                          const VRect* areaA, const VRect* areaB, const VRect* destinationArea) override;
};
