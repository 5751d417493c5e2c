#pragma once
// Composition: 255 where the two bytes add up to the target sum (510 by default: both white), else 0; masks
// are not read.

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CompositionParams.h"

class CBlackWhiteIC : public CImageComposition
{
public:
    explicit CBlackWhiteIC(intptr_t context = 0);
    void* GetParameters() override;
    int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB, const TImageRect* destination,
                          const VRect* areaA, const VRect* areaB, const VRect* destinationArea) override;

private:
    TBlackWhiteParams m_params;
};
