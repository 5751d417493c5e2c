/*
 * Lays B over A by blending their inks. HasA and HasB are compile-time constants, so each
 * combination of masks has its own branch and costs no test per sample. With two masks d may stay
 * unwritten, so the destination must hold its pixels beforehand.
 */
#include "framework/filters/CNormalIC.h"

#include "framework/filters/CompositionWalk.h"

namespace {

using namespace composition;

struct Op
{
    template <class S, bool HasA, bool HasB>
    void Plane(uint32_t a, uint32_t b, [[maybe_unused]] uint32_t mA, [[maybe_unused]] uint32_t mB,
               [[maybe_unused]] int32_t k, typename S::Sample& d) const
    {
        if constexpr (HasA && HasB) {
            // A's coverage is asked first: with mA above 0, mB has no say and B's ink goes in
            // unweighted.
            if (mA != 0)
                d = static_cast<typename S::Sample>(S::Burn(S::Part(a, mA) + S::Ink(b)));
            else if (mB != 0)
                d = static_cast<typename S::Sample>(S::Burn(S::Part(b, mB) + S::Ink(a)));
        } else if constexpr (HasA) {
            // Coverage 0 passes b through exactly, without the round trip through ink.
            d = static_cast<typename S::Sample>(mA == 0 ? b
                                                        : S::Burn(S::Part(b, S::kTop - mA) + S::Part(a, mA)));
        } else if constexpr (HasB) {
            d = static_cast<typename S::Sample>(mB == 0 ? a
                                                        : S::Burn(S::Part(a, S::kTop - mB) + S::Part(b, mB)));
        } else {
            d = static_cast<typename S::Sample>(b);
        }
    }
};

} // namespace

CNormalIC::CNormalIC(intptr_t context) : CImageComposition(context) {}

int16_t CNormalIC::ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB,
                                 const TImageRect* destination, const VRect* areaA, const VRect* areaB,
                                 const VRect* destinationArea)
{
    return Run(Op{}, sourceA, sourceB, destination, areaA, areaB, destinationArea);
}
