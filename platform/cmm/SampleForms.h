// The arithmetic of direct conversions between two 16-bit encodings of one space,
// where each sample maps on its own: the float formula each channel's conversion
// follows, and the exact integer form found for it once, which gives the formula's
// value for every one of the 65,536 samples in a few 16-bit steps, sixteen or thirty-two
// samples at a time; and the one-table map of 8-bit samples. Each runs by the paths
// listed here (scalar and vector forms), so that the tests compare every one of them.
// Internal to the library (and its tests): nothing here is exported.
#pragma once

#include "platform/base/CpuPaths.h"
#include "platform/cmm/PixelFormat.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace jovcmm {

// The arithmetic of such a conversion for one channel, step by step as Unpack and Pack
// make it (float to the canonical value, double back):
//   x = float(v + inOffset) * inMul / inDiv + inAdd, then 1 - x when inInvert;
//   y = (double(x) + outPre) * outScale + outPost, rounded half up and held to 0..hi,
//   then hi - it when outInvert.
struct SampleFormula
{
    int32_t inOffset = 0;
    float inMul = 1.0f, inDiv = 1.0f, inAdd = 0.0f;
    bool inInvert = false;
    double outPre = 0.0, outScale = 1.0, outPost = 0.0;
    int32_t hi = 65535;
    bool outInvert = false;
};

inline bool operator==(const SampleFormula& a, const SampleFormula& b)
{
    return a.inOffset == b.inOffset && a.inMul == b.inMul && a.inDiv == b.inDiv && a.inAdd == b.inAdd &&
           a.inInvert == b.inInvert && a.outPre == b.outPre && a.outScale == b.outScale &&
           a.outPost == b.outPost && a.hi == b.hi && a.outInvert == b.outInvert;
}

// The formula of channel c from one 16-bit encoding to another; false for encodings
// that have none (the caller checks that both sides hold 16-bit samples).
inline bool FormulaOf(Encoding in, Encoding out, int c, bool hostStored, SampleFormula& f)
{
    f = SampleFormula{};
    const bool lightness = c == 0;
    switch (in) {
    case Encoding::Unit16:
        f.inDiv = 65535.0f;
        break;
    case Encoding::Host16:
        f.inDiv = 32768.0f;
        break;
    case Encoding::HostInk16:
        f.inDiv = 32768.0f;
        f.inInvert = hostStored;
        break;
    case Encoding::Lab16:
        f.inMul = lightness ? 100.0f : 1.0f;
        f.inDiv = lightness ? 65535.0f : 257.0f;
        f.inAdd = lightness ? 0.0f : -128.0f;
        break;
    case Encoding::LabHost16:
        f.inMul = lightness ? 100.0f : 1.0f;
        f.inDiv = lightness ? 32768.0f : 128.0f;
        f.inOffset = lightness ? 0 : -16384;
        break;
    default:
        return false;
    }
    switch (out) {
    case Encoding::Unit16:
        f.outScale = 65535.0;
        break;
    case Encoding::Host16:
        f.outScale = 32768.0;
        f.hi = 32768;
        break;
    case Encoding::HostInk16:
        f.outScale = 32768.0;
        f.hi = 32768;
        f.outInvert = hostStored;
        break;
    case Encoding::Lab16:
        f.outPre = lightness ? 0.0 : 128.0;
        f.outScale = lightness ? 655.35 : 257.0;
        break;
    case Encoding::LabHost16:
        f.outScale = lightness ? 327.68 : 128.0;
        f.outPost = lightness ? 0.0 : 16384.0;
        f.hi = 32768;
        break;
    default:
        return false;
    }
    return true;
}

