/*
 * Computes one pixel of a coloration mix, each step picked by a numeric code. Base fills the pixel
 * and the starting state; for a channel, Read makes a level, Ink limits it and Colour applies the
 * table row at that level; Finish and Background close the pixel. The steps share a Working: Ink
 * adds up coverage and ink sum, Colour records predominant and pigment colours for Finish, and
 * Background reads the table that Colour's code 1 stored, by the final coverage. Levels count
 * light, so 0 is full ink and the full value is none.
 */
#pragma once
// The per-pixel operations of the coloration mixer, by code: base, read, ink, method
// (colouring), finish and background. The mixer runs them inline in a switch; they are
// exposed here so that each formula can be checked on its own. Integer arithmetic is
// unsigned 32-bit unless a formula says otherwise; samples are stored in their own
// width. Pixels are addressed by their first sample and the byte step between samples.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "framework/colorfilters/MixState.h"

// The pixel loop inlines the per-code dispatch: a call per channel and pixel would cost
// more than the operation.
#define COLORATION_MIX_INLINE inline __attribute__((always_inline))

namespace colorationmix {

// One working pixel: sample k lies step bytes after sample k - 1.
template <typename T> struct Pixel
{
    uint8_t* base;
    int32_t step;
    T Get(int k) const
    {
        T v;
        std::memcpy(&v, base + static_cast<std::ptrdiff_t>(k) * step, sizeof v);
        return v;
    }
    void Set(int k, T v) const { std::memcpy(base + static_cast<std::ptrdiff_t>(k) * step, &v, sizeof v); }
};

// The largest sample. Together with Shift it forms the product used in many formulas here, (a * b
// + full) >> shift, which keeps both ends exact: 255 * 255 + 255 = 65280 gives 255, and 0 gives 0.
template <typename T> constexpr uint32_t Full()
{
    return sizeof(T) == 1 ? 255u : 65535u;
}
template <typename T> constexpr uint32_t Shift()
{
    return sizeof(T) == 1 ? 8u : 16u;
}
// Neutral a or b of Lab; 32896 is 128 * 257, so widening the 8-bit neutral gives the 16-bit one
// exactly.
template <typename T> constexpr uint32_t Neutral()
{
    return sizeof(T) == 1 ? 128u : 32896u;
}

// Everything a pixel carries from one operation to the next.
struct Working
{
    // Counted in the depth of the code in use: no ink is 255 at 8 bits and 65535 at 16.
    uint32_t level = 0;
    uint32_t coverage = 0;
    uint32_t inkSum = 0;
    // For CMYK these are light values, not ink amounts, so a smaller entry is darker.
    int32_t predominant[16] = {};
    MixState state;
    const void* backgroundTable = nullptr;
};

// ---- read: the source sample becomes a level ----------------------------------------

COLORATION_MIX_INLINE uint32_t Read(int32_t code, uint32_t v, const int32_t* lut)
{
    // Without a curve the sample keeps its own depth whatever the code; ink codes 10 and 11 can
    // change it afterwards.
    if (lut == nullptr)
        return v;
    // The curve is indexed at 16 bits and holds 16-bit values, which are inverted here. An 8-bit
    // sample is spread by 257, so 255 reaches entry 65535 and the table needs 65536 entries. With
    // code 1 a sample of 128 reads lut[32896]; a value of 32896 there gives 255 - 128 = 127.
    switch (code) {
    case 1:
        return 255u - (static_cast<uint32_t>(lut[v * 257u]) >> 8);
    case 3:
        return 65535u - static_cast<uint32_t>(lut[v]);
    case 4:
        return 65535u - static_cast<uint32_t>(lut[v * 257u]);
    case 5:
        return 255u - (static_cast<uint32_t>(lut[v]) >> 8);
    default:
        return v;
    }
}

// ---- ink: depth change and ink limit -------------------------------------------------

COLORATION_MIX_INLINE void InkLimit8(Working& w, uint32_t F, uint32_t S, uint32_t L)
{
    if (w.level == 255)
        return;
    // Scales the ink, the complement of the level, by F and then by S. With both at 255 it is
    // unchanged: level 55 gives (200 * 255 + 255) >> 8 = 200 both times.
    const uint32_t amount = (S * (((255u - w.level) * F + 255u) >> 8) + 255u) >> 8;
    // inkSum must not exceed L on entry, as the unsigned difference would wrap to a huge
    // allowance. q takes no more than what is left, so the sum then stays within L: with L 300,
    // inkSum 200 and amount 150, q is 100, the level 155 and the new sum 300.
    const uint32_t q = std::min(L - w.inkSum, amount);
    w.level = 255u - q;
    // Coverage joins as overlapping areas, c + q - c * q: 128 and 128 give 128 + 128 - 64 = 192,
    // and a full coverage stays at 255. It counts the limited q, not the amount asked for.
    w.coverage += q - ((q * w.coverage + 255u) >> 8);
    w.inkSum += q;
}

COLORATION_MIX_INLINE void InkLimit16(Working& w, uint32_t F, uint32_t S, uint32_t L)
{
    if (w.level == 65535)
        return;
    // Widened to 64 bits so that a product cannot wrap before the shift brings it down again.
    const uint32_t amount = static_cast<uint32_t>(
        (uint64_t{S} * ((uint64_t{65535u - w.level} * F + 65535u) >> 16) + 65535u) >> 16);
    const uint32_t q = std::min(L - w.inkSum, amount);
    w.level = 65535u - q;
    w.coverage += q - static_cast<uint32_t>((uint64_t{q} * w.coverage + 65535u) >> 16);
    w.inkSum += q;
}

// Returns false for a code outside the inline range.
COLORATION_MIX_INLINE bool Ink(int32_t code, Working& w, uint32_t F, uint32_t S, uint32_t L)
{
    // Coverage and inkSum change only in the codes that go through InkLimit8 or InkLimit16; the
    // others set or pass on the level without counting it.
    switch (code) {
    case 0:
    case 5:
        return true;
    case 1:
    case 6:
        w.level = 0;
        return true;
    case 4:
        w.level = 255;
        return true;
    case 9:
        w.level = 65535;
        return true;
    case 2:
        // A constant ink that ignores the sample and is cut to what the limit leaves. F + 1 makes
        // an F of 255 exact, 256 * 255 >> 8 = 255; with S 128 the ink is then 128 and the level
        // 127.
        w.level = 255u - std::min(L - w.inkSum, (S * (((F + 1u) * 255u) >> 8) + 255u) >> 8);
        return true;
    case 7:
        w.level = 65535u -
                  std::min(L - w.inkSum,
                           static_cast<uint32_t>((uint64_t{S} * (((F + 1u) * 65535u) >> 16) + 65535u) >> 16));
        return true;
    case 3:
        InkLimit8(w, F, S, L);
        return true;
    case 10:
        w.level >>= 8;
        InkLimit8(w, F, S, L);
        return true;
    case 8:
        InkLimit16(w, F, S, L);
        return true;
    case 11:
        // 257 maps 255 to 65535, so that a sample without ink still meets the early return of
        // InkLimit16; left at 255 it would count as almost full ink.
        w.level *= 257u;
        InkLimit16(w, F, S, L);
        return true;
    default:
        return false;
    }
}

// ---- methods --------------------------------------------------------------------------

enum class Method { Multiply, Add, Pigment, Corrosion };

// The Pigment step toward the full-ink colour: a signed double rounded by adding 0.5
// and truncating toward zero; the subtraction wraps in the sample's width.
template <typename T> COLORATION_MIX_INLINE T PigmentToward(uint32_t out, uint32_t c0, uint32_t level)
{
    constexpr uint32_t full = Full<T>();
    // The distance to c0 is scaled by the ink's share. At 8 bits, out 200, c0 100 and level 155
    // give 39.2 + 0.5, cut to 39, so 161. Upwards the 0.5 works against the move: out 100 and c0
    // 200 give -38.7, cut to -38, so 138.
    const double moved = (static_cast<double>(static_cast<int32_t>(out) - static_cast<int32_t>(c0)) *
                          (1.0 / full) * static_cast<double>(full - level)) +
                         0.5;
    return static_cast<T>(out - static_cast<uint32_t>(static_cast<int32_t>(std::trunc(moved))));
}

template <typename T> COLORATION_MIX_INLINE T OpacityBlend(uint32_t out, uint32_t p, double op)
{
    return static_cast<T>(static_cast<uint32_t>(std::trunc(out * (1.0 - op) + p * op)));
}

// The pigment accumulation of production with pigment: the full-ink colour c0 joins
// the pixel's pigment colour with a strength that grows faster than the ink amount.
template <typename T>
inline void AccumulatePigment(MixState& state, const T* c0, int channels, uint32_t level)
{
    constexpr uint32_t full = Full<T>();
    constexpr uint32_t mask = full;
    // t is the level as a fraction, so full ink gives t 0 and a full w, and no ink gives t 1 and w
    // 0. In between the strength runs ahead of the ink: 8-bit level 128, an ink of 127, gives t
    // 0.502, e 1.748 and w 178.
    const double t = 1.0 - static_cast<double>(full - level) / full;
    const double e = 2.0 - t * t;
    uint32_t w = static_cast<uint32_t>(static_cast<int64_t>(std::trunc((1.0 - std::pow(t, e)) * full)));
    w &= mask;
    // A strength of 0 adds nothing and, with a pigmentWeight of 0, would make the divisor q + p
    // below zero-valued.
    if (sizeof(T) == 1 && w == 0)
        return;
    const float inverse = 1.0f / static_cast<float>(full);
    const float p = static_cast<float>(w) * inverse;
    const float g = static_cast<float>(static_cast<uint32_t>(state.pigmentWeight) & mask);
    // q is the share of the older pigment that still shows through the new one; the colours are
    // averaged by q and p. With g and w both 128 at 8 bits, q is 0.25 and p 0.502, so a kept 200
    // and a c0 of 100 give 133, and the new weight is 191.
    const float q = g * (1.0f - p) * inverse;
    for (int k = 0; k < channels; ++k) {
        const float kept = static_cast<float>(static_cast<uint32_t>(state.pigmentColor[k]) & mask);
        const float mixed = (kept * q + static_cast<float>(c0[k]) * p) / (q + p);
        state.pigmentColor[k] =
            static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(mixed)) & mask);
    }
    const float weight = (g * inverse * (1.0f - p) + p) * static_cast<float>(full);
    state.pigmentWeight = static_cast<int32_t>(static_cast<uint32_t>(static_cast<int64_t>(weight)) & mask);
}

