/*
 * Mixes texture pixels into destination pixels and picks the function that does it for a colour
 * space and sample depth. A density function first turns the channel's level into an 8-bit
 * density; the kernel reads that density, so it has to run afterwards. The pixel form and the row
 * form both find texture pixels through the slot's sampler and hand them to MixTexel, which keeps
 * their results alike. The slot is only read; what changes is the pixel's samples, its predominant
 * values and its MixState.
 */
#include "framework/host/stages/TextureKernels.h"

#include "framework/colorfilters/ColorationMixKernels.h"
#include "framework/host/stages/TextureSlot.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int32_t kSpaceRGB = 1;
constexpr int32_t kSpaceLab = 3;
constexpr int32_t kSpaceCMYK = 4;

enum class Kind { RGB, Lab, CMYK };

// The scale of one depth: 8-bit samples, or 16-bit ones with the 8-bit weights x 257.
template <typename T> struct Scale
{
    static constexpr uint32_t kFull = sizeof(T) == 1 ? 255u : 65535u;
    static constexpr int32_t kNeutral = sizeof(T) == 1 ? 128 : 32896;
    static constexpr int64_t kOne = sizeof(T) == 1 ? 256 : 0x10000;
    static constexpr uint32_t kShift = sizeof(T) == 1 ? 8u : 16u;
    // 257 carries 255 to 65535 and 128 to 32896, so both the full value and the neutral point land
    // exactly on their 16-bit counterparts.
    static constexpr uint32_t kWiden = sizeof(T) == 1 ? 1u : 257u;
    // Adding kFull before the shift makes a product with the full value exact: 200 x 255 gives
    // (51000 + 255) >> 8 = 200, where a bare shift would give 199.
    static uint32_t Ceil(uint64_t x) { return static_cast<uint32_t>((x + kFull) >> kShift); }
    // Signed, with an arithmetic shift.
    static int64_t CeilSigned(int64_t x) { return (x + int64_t{kFull}) >> kShift; }
};

template <typename T> T Load(const uint8_t* pixel, int32_t step, int k)
{
    T v;
    // The step counts bytes, not samples, and copying lets a 16-bit sample lie at an odd address.
    std::memcpy(&v, pixel + static_cast<ptrdiff_t>(k) * step, sizeof v);
    return v;
}

template <typename T> void Store(uint8_t* pixel, int32_t step, int k, uint32_t v)
{
    const T t = static_cast<T>(v);
    std::memcpy(pixel + static_cast<ptrdiff_t>(k) * step, &t, sizeof t);
}