// One sample by the formula: the steps of the scalar conversion, in its order.
inline uint16_t FormulaSample(const SampleFormula& g, uint16_t v)
{
    float x = static_cast<float>(static_cast<int32_t>(v) + g.inOffset) * g.inMul / g.inDiv + g.inAdd;
    x = g.inInvert ? 1.0f - x : x;
    const double y = (static_cast<double>(x) + g.outPre) * g.outScale + g.outPost;
    // Rounded half up, 0 for anything at or below 0, hi at most.
    const double r = std::max(std::min(std::floor(y + 0.5), static_cast<double>(g.hi)), 0.0);
    const auto w = static_cast<int32_t>(r);
    return static_cast<uint16_t>(g.outInvert ? g.hi - w : w);
}

inline void ApplyFormulaPlain(const SampleFormula& f, const uint16_t* src, uint16_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = FormulaSample(f, src[i]);
}

#if defined(__x86_64__)
// Eight samples a step with the same operations on vector lanes (1 - x as 1 + (-1) x and
// hi - v as hi + (-1) v, each exact); the destination may be the source.
__attribute__((target("avx2"))) inline void ApplyFormulaAvx2(const SampleFormula& f, const uint16_t* src,
                                                             uint16_t* dst, size_t n)
{
    const __m256i offset = _mm256_set1_epi32(f.inOffset);
    const __m256 mul = _mm256_set1_ps(f.inMul), div = _mm256_set1_ps(f.inDiv), add = _mm256_set1_ps(f.inAdd);
    const __m256 inBase = _mm256_set1_ps(f.inInvert ? 1.0f : 0.0f);
    const __m256 inSign = _mm256_set1_ps(f.inInvert ? -1.0f : 1.0f);
    const __m256d pre = _mm256_set1_pd(f.outPre), scale = _mm256_set1_pd(f.outScale);
    const __m256d post = _mm256_set1_pd(f.outPost), half = _mm256_set1_pd(0.5);
    const __m256d hi = _mm256_set1_pd(f.hi), zero = _mm256_setzero_pd();
    const __m128i outBase = _mm_set1_epi32(f.outInvert ? f.hi : 0);
    const __m128i outSign = _mm_set1_epi32(f.outInvert ? -1 : 1);
#define TVRK_FORMULA_BACK(x)                                                                                 \
    _mm_add_epi32(                                                                                           \
        outBase,                                                                                             \
        _mm_mullo_epi32(                                                                                     \
            outSign,                                                                                         \
            _mm256_cvttpd_epi32(_mm256_max_pd(                                                               \
                _mm256_min_pd(                                                                               \
                    _mm256_floor_pd(_mm256_add_pd(                                                           \
                        _mm256_add_pd(_mm256_mul_pd(_mm256_add_pd(_mm256_cvtps_pd(x), pre), scale), post),   \
                        half)),                                                                              \
                    hi),                                                                                     \
                zero))))
    size_t i = 0;
    int exponent = 0;
    if (!f.inInvert && f.outPre == 0.0 && f.outPost == 0.0 && std::frexp(f.outScale, &exponent) == 0.5 &&
        f.outScale <= 65536.0) {
        // A power-of-two scale (the host's 0..32768): x times it is exact in single
        // precision as in double, and so is the half added before it is rounded down.
        const __m256 scaleF = _mm256_set1_ps(static_cast<float>(f.outScale)), halfF = _mm256_set1_ps(0.5f);
        const __m256 hiF = _mm256_set1_ps(static_cast<float>(f.hi)), zeroF = _mm256_setzero_ps();
        const __m256i hiI = _mm256_set1_epi32(f.hi);
        for (; i + 8 <= n; i += 8) {
            const __m256i v = _mm256_add_epi32(
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))), offset);
            const __m256 x =
                _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(v), mul), div), add);
            const __m256 r = _mm256_max_ps(
                _mm256_min_ps(_mm256_floor_ps(_mm256_add_ps(_mm256_mul_ps(x, scaleF), halfF)), hiF), zeroF);
            __m256i w = _mm256_cvttps_epi32(r);
            if (f.outInvert)
                w = _mm256_sub_epi32(hiI, w);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                             _mm_packus_epi32(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1)));
        }
    }
    for (; i + 8 <= n; i += 8) {
        const __m256i v = _mm256_add_epi32(
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i))), offset);
        __m256 x = _mm256_add_ps(_mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(v), mul), div), add);
        x = _mm256_add_ps(inBase, _mm256_mul_ps(inSign, x));
        const __m128i low = TVRK_FORMULA_BACK(_mm256_castps256_ps128(x));
        const __m128i high = TVRK_FORMULA_BACK(_mm256_extractf128_ps(x, 1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi32(low, high));
    }