// RGB (3 channels, light values) and CMYK (4 channels, ink values).
template <typename T, bool Cmyk>
COLORATION_MIX_INLINE void ColourRGBOrCMYK(Method method, Working& w, Pixel<T> out, const T* table,
                                           double opacity)
{
    constexpr uint32_t full = Full<T>();
    constexpr uint32_t R = full;
    constexpr uint32_t s = Shift<T>();
    constexpr int n = Cmyk ? 4 : 3;
    // A channel without ink must leave the pixel and the state as they are. Corrosion depends on
    // this most, since it would otherwise replace the earlier channels with the table's last row.
    if (w.level == full)
        return;
    const T* c = table + static_cast<size_t>(w.level) * n;
    const T* c0 = table;
    const bool production = w.state.productionMode == 1;
    for (int k = 0; k < n; ++k) {
        const uint32_t o = out.Get(k);
        const uint32_t ck = c[k];
        int32_t& A = w.predominant[k];
        switch (method) {
        case Method::Multiply:
            // CMYK is multiplied as light, on the complements: inks 100 and 50 give 255 - ((155 *
            // 205 + 255) >> 8) = 130. RGB 200 and 128 give 100. At 16 bits the largest sum, 65535
            // * 65535 + 65535, still fits 32 bits.
            if (Cmyk)
                out.Set(k, static_cast<T>(full - (((full - ck) * (full - o) + R) >> s)));
            else
                out.Set(k, static_cast<T>((o * ck + R) >> s));
            // Multiply and Add keep the darkest value seen, while Pigment and Corrosion below
            // overwrite it, so with those two the order of the channels decides.
            if (production)
                A = std::min<int32_t>(A, static_cast<int32_t>(Cmyk ? full - ck : ck));
            break;
        case Method::Add:
            if (Cmyk) {
                out.Set(k, static_cast<T>(o + ck < full ? o + ck : full));
            } else {
                // d is the darkness of both added up: 200 and 100 give 210, which leaves 45, and
                // 100 and 100 give 310, which stops at 0. The test keeps the unsigned subtraction
                // from wrapping.
                const uint32_t d = 2 * full - o - ck;
                out.Set(k, static_cast<T>(d < full ? full - d : 0));
            }
            if (production)
                A = std::min<int32_t>(A, static_cast<int32_t>(Cmyk ? full - ck : ck));
            break;
        case Method::Pigment: {
            const T p = PigmentToward<T>(o, c0[k], w.level);
            out.Set(k, OpacityBlend<T>(o, p, opacity));
            // Records p before the opacity blend, so this can differ from the value stored in the
            // pixel.
            if (production)
                A = static_cast<int32_t>(Cmyk ? full - p : p);
            break;
        }
        case Method::Corrosion:
            out.Set(k, static_cast<T>(ck));
            if (production)
                A = static_cast<int32_t>(Cmyk ? full - ck : ck);
            break;
        }
    }
    // lightness is read as the caller left it, so the value for this channel has to be in place
    // before the call.
    if (production)
        w.state.darkestLightness = std::min(w.state.darkestLightness, w.state.lightness);
    else if (w.state.productionMode == 2)
        AccumulatePigment<T>(w.state, c0, n, w.level);
}

