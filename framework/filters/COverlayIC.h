#pragma once
// Composition: the inks of both sources added, clamped at full ink; a source with a mask adds its ink
// weighted by its coverage.

#include "framework/filters/CImageComposition.h"

class COverlayIC : public CImageComposition
{
public:
    explicit COverlayIC(intptr_t context = 0);
    int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB, const TImageRect* destination,
                          const VRect* areaA, const VRect* areaB, const VRect* destinationArea) override;
};
