/*
 * Chooses between A and B for each plane, then fades the chosen sample by its own mask if there is
 * one; the other source's mask has no effect on it. Op reads m_params by reference, so the block
 * behind GetParameters must stay unchanged during a run.
 */
#include "framework/filters/CNormalTransColorIC.h"

#include "framework/filters/CompositionWalk.h"

namespace {

using namespace composition;

struct Op
{
    const TTransColorParams& params;
    template <class S, bool HasA, bool HasB>
    void Plane(uint32_t a, uint32_t b, [[maybe_unused]] uint32_t mA, [[maybe_unused]] uint32_t mB,
               [[maybe_unused]] int32_t k, typename S::Sample& d) const
    {
        // The raw b is compared, before Fade, so a mask cannot alter which samples count as
        // transparent.
        if (b == S::Key(params.transparentColor[k]))
            d = static_cast<typename S::Sample>(HasA ? S::Fade(a, mA) : a);
        else
            d = static_cast<typename S::Sample>(HasB ? S::Fade(b, mB) : b);
    }
};

} // namespace

CNormalTransColorIC::CNormalTransColorIC(intptr_t context) : CImageComposition(context), m_params{} {}

void* CNormalTransColorIC::GetParameters()
{
    return &m_params;
}

int16_t CNormalTransColorIC::ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB,
                                           const TImageRect* destination, const VRect* areaA,
                                           const VRect* areaB, const VRect* destinationArea)
{
    return Run(Op{m_params}, sourceA, sourceB, destination, areaA, areaB, destinationArea);
}