// Mixes the texture's pixel whose first sample is at texel (the next one a plane step
// further on) into the destination pixel at the given density.
template <typename T, Kind K>
inline __attribute__((always_inline)) void
MixTexel(uint32_t density, const uint8_t* texel, ptrdiff_t planeStep, const TextureSlot& slot, uint8_t* pixel,
         int32_t step, int32_t* predominant, MixState* state)
{
    using S = Scale<T>;
    constexpr int n = K == Kind::CMYK ? 4 : 3;
    uint32_t f[n];
    // The texture is read as bytes at both depths; only the destination samples are of type T.
    for (int k = 0; k < n; ++k)
        f[k] = texel[k * planeStep];
    // Full opacity is 255, and 256 would wrap to 0. Density 127 with opacity 128 gives a strength
    // of (128 x 128 + 255) >> 8 = 64.
    const uint32_t opacity = static_cast<uint32_t>(slot.opacity) & 0xFFu;
    const uint32_t d8 = ((255u - density) * opacity + 255u) >> 8;
    uint32_t e8 = d8;
    if (slot.extraChannel >= 0)
        e8 = std::max<uint32_t>(d8, texel[slot.extraChannel * planeStep]);
    // With d8 at 0 but e8 above it the mixing goes on: kf is then 255, so the pixel fades towards
    // white, or no ink in CMYK, without taking on the texture's colour.
    if (d8 == 0 && e8 == 0)
        return;
    const uint32_t d = d8 * S::kWiden;
    const uint32_t e = e8 * S::kWiden;
    uint32_t kf[n];
    // Rounded at 8 bits and widened last, so both depths take the same steps: d8 128 and f 55 give
    // 255 - 100 = 155, or 39835 at 16 bits.
    for (int k = 0; k < n; ++k)
        kf[k] = (255u - ((d8 * (255u - f[k]) + 255u) >> 8)) * S::kWiden;
    constexpr uint32_t full = S::kFull;

    if constexpr (K == Kind::Lab) {
        const uint32_t L = Load<T>(pixel, step, 0);
        const uint32_t m1 = full - S::Ceil(uint64_t{full - e} * (full - L));
        Store<T>(pixel, step, 0, S::Ceil(uint64_t{kf[0]} * m1));
        for (int k = 1; k < 3; ++k) {
            const int64_t v = Load<T>(pixel, step, k);
            // The a and b planes are signed around the neutral value, so erasing pulls them
            // towards it from either side; this needs signed arithmetic.
            const int64_t a1 = S::kNeutral + S::CeilSigned((v - S::kNeutral) * int64_t{full - e});
            const int64_t fk = int64_t{f[k]} * S::kWiden;
            const int64_t shift = S::CeilSigned((fk - S::kNeutral) * int64_t{d});
            // The weight shrinks as a1 leaves neutral, which keeps the sum from running past the
            // sample range. With v 192, f 200 and d and e 128, a1 is 160, the weight 192 and the
            // shift 36, giving 160 + 27 = 187.
            const int64_t weight = S::kOne - 2 * std::llabs(a1 - S::kNeutral);
            const int64_t a2 = a1 + ((weight * shift) >> S::kShift);
            Store<T>(pixel, step, k, static_cast<uint32_t>(a2));
        }
        return;
    } else {
        for (int k = 0; k < n; ++k) {
            const uint32_t v = Load<T>(pixel, step, k);
            if constexpr (K == Kind::CMYK) {
                // CMYK samples run opposite to the texture's: at full strength f 55 makes kf 55
                // and m1 255, and the stored value is 255 - 55 = 200.
                const uint32_t m1 = full - S::Ceil(uint64_t{v} * (full - e));
                Store<T>(pixel, step, k, full - S::Ceil(uint64_t{kf[k]} * m1));
            } else {
                const uint32_t m1 = full - S::Ceil(uint64_t{full - v} * (full - e));
                Store<T>(pixel, step, k, S::Ceil(uint64_t{kf[k]} * m1));
            }
        }
        if (state->productionMode == 1) {
            for (int k = 0; k < n; ++k)
                predominant[k] = std::min<int32_t>(predominant[k], static_cast<int32_t>(kf[k]));
            state->darkestLightness = std::min(state->darkestLightness, state->lightness);
        } else if (state->productionMode == 2) {
            // The colour is put in the destination's own sense and depth, hence the inversion for
            // CMYK; full - d is the share the texture leaves uncovered.
            T colour[n];
            for (int k = 0; k < n; ++k)
                colour[k] = static_cast<T>((K == Kind::CMYK ? 255u - f[k] : f[k]) * S::kWiden);
            colorationmix::AccumulatePigment<T>(*state, colour, n, full - d);
        }
        // Set in any production mode, but not for pixels that returned early above.
        if constexpr (K == Kind::CMYK)
            state->reserved[kTouchedWord] = 1;
    }
}

template <typename T, Kind K>
void TextureKernel(uint32_t* level, const uint32_t*, void* pixelData, int32_t step, int32_t* predominant,
                   MixState* state, double, int32_t, const void* context, const void**, int32_t column,
                   int32_t row)
{
    const uint32_t density = *level;
    if (density >= 255 || context == nullptr)
        return;
    const TextureSlot& slot = *static_cast<const TextureSlot*>(context);
    const uint8_t* texel = nullptr;
    slot.sampler.SampleRow(column, row, 1, slot.originH, slot.originV, slot.repeatMode, &texel);
    if (texel != nullptr)
        MixTexel<T, K>(density, texel, slot.sampler.Image().PlaneStep, slot, static_cast<uint8_t*>(pixelData),
                       step, predominant, state);
}

