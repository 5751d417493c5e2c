#pragma once
// Composition: the inks of both sources added where B's byte is not the transparent value; without masks
// either source equal to it gives the other, both equal keep the destination.

#include "framework/filters/CImageComposition.h"
#include "framework/filters/CompositionParams.h"

class COverlayTransColorIC : public CImageComposition
{
public:
    explicit COverlayTransColorIC(intptr_t context = 0);
    void* GetParameters() override;
    int16_t ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB, const TImageRect* destination,
                          const VRect* areaA, const VRect* areaB, const VRect* destinationArea) override;

private:
    TTransColorParams m_params;
};
