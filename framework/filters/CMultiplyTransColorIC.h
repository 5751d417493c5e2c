#pragma once
// Composition: A where B's byte is the transparent value of its plane; elsewhere the product, with a single
// mask fading its own source by the coverage and the other by its complement.

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CompositionParams.h"

class CMultiplyTransColorIC : public CImageComposition
{
public:
    explicit CMultiplyTransColorIC(intptr_t context = 0);
    void* GetParameters() override;
    int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB, const TImageRect* destination,
                          const VRect* areaA, const VRect* areaB, const VRect* destinationArea) override;

private:
    TTransColorParams m_params;
};
