#include "platform/cmm/TransformEngine.h"

#include "platform/cmm/ColorMath.h"
#include "platform/cmm/SampleForms.h"
#include "platform/cmm/jovCMM.h"

#include <lcms2.h>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

namespace jovcmm {

namespace {

constexpr int kChunk = 1024;
constexpr int kMaxPixelBytes = 16 * 4;

unsigned LcmsIntent(int intent)
{
    switch (intent) {
    case 0:
        return INTENT_PERCEPTUAL;
    case 1:
        return INTENT_SATURATION;
    case 3:
    case 4:
        return INTENT_ABSOLUTE_COLORIMETRIC;
    default:
        return INTENT_RELATIVE_COLORIMETRIC;
    }
}

struct Scratch
{
    std::vector<float> canonicalIn = std::vector<float>(static_cast<size_t>(kChunk) * 16);
    std::vector<float> canonicalOut = std::vector<float>(static_cast<size_t>(kChunk) * 16);
    std::vector<float> hub = std::vector<float>(static_cast<size_t>(kChunk) * 3);
    std::vector<unsigned char> a = std::vector<unsigned char>(static_cast<size_t>(kChunk) * kMaxPixelBytes);
    std::vector<unsigned char> b = std::vector<unsigned char>(static_cast<size_t>(kChunk) * kMaxPixelBytes);
};

Scratch& ThreadScratch()
{
    thread_local Scratch scratch;
    return scratch;
}

bool Overlap(const void* a, size_t aBytes, const void* b, size_t bBytes)
{
    const auto* pa = static_cast<const unsigned char*>(a);
    const auto* pb = static_cast<const unsigned char*>(b);
    return pa < pb + bBytes && pb < pa + aBytes;
}

// Walks count pixels in chunks, backwards when the output grows over its own
// unread input, and hands each chunk to fn(source, destination, n).
template <typename Fn>
void ForEachChunk(const void* source, int inBytes, void* destination, int outBytes, int count, Fn fn)
{
    const auto* s = static_cast<const unsigned char*>(source);
    auto* d = static_cast<unsigned char*>(destination);
    const int chunks = (count + kChunk - 1) / kChunk;
    const bool backwards = outBytes > inBytes && Overlap(source, static_cast<size_t>(count) * inBytes,
                                                         destination, static_cast<size_t>(count) * outBytes);
    for (int k = 0; k < chunks; ++k) {
        const int i = backwards ? chunks - 1 - k : k;
        const int first = i * kChunk;
        const int n = std::min(kChunk, count - first);
        fn(s + static_cast<size_t>(first) * inBytes, d + static_cast<size_t>(first) * outBytes, n);
    }
}

// The 16-bit LittleCMS layout of a space.
const PixelFormat* Native16(Space space)
{
    if (space.kind == SpaceKind::XYZ)
        return PixelFormat::Find(kCarrierXYZ16);
    for (int code = 1; code <= 54; ++code) {
        const PixelFormat* f = PixelFormat::Find(code);
        if (f && f->sampleBytes == 2 && f->lcmsType && f->space == space)
            return f;
    }
    return nullptr;
}

// The whole conversion of one pixel run between two formats, as every direct
// conversion makes it.
void ConvertRun(const PixelFormat* in, const PixelFormat* out, const void* source, void* destination,
                int count, bool hostStored)
{
    Scratch& s = ThreadScratch();
    ForEachChunk(source, in->pixelBytes, destination, out->pixelBytes, count,
                 [&](const unsigned char* src, unsigned char* dst, int n) {
                     in->Unpack(src, n, s.canonicalIn.data(), hostStored);
                     ColorMath::Convert(in->space, s.canonicalIn.data(), out->space, s.canonicalOut.data(), n,
                                        s.hub.data());
                     out->Pack(s.canonicalOut.data(), n, dst, hostStored);
                 });
}

// Encodings whose every sample stands for one value of its own channel.
bool SampleBySample(const PixelFormat* f)
{
    switch (f->encoding) {
    case Encoding::Unit8:
    case Encoding::Unit16:
    case Encoding::Host16:
    case Encoding::HostInk16:
    case Encoding::Inverted8:
    case Encoding::Lab8:
    case Encoding::Lab16:
    case Encoding::LabHost16:
        return f->pixelBytes == f->sampleBytes * f->space.channels;
    default:
        return false;
    }
}

void ApplyFormulaPlain(const SampleFormula& f, const uint16_t* src, uint16_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = FormulaSample(f, src[i]);
}

#if defined(__x86_64__)
// Eight samples a step with the same operations on vector lanes (1 - x as 1 + (-1) x and
// hi - v as hi + (-1) v, each exact); the destination may be the source.
__attribute__((target("avx2"))) void ApplyFormulaAvx2(const SampleFormula& f, const uint16_t* src,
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

bool HasAvx2()
{
#if defined(__x86_64__)
    static const bool avx2 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return avx2;
#else
    return false;
#endif
}

void ApplyFormula(const SampleFormula& f, const uint16_t* src, uint16_t* dst, size_t n)
{
#if defined(__x86_64__)
    if (HasAvx2()) {
        ApplyFormulaAvx2(f, src, dst, n);
        return;
    }
#endif
    ApplyFormulaPlain(f, src, dst, n);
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
bool MakeLaneFormulas(const SampleFormula* perChannel, int channels, LaneFormulas& lanes)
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
void ApplyLanesPlain(const LaneFormulas& lanes, const uint16_t* src, uint16_t* dst, size_t n)
{
    const auto channels = static_cast<size_t>(lanes.channels);
    for (size_t i = 0; i < n; ++i)
        dst[i] = FormulaSample(lanes.perChannel[i % channels], src[i]);
}

#if defined(__x86_64__)
// The formula steps of ApplyFormulaAvx2 with each lane's own constants, a block of
// samples a step; the destination may be the source.
__attribute__((target("avx2"))) void ApplyLanesAvx2(const LaneFormulas& lanes, const uint16_t* src,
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
__attribute__((target("avx512f"))) void ApplyLanesAvx512(const LaneFormulas& lanes, const uint16_t* src,
                                                         uint16_t* dst, size_t n)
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

bool HasAvx512()
{
#if defined(__x86_64__)
    static const bool avx512 = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") != 0;
    }();
    return avx512;
#else
    return false;
#endif
}

// The widest vector way this processor has; only with AVX2 at least.
void ApplyLanes(const LaneFormulas& lanes, const uint16_t* src, uint16_t* dst, size_t n)
{
#if defined(__x86_64__)
    if (HasAvx512())
        ApplyLanesAvx512(lanes, src, dst, n);
    else
        ApplyLanesAvx2(lanes, src, dst, n);
#else
    ApplyLanesPlain(lanes, src, dst, n);
#endif
}

bool HasAvx512Bw()
{
#if defined(__x86_64__)
    static const bool avx512bw = HasAvx512() && __builtin_cpu_supports("avx512bw") != 0;
    return avx512bw;
#else
    return false;
#endif
}

// The widest vector way this processor has for the integer forms, or the plain one.
void ApplyInteger(const IntegerLanes& lanes, const uint16_t* src, uint16_t* dst, size_t n)
{
#if defined(__x86_64__)
    if (HasAvx512Bw()) {
        ApplyIntegerAvx512(lanes, src, dst, n);
        return;
    }
    if (HasAvx2()) {
        ApplyIntegerAvx2(lanes, src, dst, n);
        return;
    }
#endif
    ApplyIntegerPlain(lanes, src, dst, n);
}

// Between two such formats of one space the conversion maps each sample on its own
// (the canonical values are copied across), so it is read from a table per channel
// holding what the conversion gives for every sample value, made once by the
// conversion itself: the same values, without the float arithmetic per sample.
struct SampleTable
{
    int inBytes = 0, outBytes = 0, channels = 0;
    std::vector<uint16_t> values; // channel c's entry v at c * entries + v
    // Between 16-bit encodings whose every channel has one formula that gives the table's
    // every value: the samples are worked out by it, side by side, instead of read from a
    // table a channel (a few hundred kilobytes that miss the cache).
    bool byFormula = false;
    SampleFormula formula;
    // The same where the channels' formulas differ, each one giving its channel's every
    // value: the samples side by side, each lane with its channel's constants.
    bool byLanes = false;
    LaneFormulas lanes;
    // Where every channel's formula has an exact integer form (the host's forms from the
    // library's, and most others between 16-bit encodings): that form, in 16-bit lanes,
    // instead of the float steps.
    bool byInteger = false;
    IntegerLanes integer;
    // Between 8-bit encodings whose channels all share one table (the host's stored CMYK
    // from the library's, and the like): one 256-byte table for every sample.
    bool oneByteTable = false;
    alignas(64) uint8_t bytes[256] = {};
};

constexpr int kCodes = 55;
// Below this many 16-bit pixels a call converts by arithmetic until a longer call has
// made the pair's table (a table costs 65,536 conversions to make).
constexpr int kTableFrom = 256;

// The integer forms of a pair's channels, each checked against its formula on every
// sample: one set of lanes where all channels share one form, else one lane a channel.
bool MakeIntegerForms(const PixelFormat* in, const PixelFormat* out, bool hostStored, SampleTable& table)
{
    const int channels = table.channels;
    IntegerForm forms[4];
    SampleFormula first, other;
    if (!FormulaOf(in->encoding, out->encoding, 0, hostStored, first))
        return false;
    bool same = true;
    for (int c = 1; same && c < channels; ++c)
        same = FormulaOf(in->encoding, out->encoding, c, hostStored, other) && other == first;
    if (same)
        return FindIntegerForm(first, forms[0]) && MakeIntegerLanes(forms, 1, table.integer);
    if (channels > 4)
        return false;
    for (int c = 0; c < channels; ++c)
        if (!FormulaOf(in->encoding, out->encoding, c, hostStored, other) ||
            !FindIntegerForm(other, forms[c]))
            return false;
    return MakeIntegerLanes(forms, channels, table.integer);
}

std::unique_ptr<SampleTable> MakeSampleTable(const PixelFormat* in, const PixelFormat* out, bool hostStored)
{
    auto table = std::make_unique<SampleTable>();
    table->inBytes = in->sampleBytes;
    table->outBytes = out->sampleBytes;
    table->channels = in->space.channels;
    const size_t entries = size_t(1) << (8 * in->sampleBytes);
    const auto channels = static_cast<size_t>(table->channels);
    // Pixel v holds sample value v in every channel.
    std::vector<unsigned char> pixels(entries * size_t(in->pixelBytes));
    for (size_t v = 0; v < entries; ++v)
        for (size_t c = 0; c < channels; ++c) {
            unsigned char* at = &pixels[(v * channels + c) * size_t(in->sampleBytes)];
            if (in->sampleBytes == 1) {
                *at = static_cast<unsigned char>(v);
            } else {
                const auto sample = static_cast<uint16_t>(v);
                std::memcpy(at, &sample, sizeof sample);
            }
        }
    std::vector<unsigned char> converted(entries * size_t(out->pixelBytes));
    ConvertRun(in, out, pixels.data(), converted.data(), static_cast<int>(entries), hostStored);
    table->values.resize(entries * channels);
    for (size_t v = 0; v < entries; ++v)
        for (size_t c = 0; c < channels; ++c) {
            const unsigned char* at = &converted[(v * channels + c) * size_t(out->sampleBytes)];
            uint16_t sample = *at;
            if (out->sampleBytes == 2)
                std::memcpy(&sample, at, sizeof sample);
            table->values[c * entries + v] = sample;
        }
    if (in->sampleBytes == 1 && out->sampleBytes == 1) {
        table->oneByteTable = true;
        for (size_t c = 1; table->oneByteTable && c < channels; ++c)
            table->oneByteTable = std::equal(table->values.begin(), table->values.begin() + 256,
                                             table->values.begin() + std::ptrdiff_t(c * entries));
        for (size_t v = 0; v < 256; ++v)
            table->bytes[v] = static_cast<uint8_t>(table->values[v]);
    }
    if (in->sampleBytes == 2 && out->sampleBytes == 2 && MakeIntegerForms(in, out, hostStored, *table)) {
        // Every value of every channel at once, as the table was made from; the vector
        // steps and the one-sample steps alike.
        const size_t samples = entries * channels;
        std::vector<uint16_t> every(samples), worked(samples), one(samples), made(samples);
        std::memcpy(every.data(), pixels.data(), samples * sizeof(uint16_t));
        std::memcpy(made.data(), converted.data(), samples * sizeof(uint16_t));
        ApplyInteger(table->integer, every.data(), worked.data(), samples);
        ApplyIntegerPlain(table->integer, every.data(), one.data(), samples);
        table->byInteger = worked == made && one == made;
        if (table->byInteger)
            return table;
    }
    SampleFormula first;
    bool same = in->sampleBytes == 2 && out->sampleBytes == 2 &&
                FormulaOf(in->encoding, out->encoding, 0, hostStored, first);
    for (size_t c = 1; same && c < channels; ++c) {
        SampleFormula other;
        same =
            FormulaOf(in->encoding, out->encoding, static_cast<int>(c), hostStored, other) && other == first;
    }
    if (same) {
        // Only where it gives every value of the table, channel by channel.
        std::vector<uint16_t> every(entries);
        std::vector<uint16_t> worked(entries);
        for (size_t v = 0; v < entries; ++v)
            every[v] = static_cast<uint16_t>(v);
        // The vector steps and the one-sample steps (runs' last samples) alike.
        std::vector<uint16_t> one(entries);
        ApplyFormula(first, every.data(), worked.data(), entries);
        ApplyFormulaPlain(first, every.data(), one.data(), entries);
        same = worked == one;
        for (size_t c = 0; same && c < channels; ++c)
            same =
                std::equal(worked.begin(), worked.end(), table->values.begin() + std::ptrdiff_t(c * entries));
        table->byFormula = same;
        table->formula = first;
    }
    SampleFormula perChannel[4];
    bool each =
        !table->byFormula && HasAvx2() && in->sampleBytes == 2 && out->sampleBytes == 2 && channels <= 4;
    for (size_t c = 0; each && c < channels; ++c)
        each = FormulaOf(in->encoding, out->encoding, static_cast<int>(c), hostStored, perChannel[c]);
    if (each && MakeLaneFormulas(perChannel, table->channels, table->lanes)) {
        // Every value of every channel at once: pixel v holds v in each, as the table
        // was made from; the vector steps and the one-sample steps alike.
        const size_t samples = entries * channels;
        std::vector<uint16_t> every(samples), worked(samples), one(samples), made(samples);
        std::memcpy(every.data(), pixels.data(), samples * sizeof(uint16_t));
        std::memcpy(made.data(), converted.data(), samples * sizeof(uint16_t));
        ApplyLanes(table->lanes, every.data(), worked.data(), samples);
        ApplyLanesPlain(table->lanes, every.data(), one.data(), samples);
        table->byLanes = worked == made && one == made;
    }
    return table;
}

// The table of a pair of formats, made at its first use and kept for the process; null
// when it is not made yet and make is false.
const SampleTable* SampleTableFor(const PixelFormat* in, const PixelFormat* out, bool hostStored, bool make)
{
    static std::array<std::atomic<const SampleTable*>, size_t(kCodes) * kCodes * 2> tables{};
    static std::mutex making;
    std::atomic<const SampleTable*>& slot =
        tables[(size_t(in->code) * kCodes + size_t(out->code)) * 2 + (hostStored ? 1 : 0)];
    if (const SampleTable* table = slot.load(std::memory_order_acquire))
        return table;
    if (!make)
        return nullptr;
    std::lock_guard lock(making);
    if (const SampleTable* table = slot.load(std::memory_order_relaxed))
        return table;
    const SampleTable* table = MakeSampleTable(in, out, hostStored).release();
    slot.store(table, std::memory_order_release);
    return table;
}

template <typename In, typename Out>
void MapSamples(const SampleTable& table, const unsigned char* src, unsigned char* dst, int count)
{
    const size_t entries = size_t(1) << (8 * sizeof(In));
    const auto channels = static_cast<size_t>(table.channels);
    const uint16_t* values = table.values.data();
    for (size_t i = 0; i < size_t(count); ++i)
        for (size_t c = 0; c < channels; ++c) {
            In sample;
            std::memcpy(&sample, src + (i * channels + c) * sizeof(In), sizeof(In));
            const auto value = static_cast<Out>(values[c * entries + sample]);
            std::memcpy(dst + (i * channels + c) * sizeof(Out), &value, sizeof(Out));
        }
}

// n samples through one 256-byte table; the destination may be the source.
void MapBytesPlain(const uint8_t* table, const uint8_t* src, uint8_t* dst, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        dst[i] = table[src[i]];
}

#if defined(__x86_64__)
// Sixty-four samples a step: each byte picks its entry out of the table's four 64-byte
// quarters by two two-register byte permutations (the low seven bits), its top bit
// choosing between them.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) void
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

bool HasVbmi()
{
#if defined(__x86_64__)
    static const bool vbmi = HasAvx512Bw() && __builtin_cpu_supports("avx512vbmi") != 0;
    return vbmi;
#else
    return false;
#endif
}

void MapBytes(const uint8_t* table, const uint8_t* src, uint8_t* dst, size_t n)
{
#if defined(__x86_64__)
    if (HasVbmi()) {
        MapBytesVbmi(table, src, dst, n);
        return;
    }
#endif
    MapBytesPlain(table, src, dst, n);
}

// Converts through the pair's table when it has one; false to convert by arithmetic.
bool ConvertBySamples(const PixelFormat* in, const PixelFormat* out, const void* source, void* destination,
                      int count, bool hostStored)
{
    if (!(in->space == out->space) || !SampleBySample(in) || !SampleBySample(out))
        return false;
    // In place sample by sample, or between separate buffers.
    const size_t inTotal = static_cast<size_t>(count) * size_t(in->pixelBytes);
    const size_t outTotal = static_cast<size_t>(count) * size_t(out->pixelBytes);
    if (Overlap(source, inTotal, destination, outTotal) &&
        !(source == destination && in->pixelBytes == out->pixelBytes))
        return false;
    // A short 16-bit run (a tile's last column, say) takes the table once a longer one
    // has made it: the same values the arithmetic gives.
    const SampleTable* made =
        SampleTableFor(in, out, hostStored, in->sampleBytes == 1 || count >= kTableFrom);
    if (!made)
        return false;
    const SampleTable& table = *made;
    const auto* src = static_cast<const unsigned char*>(source);
    auto* dst = static_cast<unsigned char*>(destination);
    if (table.byInteger &&
        (reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) % alignof(uint16_t) == 0) {
        ApplyInteger(table.integer, reinterpret_cast<const uint16_t*>(src), reinterpret_cast<uint16_t*>(dst),
                     static_cast<size_t>(count) * size_t(table.channels));
        return true;
    }
    if (table.byFormula) {
        // Sample for sample in place, or between separate buffers.
        const size_t samples = static_cast<size_t>(count) * size_t(table.channels);
        if ((reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) % alignof(uint16_t) == 0) {
            ApplyFormula(table.formula, reinterpret_cast<const uint16_t*>(src),
                         reinterpret_cast<uint16_t*>(dst), samples);
            return true;
        }
    }
    if (table.byLanes &&
        (reinterpret_cast<uintptr_t>(src) | reinterpret_cast<uintptr_t>(dst)) % alignof(uint16_t) == 0) {
        ApplyLanes(table.lanes, reinterpret_cast<const uint16_t*>(src), reinterpret_cast<uint16_t*>(dst),
                   static_cast<size_t>(count) * size_t(table.channels));
        return true;
    }
    if (table.oneByteTable) {
        MapBytes(table.bytes, src, dst, static_cast<size_t>(count) * size_t(table.channels));
        return true;
    }
    if (in->sampleBytes == 1)
        out->sampleBytes == 1 ? MapSamples<uint8_t, uint8_t>(table, src, dst, count)
                              : MapSamples<uint8_t, uint16_t>(table, src, dst, count);
    else
        out->sampleBytes == 1 ? MapSamples<uint16_t, uint8_t>(table, src, dst, count)
                              : MapSamples<uint16_t, uint16_t>(table, src, dst, count);
    return true;
}

} // namespace

std::shared_ptr<const TransformEngine> TransformEngine::MakeDirect()
{
    return std::shared_ptr<const TransformEngine>(new TransformEngine());
}

std::shared_ptr<const TransformEngine>
TransformEngine::MakeProfile(std::vector<std::shared_ptr<const ProfileData>> chain,
                             const std::vector<int>& intents, int flags)
{
    if (chain.empty())
        return nullptr;
    if (chain.size() == 1)
        chain.push_back(chain.front()); // the profile's own space, through the PCS and back
    std::shared_ptr<TransformEngine> engine(new TransformEngine());
    engine->m_direct = false;
    engine->m_in = chain.front()->PixelSpace();
    engine->m_out = chain.back()->PixelSpace();
    if (engine->m_in.kind == SpaceKind::None || engine->m_out.kind == SpaceKind::None)
        return nullptr;
    const int bpc = (flags & 1) != 0;
    auto intentOf = [&intents](size_t link) { return LcmsIntent(link < intents.size() ? intents[link] : 2); };
    // A device profile inside the chain is used twice by LittleCMS: as the output of
    // the link before it and as the input of the link after it.
    for (size_t i = 0; i < chain.size(); ++i) {
        const auto& p = chain[i];
        const unsigned intent = intentOf(i == 0 ? 0 : i - 1);
        engine->m_lcmsProfiles.push_back(p->Handle());
        engine->m_lcmsIntents.push_back(intent);
        if (i > 0 && i + 1 < chain.size() && !p->IsAbstractOrLink() && !p->IsPcsSpace()) {
            engine->m_lcmsProfiles.push_back(p->Handle());
            engine->m_lcmsIntents.push_back(intentOf(i));
        }
    }
    engine->m_bpc.assign(engine->m_lcmsProfiles.size(), bpc);
    engine->m_adaptation.assign(engine->m_lcmsProfiles.size(), 1.0);
    engine->m_lcmsFlags = bpc ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0;
    if (flags & 0x20)
        engine->m_lcmsFlags |= cmsFLAGS_LOWRESPRECALC;
    else if (flags & 0x80)
        engine->m_lcmsFlags |= cmsFLAGS_HIGHRESPRECALC;
    engine->m_gamutCheck = (flags & 0x100) != 0;
    if (engine->m_gamutCheck) {
        engine->m_gamutContext = cmsCreateContext(nullptr, nullptr);
        if (!engine->m_gamutContext)
            return nullptr;
    }
    engine->m_chain = std::move(chain);
    // Link once now so that a chain LittleCMS refuses gives no transform at all.
    const PixelFormat* probeIn = Native16(engine->m_in);
    const PixelFormat* probeOut = Native16(engine->m_out);
    if (!probeIn || !probeOut || !engine->Link(probeIn->lcmsType, probeOut->lcmsType, false))
        return nullptr;
    return engine;
}

TransformEngine::~TransformEngine()
{
    for (const Built& b : m_built)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(b.transform));
    if (m_gamutContext)
        cmsDeleteContext(static_cast<cmsContext>(m_gamutContext));
}

void* TransformEngine::Link(uint32_t inType, uint32_t outType, bool gamut) const
{
    std::lock_guard lock(m_mutex);
    for (const Built& b : m_built)
        if (b.inType == inType && b.outType == outType && b.gamut == gamut)
            return b.transform;
    cmsHTRANSFORM t = nullptr;
    {
        std::lock_guard lcms(ProfileData::LcmsMutex());
        auto* profiles =
            const_cast<cmsHPROFILE*>(reinterpret_cast<const cmsHPROFILE*>(m_lcmsProfiles.data()));
        std::vector<cmsBool> bpc(m_bpc.begin(), m_bpc.end());
        const auto n = static_cast<cmsUInt32Number>(m_lcmsProfiles.size());
        if (gamut) {
            t = cmsCreateExtendedTransform(static_cast<cmsContext>(m_gamutContext), n, profiles, bpc.data(),
                                           const_cast<cmsUInt32Number*>(m_lcmsIntents.data()),
                                           const_cast<cmsFloat64Number*>(m_adaptation.data()),
                                           profiles[n - 1], n - 1, inType, outType,
                                           m_lcmsFlags | cmsFLAGS_GAMUTCHECK);
        } else {
            t = cmsCreateExtendedTransform(
                nullptr, n, profiles, bpc.data(), const_cast<cmsUInt32Number*>(m_lcmsIntents.data()),
                const_cast<cmsFloat64Number*>(m_adaptation.data()), nullptr, 0, inType, outType, m_lcmsFlags);
        }
    }
    if (t)
        m_built.push_back({inType, outType, gamut, t});
    return t;
}

int TransformEngine::ConvertDirect(const void* source, int sourceFormat, void* destination,
                                   int destinationFormat, int count, bool hostStored)
{
    const PixelFormat* in = PixelFormat::Find(sourceFormat);
    const PixelFormat* out = PixelFormat::Find(destinationFormat);
    if (!in || !out || in->code > 54 || out->code > 54 || !ColorMath::CanConvert(in->space, out->space))
        return kJovCMMParamErr;
    if (!ConvertBySamples(in, out, source, destination, count, hostStored))
        ConvertRun(in, out, source, destination, count, hostStored);
    return kJovCMMNoErr;
}

int TransformEngine::Convert(const void* source, int sourceFormat, void* destination, int destinationFormat,
                             int count, const void* gamutColor, bool hostStored) const
{
    if (m_direct)
        return ConvertDirect(source, sourceFormat, destination, destinationFormat, count, hostStored);

    const PixelFormat* in = PixelFormat::Find(sourceFormat);
    const PixelFormat* out = PixelFormat::Find(destinationFormat);
    if (!in || !out || in->code > 54 || out->code > 54 || !(in->space == m_in) || !(out->space == m_out))
        return kJovCMMParamErr;
    const bool gamut = m_gamutCheck && gamutColor;
    const PixelFormat* inL =
        gamut ? PixelFormat::Find(in->carrier16) : (in->lcmsType ? in : PixelFormat::Find(in->carrier));
    const PixelFormat* outL =
        gamut ? PixelFormat::Find(out->carrier16) : (out->lcmsType ? out : PixelFormat::Find(out->carrier));
    if (!inL || !outL)
        return kJovCMMParamErr;
    auto* t = static_cast<cmsHTRANSFORM>(Link(inL->lcmsType, outL->lcmsType, gamut));
    if (!t)
        return kJovCMMErr;

    std::unique_lock<std::mutex> gamutLock;
    if (gamut) {
        gamutLock = std::unique_lock(m_gamutMutex);
        cmsUInt16Number alarm[cmsMAXCHANNELS] = {};
        const auto* bytes = static_cast<const unsigned char*>(gamutColor);
        for (int c = 0; c < 4; ++c)
            alarm[c] = static_cast<cmsUInt16Number>(bytes[c] * 257);
        cmsSetAlarmCodesTHR(static_cast<cmsContext>(m_gamutContext), alarm);
    }

    const size_t inTotal = static_cast<size_t>(count) * in->pixelBytes;
    const size_t outTotal = static_cast<size_t>(count) * out->pixelBytes;
    if (inL == in && outL == out &&
        (!Overlap(source, inTotal, destination, outTotal) ||
         (source == destination && out->pixelBytes <= in->pixelBytes))) {
        cmsDoTransform(t, source, destination, static_cast<cmsUInt32Number>(count));
        return kJovCMMNoErr;
    }

    Scratch& s = ThreadScratch();
    ForEachChunk(source, in->pixelBytes, destination, out->pixelBytes, count,
                 [&](const unsigned char* src, unsigned char* dst, int n) {
                     if (inL == in) {
                         std::memcpy(s.a.data(), src, static_cast<size_t>(n) * in->pixelBytes);
                     } else {
                         in->Unpack(src, n, s.canonicalIn.data(), hostStored);
                         inL->Pack(s.canonicalIn.data(), n, s.a.data(), false);
                     }
                     cmsDoTransform(t, s.a.data(), s.b.data(), static_cast<cmsUInt32Number>(n));
                     if (outL == out) {
                         std::memcpy(dst, s.b.data(), static_cast<size_t>(n) * out->pixelBytes);
                     } else {
                         outL->Unpack(s.b.data(), n, s.canonicalOut.data(), false);
                         out->Pack(s.canonicalOut.data(), n, dst, hostStored);
                     }
                 });
    return kJovCMMNoErr;
}

} // namespace jovcmm
