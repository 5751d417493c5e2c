#pragma once
// Composition: the darker of the two bytes; masks are not read.

#include "framework/filters/CImageComposition.h"

class CMinIC : public CImageComposition
{
public:
    explicit CMinIC(intptr_t context = 0);
    int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB, const TImageRect* destination,
                          const VRect* areaA, const VRect* areaB, const VRect* destinationArea) override;
};
