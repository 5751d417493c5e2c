#pragma once
// The row loop every composition operator runs: three 8-bit interleaved
// records, the destination area's rows and pixels, each source from its own
// area's top-left, and each source's mask (when it has one) from the same row
// and column as that source. The operator is a small struct whose Plane
// template, chosen once per run for the four mask cases, handles one byte; it
// is inlined into the loop, so there is no call per pixel.

#include "framework/filters/ImageRecords.h"
#include "libs/geometric/TImageRect.h"

#include <cstdint>

namespace composition {

inline uint32_t Ink(uint32_t v)
{
    return 255 - v;
}
// v moved toward white by the coverage m.
inline uint32_t Fade(uint32_t v, uint32_t m)
{
    return 255 - ((Ink(v) * m + 255) >> 8);
}
// The ink of v weighted by m.
inline uint32_t Part(uint32_t v, uint32_t m)
{
    return (Ink(v) * m + 255) >> 8;
}
inline uint32_t Burn(uint32_t s)
{
    return s < 255 ? 255 - s : 0;
}
inline uint32_t Multiply(uint32_t a, uint32_t b)
{
    return (a * b + 255) >> 8;
}

// The mask bytes of a record at (row, column), or null without a mask.
inline const uint8_t* MaskStart(const TImageRect& image, const VRect& area)
{
    if (!image.Mask)
        return nullptr;
    return image.Mask->data + ptrdiff_t(area.top) * image.Mask->rowBytes + area.left;
}

template <bool HasA, bool HasB, class Op>
void WalkRows(const Op& op, const TImageRect& a, const TImageRect& b, const TImageRect& d, const VRect& areaA,
              const VRect& areaB, const VRect& areaD, int32_t n)
{
    const int32_t rows = AreaRows(areaD);
    const int32_t columns = AreaColumns(areaD);
    const uint8_t* rowA = a.Data + ptrdiff_t(areaA.top) * a.RowStep + ptrdiff_t(areaA.left) * n;
    const uint8_t* rowB = b.Data + ptrdiff_t(areaB.top) * b.RowStep + ptrdiff_t(areaB.left) * n;
    uint8_t* rowD = d.Data + ptrdiff_t(areaD.top) * d.RowStep + ptrdiff_t(areaD.left) * n;
    const uint8_t* maskA = HasA ? MaskStart(a, areaA) : nullptr;
    const uint8_t* maskB = HasB ? MaskStart(b, areaB) : nullptr;
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* pa = rowA;
        const uint8_t* pb = rowB;
        uint8_t* pd = rowD;
        for (int32_t x = 0; x < columns; ++x) {
            const uint32_t mA = HasA ? maskA[x] : 255;
            const uint32_t mB = HasB ? maskB[x] : 255;
            for (int32_t k = 0; k < n; ++k)
                op.template Plane<HasA, HasB>(pa[k], pb[k], mA, mB, k, pd[k]);
            pa += n;
            pb += n;
            pd += n;
        }
        rowA += a.RowStep;
        rowB += b.RowStep;
        rowD += d.RowStep;
        if (HasA)
            maskA += a.Mask->rowBytes;
        if (HasB)
            maskB += b.Mask->rowBytes;
    }
}

// Checks the records and runs the operator with the mask case of the two
// sources: -1 for records it cannot read, 0 otherwise.
template <class Op>
int16_t Run(const Op& op, const TImageRect* a, const TImageRect* b, const TImageRect* d, const VRect* areaA,
            const VRect* areaB, const VRect* areaD)
{
    if (!a || !b || !d || !areaA || !areaB || !areaD)
        return -1;
    const int32_t n = ImagePlaneCount(*d);
    // Both sources are read n bytes a pixel: a source with fewer planes or
    // wider samples would be read past its pixels.
    if (n == 0 || ImagePlaneCount(*a) != n || ImagePlaneCount(*b) != n || ImageSampleBits(*a) != 8 ||
        ImageSampleBits(*b) != 8 || ImageSampleBits(*d) != 8)
        return -1;
    if ((a->Mask && !a->Mask->data) || (b->Mask && !b->Mask->data))
        return -1;
    if (AreaRows(*areaD) == 0 || AreaColumns(*areaD) == 0)
        return 0;
    const bool hasA = a->Mask != nullptr;
    const bool hasB = b->Mask != nullptr;
    if (hasA && hasB)
        WalkRows<true, true>(op, *a, *b, *d, *areaA, *areaB, *areaD, n);
    else if (hasA)
        WalkRows<true, false>(op, *a, *b, *d, *areaA, *areaB, *areaD, n);
    else if (hasB)
        WalkRows<false, true>(op, *a, *b, *d, *areaA, *areaB, *areaD, n);
    else
        WalkRows<false, false>(op, *a, *b, *d, *areaA, *areaB, *areaD, n);
    return 0;
}

} // namespace composition