// The a/b rule of Lab: the colour's chroma offset in full where the pixel is neutral,
// less the further it already is from neutral (signed product, arithmetic shift).
template <typename T> COLORATION_MIX_INLINE T LabChroma(uint32_t x, uint32_t cx)
{
    constexpr int32_t n = static_cast<int32_t>(Neutral<T>());
    constexpr int32_t one = 1 << Shift<T>();
    const int32_t xi = static_cast<int32_t>(x);
    // At x 128 the factor is 256 / 256, so x lands on cx. At x 192 it is 128 / 256, and a cx of
    // 168 adds 20 instead of 40. Negative products round down, so a cx of 127 there still takes
    // off 1.
    const int64_t product = static_cast<int64_t>(one - 2 * std::abs(xi - n)) * (static_cast<int32_t>(cx) - n);
    return static_cast<T>(static_cast<uint32_t>(xi + static_cast<int32_t>(product >> Shift<T>())));
}

// The Lab methods change only the pixel; they update neither the predominant colours nor the
// pigment state.
template <typename T>
COLORATION_MIX_INLINE void ColourLab(Method method, Working& w, Pixel<T> out, const T* table, double opacity)
{
    constexpr uint32_t full = Full<T>();
    constexpr uint32_t s = Shift<T>();
    if (w.level == full)
        return;
    const T* c = table + static_cast<size_t>(w.level) * 3;
    const T* c0 = table;
    const uint32_t L = out.Get(0);
    switch (method) {
    case Method::Multiply:
    case Method::Add:
        // Lightness alone tells the two methods apart: Multiply scales it, while Add sums the
        // darkness, so 200 and 100 leave 45.
        if (method == Method::Multiply)
            out.Set(0, static_cast<T>((L * c[0] + full) >> s));
        else
            out.Set(0, static_cast<T>(L + c[0] > full ? L + c[0] - full : 0));
        out.Set(1, LabChroma<T>(out.Get(1), c[1]));
        out.Set(2, LabChroma<T>(out.Get(2), c[2]));
        break;
    case Method::Pigment:
        for (int k = 0; k < 3; ++k) {
            const uint32_t o = out.Get(k);
            out.Set(k, OpacityBlend<T>(o, PigmentToward<T>(o, c0[k], w.level), opacity));
        }
        break;
    case Method::Corrosion:
        for (int k = 0; k < 3; ++k)
            out.Set(k, c[k]);
        break;
    }
}

