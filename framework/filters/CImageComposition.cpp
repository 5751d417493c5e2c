/*
 * Supplies the defaults a composition operator inherits: ComposeTile and Compose both end in the
 * virtual ComposePixels, so a derived class that overrides only the kernel works through either
 * entry. The context is a stored integer that nothing here interprets.
 */
#include "framework/filters/CImageComposition.h"

void CImageComposition::SetParameters(intptr_t value)
{
    // Goes through the virtual SetContext, so an override there also sees values set this way.
    SetContext(value);
}

void* CImageComposition::GetParameters()
{
    return nullptr;
}

int16_t CImageComposition::ComposeTile(const TImageRect* sourceA, const TImageRect* sourceB,
                                       const TImageRect* destination, const VRect* areaA, const VRect* areaB,
                                       const VRect* destinationArea)
{
    return ComposePixels(sourceA, sourceB, destination, areaA, areaB, destinationArea);
}

bool CImageComposition::CanComposeInBands()
{
    // The base keeps no results between tiles; an operator that gathers any would have to override
    // this.
    return true;
}

void CImageComposition::SetContext(intptr_t value)
{
    m_context = value;
}

void CImageComposition::ClearContext()
{
    m_context = 0;
}

int16_t CImageComposition::Compose(const TImageRect* sourceA, const TImageRect* sourceB,
                                   const TImageRect* destination, const VRect* areaA, const VRect* areaB,
                                   const VRect* destinationArea)
{
    // -50 in the base, whose ComposePixels has no kernel.
    return ComposePixels(sourceA, sourceB, destination, areaA, areaB, destinationArea);
}

int16_t CImageComposition::ComposePixels(const TImageRect*, const TImageRect*, const TImageRect*,
                                         const VRect*, const VRect*, const VRect*)
{
    return -50;
}
