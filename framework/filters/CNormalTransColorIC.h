#pragma once
// Composition: B over A, with A (faded by its mask) where B's byte is the transparent value of its plane.

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CompositionParams.h"

class CNormalTransColorIC : public CImageComposition
{
public:
    explicit CNormalTransColorIC(intptr_t context = 0);
    void* GetParameters() override;
    int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB, const TImageRect* destination,
                          const VRect* areaA, const VRect* areaB, const VRect* destinationArea) override;

private:
    TTransColorParams m_params;
};
