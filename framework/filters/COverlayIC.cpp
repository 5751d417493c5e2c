/*
 * Adds the inks of A and B and turns the sum back into a sample; swapping the sources together
 * with their masks gives the same result.
 */
#include "framework/filters/COverlayIC.h"

#include "framework/filters/CompositionWalk.h"

namespace {

using namespace composition;

struct Op
{
    template <class S, bool HasA, bool HasB>
    void Plane(uint32_t a, uint32_t b, [[maybe_unused]] uint32_t mA, [[maybe_unused]] uint32_t mB,
               [[maybe_unused]] int32_t k, typename S::Sample& d) const
    {
        const uint32_t ia = HasA ? S::Part(a, mA) : S::Ink(a);
        const uint32_t ib = HasB ? S::Part(b, mB) : S::Ink(b);
        // The sum is formed in 32 bits and may pass full ink; Burn has to see it before the cast,
        // or it would wrap in a narrow sample type.
        d = static_cast<typename S::Sample>(S::Burn(ia + ib));
    }
};

} // namespace

COverlayIC::COverlayIC(intptr_t context) : CImageComposition(context) {}

int16_t COverlayIC::ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB,
                                  const TImageRect* destination, const VRect* areaA, const VRect* areaB,
                                  const VRect* destinationArea)
{
    return Run(Op{}, sourceA, sourceB, destination, areaA, areaB, destinationArea);
}