// 5 to 12 ink channels at 16 bits, ink values.
COLORATION_MIX_INLINE void ColourInks(Method method, Working& w, Pixel<uint16_t> out, const uint16_t* table,
                                      int32_t channels)
{
    if (w.level == 65535 || channels <= 0)
        return;
    const uint16_t* c = table + static_cast<size_t>(w.level) * channels;
    // Stops at 16, the size of predominant, while the table's rows stay channels long. Unlike RGB
    // and CMYK, the predominant values are kept in every production mode.
    for (int k = 0; k < channels && k < 16; ++k) {
        const uint32_t o = out.Get(k);
        const uint32_t ck = c[k];
        int32_t& A = w.predominant[k];
        switch (method) {
        case Method::Multiply:
            out.Set(k, static_cast<uint16_t>(65535u - (((65535u - ck) * (65535u - o) + 65535u) >> 16)));
            A = std::min<int32_t>(A, static_cast<int32_t>(65535u - ck));
            break;
        case Method::Add:
            out.Set(k, static_cast<uint16_t>(o + ck < 65535u ? o + ck : 65535u));
            A = std::min<int32_t>(A, static_cast<int32_t>(65535u - ck));
            break;
        case Method::Pigment: {
            // Stored without an opacity blend, so a channel's opacity has no effect in this block
            // of codes.
            const uint16_t p = PigmentToward<uint16_t>(o, table[k], w.level);
            out.Set(k, p);
            A = static_cast<int32_t>(65535u - p);
            break;
        }
        case Method::Corrosion:
            out.Set(k, static_cast<uint16_t>(ck));
            A = static_cast<int32_t>(65535u - ck);
            break;
        }
    }
}

// XYZ floating point relative to white.
COLORATION_MIX_INLINE void ColourXYZ(Method method, Working& w, Pixel<float> out, const float* table)
{
    if (w.level == 65535)
        return;
    const float* c = table + static_cast<size_t>(w.level) * 3;
    for (int k = 0; k < 3; ++k) {
        const float o = out.Get(k);
        switch (method) {
        case Method::Multiply:
            out.Set(k, o * c[k]);
            break;
        case Method::Add: {
            // Adds the distances from white: 0.8 and 0.7 give 0.2 + 0.3 = 0.5, which leaves 0.5; a
            // sum of 1 or more gives 0.
            const float sum = (1.0f - o) + (1.0f - c[k]);
            out.Set(k, sum < 1.0f ? 1.0f - sum : 0.0f);
            break;
        }
        case Method::Pigment:
            out.Set(k, o - static_cast<float>((static_cast<double>(o) - table[k]) * (1.0 / 65535) *
                                              static_cast<double>(65535u - w.level)));
            break;
        case Method::Corrosion:
            out.Set(k, c[k]);
            break;
        }
    }
}

