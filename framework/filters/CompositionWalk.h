#pragma once
// The row loop every composition operator runs: three interleaved records of one
// sample size (8-bit, or 16-bit on the host's 0..32768 scale), the destination area's
// rows and pixels, each source from its own area's top-left, and each source's mask
// (when it has one, of its source's sample size) from the same row and column as that
// source. The operator is a small struct whose Plane template, chosen once per run for
// the sample scale and the four mask cases, handles one sample; it is inlined into the
// loop, so there is no call per pixel.

#include "framework/filters/ImageRecords.h"
#include "libs/geometric/TImageRect.h"

#include <cstdint>

namespace composition {

// The arithmetic of one sample scale: top is full (white, or full coverage for a
// mask); a coverage m weighs a value by m / top, rounded up.
template <class T, uint32_t Top, uint32_t Round, int Shift> struct Scale
{
    using Sample = T;
    static constexpr uint32_t kTop = Top;

    static uint32_t Ink(uint32_t v) { return kTop - v; }
    // The ink of v weighted by m.
    static uint32_t Part(uint32_t v, uint32_t m) { return (Ink(v) * m + Round) >> Shift; }
    // v moved toward white by the coverage m.
    static uint32_t Fade(uint32_t v, uint32_t m) { return kTop - Part(v, m); }
    static uint32_t Burn(uint32_t s) { return s < kTop ? kTop - s : 0; }
    static uint32_t Multiply(uint32_t a, uint32_t b) { return (a * b + Round) >> Shift; }
    // An 8-bit key colour on this scale.
    static uint32_t Key(uint8_t byte) { return sizeof(T) == 1 ? byte : Sample8To16(byte); }
};
using Scale8 = Scale<uint8_t, 255, 255, 8>;
// Up to 32768 x 32768 plus the rounding: within 32 bits.
using Scale16 = Scale<uint16_t, 32768, 32767, 15>;

inline uint32_t Ink(uint32_t v)
{
    return Scale8::Ink(v);
}
inline uint32_t Fade(uint32_t v, uint32_t m)
{
    return Scale8::Fade(v, m);
}
inline uint32_t Part(uint32_t v, uint32_t m)
{
    return Scale8::Part(v, m);
}
inline uint32_t Burn(uint32_t s)
{
    return Scale8::Burn(s);
}
inline uint32_t Multiply(uint32_t a, uint32_t b)
{
    return Scale8::Multiply(a, b);
}

// The mask samples of a record at (row, column), or null without a mask.
template <class T> const T* MaskStart(const TImageRect& image, const VRect& area)
{
    if (!image.Mask)
        return nullptr;
    return reinterpret_cast<const T*>(image.Mask->data + ptrdiff_t(area.top) * image.Mask->rowBytes +
                                      ptrdiff_t(area.left) * ptrdiff_t(sizeof(T)));
}

template <class S, bool HasA, bool HasB, class Op>
void WalkRows(const Op& op, const TImageRect& a, const TImageRect& b, const TImageRect& d, const VRect& areaA,
              const VRect& areaB, const VRect& areaD, int32_t n)
{
    using T = typename S::Sample;
    constexpr ptrdiff_t size = sizeof(T);
    const int32_t rows = AreaRows(areaD);
    const int32_t columns = AreaColumns(areaD);
    const uint8_t* rowA = a.Data + ptrdiff_t(areaA.top) * a.RowStep + ptrdiff_t(areaA.left) * n * size;
    const uint8_t* rowB = b.Data + ptrdiff_t(areaB.top) * b.RowStep + ptrdiff_t(areaB.left) * n * size;
    uint8_t* rowD = d.Data + ptrdiff_t(areaD.top) * d.RowStep + ptrdiff_t(areaD.left) * n * size;
    const uint8_t* maskA = HasA ? reinterpret_cast<const uint8_t*>(MaskStart<T>(a, areaA)) : nullptr;
    const uint8_t* maskB = HasB ? reinterpret_cast<const uint8_t*>(MaskStart<T>(b, areaB)) : nullptr;
    for (int32_t y = 0; y < rows; ++y) {
        const T* pa = reinterpret_cast<const T*>(rowA);
        const T* pb = reinterpret_cast<const T*>(rowB);
        T* pd = reinterpret_cast<T*>(rowD);
        const T* ma = reinterpret_cast<const T*>(maskA);
        const T* mb = reinterpret_cast<const T*>(maskB);
        for (int32_t x = 0; x < columns; ++x) {
            const uint32_t mA = HasA ? ma[x] : S::kTop;
            const uint32_t mB = HasB ? mb[x] : S::kTop;
            for (int32_t k = 0; k < n; ++k)
                op.template Plane<S, HasA, HasB>(pa[k], pb[k], mA, mB, k, pd[k]);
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

template <class S, class Op>
void WalkMaskCases(const Op& op, const TImageRect& a, const TImageRect& b, const TImageRect& d,
                   const VRect& areaA, const VRect& areaB, const VRect& areaD, int32_t n)
{
    const bool hasA = a.Mask != nullptr;
    const bool hasB = b.Mask != nullptr;
    if (hasA && hasB)
        WalkRows<S, true, true>(op, a, b, d, areaA, areaB, areaD, n);
    else if (hasA)
        WalkRows<S, true, false>(op, a, b, d, areaA, areaB, areaD, n);
    else if (hasB)
        WalkRows<S, false, true>(op, a, b, d, areaA, areaB, areaD, n);
    else
        WalkRows<S, false, false>(op, a, b, d, areaA, areaB, areaD, n);
}

// Checks the records and runs the operator with the sample scale and the mask case of
// the two sources: -1 for records it cannot read (16-bit ones too when the operator is
// 8-bit only), 0 otherwise.
template <class Op, bool SixteenBits = true>
int16_t Run(const Op& op, const TImageRect* a, const TImageRect* b, const TImageRect* d, const VRect* areaA,
            const VRect* areaB, const VRect* areaD)
{
    if (!a || !b || !d || !areaA || !areaB || !areaD)
        return -1;
    const int32_t n = ImagePlaneCount(*d);
    const int32_t bits = ImageSampleBits(*d);
    // Both sources are read n samples a pixel at the destination's size: a source with
    // fewer planes or wider samples would be read past its pixels.
    if (n == 0 || ImagePlaneCount(*a) != n || ImagePlaneCount(*b) != n || ImageSampleBits(*a) != bits ||
        ImageSampleBits(*b) != bits || (bits != 8 && (bits != 16 || !SixteenBits)))
        return -1;
    if ((a->Mask && !a->Mask->data) || (b->Mask && !b->Mask->data))
        return -1;
    if (AreaRows(*areaD) == 0 || AreaColumns(*areaD) == 0)
        return 0;
    if (bits == 16)
        WalkMaskCases<Scale16>(op, *a, *b, *d, *areaA, *areaB, *areaD, n);
    else
        WalkMaskCases<Scale8>(op, *a, *b, *d, *areaA, *areaB, *areaD, n);
    return 0;
}

} // namespace composition
