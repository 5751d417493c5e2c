#include "framework/filters/CNormalIC.h"

#include "framework/filters/CompositionWalk.h"

namespace {

using namespace composition;

struct Op
{
    template <bool HasA, bool HasB>
    void Plane(uint32_t a, uint32_t b, [[maybe_unused]] uint32_t mA, [[maybe_unused]] uint32_t mB,
               [[maybe_unused]] int32_t k, uint8_t& d) const
    {
        if constexpr (HasA && HasB) {
            if (mA != 0)
                d = static_cast<uint8_t>(Burn(Part(a, mA) + Ink(b)));
            else if (mB != 0)
                d = static_cast<uint8_t>(Burn(Part(b, mB) + Ink(a)));
        } else if constexpr (HasA) {
            d = static_cast<uint8_t>(mA == 0 ? b : Burn(Part(b, 255 - mA) + Part(a, mA)));
        } else if constexpr (HasB) {
            d = static_cast<uint8_t>(mB == 0 ? a : Burn(Part(a, 255 - mB) + Part(b, mB)));
        } else {
            d = static_cast<uint8_t>(b);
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