// Runs a method code on the working pixel; false for a code outside the inline range.
COLORATION_MIX_INLINE bool Colour(int32_t code, Working& w, uint8_t* pixel, int32_t step, const void* table,
                                  double opacity, int32_t tableChannels)
{
    const Method methods4[4] = {Method::Multiply, Method::Add, Method::Pigment, Method::Corrosion};
    // The code also fixes the sample type behind pixel and table: 8-bit for 3 to 6, 14 to 17 and
    // 24 to 27, float for 39 to 42, 16-bit for the other blocks. Both must match it, as the
    // pointers are only cast.
    switch (code) {
    case 0:
        return true;
    case 1:
        // Nothing is coloured yet: the table waits for Background, and a later channel with code 1
        // replaces it.
        w.backgroundTable = table;
        return true;
    case 3:
    case 4:
    case 5:
    case 6:
        ColourRGBOrCMYK<uint8_t, false>(methods4[code - 3], w, {pixel, step},
                                        static_cast<const uint8_t*>(table), opacity);
        return true;
    case 8:
    case 10:
    case 11:
    case 12: {
        // This block skips a number: 10 to 12 are Add, Pigment and Corrosion, hence the offset of
        // 9, and 9 itself falls to the default and does nothing.
        const Method m = code == 8 ? Method::Multiply : methods4[code - 9];
        ColourRGBOrCMYK<uint16_t, false>(m, w, {pixel, step}, static_cast<const uint16_t*>(table), opacity);
        return true;
    }
    case 14:
    case 15:
    case 16:
    case 17:
        ColourRGBOrCMYK<uint8_t, true>(methods4[code - 14], w, {pixel, step},
                                       static_cast<const uint8_t*>(table), opacity);
        return true;
    case 19:
    case 20:
    case 21:
    case 22:
        ColourRGBOrCMYK<uint16_t, true>(methods4[code - 19], w, {pixel, step},
                                        static_cast<const uint16_t*>(table), opacity);
        return true;
    case 24:
    case 25:
    case 26:
    case 27:
        ColourLab<uint8_t>(methods4[code - 24], w, {pixel, step}, static_cast<const uint8_t*>(table),
                           opacity);
        return true;
    case 29:
    case 30:
    case 31:
    case 32:
        ColourLab<uint16_t>(methods4[code - 29], w, {pixel, step}, static_cast<const uint16_t*>(table),
                            opacity);
        return true;
    case 34:
    case 35:
    case 36:
    case 37:
        ColourInks(methods4[code - 34], w, {pixel, step}, static_cast<const uint16_t*>(table), tableChannels);
        return true;
    case 39:
    case 40:
    case 41:
    case 42:
        ColourXYZ(methods4[code - 39], w, {pixel, step}, static_cast<const float*>(table));
        return true;
    default:
        return code >= 0 && code <= 42; // unassigned numbers do nothing
    }
}

// ---- base: the working pixel before the channels --------------------------------------

// The source channels a base step reads: the copying steps take the source's colour
// channels (three, four for CMYK, the work channels up to 16 for code 14); the others none.
inline int BaseSourceChannels(int code, int channels)
{
    // Base takes its loop count from here, so a new copying code has to be entered in both
    // switches.
    switch (code) {
    case 5:
    case 12:
        return 4;
    case 14:
        return std::min(channels, 16);
    case 4:
    case 6:
    case 11:
    case 13:
        return 3;
    default:
        return 0;
    }
}

// A source sample in the working sample format.
struct SourcePixel
{
    const uint8_t* base;
    int32_t step;
    int32_t depth;
    uint32_t Get(int k, uint32_t full) const
    {
        const uint8_t* at = base + static_cast<std::ptrdiff_t>(k) * step;
        // full selects the width wanted: an 8-bit 255 widens to 65535, and a 16-bit sample narrows
        // to its high byte, 0x80FF giving 128. A depth other than 8 is read as 16 bits.
        if (depth == 8)
            return full == 255 ? at[0] : at[0] * 257u;
        uint16_t v;
        std::memcpy(&v, at, sizeof v);
        return full == 255 ? v >> 8 : v;
    }
    float GetFloat(int k) const { return static_cast<float>(Get(k, 65535)) / 65535.0f; }
};

// value and predominant are separate because an ink sample of 0 means full light. A lab array
// overrides both and needs n entries.
template <typename T>
inline void BaseFill(Working& w, Pixel<T> out, int n, uint32_t value, uint32_t predominant,
                     const uint32_t* lab)
{
    for (int k = 0; k < n; ++k) {
        const uint32_t v = lab != nullptr ? lab[k] : value;
        out.Set(k, static_cast<T>(v));
        w.predominant[k] = static_cast<int32_t>(lab != nullptr ? v : predominant);
    }
}

