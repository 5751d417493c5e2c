#include "framework/filters/COverlayTransColorIC.h"

#include "framework/filters/CompositionWalk.h"

namespace {

using namespace composition;

struct Op
{
    const TTransColorParams& params;
    template <bool HasA, bool HasB>
    void Plane(uint32_t a, uint32_t b, [[maybe_unused]] uint32_t mA, [[maybe_unused]] uint32_t mB,
               [[maybe_unused]] int32_t k, uint8_t& d) const
    {
        const uint32_t t = params.transparentColor[k];
        if constexpr (HasA || HasB) {
            if (b == t)
                return;
            if constexpr (HasA && HasB)
                d = static_cast<uint8_t>(Burn(Part(a, mA) + Part(b, mB)));
            else if constexpr (HasA)
                d = static_cast<uint8_t>(Burn(Part(a, mA) + Part(b, 255 - mA)));
            else
                d = static_cast<uint8_t>(Burn(Part(a, 255 - mB) + Part(b, mB)));
        } else {
            const bool clearA = a == t;
            const bool clearB = b == t;
            if (!clearA && !clearB)
                d = static_cast<uint8_t>(Burn(Ink(a) + Ink(b)));
            else if (!clearB)
                d = static_cast<uint8_t>(b);
            else if (!clearA)
                d = static_cast<uint8_t>(a);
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
