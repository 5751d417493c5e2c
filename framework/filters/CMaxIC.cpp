/*
 * Writes the larger of the two samples for each plane; ComposePixels passes Op to Run, and
 * Op::Plane ignores the masks it is handed.
 */
#include "framework/filters/CMaxIC.h"

#include "framework/filters/CompositionWalk.h"

namespace {

using namespace composition;

struct Op
{
    template <class S, bool HasA, bool HasB>
    void Plane(uint32_t a, uint32_t b, [[maybe_unused]] uint32_t mA, [[maybe_unused]] uint32_t mB,
               [[maybe_unused]] int32_t k, typename S::Sample& d) const
    {
        // Samples 200 and 90 give 200; the result is one of the inputs, so the cast loses nothing.
        d = static_cast<typename S::Sample>(a > b ? a : b);
    }
};

} // namespace

CMaxIC::CMaxIC(intptr_t context) : CImageComposition(context) {}

int16_t CMaxIC::ComposePixels(const TImageRect* sourceA, const TImageRect* sourceB,
                              const TImageRect* destination, const VRect* areaA, const VRect* areaB,
                              const VRect* destinationArea)
{
    return Run(Op{}, sourceA, sourceB, destination, areaA, areaB, destinationArea);
}