#undef TVRK_FORMULA_BACK
    for (; i < n; ++i)
        dst[i] = FormulaSample(f, src[i]);
}
#endif

using FormulaFn = void (*)(const SampleFormula& f, const uint16_t* src, uint16_t* dst, size_t n);

// The paths of one formula for every channel: scalar, AVX2.
inline std::vector<tvrk::base::CpuPathOf<FormulaFn>> FormulaPaths()
{
    using tvrk::base::CpuPath;
    return tvrk::base::CpuPathsOf<FormulaFn>({
        {CpuPath::Scalar, ApplyFormulaPlain},
#ifdef __x86_64__
        {CpuPath::Avx2, ApplyFormulaAvx2},
#endif
    });
}

// The formulas of channels that differ (Lab's lightness and its a and b) spread over the
// lanes of a run of whole pixels: lane k of the repeating block holds the constants of
// channel k % channels. The block is the least whole number of eight-sample steps that
// holds whole pixels for sixteen lanes (16 samples for 1, 2 or 4 channels, 48 for 3).
struct LaneFormulas
{
    static constexpr int kMostSamples = 48;
    int channels = 0, block = 0;
    SampleFormula perChannel[4];
    alignas(64) int32_t offset[kMostSamples];
    alignas(64) float mul[kMostSamples], div[kMostSamples], add[kMostSamples];
    alignas(64) float inBase[kMostSamples], inSign[kMostSamples];
    alignas(64) double pre[kMostSamples], scale[kMostSamples], post[kMostSamples], hi[kMostSamples];
    alignas(64) int32_t outBase[kMostSamples], outSign[kMostSamples];
};

// False where the channels are too many to repeat within one block.
inline bool MakeLaneFormulas(const SampleFormula* perChannel, int channels, LaneFormulas& lanes)
{
    if (channels < 1 || channels > 4)
        return false;
    lanes.channels = channels;
    lanes.block = channels == 3 ? 48 : 16;
    for (int c = 0; c < channels; ++c)
        lanes.perChannel[c] = perChannel[c];
    for (int k = 0; k < lanes.block; ++k) {
        const SampleFormula& f = perChannel[k % channels];
        lanes.offset[k] = f.inOffset;
        lanes.mul[k] = f.inMul, lanes.div[k] = f.inDiv, lanes.add[k] = f.inAdd;
        lanes.inBase[k] = f.inInvert ? 1.0f : 0.0f, lanes.inSign[k] = f.inInvert ? -1.0f : 1.0f;
        lanes.pre[k] = f.outPre, lanes.scale[k] = f.outScale, lanes.post[k] = f.outPost;
        lanes.hi[k] = f.hi;
        lanes.outBase[k] = f.outInvert ? f.hi : 0, lanes.outSign[k] = f.outInvert ? -1 : 1;
    }
    return true;
}

// n samples of whole pixels from the first channel on, one at a time.
inline void ApplyLanesPlain(const LaneFormulas& lanes, const uint16_t* src, uint16_t* dst, size_t n)
{
    const auto channels = static_cast<size_t>(lanes.channels);
    for (size_t i = 0; i < n; ++i)
        dst[i] = FormulaSample(lanes.perChannel[i % channels], src[i]);
}