// Returns false for a code outside the inline range.
inline bool Base(int32_t code, Working& w, uint8_t* pixel, int32_t step, const SourcePixel& source,
                 int32_t channels)
{
    MixState& st = w.state;
    switch (code) {
    case 0:
        return true;
    case 1:
    case 7: {
        const uint32_t full = code == 1 ? 255 : 65535;
        if (code == 1)
            BaseFill<uint8_t>(w, {pixel, step}, 3, full, full, nullptr);
        else
            BaseFill<uint16_t>(w, {pixel, step}, 3, full, full, nullptr);
        // Starts at the lightest value, since the channels only lower it by taking the minimum.
        st.darkestLightness = static_cast<int32_t>(full);
        for (int k = 0; k < 3; ++k)
            st.pigmentColor[k] = static_cast<int32_t>(full);
        return true;
    }
    case 2:
    case 8: {
        const uint32_t full = code == 2 ? 255 : 65535;
        if (code == 2)
            BaseFill<uint8_t>(w, {pixel, step}, 4, 0, full, nullptr);
        else
            BaseFill<uint16_t>(w, {pixel, step}, 4, 0, full, nullptr);
        st.darkestLightness = static_cast<int32_t>(full);
        for (int k = 0; k < 4; ++k)
            st.pigmentColor[k] = 0;
        return true;
    }
    case 3: {
        const uint32_t lab[3] = {255, 128, 128};
        BaseFill<uint8_t>(w, {pixel, step}, 3, 0, 0, lab);
        st.darkestLightness = 255;
        return true;
    }
    case 9: {
        const uint32_t lab[3] = {65535, 32896, 32896};
        BaseFill<uint16_t>(w, {pixel, step}, 3, 0, 0, lab);
        st.darkestLightness = 65535;
        return true;
    }
    case 10:
        // The cap keeps BaseFill within the 16 predominant entries; work channels beyond that are
        // not filled.
        BaseFill<uint16_t>(w, {pixel, step}, std::min(channels, 16), 0, 65535, nullptr);
        st.darkestLightness = 65535;
        return true;
    case 4:
    case 5:
    case 6:
    case 11:
    case 12:
    case 13:
    case 14: {
        const bool eight = code <= 6;
        const uint32_t full = eight ? 255 : 65535;
        const bool cmyk = code == 5 || code == 12;
        const int n = BaseSourceChannels(code, channels);
        for (int k = 0; k < n; ++k) {
            const uint32_t v = source.Get(k, full);
            if (eight)
                Pixel<uint8_t>{pixel, step}.Set(k, static_cast<uint8_t>(v));
            else
                Pixel<uint16_t>{pixel, step}.Set(k, static_cast<uint16_t>(v));
            // CMYK samples are ink amounts; the predominant colour is kept as light values.
            w.predominant[k] = static_cast<int32_t>(cmyk ? full - v : v);
            // Code 14 can run to 16 channels, and the ink methods accumulate no pigment, so
            // pigmentColor is left alone.
            if (code != 14)
                st.pigmentColor[k] = static_cast<int32_t>(v);
        }
        st.darkestLightness = static_cast<int32_t>(full);
        if (code == 4 || code == 5 || code == 6 || code == 11)
            st.pigmentWeight = static_cast<int32_t>(full);
        return true;
    }
    case 15:
        // 1.0 is white, as the values are relative to it; darkestLightness still counts in 16-bit
        // units.
        for (int k = 0; k < 3; ++k)
            Pixel<float>{pixel, step}.Set(k, 1.0f);
        st.darkestLightness = 65535;
        return true;
    case 16:
        for (int k = 0; k < 3; ++k)
            Pixel<float>{pixel, step}.Set(k, source.GetFloat(k));
        st.darkestLightness = 65535;
        return true;
    default:
        return false;
    }
}

// ---- finish: production simulation after the channels -------------------------------

template <typename T> inline uint32_t PredominanceWeight(const Working& w, uint32_t W)
{
    // With darkening on, the weight shrinks with the darkest lightness met: at 8 bits W 200 and
    // lightness 128 give (25600 + 255) >> 8 = 100, and a full lightness leaves W as it is.
    if (w.state.productionDarken <= 0)
        return W;
    return static_cast<uint32_t>(
        (uint64_t{W} * static_cast<uint32_t>(w.state.darkestLightness) + Full<T>()) >> Shift<T>());
}

