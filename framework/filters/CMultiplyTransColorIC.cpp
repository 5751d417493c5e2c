/*
 * Multiplies two images plane by plane but lets A through where B holds the transparent value.
 * ComposePixels hands Run an Op that refers to m_params, the same block GetParameters exposes, so
 * values written there apply without a further call and must not change during a run.
 */
#include "framework/filters/CMultiplyTransColorIC.h"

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
        // Tested for each plane on its own and before any fade, so one pixel can mix planes of
        // plain A with planes of the product.
        if (b == S::Key(params.transparentColor[k])) {
            d = static_cast<typename S::Sample>(a);
        } else if constexpr (HasA && HasB) {
            d = static_cast<typename S::Sample>(S::Multiply(S::Fade(a, mA), S::Fade(b, mB)));
        } else if constexpr (HasA) {
            // With mA at kTop, B is faded with coverage 0; with mA at 0, B gets kTop.
            d = static_cast<typename S::Sample>(S::Multiply(S::Fade(a, mA), S::Fade(b, S::kTop - mA)));
        } else if constexpr (HasB) {
            d = static_cast<typename S::Sample>(S::Multiply(S::Fade(a, S::kTop - mB), S::Fade(b, mB)));
        } else {
            d = static_cast<typename S::Sample>(S::Multiply(a, b));
        }
    }
};

} // namespace

CMultiplyTransColorIC::CMultiplyTransColorIC(intptr_t context) : CImageComposition(context), m_params{} {}

void* CMultiplyTransColorIC::GetParameters()
{
    return &m_params;
}

int16_t CMultiplyTransColorIC::ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB,
                                             const TImageRect* destination, const VRect* areaA,
                                             const VRect* areaB, const VRect* destinationArea)
{
    return Run(Op{m_params}, sourceA, sourceB, destination, areaA, areaB, destinationArea);
}