#if defined(__x86_64__)
// The formula steps of ApplyFormulaAvx2 with each lane's own constants, a block of
// samples a step; the destination may be the source.
__attribute__((target("avx2"))) inline void ApplyLanesAvx2(const LaneFormulas& lanes, const uint16_t* src,
                                                           uint16_t* dst, size_t n)
{
    const auto block = static_cast<size_t>(lanes.block);
    const __m256d half = _mm256_set1_pd(0.5), zero = _mm256_setzero_pd();
    size_t i = 0;
    for (; i + block <= n; i += block)
        for (size_t k = 0; k < block; k += 8) {
            const __m256i v = _mm256_add_epi32(
                _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + k))),
                _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.offset + k)));
            __m256 x = _mm256_add_ps(
                _mm256_div_ps(_mm256_mul_ps(_mm256_cvtepi32_ps(v), _mm256_load_ps(lanes.mul + k)),
                              _mm256_load_ps(lanes.div + k)),
                _mm256_load_ps(lanes.add + k));
            x = _mm256_add_ps(_mm256_load_ps(lanes.inBase + k),
                              _mm256_mul_ps(_mm256_load_ps(lanes.inSign + k), x));
            __m128i back[2];
            for (size_t h = 0; h < 2; ++h) {
                const size_t at = k + 4 * h;
                const __m256d y = _mm256_add_pd(
                    _mm256_mul_pd(_mm256_add_pd(_mm256_cvtps_pd(h == 0 ? _mm256_castps256_ps128(x)
                                                                       : _mm256_extractf128_ps(x, 1)),
                                                _mm256_load_pd(lanes.pre + at)),
                                  _mm256_load_pd(lanes.scale + at)),
                    _mm256_load_pd(lanes.post + at));
                const __m256d r = _mm256_max_pd(
                    _mm256_min_pd(_mm256_floor_pd(_mm256_add_pd(y, half)), _mm256_load_pd(lanes.hi + at)),
                    zero);
                back[h] = _mm_add_epi32(
                    _mm_load_si128(reinterpret_cast<const __m128i*>(lanes.outBase + at)),
                    _mm_mullo_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(lanes.outSign + at)),
                                    _mm256_cvttpd_epi32(r)));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + k), _mm_packus_epi32(back[0], back[1]));
        }
    ApplyLanesPlain(lanes, src + i, dst + i, n - i);
}

// The same sixteen lanes a step. (GCC 12 takes the library's own undefined pass-through
// lanes of these instructions for uninitialised values.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
__attribute__((target("avx512f"))) inline void ApplyLanesAvx512(const LaneFormulas& lanes,
                                                                const uint16_t* src, uint16_t* dst, size_t n)
{
    const auto block = static_cast<size_t>(lanes.block);
    const __m512d half = _mm512_set1_pd(0.5), zero = _mm512_setzero_pd();
    size_t i = 0;
    for (; i + block <= n; i += block)
        for (size_t k = 0; k < block; k += 16) {
            const __m512i v = _mm512_add_epi32(
                _mm512_cvtepu16_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + k))),
                _mm512_load_si512(lanes.offset + k));
            __m512 x = _mm512_add_ps(
                _mm512_div_ps(_mm512_mul_ps(_mm512_cvtepi32_ps(v), _mm512_load_ps(lanes.mul + k)),
                              _mm512_load_ps(lanes.div + k)),
                _mm512_load_ps(lanes.add + k));
            x = _mm512_add_ps(_mm512_load_ps(lanes.inBase + k),
                              _mm512_mul_ps(_mm512_load_ps(lanes.inSign + k), x));
            __m256i back[2];
            for (size_t h = 0; h < 2; ++h) {
                const size_t at = k + 8 * h;
                const __m256 part = h == 0 ? _mm512_castps512_ps256(x)
                                           : _mm256_castpd_ps(_mm512_extractf64x4_pd(_mm512_castps_pd(x), 1));
                const __m512d y = _mm512_add_pd(
                    _mm512_mul_pd(_mm512_add_pd(_mm512_cvtps_pd(part), _mm512_load_pd(lanes.pre + at)),
                                  _mm512_load_pd(lanes.scale + at)),
                    _mm512_load_pd(lanes.post + at));
                const __m512d r = _mm512_max_pd(
                    _mm512_min_pd(_mm512_roundscale_pd(_mm512_add_pd(y, half),
                                                       _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC),
                                  _mm512_load_pd(lanes.hi + at)),
                    zero);
                back[h] = _mm256_add_epi32(
                    _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.outBase + at)),
                    _mm256_mullo_epi32(
                        _mm256_load_si256(reinterpret_cast<const __m256i*>(lanes.outSign + at)),
                        _mm512_cvttpd_epi32(r)));
            }
            // Every lane is within 0..65535 already.
            const __m512i w = _mm512_inserti64x4(_mm512_castsi256_si512(back[0]), back[1], 1);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + k), _mm512_cvtepi32_epi16(w));
        }
    ApplyLanesPlain(lanes, src + i, dst + i, n - i);
}
#pragma GCC diagnostic pop
#endif

