/*
 * Adds the inks of both sources while leaving out samples equal to the transparent value of their
 * plane. With a mask on either source only B is tested against that value; with none, both are. In
 * both cases d can be left as it was, so the destination must hold its pixels beforehand. Op reads
 * m_params, which callers fill through GetParameters, while the run is going on.
 */
#include "framework/filters/COverlayTransColorIC.h"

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
        const uint32_t t = S::Key(params.transparentColor[k]);
        if constexpr (HasA || HasB) {
            // Keeps the destination rather than A, whatever the masks hold.
            if (b == t)
                return;
            // A single mask weights its own source by the coverage and the other by the rest, so
            // the two weights add up to kTop.
            if constexpr (HasA && HasB)
                d = static_cast<typename S::Sample>(S::Burn(S::Part(a, mA) + S::Part(b, mB)));
            else if constexpr (HasA)
                d = static_cast<typename S::Sample>(S::Burn(S::Part(a, mA) + S::Part(b, S::kTop - mA)));
            else
                d = static_cast<typename S::Sample>(S::Burn(S::Part(a, S::kTop - mB) + S::Part(b, mB)));
        } else {
            const bool clearA = a == t;
            const bool clearB = b == t;
            // With t = 0, a = 0 and b = 40 write 40, while a = b = 0 write nothing.
            if (!clearA && !clearB)
                d = static_cast<typename S::Sample>(S::Burn(S::Ink(a) + S::Ink(b)));
            else if (!clearB)
                d = static_cast<typename S::Sample>(b);
            else if (!clearA)
                d = static_cast<typename S::Sample>(a);
        }
    }
};

} // namespace

COverlayTransColorIC::COverlayTransColorIC(intptr_t context) : CImageComposition(context), m_params{} {}

void* COverlayTransColorIC::GetParameters()
{
    return &m_params;
}

int16_t COverlayTransColorIC::ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB,
                                            const TImageRect* destination, const VRect* areaA,
                                            const VRect* areaB, const VRect* destinationArea)
{
    return Run(Op{m_params}, sourceA, sourceB, destination, areaA, areaB, destinationArea);
}
