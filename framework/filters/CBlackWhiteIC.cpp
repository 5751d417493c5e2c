/*
 * Writes 255 where two samples add up to a chosen target and 0 elsewhere, by handing a per-sample
 * rule that refers to the object's parameters to the shared composition walk.
 */
#include "framework/filters/CBlackWhiteIC.h"

#include "framework/filters/CompositionWalk.h"

namespace {

using namespace composition;

struct Op
{
    const TBlackWhiteParams& params;
    template <class S, bool HasA, bool HasB>
    void Plane(uint32_t a, uint32_t b, [[maybe_unused]] uint32_t mA, [[maybe_unused]] uint32_t mB,
               [[maybe_unused]] int32_t k, typename S::Sample& d) const
    {
        // The sum is taken in 32 bits, so 255 + 255 gives 510 instead of wrapping.
        d = a + b == static_cast<uint32_t>(params.targetSum) ? 255 : 0;
    }
};

} // namespace

CBlackWhiteIC::CBlackWhiteIC(intptr_t context) : CImageComposition(context), m_params{510} {}

void* CBlackWhiteIC::GetParameters()
{
    // The caller gets the live member, so a changed target applies from the next ComposePixels.
    return &m_params;
}

int16_t CBlackWhiteIC::ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB,
                                     const TImageRect* destination, const VRect* areaA, const VRect* areaB,
                                     const VRect* destinationArea)
{
    return Run<Op, false>(Op{m_params}, sourceA, sourceB, destination, areaA, areaB, destinationArea);
}