using LanesFn = void (*)(const LaneFormulas& lanes, const uint16_t* src, uint16_t* dst, size_t n);

// The paths of the formulas a channel: scalar, AVX2, AVX-512.
inline std::vector<tvrk::base::CpuPathOf<LanesFn>> LanesPaths()
{
    using tvrk::base::CpuPath;
    return tvrk::base::CpuPathsOf<LanesFn>({
        {CpuPath::Scalar, ApplyLanesPlain},
#ifdef __x86_64__
        {CpuPath::Avx2, ApplyLanesAvx2},
        {CpuPath::Avx512, ApplyLanesAvx512},
#endif
    });
}

// An exact integer form of a channel's conversion: with u the sample (65535 minus it when
// flip), w = floor((u * slope + offset * 2^16) / 2^32), held to hi at most, then hi - w
// when invert. Every product and sum stays below 2^48, so the same value comes out of
// 16-bit lanes: the high and low halves of u times the slope's upper 16 bits, the high
// half of u times its lower 16 bits, and the carries of their sum with the offset.
struct IntegerForm
{
    uint32_t slope = 0;
    uint16_t offset = 0;
    uint16_t hi = 65535;
    bool flip = false;
    bool invert = false;
};

inline uint16_t IntegerSample(const IntegerForm& g, uint16_t v)
{
    const uint64_t u = g.flip ? 65535u - v : v;
    const uint64_t q = (u * g.slope + (uint64_t(g.offset) << 16)) >> 32;
    const auto w = static_cast<uint32_t>(std::min<uint64_t>(q, g.hi));
    return static_cast<uint16_t>(g.invert ? g.hi - w : w);
}