template <typename T> inline void FinishBlend(Working& w, Pixel<T> out, int n, uint32_t W, bool cmyk)
{
    constexpr uint32_t full = Full<T>();
    // Must not exceed full, or full - wt below wraps; W and darkestLightness within the sample's
    // range ensure that.
    const uint64_t wt = PredominanceWeight<T>(w, W);
    for (int k = 0; k < n; ++k) {
        const uint64_t o = out.Get(k);
        const uint64_t A = static_cast<uint32_t>(w.predominant[k]);
        // Both terms are summed before one rounding: o 200, A 100 and wt 64 give (38200 + 6400 +
        // 255) >> 8 = 175. For CMYK the light value A is first turned back into ink.
        const uint64_t v = cmyk ? ((full - A) * wt + o * (full - wt) + full) >> Shift<T>()
                                : (o * (full - wt) + wt * A + full) >> Shift<T>();
        out.Set(k, static_cast<T>(v));
    }
}

template <typename T> inline void FinishPigment(Working& w, Pixel<T> out, int n, bool cmyk)
{
    constexpr uint32_t full = Full<T>();
    const uint32_t g = static_cast<uint32_t>(w.state.pigmentWeight) & full;
    // The colour where no pigment was gathered: white for light values, 0 for ink. Four entries
    // suffice because Finish calls this with n 3 or 4.
    uint32_t P[4] = {cmyk ? 0 : full, cmyk ? 0 : full, cmyk ? 0 : full, cmyk ? 0 : full};
    if (g != 0) {
        const float p = static_cast<float>(g) / static_cast<float>(full);
        // u is the uncovered share, filled with white or with no ink. At 8 bits g 128 and an RGB
        // pigment colour of 100 give 50.2 + 127.0, cut to 177.
        const float u = (1.0f - p) * static_cast<float>(full) * (1.0f / static_cast<float>(full));
        for (int k = 0; k < n; ++k) {
            const float pc = static_cast<float>(static_cast<uint32_t>(w.state.pigmentColor[k]) & full);
            const float value = cmyk ? pc * p / (u + p) : (pc * p + u * static_cast<float>(full)) / (u + p);
            P[k] = static_cast<uint32_t>(static_cast<int64_t>(value));
        }
    }
    // Half pigment colour and half mixed pixel, even when g is 0: 177 and 200 give 188.5, stored
    // as 188, while an RGB pixel of 100 without pigment rises to 177.
    for (int k = 0; k < n; ++k)
        out.Set(k, static_cast<T>(static_cast<uint32_t>(std::trunc(P[k] * 0.5 + out.Get(k) * 0.5))));
}

// Returns false for a code outside the inline range.
inline bool Finish(int32_t code, Working& w, uint8_t* pixel, int32_t step, int32_t channels, uint32_t W)
{
    const int n = std::min(channels, 16);
    switch (code) {
    case 0:
    case 15:
        return true;
    case 2:
        FinishBlend<uint8_t>(w, {pixel, step}, 3, W, false);
        return true;
    case 3:
        FinishBlend<uint8_t>(w, {pixel, step}, 4, W, true);
        return true;
    case 11:
        FinishBlend<uint16_t>(w, {pixel, step}, 3, W, false);
        return true;
    case 12:
        FinishBlend<uint16_t>(w, {pixel, step}, 4, W, true);
        return true;
    case 6:
        FinishPigment<uint8_t>(w, {pixel, step}, 3, false);
        return true;
    case 7:
        FinishPigment<uint8_t>(w, {pixel, step}, 4, true);
        return true;
    case 17:
        FinishPigment<uint16_t>(w, {pixel, step}, 3, false);
        return true;
    case 18:
        FinishPigment<uint16_t>(w, {pixel, step}, 4, true);
        return true;
    case 10:
    case 14: {
        Pixel<uint16_t> out{pixel, step};
        // Inks become light values before any blend, because ColourInks records the predominant
        // colours as light; that is why the blend below is told cmyk false.
        for (int k = 0; k < n; ++k)
            out.Set(k, static_cast<uint16_t>(65535u - out.Get(k)));
        if (code == 14) {
            bool any = false;
            for (int k = 0; k < n; ++k)
                any = any || w.predominant[k] != 65535;
            // With every entry at 65535 no darker colour was recorded, and a blend would only pull
            // the pixel toward white.
            if (any)
                FinishBlend<uint16_t>(w, out, n, W, false);
        }
        return true;
    }
    case 20: {
        Pixel<float> out{pixel, step};
        // Scales white-relative values by the white itself, so that 1.0 in all three samples
        // becomes 0.9642, 1.0, 0.8249.
        out.Set(0, out.Get(0) * 0.9642f);
        out.Set(1, out.Get(1) * 1.0f);
        out.Set(2, out.Get(2) * 0.8249f);
        return true;
    }
    default:
        return code >= 0 && code <= 20;
    }
}

// ---- background: the extra item's table by the final coverage --------------------------