// The row form: the run's texture pixels are found in one walk along the repeat, then each
// pixel is mixed as the per-pixel form mixes it.
template <typename T, Kind K>
void TextureRowKernel(colorationmix::Working* work, int32_t count, uint8_t* pixel, ptrdiff_t columnStep,
                      int32_t step, const void* context, int32_t column, int32_t row)
{
    if (context == nullptr)
        return;
    const TextureSlot& slot = *static_cast<const TextureSlot*>(context);
    const ptrdiff_t planeStep = slot.sampler.Image().PlaneStep;
    // A fixed piece keeps the pointers on the stack whatever the run's length; a count of 150 is
    // walked as 64, 64 and 22.
    constexpr int32_t kPiece = 64;
    const uint8_t* texels[kPiece];
    for (int32_t first = 0; first < count; first += kPiece) {
        const int32_t n = std::min(kPiece, count - first);
        // The array starts uninitialised, so SampleRow has to fill all n entries, with null where
        // there is nothing to mix.
        slot.sampler.SampleRow(column + first, row, n, slot.originH, slot.originV, slot.repeatMode, texels);
        for (int32_t i = 0; i < n; ++i) {
            colorationmix::Working& w = work[first + i];
            if (w.level >= 255 || texels[i] == nullptr)
                continue;
            MixTexel<T, K>(w.level, texels[i], planeStep, slot, pixel + (first + i) * columnStep, step,
                           w.predominant, &w.state);
        }
    }
}

// The channel's level is the density; the full value scales it.
template <bool Replace, bool Sixteen>
void DensityFunction(uint32_t* level, uint32_t fullValue, uint32_t, uint32_t, uint32_t*, uint32_t*)
{
    // A full value of 255 (65535 at 16 bits) makes the replace form give density 0, the strongest
    // mix; 0 gives 255, which the kernels skip.
    const uint32_t a = std::min<uint32_t>(Sixteen ? fullValue >> 8 : fullValue, 255u);
    if (Replace) {
        *level = 255u - a;
        return;
    }
    // The result is 8-bit at both depths though a 16-bit level is read by its high byte, so this
    // may run only once per level. With p 55 and a 128 it is 255 - 100 = 155.
    const uint32_t p = std::min<uint32_t>(Sixteen ? *level >> 8 : *level, 255u);
    *level = p == 255u ? p : 255u - (((255u - p) * a + 255u) >> 8);
}

} // namespace

MixKernelOp SelectTextureKernel(int32_t space, int32_t depth)
{
    if (depth != 8 && depth != 16)
        return nullptr;
    const bool eight = depth == 8;
    switch (space) {
    case kSpaceRGB:
        return eight ? TextureKernel<uint8_t, Kind::RGB> : TextureKernel<uint16_t, Kind::RGB>;
    case kSpaceLab:
        return eight ? TextureKernel<uint8_t, Kind::Lab> : TextureKernel<uint16_t, Kind::Lab>;
    case kSpaceCMYK:
        return eight ? TextureKernel<uint8_t, Kind::CMYK> : TextureKernel<uint16_t, Kind::CMYK>;
    default:
        return nullptr;
    }
}

// Has to cover the same spaces and depths as SelectTextureKernel, so that either form can serve an
// item.
MixRowKernelOp SelectTextureRowKernel(int32_t space, int32_t depth)
{
    if (depth != 8 && depth != 16)
        return nullptr;
    const bool eight = depth == 8;
    switch (space) {
    case kSpaceRGB:
        return eight ? TextureRowKernel<uint8_t, Kind::RGB> : TextureRowKernel<uint16_t, Kind::RGB>;
    case kSpaceLab:
        return eight ? TextureRowKernel<uint8_t, Kind::Lab> : TextureRowKernel<uint16_t, Kind::Lab>;
    case kSpaceCMYK:
        return eight ? TextureRowKernel<uint8_t, Kind::CMYK> : TextureRowKernel<uint16_t, Kind::CMYK>;
    default:
        return nullptr;
    }
}

MixInkOp SelectDensityFunction(bool replace, int32_t depth)
{
    if (depth == 8)
        return replace ? DensityFunction<true, false> : DensityFunction<false, false>;
    if (depth == 16)
        return replace ? DensityFunction<true, true> : DensityFunction<false, true>;
    return nullptr;
}

// Does not check the space, and leaves out the extra channel's plane, which MixTexel reads as well
// when the slot names one.
int32_t TextureKernelPlanes(int32_t space)
{
    return space == kSpaceCMYK ? 4 : 3;
}