// The integer form that gives values[v] for every sample v (65,536 of them, each at most
// hi, stored as hi - value when invert); false where none does: a curve, a slope of one
// output step per input step or more, or a run held at 0 past the first samples.
// Every v asks that u * slope + offset * 2^16 lie in [w * 2^32, (w + 1) * 2^32), or only
// above w * 2^32 where the value is held at hi; for one slope the offsets that meet them
// all form one range, whose width is a concave function of the slope: the slope taken is
// where it is widest, found by halving on the side the width grows.
inline bool FindIntegerForm(const uint16_t* values, uint32_t hi, bool invert, IntegerForm& form)
{
    constexpr int64_t kSamples = 65536;
    constexpr int64_t kStep = int64_t(1) << 32;
    constexpr int64_t kBeyond = (int64_t(1) << 48) - 1;
    if (hi > 65535)
        return false;
    for (int64_t v = 0; v < kSamples; ++v)
        if (values[v] > hi)
            return false;
    auto target = [&](int64_t v) -> int64_t { return invert ? int64_t(hi) - values[v] : values[v]; };
    const bool flip = target(kSamples - 1) < target(0);
    auto at = [&](int64_t u) { return target(flip ? kSamples - 1 - u : u); };
    struct Room
    {
        int64_t low, high;     // the offsets (times 2^16) that meet every sample
        int64_t lowAt, highAt; // the samples that set them, the least and the greatest
    };
    auto room = [&](int64_t slope) {
        Room r{INT64_MIN, INT64_MAX, 0, 0};
        for (int64_t u = 0; u < kSamples; ++u) {
            const int64_t w = at(u);
            const int64_t low = w * kStep - u * slope;
            const int64_t high = (w < int64_t(hi) ? (w + 1) * kStep - 1 : kBeyond) - u * slope;
            if (low > r.low)
                r.low = low, r.lowAt = u;
            if (high <= r.high)
                r.high = high, r.highAt = u;
        }
        return r;
    };
    int64_t least = 0, most = kStep - 1;
    while (least < most) {
        const int64_t middle = least + (most - least) / 2;
        const Room r = room(middle);
        // The width grows with the slope while the lower bound's sample lies past the
        // upper bound's.
        if (r.lowAt > r.highAt)
            least = middle + 1;
        else
            most = middle;
    }
    const Room r = room(least);
    const int64_t offset = (std::max<int64_t>(r.low, 0) + 0xFFFF) >> 16;
    if (offset > 0xFFFF || offset * 65536 > r.high)
        return false;
    form = IntegerForm{static_cast<uint32_t>(least), static_cast<uint16_t>(offset), static_cast<uint16_t>(hi),
                       flip, invert};
    for (int64_t v = 0; v < kSamples; ++v)
        if (IntegerSample(form, static_cast<uint16_t>(v)) != values[v])
            return false;
    return true;
}

// The integer form of a formula, checked against the formula on every sample.
inline bool FindIntegerForm(const SampleFormula& f, IntegerForm& form)
{
    if (f.hi < 0 || f.hi > 65535)
        return false;
    static_assert(sizeof(uint16_t) * 65536 == 131072);
    auto* values = new uint16_t[65536];
    for (uint32_t v = 0; v < 65536; ++v)
        values[v] = FormulaSample(f, static_cast<uint16_t>(v));
    const bool found = FindIntegerForm(values, uint32_t(f.hi), f.outInvert, form);
    delete[] values;
    return found;
}

// The integer forms of the channels of whole pixels spread over 16-bit lanes: lane k of a
// block holds the constants of channel k % channels. A block is the least run of whole
// pixels that fills whole vectors: 16 samples (AVX2) or 32 (AVX-512) for one, two or four
// channels, three times that for three.
struct IntegerLanes
{
    static constexpr int kMostSamples = 96;
    int channels = 0;
    int block16 = 0, block32 = 0;
    IntegerForm perChannel[4];
    alignas(64) uint16_t flip[kMostSamples];      // 0xFFFF where the sample is read as 65535 - v
    alignas(64) uint16_t slopeHigh[kMostSamples]; // the slope's upper and lower 16 bits
    alignas(64) uint16_t slopeLow[kMostSamples];
    alignas(64) uint16_t room[kMostSamples]; // 0xFFFF - offset: a sum above it carries
    alignas(64) uint16_t hi[kMostSamples];
    alignas(64) uint16_t outXor[kMostSamples]; // hi - w as (w ^ 0xFFFF) + hi + 1
    alignas(64) uint16_t outAdd[kMostSamples];
};