template <typename T> inline void BackgroundLab(Pixel<T> out, const T* e)
{
    // At 16 bits neutral is 32768 here, while LabChroma uses 32896, so putting one in place of the
    // other changes results.
    constexpr int32_t n = sizeof(T) == 1 ? 128 : 32768;
    constexpr int32_t one = sizeof(T) == 1 ? 256 : 65536;
    const uint32_t L = out.Get(0);
    out.Set(0, static_cast<T>((uint64_t{e[0]} * L + Full<T>()) >> Shift<T>()));
    for (int k = 1; k < 3; ++k) {
        const int32_t x = out.Get(k);
        const int64_t product =
            static_cast<int64_t>(one - 2 * std::abs(x - n)) * (static_cast<int32_t>(e[k]) - n);
        out.Set(k, static_cast<T>(static_cast<uint32_t>(x + static_cast<int32_t>(product >> Shift<T>()))));
    }
}

template <typename T>
inline void BackgroundRGBOrCMYK(Pixel<T> out, const T* table, uint32_t c, int n, bool pigment, bool cmyk)
{
    constexpr uint32_t full = Full<T>();
    // Coverage serves as the level: 0, where no ink lies, picks the full-ink row, and full
    // coverage leaves the pixel alone, so the extra item fades as the inks cover more.
    if (pigment) {
        if (c == full)
            return;
        const T* e = table + static_cast<size_t>(c) * n;
        for (int k = 0; k < n; ++k) {
            const uint64_t o = out.Get(k);
            const uint64_t v = cmyk ? full - (((full - o) * (full - e[k]) + full) >> Shift<T>())
                                    : (uint64_t{e[k]} * o + full) >> Shift<T>();
            out.Set(k, static_cast<T>(v));
        }
    } else if (c == 0) {
        // Here nothing fades: row 0 replaces the pixel only at a coverage of exactly 0, and a
        // coverage of 1 already keeps the pixel.
        for (int k = 0; k < n; ++k)
            out.Set(k, table[k]);
    }
}

// Returns false for a code outside the inline range.
inline bool Background(int32_t code, const Working& w, uint8_t* pixel, int32_t step, int32_t tableChannels)
{
    const uint32_t c = w.coverage;
    const void* table = w.backgroundTable;
    // A null table means that there is no background to lay, which counts as handled whatever the
    // code.
    if (table == nullptr)
        return true;
    // Coverage has to be in the depth of the code, as it indexes rows directly: an 8-bit table has
    // no row beyond 255.
    switch (code) {
    case 0:
        return true;
    case 1:
    case 2:
    case 6:
        BackgroundRGBOrCMYK<uint8_t>({pixel, step}, static_cast<const uint8_t*>(table), c, 3, code == 1,
                                     false);
        return true;
    case 3:
    case 4:
        BackgroundRGBOrCMYK<uint8_t>({pixel, step}, static_cast<const uint8_t*>(table), c, 4, code == 3,
                                     true);
        return true;
    case 5:
        if (c != 255)
            BackgroundLab<uint8_t>({pixel, step},
                                   static_cast<const uint8_t*>(table) + static_cast<size_t>(c) * 3);
        return true;
    case 7:
    case 8:
    case 12:
        BackgroundRGBOrCMYK<uint16_t>({pixel, step}, static_cast<const uint16_t*>(table), c, 3, code == 7,
                                      false);
        return true;
    case 9:
    case 10:
        BackgroundRGBOrCMYK<uint16_t>({pixel, step}, static_cast<const uint16_t*>(table), c, 4, code == 9,
                                      true);
        return true;
    case 11:
        if (c != 65535)
            BackgroundLab<uint16_t>({pixel, step},
                                    static_cast<const uint16_t*>(table) + static_cast<size_t>(c) * 3);
        return true;
    case 13:
    case 14:
        if (c == 0) {
            Pixel<uint16_t> out{pixel, step};
            const uint16_t* e = static_cast<const uint16_t*>(table);
            for (int k = 0; k < tableChannels && k < 16; ++k)
                out.Set(k, static_cast<uint16_t>(code == 13 ? 65535u - e[k] : e[k]));
        }
        return true;
    case 15:
    case 16: {
        Pixel<float> out{pixel, step};
        const float* e = static_cast<const float*>(table);
        // Coverage runs to 65535 here although the colours are floating point; code 15 multiplies
        // by its row, code 16 replaces bare pixels with row 0.
        if (code == 15 && c != 65535) {
            for (int k = 0; k < 3; ++k)
                out.Set(k, out.Get(k) * e[static_cast<size_t>(c) * 3 + k]);
        } else if (code == 16 && c == 0) {
            for (int k = 0; k < 3; ++k)
                out.Set(k, e[k]);
        }
        return true;
    }
    default:
        return code >= 0 && code <= 16;
    }
}

} // namespace colorationmix