// False where the channels are too many to repeat within one block.
inline bool MakeIntegerLanes(const IntegerForm* perChannel, int channels, IntegerLanes& lanes)
{
    if (channels < 1 || channels > 4)
        return false;
    lanes.channels = channels;
    lanes.block16 = channels == 3 ? 48 : 16;
    lanes.block32 = channels == 3 ? 96 : 32;
    for (int c = 0; c < channels; ++c)
        lanes.perChannel[c] = perChannel[c];
    for (int k = 0; k < IntegerLanes::kMostSamples; ++k) {
        const IntegerForm& g = perChannel[k % channels];
        lanes.flip[k] = g.flip ? 0xFFFF : 0;
        lanes.slopeHigh[k] = static_cast<uint16_t>(g.slope >> 16);
        lanes.slopeLow[k] = static_cast<uint16_t>(g.slope);
        lanes.room[k] = static_cast<uint16_t>(0xFFFF - g.offset);
        lanes.hi[k] = g.hi;
        lanes.outXor[k] = g.invert ? 0xFFFF : 0;
        lanes.outAdd[k] = g.invert ? static_cast<uint16_t>(g.hi + 1) : 0;
    }
    return true;
}

// n samples of whole pixels from the first channel on, one at a time.
inline void ApplyIntegerPlain(const IntegerLanes& lanes, const uint16_t* src, uint16_t* dst, size_t n)
{
    if (lanes.channels == 1) {
        const IntegerForm g = lanes.perChannel[0];
        for (size_t i = 0; i < n; ++i)
            dst[i] = IntegerSample(g, src[i]);
        return;
    }
    const auto channels = static_cast<size_t>(lanes.channels);
    for (size_t i = 0; i < n; ++i)
        dst[i] = IntegerSample(lanes.perChannel[i % channels], src[i]);
}

#if defined(__x86_64__)
// Sixteen samples a step; the destination may be the source.
__attribute__((target("avx2"))) inline void ApplyIntegerAvx2(const IntegerLanes& lanes, const uint16_t* src,
                                                             uint16_t* dst, size_t n)
{
    const auto block = static_cast<size_t>(lanes.block16);
    const __m256i two = _mm256_set1_epi16(2);
#define TVRK_LANE(constants) _mm256_load_si256(reinterpret_cast<const __m256i*>(constants))
    size_t i = 0;
    for (; i + block <= n; i += block)
        for (size_t k = 0; k < block; k += 16) {
            const __m256i u = _mm256_xor_si256(
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + k)), TVRK_LANE(lanes.flip + k));
            const __m256i high = TVRK_LANE(lanes.slopeHigh + k);
            const __m256i top = _mm256_mulhi_epu16(u, high);
            const __m256i bottom = _mm256_mullo_epi16(u, high);
            const __m256i sum =
                _mm256_add_epi16(bottom, _mm256_mulhi_epu16(u, TVRK_LANE(lanes.slopeLow + k)));
            // All ones where the sum carries nothing, past the low product and past the offset.
            const __m256i noCarry = _mm256_cmpeq_epi16(_mm256_max_epu16(sum, bottom), sum);
            const __m256i noOffsetCarry =
                _mm256_cmpeq_epi16(_mm256_min_epu16(sum, TVRK_LANE(lanes.room + k)), sum);
            __m256i w =
                _mm256_add_epi16(_mm256_add_epi16(top, two), _mm256_add_epi16(noCarry, noOffsetCarry));
            w = _mm256_min_epu16(w, TVRK_LANE(lanes.hi + k));
            w = _mm256_add_epi16(_mm256_xor_si256(w, TVRK_LANE(lanes.outXor + k)),
                                 TVRK_LANE(lanes.outAdd + k));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + k), w);
        }
#undef TVRK_LANE
    ApplyIntegerPlain(lanes, src + i, dst + i, n - i);
}

// Thirty-two samples a step, the same steps with the carries as masks.
__attribute__((target("avx512f,avx512bw"))) inline void
ApplyIntegerAvx512(const IntegerLanes& lanes, const uint16_t* src, uint16_t* dst, size_t n)
{
    const auto block = static_cast<size_t>(lanes.block32);
    const __m512i one = _mm512_set1_epi16(1);
#define TVRK_LANE(constants) _mm512_load_si512(constants)
    size_t i = 0;
    for (; i + block <= n; i += block)
        for (size_t k = 0; k < block; k += 32) {
            const __m512i u = _mm512_xor_si512(_mm512_loadu_si512(src + i + k), TVRK_LANE(lanes.flip + k));
            const __m512i high = TVRK_LANE(lanes.slopeHigh + k);
            const __m512i bottom = _mm512_mullo_epi16(u, high);
            const __m512i sum =
                _mm512_add_epi16(bottom, _mm512_mulhi_epu16(u, TVRK_LANE(lanes.slopeLow + k)));
            __m512i w = _mm512_mulhi_epu16(u, high);
            w = _mm512_mask_add_epi16(w, _mm512_cmplt_epu16_mask(sum, bottom), w, one);
            w = _mm512_mask_add_epi16(w, _mm512_cmpgt_epu16_mask(sum, TVRK_LANE(lanes.room + k)), w, one);
            w = _mm512_min_epu16(w, TVRK_LANE(lanes.hi + k));
            w = _mm512_add_epi16(_mm512_xor_si512(w, TVRK_LANE(lanes.outXor + k)),
                                 TVRK_LANE(lanes.outAdd + k));
            _mm512_storeu_si512(dst + i + k, w);
        }
#undef TVRK_LANE
    ApplyIntegerPlain(lanes, src + i, dst + i, n - i);
}
#endif

using IntegerFn = void (*)(const IntegerLanes& lanes, const uint16_t* src, uint16_t* dst, size_t n);

// The paths of the integer forms: scalar, AVX2, AVX-512.
inline std::vector<tvrk::base::CpuPathOf<IntegerFn>> IntegerPaths()
{
    using tvrk::base::CpuPath;
    return tvrk::base::CpuPathsOf<IntegerFn>({
        {CpuPath::Scalar, ApplyIntegerPlain},
#ifdef __x86_64__
        {CpuPath::Avx2, ApplyIntegerAvx2},
        {CpuPath::Avx512, ApplyIntegerAvx512},
#endif
    });
}

// n samples through one 256-byte table (aligned to 64 bytes); the destination may be the
// source.
inline void MapBytesPlain(const uint8_t* table, const uint8_t* src, uint8_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = table[src[i]];
}

#if defined(__x86_64__)
// Sixty-four samples a step: each byte picks its entry out of the table's four 64-byte
// quarters by two two-register byte permutations (the low seven bits), its top bit
// choosing between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) inline void
MapBytesVbmi(const uint8_t* table, const uint8_t* src, uint8_t* dst, size_t n)
{
    const __m512i q0 = _mm512_load_si512(table), q1 = _mm512_load_si512(table + 64);
    const __m512i q2 = _mm512_load_si512(table + 128), q3 = _mm512_load_si512(table + 192);
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        const __m512i v = _mm512_loadu_si512(src + i);
        const __m512i low = _mm512_permutex2var_epi8(q0, v, q1);
        const __m512i high = _mm512_permutex2var_epi8(q2, v, q3);
        _mm512_storeu_si512(dst + i, _mm512_mask_blend_epi8(_mm512_movepi8_mask(v), low, high));
    }
    MapBytesPlain(table, src + i, dst + i, n - i);
}
#endif

using BytesFn = void (*)(const uint8_t* table, const uint8_t* src, uint8_t* dst, size_t n);

// The paths of the one-table map: scalar, AVX-512 byte permutations.
inline std::vector<tvrk::base::CpuPathOf<BytesFn>> BytePaths()
{
    using tvrk::base::CpuPath;
    return tvrk::base::CpuPathsOf<BytesFn>({
        {CpuPath::Scalar, MapBytesPlain},
#ifdef __x86_64__
        {CpuPath::Avx512Vbmi, MapBytesVbmi},
#endif
    });
}

} // namespace jovcmm
