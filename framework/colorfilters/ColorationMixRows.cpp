/*
 * Lays the colours of ink channel filters over an image, row by row, turning source samples into
 * ink levels and levels into colours looked up in tables. A call first passes Prepare, which fills
 * a Plan and one Prepared entry a filter; a false result tells the caller that this form did not
 * mix the image. Pixels then go in runs through BaseRun, LevelRun and the colouring step of each
 * filter in order, and FinishRun, with Lanes carrying their samples, levels and ink sums from step
 * to step. On processors with AVX2 the same steps are compiled for wider instructions, and
 * RegisterGroups takes the leading pixels of rows in the common 16-bit case. The order of the
 * filters matters, because the ink laid by one lowers what the limit leaves for the next.
 */
#include "framework/colorfilters/ColorationMixRows.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "framework/colorfilters/ColorationMixBytes.h"
#include "framework/colorfilters/ColorationMixKernels.h"
#include "framework/colorfilters/CompactColorTable.h"
#include "framework/colorfilters/HostSampleScale.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

// Every step below is inlined into the way that runs it, so that each way's loops are
// compiled for that way's instructions.
#define TVRK_ROWS_INLINE inline __attribute__((always_inline))

namespace colorationmix {

namespace {

// Sizes every working array of a run. It is a multiple of eight, so a whole run leaves nothing
// over for the one-by-one tails of the eight-wide gathers.
constexpr int kRun = 64;

// RGB and Lab both have three samples a pixel, so the sample count cannot tell them apart and the
// kind has to be carried beside it.
enum class Kind { RGB, CMYK, Lab };

// The working values of a run of pixels, one array a sample.
template <typename T, int N> struct Lanes
{
    // The samples as they stand after the filters run so far. BaseRun sets them, the colouring
    // steps rewrite them and FinishRun may mix them once more before they are stored.
    T out[N][kRun];
    // Kept in light terms even for CMYK, where a sample v is held as full - v, so that a smaller
    // value is darker for each kind and std::min finds the darkest ink.
    int32_t predominant[N][kRun];
    // The base's own samples, untouched by the filters, for the finishes that mix the result with
    // the base again.
    uint32_t pigment[N][kRun];
    // Ink level of the filter at hand, rewritten for each filter. Full means no ink and 0 the most
    // ink.
    uint32_t level[kRun];
    uint32_t coverage[kRun];
    // Ink laid on each pixel by the filters so far. Each step adds at most maxInk - inkSum, so the
    // sum never passes maxInk and that difference cannot wrap.
    uint32_t inkSum[kRun];
    // The lowest lightness among the inks that touched the pixel. It starts at full, so a pixel
    // without ink keeps its full weight in WeightOf.
    int32_t darkest[kRun];
};

// What the call runs, each choice made once.
struct Plan
{
    int bytes = 1; // of a working sample
    int n = 3;     // working samples a pixel
    // Share of the base's pigment in the blending finishes. BaseOf sets it to 0 or to the full
    // value of the working format.
    uint32_t pigmentWeight = 0;
    // Whether the wider way may keep eight pixels in registers through every channel
    // filter (RegisterGroups), and how far a group's source reads reach past its first
    // pixel.
    bool inRegisters = false;
    std::ptrdiff_t groupReach = 0;
    // One past the source's last byte.
    const uint8_t* sourceEnd = nullptr;
};

// A colouring method code: its table's sample width, samples a level, kind and method.
struct MethodOf
{
    // False for a code that lays no colour. Such a filter still passes its ink step, which can use
    // up part of the ink limit.
    bool colours = false;
    int bytes = 1;
    int n = 3;
    Kind kind = Kind::RGB;
    Method method = Method::Multiply;
};

MethodOf MethodOfCode(int32_t code)
{
    // The order matches the four consecutive codes of each group, so the distance from a group's
    // first code picks the method: code 16 gives methods4[2], Pigment.
    const Method methods4[4] = {Method::Multiply, Method::Add, Method::Pigment, Method::Corrosion};
    if (code >= 3 && code <= 6)
        return {true, 1, 3, Kind::RGB, methods4[code - 3]};
    // In this group Multiply stands apart at 8 and code 9 colours nothing, so the next three codes
    // subtract 9 rather than 10: code 10 gives methods4[1], Add.
    if (code == 8)
        return {true, 2, 3, Kind::RGB, Method::Multiply};
    if (code >= 10 && code <= 12)
        return {true, 2, 3, Kind::RGB, methods4[code - 9]};
    if (code >= 14 && code <= 17)
        return {true, 1, 4, Kind::CMYK, methods4[code - 14]};
    if (code >= 19 && code <= 22)
        return {true, 2, 4, Kind::CMYK, methods4[code - 19]};
    if (code >= 24 && code <= 27)
        return {true, 1, 3, Kind::Lab, methods4[code - 24]};
    if (code >= 29 && code <= 32)
        return {true, 2, 3, Kind::Lab, methods4[code - 29]};
    return {};
}

// A method code that colours nothing (the unassigned numbers of the inline range).
bool IsIdleMethod(int32_t code)
{
    if (code < 0 || code > 42)
        return false;
    // These codes are neither idle nor known to MethodOfCode, so Prepare turns down a call that
    // holds one instead of leaving the filter out.
    if (code == 1 || (code >= 34 && code <= 42))
        return false;
    return !MethodOfCode(code).colours;
}

// The base codes with a row form: working sample width and count, pigment weight.
bool BaseOf(int32_t code, Plan& plan)
{
    // Each assignment replaces the whole plan and sets the members not named to their defaults. It
    // must therefore run before sourceEnd, inRegisters and groupReach are worked out.
    switch (code) {
    case 1:
    case 3:
        plan = {1, 3, 0};
        return true;
    case 2:
        plan = {1, 4, 0};
        return true;
    case 4:
    case 6:
        plan = {1, 3, 255};
        return true;
    case 5:
        plan = {1, 4, 255};
        return true;
    case 7:
    case 9:
    case 13:
        plan = {2, 3, 0};
        return true;
    case 8:
    case 12:
        plan = {2, 4, 0};
        return true;
    case 11:
        plan = {2, 3, 65535};
        return true;
    default:
        return false;
    }
}

// The base codes that read no source samples.
bool ConstantBase(int32_t code)
{
    // MixRowsOn asks this for sources on the host's scale: LevelRun converts the samples it reads,
    // but BaseRun copies source samples as they are, so a base taken from the source would stay on
    // the wrong scale.
    return (code >= 1 && code <= 3) || (code >= 7 && code <= 9);
}

// The finish codes with a row form (those that do nothing included) and the working
// format each needs (bytes 0: any).
bool FinishOf(int32_t code, int& bytes, int& n)
{
    // Zero means that the finish does not care about the working format. Prepare compares formats
    // only when bytes is not zero.
    bytes = 0;
    n = 0;
    switch (code) {
    case 2:
    case 6:
        bytes = 1, n = 3;
        return true;
    case 3:
    case 7:
        bytes = 1, n = 4;
        return true;
    case 11:
    case 17:
        bytes = 2, n = 3;
        return true;
    case 12:
    case 18:
        bytes = 2, n = 4;
        return true;
    // These finishes have no case in FinishRun, so the call is refused here rather than run
    // without them.
    case 10:
    case 14:
    case 20:
        return false;
    // The other codes from 0 to 20 fall to the default case of FinishRun, which leaves the samples
    // alone. Codes outside that range are refused.
    default:
        return code >= 0 && code <= 20;
    }
}

template <typename T, int N>
TVRK_ROWS_INLINE void BaseRun(int32_t code, Lanes<T, N>& lanes, int count, const uint8_t* source,
                              std::ptrdiff_t sourceColumn, int32_t sourceStep, int32_t sourceDepth)
{
    constexpr uint32_t full = Full<T>();
    // The constant bases fill whole runs: a fill of a known length is a few vector
    // stores, one of the run's length a string instruction slow to start; the values
    // past the run are never read.
    for (int i = 0; i < kRun; ++i) {
        // Ink sums and coverage restart with every run, since each position now stands for another
        // pixel.
        lanes.coverage[i] = 0;
        lanes.inkSum[i] = 0;
        lanes.darkest[i] = static_cast<int32_t>(full);
    }
    switch (code) {
    case 1:
    case 7:
        for (int k = 0; k < N; ++k)
            for (int i = 0; i < kRun; ++i) {
                // White in light terms: every sample full, and the predominant value at full so
                // that the first ink is always at least as dark.
                lanes.out[k][i] = static_cast<T>(full);
                lanes.predominant[k][i] = static_cast<int32_t>(full);
                lanes.pigment[k][i] = full;
            }
        return;
    case 2:
    case 8:
        for (int k = 0; k < N; ++k)
            for (int i = 0; i < kRun; ++i) {
                // No ink is 0 in CMYK, while the predominant value, kept in light terms, starts at
                // full as it does for RGB.
                lanes.out[k][i] = 0;
                lanes.predominant[k][i] = static_cast<int32_t>(full);
                lanes.pigment[k][i] = 0;
            }
        return;
    case 3:
    case 9: {
        // White in Lab: the first sample full, the other two at the neutral middle, where there is
        // no chroma.
        const uint32_t lab[3] = {full, Neutral<T>(), Neutral<T>()};
        for (int k = 0; k < N; ++k)
            for (int i = 0; i < kRun; ++i) {
                lanes.out[k][i] = static_cast<T>(lab[k]);
                lanes.predominant[k][i] = static_cast<int32_t>(lab[k]);
                lanes.pigment[k][i] = 0;
            }
        return;
    }
    default: {
        const bool cmyk = code == 5 || code == 12;
        // Only the run's own pixels are filled here, unlike the constant bases, because positions
        // past the run may lie outside the source.
        for (int i = 0; i < count; ++i) {
            const SourcePixel pixel{source + i * sourceColumn, sourceStep, sourceDepth};
            for (int k = 0; k < N; ++k) {
                const uint32_t v = pixel.Get(k, full);
                lanes.out[k][i] = static_cast<T>(v);
                // Full - v brings CMYK ink amounts to light terms: with full at 255, an ink of 55
                // is held as 200.
                lanes.predominant[k][i] = static_cast<int32_t>(cmyk ? full - v : v);
                lanes.pigment[k][i] = v;
            }
        }
        return;
    }
    }
}

// The level of every pixel of the run: the source sample, read and inked.
template <int SourceDepth, typename T, int N>
TVRK_ROWS_INLINE void LevelRun(const RowChannel& g, const RowSettings& settings, Lanes<T, N>& lanes,
                               int count, const uint8_t* source, std::ptrdiff_t sourceColumn)
{
    uint32_t* level = lanes.level;
    const uint8_t* at = source + g.sourceOffset;
    for (int i = 0; i < count; ++i) {
        // SourceDepth is a template argument, so this test is settled when the loop is compiled
        // and costs nothing a pixel.
        if (SourceDepth == 8) {
            level[i] = at[i * sourceColumn];
        } else {
            uint16_t v;
            // Copied through memcpy because the steps and the offset may put a 16-bit sample at an
            // odd address.
            std::memcpy(&v, at + i * sourceColumn, sizeof v);
            level[i] = v;
        }
    }
    // Must come before the table lookup below, which expects an index on the full 16-bit scale.
    if (SourceDepth == 16 && settings.sourceOnHostScale)
        for (int i = 0; i < count; ++i)
            level[i] = FromHostScale16(static_cast<uint16_t>(level[i]));
    if (g.lut != nullptr) {
        const int32_t* lut = g.lut;
        // The tables are indexed by 16 bits and give 16-bit values, so 8-bit input is spread by
        // 257 (255 becomes 65535) and 8-bit output drops the low byte. The result is subtracted
        // from full, which stays in range for entries from 0 to 65535. Codes 0 and 2 keep the
        // level as read.
        switch (g.readCode) {
        case 1:
            for (int i = 0; i < count; ++i)
                level[i] = 255u - (static_cast<uint32_t>(lut[level[i] * 257u]) >> 8);
            break;
        // 16 bits in and 16 bits out: the level is the index itself.
        case 3:
            for (int i = 0; i < count; ++i)
                level[i] = 65535u - static_cast<uint32_t>(lut[level[i]]);
            break;
        // 8 bits in and 16 bits out: level 128 looks up entry 32896.
        case 4:
            for (int i = 0; i < count; ++i)
                level[i] = 65535u - static_cast<uint32_t>(lut[level[i] * 257u]);
            break;
        // 16 bits in and 8 bits out: only the entry is narrowed, not the index.
        case 5:
            for (int i = 0; i < count; ++i)
                level[i] = 255u - (static_cast<uint32_t>(lut[level[i]]) >> 8);
            break;
        default:
            break;
        }
    }
    // F scales the ink amounts below and also caps the finished level in the last loop.
    const uint32_t F = g.fullValue;
    const uint32_t S = settings.supportDensity;
    const uint32_t L = settings.maxInk;
    uint32_t* coverage = lanes.coverage;
    uint32_t* inkSum = lanes.inkSum;
    // The ink limit without branches, so that it goes over the run in vector steps; a
    // level without ink keeps its values.
    const auto limit8 = [&]() {
        for (int i = 0; i < count; ++i) {
            const uint32_t lv = level[i];
            const uint32_t cover = coverage[i];
            const uint32_t sum = inkSum[i];
            // Scaling by (x * y + 255) >> 8 gives x back when y is 255, and 0 when either is 0.
            // Level 0 with F and S at 255 gives 65280 >> 8 = 255, the whole ink.
            const uint32_t amount = (S * (((255u - lv) * F + 255u) >> 8) + 255u) >> 8;
            // Takes what the limit still allows. With L = 200, a first full ink of 255 is cut to
            // 200 and gives level 55; a second one finds nothing left and comes out at 255, no
            // ink.
            const uint32_t q = std::min(L - sum, amount);
            const bool none = lv == 255;
            level[i] = none ? lv : 255u - q;
            // Adds the ink to the part not yet covered: 128 over a coverage of 128 gives 128 + 128
            // - 64 = 192, so the value does not pass 255.
            coverage[i] = none ? cover : cover + q - ((q * cover + 255u) >> 8);
            inkSum[i] = none ? sum : sum + q;
        }
    };
    // With levels, support density and full value within 16 bits every product fits 32
    // bits (the coverage never passes 65535), as the 64-bit products of the formula give.
    const auto limit16 = [&]() {
        uint32_t highest = 0;
        // One pass over the run decides for all its pixels, so the loop below needs no test of its
        // own. The largest sum, 65535 * 65535 + 65535 = 4294901760, still fits 32 bits.
        for (int i = 0; i < count; ++i)
            highest = std::max(highest, level[i]);
        if (S <= 65535u && F <= 65535u && highest <= 65535u) {
            for (int i = 0; i < count; ++i) {
                const uint32_t lv = level[i];
                const uint32_t cover = coverage[i];
                const uint32_t sum = inkSum[i];
                const uint32_t amount = (S * (((65535u - lv) * F + 65535u) >> 16) + 65535u) >> 16;
                const uint32_t q = std::min(L - sum, amount);
                const bool none = lv == 65535;
                level[i] = none ? lv : 65535u - q;
                coverage[i] = none ? cover : cover + q - ((q * cover + 65535u) >> 16);
                inkSum[i] = none ? sum : sum + q;
            }
            return;
        }
        // The same steps with 64-bit products, for runs whose values fail the test above.
        for (int i = 0; i < count; ++i) {
            if (level[i] == 65535)
                continue;
            const uint32_t amount = static_cast<uint32_t>(
                (uint64_t{S} * ((uint64_t{65535u - level[i]} * F + 65535u) >> 16) + 65535u) >> 16);
            const uint32_t q = std::min(L - inkSum[i], amount);
            level[i] = 65535u - q;
            coverage[i] += q - static_cast<uint32_t>((uint64_t{q} * coverage[i] + 65535u) >> 16);
            inkSum[i] += q;
        }
    };
    // Codes that end in 8-bit levels count from 255 and those that end in 16-bit levels from
    // 65535. Codes 0 and 5 leave the level as LevelRun read it.
    switch (g.inkCode) {
    case 1:
    case 6:
        // Full ink on every pixel, whatever the source holds. It neither asks for the ink limit
        // nor adds to the ink sum.
        for (int i = 0; i < count; ++i)
            level[i] = 0;
        break;
    case 4:
        for (int i = 0; i < count; ++i)
            level[i] = 255;
        break;
    case 9:
        for (int i = 0; i < count; ++i)
            level[i] = 65535;
        break;
    case 2: {
        // One amount for the whole run, as the source level plays no part: F = 255 gives (256 *
        // 255) >> 8 = 255, then scaled by S. Each pixel still gets no more than its limit leaves,
        // but the ink sum is not raised.
        const uint32_t amount = (S * (((F + 1u) * 255u) >> 8) + 255u) >> 8;
        for (int i = 0; i < count; ++i)
            level[i] = 255u - std::min(L - inkSum[i], amount);
        break;
    }
    case 7: {
        const uint32_t amount =
            static_cast<uint32_t>((uint64_t{S} * (((F + 1u) * 65535u) >> 16) + 65535u) >> 16);
        for (int i = 0; i < count; ++i)
            level[i] = 65535u - std::min(L - inkSum[i], amount);
        break;
    }
    case 3:
        limit8();
        break;
    case 10:
        // Brings 16-bit levels down to 8 bits first, so that 65535 becomes 255 and still counts as
        // no ink.
        for (int i = 0; i < count; ++i)
            level[i] >>= 8;
        limit8();
        break;
    case 8:
        limit16();
        break;
    case 11:
        // 257 spreads 0..255 over 0..65535 exactly: 200 becomes 51400 and 255 becomes 65535, so no
        // ink stays no ink.
        for (int i = 0; i < count; ++i)
            level[i] *= 257u;
        limit16();
        break;
    default:
        break;
    }
    // Keeps the level within the table entries that Prepare checked. With F below full no level
    // can equal full any more, so every pixel is then coloured: with F = 200, a level of 255
    // becomes 200.
    for (int i = 0; i < count; ++i)
        level[i] = std::min(level[i], F);
}

#if defined(__x86_64__)
// The colours of a run's levels, eight pixels a step through AVX2 gathers. Each gather
// reads four bytes inside the table: 16-bit colours as two overlapping pairs of
// samples, an 8-bit colour of three samples from its own first byte, held below the
// table's last four bytes (a level of full reads another colour there, which the
// methods never take: such a pixel keeps its samples).
template <typename T, int Stride>
__attribute__((target("avx2"), noinline)) void GatherWide(const T* table, const uint32_t* level, int count,
                                                          uint32_t (*colour)[kRun])
{
    constexpr int n = Stride;
    int i = 0;
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    // Whole groups of eight only; the loop after it takes the rest one by one.
    for (; i + 8 <= count; i += 8) {
        const __m256i lv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(level + i));
        if constexpr (sizeof(T) == 2) {
            const auto* base = reinterpret_cast<const int*>(table);
            // The index counts samples and the gather's scale of 2 turns it into bytes. Level 10
            // of a three-sample table starts at sample 30.
            const __m256i at = _mm256_mullo_epi32(lv, _mm256_set1_epi32(n));
            // Each value holds samples 0 and 1 of the colour, sample 0 in the low half as x86
            // stores the low byte first.
            const __m256i first = _mm256_i32gather_epi32(base, at, 2);
            const __m256i second =
                _mm256_i32gather_epi32(base, _mm256_add_epi32(at, _mm256_set1_epi32(n - 2)), 2);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour[0] + i), _mm256_and_si256(first, low16));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour[1] + i), _mm256_srli_epi32(first, 16));
            // The second read starts at sample 1 of 3 or sample 2 of 4, so that it ends with the
            // colour itself. Sample 2 is thus the high half for three samples and the low half for
            // four.
            if constexpr (n == 3) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour[2] + i), _mm256_srli_epi32(second, 16));
            } else {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour[2] + i),
                                    _mm256_and_si256(second, low16));
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour[3] + i), _mm256_srli_epi32(second, 16));
            }
        } else {
            const auto* base = reinterpret_cast<const int*>(table);
            __m256i at = _mm256_mullo_epi32(lv, _mm256_set1_epi32(n));
            // A table of 768 bytes allows a four-byte read to start at 764 at the latest. Level
            // 254 starts at 762 and is not moved; only level 255, at 765, is.
            if constexpr (n == 3)
                at = _mm256_min_epu32(at, _mm256_set1_epi32(3 * 255 - 1));
            const __m256i c = _mm256_i32gather_epi32(base, at, 1);
            // Sample k is byte k of the value read. For three samples the fourth byte belongs to
            // the next level and is not stored.
            for (int k = 0; k < n; ++k)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour[k] + i),
                                    _mm256_and_si256(_mm256_srli_epi32(c, 8 * k), low8));
        }
    }
    // Reads sample by sample, so the last pixels need no room behind their colour.
    for (; i < count; ++i) {
        const T* c = table + static_cast<size_t>(level[i]) * n;
        for (int k = 0; k < n; ++k)
            colour[k][i] = c[k];
    }
}

#define TVRK_GROUP_INLINE inline __attribute__((always_inline, target("avx2")))

// The colours of eight levels from a table's compact form: a block's bases (four
// samples, eight bytes) in two gathers of four blocks, a level's deltas (a byte a sample)
// in one of eight levels. A gather costs by the values it fetches, so the bases come
// eight bytes a value and are sorted into samples after. Levels go to their places in
// the table's order first (their 16 bits turned right by its rotation).
template <int Stride>
TVRK_GROUP_INLINE void CompactColours8(const CompactColorTable& compact, __m256i lv, __m256i (&colour)[4])
{
    const __m128i rotation = _mm_cvtsi32_si128(compact.Rotation());
    // The level is doubled into the upper half so that a plain shift acts as a 16-bit rotation:
    // level 1 turned right by 1 is 0x10001 >> 1 = 0x8000 once masked.
    lv = _mm256_and_si256(_mm256_srl_epi32(_mm256_or_si256(lv, _mm256_slli_epi32(lv, 16)), rotation),
                          _mm256_set1_epi32(0xFFFF));
    const auto* bases = reinterpret_cast<const long long*>(compact.Bases());
    const auto* deltas = reinterpret_cast<const int*>(compact.Deltas());
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    // Low words of four blocks, then their high words.
    const __m256i halves = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    // Neighbouring places in the table's order share one block of bases, and the block number is
    // the place without its low BlockShift bits.
    const __m256i block = _mm256_srl_epi32(lv, _mm_cvtsi32_si128(compact.BlockShift()));
    // Each gathered value is one block's four bases. The permutation puts the halves with samples
    // 0 and 1 in the lower lane and those with samples 2 and 3 in the upper one.
    const __m256i first =
        _mm256_permutevar8x32_epi32(_mm256_i32gather_epi64(bases, _mm256_castsi256_si128(block), 8), halves);
    const __m256i second = _mm256_permutevar8x32_epi32(
        _mm256_i32gather_epi64(bases, _mm256_extracti128_si256(block, 1), 8), halves);
    // Samples 0 and 1 of the eight pixels, then samples 2 and 3.
    const __m256i b01 = _mm256_permute2x128_si256(first, second, 0x20);
    // 0x31 joins the upper lanes of both results and 0x20 above the lower ones, which leaves the
    // eight pixels in their order.
    const __m256i b23 = _mm256_permute2x128_si256(first, second, 0x31);
    // With a stride of 3 the four-byte read takes in one byte past the level's own deltas, at the
    // last place too, so the delta storage has to reach that far.
    const __m256i d = _mm256_i32gather_epi32(deltas, _mm256_mullo_epi32(lv, _mm256_set1_epi32(Stride)), 1);
    // Base plus delta is not masked afterwards, so the two together must stay within 16 bits for
    // the arithmetic that follows.
    colour[0] = _mm256_add_epi32(_mm256_and_si256(b01, low16), _mm256_and_si256(d, low8));
    colour[1] = _mm256_add_epi32(_mm256_srli_epi32(b01, 16), _mm256_and_si256(_mm256_srli_epi32(d, 8), low8));
    colour[2] =
        _mm256_add_epi32(_mm256_and_si256(b23, low16), _mm256_and_si256(_mm256_srli_epi32(d, 16), low8));
    // Holds a real sample for a stride of 4 only. With a stride of 3 its delta is a neighbour's
    // byte, and the callers do not use it.
    colour[3] = _mm256_add_epi32(_mm256_srli_epi32(b23, 16), _mm256_srli_epi32(d, 24));
}

// The same colours for a run, one array a sample.
template <int Stride>
__attribute__((target("avx2"), noinline)) void
GatherCompact(const CompactColorTable& compact, const uint32_t* level, int count, uint32_t (*colour)[kRun])
{
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i c[4];
        CompactColours8<Stride>(compact, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(level + i)), c);
        for (int k = 0; k < Stride; ++k)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(colour[k] + i), c[k]);
    }
    // The last pixels ask the table for each sample, with the level as it is, not turned to its
    // place first.
    for (; i < count; ++i)
        for (int k = 0; k < Stride; ++k)
            colour[k][i] = compact.At(level[i], k);
}
#else
// Where there are no AVX2 gathers, the same result comes from a plain loop over the full table.
template <typename T, int Stride>
void GatherWide(const T* table, const uint32_t* level, int count, uint32_t (*colour)[kRun])
{
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < Stride; ++k)
            colour[k][i] = table[static_cast<size_t>(level[i]) * Stride + k];
}
#endif

// The colours of a run's levels, one array a sample.
template <bool Wide, typename T, int Stride>
TVRK_ROWS_INLINE void GatherColours(const T* table, const CompactColorTable* compact, const uint32_t* level,
                                    int count, uint32_t (*colour)[kRun])
{
    if constexpr (Wide) {
#if defined(__x86_64__)
        // The compact form is read for 16-bit samples only. The test on the sample type keeps the
        // call from being compiled for 8-bit tables.
        if constexpr (sizeof(T) == 2)
            if (compact != nullptr) {
                GatherCompact<Stride>(*compact, level, count, colour);
                return;
            }
#endif
        GatherWide<T, Stride>(table, level, count, colour);
    } else {
        // The plain way reads the full table even if a compact one is there, which is why Prepare
        // asks for a full table in any case.
        for (int i = 0; i < count; ++i) {
            const T* c = table + static_cast<size_t>(level[i]) * Stride;
            for (int k = 0; k < Stride; ++k)
                colour[k][i] = c[k];
        }
    }
}

// One colouring method over the run. The table holds every level up to full, so its
// colour is read for every pixel and a pixel without ink keeps its samples.
template <bool Wide, typename T, int N, Kind K, Method M, bool Production>
TVRK_ROWS_INLINE void ColourRun(Lanes<T, N>& lanes, int count, const T* table,
                                const CompactColorTable* compact, double opacity, int32_t lightness)
{
    constexpr uint32_t full = Full<T>();
    constexpr uint32_t s = Shift<T>();
    constexpr bool cmyk = K == Kind::CMYK;
    constexpr int stride = cmyk ? 4 : 3;
    const uint32_t* level = lanes.level;
    // Pigment takes no colour by level: table[k] is the entry of level 0, the ink at its
    // strongest, and the level tells how far the sample moves toward it.
    if constexpr (K == Kind::Lab && M == Method::Pigment) {
        for (int i = 0; i < count; ++i) {
            const uint32_t lv = level[i];
            // Full means no ink, so the pixel keeps its samples without going through the
            // floating-point blend.
            if (lv == full)
                continue;
            for (int k = 0; k < 3; ++k) {
                const uint32_t o = lanes.out[k][i];
                lanes.out[k][i] = OpacityBlend<T>(o, PigmentToward<T>(o, table[k], lv), opacity);
            }
        }
        return;
    } else if constexpr (K == Kind::Lab) {
        uint32_t colour[3][kRun];
        GatherColours<Wide, T, 3>(table, compact, level, count, colour);
        for (int i = 0; i < count; ++i) {
            const bool inked = level[i] != full;
            const uint32_t o0 = lanes.out[0][i];
            const uint32_t o1 = lanes.out[1][i];
            const uint32_t o2 = lanes.out[2][i];
            const uint32_t c0 = colour[0][i];
            T v0, v1, v2;
            if constexpr (M == Method::Multiply || M == Method::Add) {
                // Only the first sample is multiplied or added as light; the other two go through
                // LabChroma. With full at 255, samples 200 and 100 multiply to 20255 >> 8 = 79 and
                // add to 300 - 255 = 45.
                if constexpr (M == Method::Multiply)
                    v0 = static_cast<T>((o0 * c0 + full) >> s);
                else
                    v0 = static_cast<T>(o0 + c0 > full ? o0 + c0 - full : 0);
                v1 = LabChroma<T>(o1, colour[1][i]);
                v2 = LabChroma<T>(o2, colour[2][i]);
            } else {
                // The ink's colour replaces what was there, whatever the earlier filters left.
                v0 = static_cast<T>(c0);
                v1 = static_cast<T>(colour[1][i]);
                v2 = static_cast<T>(colour[2][i]);
            }
            // Values are worked out for every pixel and chosen here, which keeps the loop free of
            // branches. The choice is also what keeps out the wrong colour that GatherWide reads
            // for an 8-bit level of full.
            lanes.out[0][i] = inked ? v0 : T(o0);
            lanes.out[1][i] = inked ? v1 : T(o1);
            lanes.out[2][i] = inked ? v2 : T(o2);
        }
        return;
    } else if constexpr (M == Method::Pigment) {
        for (int i = 0; i < count; ++i) {
            const uint32_t lv = level[i];
            if (lv == full)
                continue;
            for (int k = 0; k < N; ++k) {
                const uint32_t o = lanes.out[k][i];
                const T p = PigmentToward<T>(o, table[k], lv);
                // Opacity is applied to the pixel's samples only. The predominant value below
                // takes p as it was before the opacity.
                lanes.out[k][i] = OpacityBlend<T>(o, p, opacity);
                if constexpr (Production)
                    lanes.predominant[k][i] = static_cast<int32_t>(cmyk ? full - p : p);
            }
            // Runs only for inked pixels, as those without ink have already left the loop.
            if constexpr (Production)
                lanes.darkest[i] = std::min(lanes.darkest[i], lightness);
        }
    } else {
        // The colours of the run's levels first, then the arithmetic in plain loops.
        uint32_t colour[N][kRun];
        GatherColours<Wide, T, stride>(table, compact, level, count, colour);
        // Sample by sample, so that each inner loop goes over plain arrays in order and can be
        // turned into vector steps.
        for (int k = 0; k < N; ++k) {
            T* out = lanes.out[k];
            int32_t* A = lanes.predominant[k];
            const uint32_t* col = colour[k];
            for (int i = 0; i < count; ++i) {
                const uint32_t o = out[i];
                const uint32_t ck = col[i];
                const bool inked = level[i] != full;
                T v;
                if constexpr (M == Method::Multiply) {
                    // CMYK samples are ink amounts, so the product is taken on their complements:
                    // 155 and 55 become 100 and 200, multiply to 79 and return as 176.
                    v = cmyk ? static_cast<T>(full - (((full - ck) * (full - o) + full) >> s))
                             : static_cast<T>((o * ck + full) >> s);
                } else if constexpr (M == Method::Add) {
                    if (cmyk) {
                        // Ink amounts add up directly and stop at full.
                        v = static_cast<T>(o + ck < full ? o + ck : full);
                    } else {
                        // Adds what each value lacks to full. For 200 and 100 that is 55 + 155 =
                        // 210, giving 255 - 210 = 45; a lack of full or more gives 0. Starting
                        // from 2 * full keeps the unsigned difference from wrapping.
                        const uint32_t d = 2 * full - o - ck;
                        v = static_cast<T>(d < full ? full - d : 0);
                    }
                } else {
                    v = static_cast<T>(ck);
                }
                out[i] = inked ? v : static_cast<T>(o);
                if constexpr (Production) {
                    const int32_t light = static_cast<int32_t>(cmyk ? full - ck : ck);
                    // Corrosion hides the inks below it, so its own colour takes over. The other
                    // methods keep the darkest colour met so far for this sample.
                    const int32_t a = M == Method::Corrosion ? light : std::min(A[i], light);
                    A[i] = inked ? a : A[i];
                }
            }
        }
        // The same for all samples of a pixel, so it is done once after the sample loop.
        if constexpr (Production)
            for (int i = 0; i < count; ++i)
                lanes.darkest[i] =
                    level[i] != full ? std::min(lanes.darkest[i], lightness) : lanes.darkest[i];
    }
}

template <bool Wide, typename T, int N, Kind K, Method M>
TVRK_ROWS_INLINE void ColourRunBy(bool production, Lanes<T, N>& lanes, int count, const T* table,
                                  const CompactColorTable* compact, double opacity, int32_t lightness)
{
    // Turns the flag into a template argument, so the loops hold no test for it and skip the extra
    // bookkeeping when production is off.
    if (production)
        ColourRun<Wide, T, N, K, M, true>(lanes, count, table, compact, opacity, lightness);
    else
        ColourRun<Wide, T, N, K, M, false>(lanes, count, table, compact, opacity, lightness);
}

template <bool Wide, typename T, int N, Kind K>
TVRK_ROWS_INLINE void ColourKind(Method method, bool production, Lanes<T, N>& lanes, int count,
                                 const T* table, const CompactColorTable* compact, double opacity,
                                 int32_t lightness)
{
    switch (method) {
    case Method::Multiply:
        ColourRunBy<Wide, T, N, K, Method::Multiply>(production, lanes, count, table, compact, opacity,
                                                     lightness);
        break;
    case Method::Add:
        ColourRunBy<Wide, T, N, K, Method::Add>(production, lanes, count, table, compact, opacity, lightness);
        break;
    case Method::Pigment:
        ColourRunBy<Wide, T, N, K, Method::Pigment>(production, lanes, count, table, compact, opacity,
                                                    lightness);
        break;
    case Method::Corrosion:
        ColourRunBy<Wide, T, N, K, Method::Corrosion>(production, lanes, count, table, compact, opacity,
                                                      lightness);
        break;
    }
}

template <typename T, int N>
TVRK_ROWS_INLINE uint32_t WeightOf(const RowSettings& settings, const Lanes<T, N>& lanes, int i)
{
    // One weight for every pixel unless the darkening is on; then a pixel's weight shrinks with
    // its darkest ink.
    if (!settings.productionDarken)
        return settings.darkPredominance;
    // With full at 255, a weight of 128 stays 128 for a pixel at 255 and drops to (12800 + 255) >>
    // 8 = 50 where the darkest ink is 100. The product is taken in 64 bits.
    return static_cast<uint32_t>(
        (uint64_t{settings.darkPredominance} * static_cast<uint32_t>(lanes.darkest[i]) + Full<T>()) >>
        Shift<T>());
}

template <typename T, int N>
TVRK_ROWS_INLINE void FinishRun(int32_t code, const RowSettings& settings, uint32_t pigmentWeight,
                                Lanes<T, N>& lanes, int count)
{
    constexpr uint32_t full = Full<T>();
    // In step with FinishOf, which gives these four codes four samples.
    const bool cmyk = code == 3 || code == 7 || code == 12 || code == 18;
    switch (code) {
    case 2:
    case 3:
    case 11:
    case 12:
        for (int i = 0; i < count; ++i) {
            const uint64_t wt = WeightOf(settings, lanes, i);
            for (int k = 0; k < N; ++k) {
                const uint64_t o = lanes.out[k][i];
                const uint64_t A = static_cast<uint32_t>(lanes.predominant[k][i]);
                // Moves each sample toward the predominant colour by wt out of full. With full at
                // 255, o = 200, A = 100 and wt = 128 give (25400 + 12800 + 255) >> 8 = 150. For
                // CMYK A is turned back into an ink amount first. The weight must not pass full,
                // or full - wt wraps.
                const uint64_t v = cmyk ? ((full - A) * wt + o * (full - wt) + full) >> Shift<T>()
                                        : (o * (full - wt) + wt * A + full) >> Shift<T>();
                lanes.out[k][i] = static_cast<T>(v);
            }
        }
        return;
    case 6:
    case 7:
    case 17:
    case 18: {
        const uint32_t g = pigmentWeight & full;
        for (int i = 0; i < count; ++i) {
            // The bare base when it has no pigment: no ink for CMYK and full light otherwise.
            uint32_t P[4] = {cmyk ? 0 : full, cmyk ? 0 : full, cmyk ? 0 : full, cmyk ? 0 : full};
            if (g != 0) {
                // BaseOf gives a weight of 0 or full, so in this branch p is 1 and u is 0, and P
                // becomes the base's own sample.
                const float p = static_cast<float>(g) / static_cast<float>(full);
                const float u = (1.0f - p) * static_cast<float>(full) * (1.0f / static_cast<float>(full));
                for (int k = 0; k < N; ++k) {
                    const float pc = static_cast<float>(lanes.pigment[k][i] & full);
                    const float value =
                        cmyk ? pc * p / (u + p) : (pc * p + u * static_cast<float>(full)) / (u + p);
                    P[k] = static_cast<uint32_t>(static_cast<int64_t>(value));
                }
            }
            // Half base and half mixed result, cut down to a whole number: P = 255 and a sample of
            // 100 give 177.5, stored as 177.
            for (int k = 0; k < N; ++k)
                lanes.out[k][i] = static_cast<T>(
                    static_cast<uint32_t>(std::trunc(P[k] * 0.5 + static_cast<T>(lanes.out[k][i]) * 0.5)));
        }
        return;
    }
    default:
        return;
    }
}

// How the wider way reads a channel's sample of eight pixels: byte shuffles of up to
// four 16-byte loads from the first pixel (loads 0: one read a pixel).
struct GroupRead
{
    // Aligned to 16 bytes because GroupLevels fetches the masks with aligned loads.
    alignas(16) uint8_t shuffle[4][16];
    int loads;
};

struct Prepared
{
    // Points into the caller's channel array, which has to stay in place for the whole call.
    const RowChannel* channel;
    MethodOf method;
    // Null when the colours are to be read from the channel's full table.
    const CompactColorTable* compact;
    GroupRead read;
};

// The shuffles that bring the 16-bit samples at offset + i x column (i = 0..7) of the
// bytes from a group's first pixel side by side; none when they span more than four
// loads.
GroupRead GroupReadOf(std::ptrdiff_t column, std::ptrdiff_t offset)
{
    GroupRead read{};
    // Bytes from the group's first pixel to the end of its eighth sample. Steps of 6 with offset 2
    // give 42 + 2 + 2 = 46, which takes three loads.
    const std::ptrdiff_t span = 7 * column + offset + 2;
    // A step back or a negative offset would need bytes before the group's first pixel, which
    // loads from that pixel onward cannot reach. Loads stays 0 and GroupLevels then reads pixel by
    // pixel.
    if (column <= 0 || offset < 0 || span > 64)
        return read;
    read.loads = static_cast<int>((span + 15) / 16);
    // A shuffle index with its top bit set writes a zero byte, so the loads can be joined with a
    // plain OR.
    for (auto& load : read.shuffle)
        std::memset(load, 0x80, sizeof load);
    for (int i = 0; i < 8; ++i)
        for (int b = 0; b < 2; ++b) {
            // Each byte is placed on its own, so a sample may lie across two loads. With steps of
            // 6 and offset 2, sample 3 starts at byte 20: load 1, byte 4, sent to byte 6 of the
            // result.
            const std::ptrdiff_t at = i * column + offset + b;
            read.shuffle[at / 16][2 * i + b] = static_cast<uint8_t>(at % 16);
        }
    return read;
}

#if defined(__x86_64__)
// ---- eight pixels in registers -------------------------------------------------------
// The common 16-bit case (a constant base, levels read as they are and limited by the
// 16-bit ink step or not at all, Multiply in RGB, CMYK or Lab, no finish) keeps the
// working values of eight pixels in registers through every channel filter instead of
// storing each step's values for the run: the same operations in the same order, each
// pixel's on its own lane.

// FromHostScale16 on eight 16-bit lanes: 2v, less one above 16384; 65535 from 32768 on
// (the lanes whose top bit is set).
TVRK_GROUP_INLINE __m128i FromHostScale16x8(__m128i v)
{
    // The compare is signed, so lanes with the top bit set count as negative and get no correction
    // here; the OR below sets them to 65535. A value of 20000 becomes 40000 - 1 = 39999.
    const __m128i above = _mm_cmpgt_epi16(v, _mm_set1_epi16(16384));
    return _mm_or_si128(_mm_add_epi16(_mm_add_epi16(v, v), above), _mm_srai_epi16(v, 15));
}

TVRK_GROUP_INLINE __m256i GroupLevels(const GroupRead& read, const uint8_t* first, std::ptrdiff_t column,
                                      std::ptrdiff_t offset, bool hostScale)
{
    __m128i words = _mm_setzero_si128();
    if (read.loads == 0) {
        // The cast to short only changes how the bits are read. The unsigned widening at the end
        // brings back the value from 0 to 65535.
        const auto at = [&](int i) {
            uint16_t v;
            std::memcpy(&v, first + i * column + offset, sizeof v);
            return static_cast<short>(v);
        };
        words = _mm_setr_epi16(at(0), at(1), at(2), at(3), at(4), at(5), at(6), at(7));
    } else {
        // Whole 16-byte loads, which may go past the eighth pixel's sample. InRegistersOf counts
        // them in full, so that RunRows can keep the groups inside the source.
        for (int j = 0; j < read.loads; ++j)
            words = _mm_or_si128(
                words, _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 16 * j)),
                                        _mm_load_si128(reinterpret_cast<const __m128i*>(read.shuffle[j]))));
    }
    // Done before widening, as the conversion relies on 16-bit lanes that wrap and on their top
    // bit.
    if (hostScale)
        words = FromHostScale16x8(words);
    return _mm256_cvtepu16_epi32(words);
}

// The colours of eight levels from a compact table or the full one.
template <int Stride> TVRK_GROUP_INLINE void GroupColours(const Prepared& p, __m256i lv, __m256i (&colour)[4])
{
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    if (p.compact != nullptr) {
        CompactColours8<Stride>(*p.compact, lv, colour);
        return;
    }
    const auto* base = reinterpret_cast<const int*>(p.channel->table);
    // The same pair of overlapping reads as in GatherWide, kept in registers instead of being
    // stored for the run.
    const __m256i at = _mm256_mullo_epi32(lv, _mm256_set1_epi32(Stride));
    const __m256i first = _mm256_i32gather_epi32(base, at, 2);
    const __m256i second =
        _mm256_i32gather_epi32(base, _mm256_add_epi32(at, _mm256_set1_epi32(Stride - 2)), 2);
    colour[0] = _mm256_and_si256(first, low16);
    colour[1] = _mm256_srli_epi32(first, 16);
    colour[2] = Stride == 3 ? _mm256_srli_epi32(second, 16) : _mm256_and_si256(second, low16);
    // A sample of its own only for a stride of 4. With 3 it repeats sample 2, and the three-sample
    // methods do not read it.
    colour[3] = _mm256_srli_epi32(second, 16);
}

// LabChroma on 16-bit lanes: x + e + floor(-d e / 32768) with d = |x - n| and e = cx - n,
// which is the formula's (65536 - 2 d) e >> 16 with every product inside 32 bits.
TVRK_GROUP_INLINE __m256i GroupLabChroma(__m256i x, __m256i cx)
{
    const __m256i n = _mm256_set1_epi32(static_cast<int>(Neutral<uint16_t>()));
    const __m256i d = _mm256_abs_epi32(_mm256_sub_epi32(x, n));
    const __m256i e = _mm256_sub_epi32(cx, n);
    // The arithmetic shift rounds down for negative values too: a product of 3 gives -3 >> 15 =
    // -1, where a division would give 0. At a neutral x, d is 0 and the result is the ink's
    // chroma; for a neutral ink, e is 0 and x stays.
    const __m256i scaled =
        _mm256_srai_epi32(_mm256_sub_epi32(_mm256_setzero_si256(), _mm256_mullo_epi32(d, e)), 15);
    return _mm256_and_si256(_mm256_add_epi32(_mm256_add_epi32(x, e), scaled), _mm256_set1_epi32(0xFFFF));
}

TVRK_GROUP_INLINE __m256i GroupMultiply(__m256i o, __m256i c)
{
    const __m256i full = _mm256_set1_epi32(0xFFFF);
    // The shift must be the unsigned one, because the sum can set the top bit of its lane. With c
    // at full the result is o again.
    return _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(o, c), full), 16);
}

// Eight pixels' samples (16-bit lanes of N registers) written interleaved side by side.
template <int N> TVRK_GROUP_INLINE void GroupStorePacked(uint8_t* pixel, const __m256i (&out)[4])
{
    __m128i w[N];
    // Packing with unsigned saturation keeps values up to 65535 as they are; the signed form would
    // stop them at 32767.
    for (int k = 0; k < N; ++k)
        w[k] = _mm_packus_epi32(_mm256_castsi256_si128(out[k]), _mm256_extracti128_si256(out[k], 1));
    if constexpr (N == 4) {
        // Pairs samples 0 and 1, and below them 2 and 3. Interleaving the pairs as 32-bit units
        // then gives whole pixels, two a store and 64 bytes in all.
        const __m128i ab0 = _mm_unpacklo_epi16(w[0], w[1]);
        const __m128i ab1 = _mm_unpackhi_epi16(w[0], w[1]);
        const __m128i cd0 = _mm_unpacklo_epi16(w[2], w[3]);
        const __m128i cd1 = _mm_unpackhi_epi16(w[2], w[3]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel), _mm_unpacklo_epi32(ab0, cd0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + 16), _mm_unpackhi_epi32(ab0, cd0));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + 32), _mm_unpacklo_epi32(ab1, cd1));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + 48), _mm_unpackhi_epi32(ab1, cd1));
    } else {
        // Word j of the 24 comes from sample j % 3 of pixel j / 3.
        alignas(16) static constexpr uint8_t kPick[3][3][16] = {
            {{0, 1, 128, 128, 128, 128, 2, 3, 128, 128, 128, 128, 4, 5, 128, 128},
             {128, 128, 0, 1, 128, 128, 128, 128, 2, 3, 128, 128, 128, 128, 4, 5},
             {128, 128, 128, 128, 0, 1, 128, 128, 128, 128, 2, 3, 128, 128, 128, 128}},
            {{128, 128, 6, 7, 128, 128, 128, 128, 8, 9, 128, 128, 128, 128, 10, 11},
             {128, 128, 128, 128, 6, 7, 128, 128, 128, 128, 8, 9, 128, 128, 128, 128},
             {4, 5, 128, 128, 128, 128, 6, 7, 128, 128, 128, 128, 8, 9, 128, 128}},
            {{128, 128, 128, 128, 12, 13, 128, 128, 128, 128, 14, 15, 128, 128, 128, 128},
             {10, 11, 128, 128, 128, 128, 12, 13, 128, 128, 128, 128, 14, 15, 128, 128},
             {128, 128, 10, 11, 128, 128, 128, 128, 12, 13, 128, 128, 128, 128, 14, 15}}};
        // Three stores of 16 bytes are exactly eight pixels of 6 bytes, so nothing is written past
        // the group. Register 1 begins with word 8, sample 2 of pixel 2, hence the bytes 4 and 5
        // in the third row of its masks.
        for (int r = 0; r < 3; ++r) {
            __m128i v = _mm_setzero_si128();
            for (int k = 0; k < 3; ++k)
                v = _mm_or_si128(
                    v, _mm_shuffle_epi8(w[k], _mm_load_si128(reinterpret_cast<const __m128i*>(kPick[r][k]))));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(pixel + 16 * r), v);
        }
    }
}

// The levels, ink steps and colour gathers of channel filters [c0, c1) (at most four)
// for the eight pixels from first.
template <int Stride>
TVRK_GROUP_INLINE void GroupGathers(const Prepared* channels, size_t c0, size_t c1, const uint8_t* first,
                                    std::ptrdiff_t sourceColumn, bool hostScale, __m256i S, __m256i L,
                                    __m256i& sum, __m256i (&cols)[4][4], __m256i (&nones)[4],
                                    bool (&colours)[4])
{
    const __m256i full = _mm256_set1_epi32(0xFFFF);
    for (size_t c = c0; c < c1; ++c) {
        const Prepared& p = channels[c];
        const RowChannel& g = *p.channel;
        // Read for every filter, also one that colours nothing, since its ink step may still add
        // to the sum.
        const __m256i lv = GroupLevels(p.read, first, sourceColumn, g.sourceOffset, hostScale);
        __m256i level = lv;
        // The 32-bit form of limit16, which InRegistersOf makes possible by keeping support
        // density and full value within 16 bits. Coverage is not carried, as no step of this way
        // reads it.
        if (g.inkCode == 8) {
            const __m256i F = _mm256_set1_epi32(static_cast<int>(g.fullValue));
            const __m256i light = _mm256_srli_epi32(
                _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(full, lv), F), full), 16);
            const __m256i amount =
                _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(S, light), full), 16);
            // The unsigned minimum lets maxInk take any 32-bit value. Sum does not pass L, so the
            // difference does not wrap.
            const __m256i q = _mm256_min_epu32(_mm256_sub_epi32(L, sum), amount);
            const __m256i none = _mm256_cmpeq_epi32(lv, full);
            level = _mm256_blendv_epi8(_mm256_sub_epi32(full, q), lv, none);
            // The sum is the caller's and goes on to the next set of filters, so that the ink
            // limit holds over the whole list.
            sum = _mm256_blendv_epi8(_mm256_add_epi32(sum, q), sum, none);
        }
        // The same cap as at the end of LevelRun, and it likewise has to come before the table is
        // read.
        level = _mm256_min_epu32(level, _mm256_set1_epi32(static_cast<int>(g.fullValue)));
        // Set before the skip, because GroupMethods goes by this flag to leave alone a slot whose
        // colours and mask were not filled.
        colours[c - c0] = p.method.colours;
        if (!p.method.colours)
            continue;
        GroupColours<Stride>(p, level, cols[c - c0]);
        nones[c - c0] = _mm256_cmpeq_epi32(level, full);
    }
}

// The methods of channel filters [c0, c1) in order over the gathered colours.
template <int N, Kind K>
TVRK_GROUP_INLINE void GroupMethods(size_t c0, size_t c1, const __m256i (&cols)[4][4],
                                    const __m256i (&nones)[4], const bool (&colours)[4], __m256i (&out)[4])
{
    const __m256i full = _mm256_set1_epi32(0xFFFF);
    for (size_t c = c0; c < c1; ++c) {
        if (!colours[c - c0])
            continue;
        const __m256i(&colour)[4] = cols[c - c0];
        const __m256i none = nones[c - c0];
        __m256i v[4];
        // The same complement form as Multiply in ColourRun for CMYK.
        if constexpr (K == Kind::CMYK) {
            for (int k = 0; k < 4; ++k)
                v[k] = _mm256_sub_epi32(
                    full, GroupMultiply(_mm256_sub_epi32(full, colour[k]), _mm256_sub_epi32(full, out[k])));
        } else if constexpr (K == Kind::Lab) {
            v[0] = GroupMultiply(out[0], colour[0]);
            v[1] = GroupLabChroma(out[1], colour[1]);
            v[2] = GroupLabChroma(out[2], colour[2]);
        } else {
            for (int k = 0; k < 3; ++k)
                v[k] = GroupMultiply(out[k], colour[k]);
        }
        // Lanes without ink take their old samples back, as the choice by inked does in ColourRun.
        for (int k = 0; k < N; ++k)
            out[k] = _mm256_blendv_epi8(v[k], out[k], none);
    }
}

template <int N>
TVRK_GROUP_INLINE void GroupStore(uint8_t* pixel, std::ptrdiff_t destinationColumn, int32_t step, bool packed,
                                  const __m256i (&out)[4])
{
    if (packed) {
        GroupStorePacked<N>(pixel, out);
        return;
    }
    // Samples that do not lie side by side are written one by one, by the destination's own steps.
    alignas(32) uint32_t lanes[4][8];
    for (int k = 0; k < N; ++k)
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes[k]), out[k]);
    for (int i = 0; i < 8; ++i) {
        const Pixel<uint16_t> px{pixel + i * destinationColumn, step};
        for (int k = 0; k < N; ++k)
            px.Set(k, static_cast<uint16_t>(lanes[k][i]));
    }
}

// Pixels [0, end) of a row, eight at a time, end a multiple of eight. Up to four channel
// filters at a time: their levels and the gathers of their colours first, then their
// methods in order, so that the gathers of one filter do not wait on the arithmetic of
// the one before (each pixel still sees its filters' steps in their order); with four
// or fewer, the next group's gathers go out before this group's methods.
template <int N, Kind K>
__attribute__((target("avx2"), noinline)) void
RegisterGroups(const RowSettings& settings, const Prepared* channels, size_t count, const uint8_t* sourceRow,
               std::ptrdiff_t sourceColumn, uint8_t* destinationRow, std::ptrdiff_t destinationColumn,
               int32_t step, bool packed, int32_t end)
{
    constexpr int stride = K == Kind::CMYK ? 4 : 3;
    const __m256i full = _mm256_set1_epi32(0xFFFF);
    const __m256i S = _mm256_set1_epi32(static_cast<int>(settings.supportDensity));
    const __m256i L = _mm256_set1_epi32(static_cast<int>(settings.maxInk));
    const bool hostScale = settings.sourceOnHostScale;
    __m256i start[4];
    // The constant bases of BaseRun: no ink for CMYK, full light with neutral chroma for Lab, and
    // full for RGB.
    for (int k = 0; k < 4; ++k)
        start[k] = K == Kind::CMYK           ? _mm256_setzero_si256()
                   : K == Kind::Lab && k > 0 ? _mm256_set1_epi32(static_cast<int>(Neutral<uint16_t>()))
                                             : full;
    if (count <= 4) {
        // Two sets of gathered colours, used in turn: one for the group being mixed and one for
        // the group after it.
        __m256i cols[2][4][4];
        __m256i nones[2][4];
        bool colours[2][4];
        __m256i sum = _mm256_setzero_si256();
        // The first group has no predecessor to gather for it. This reads eight pixels, so end
        // must be at least 8, which the caller sees to.
        GroupGathers<stride>(channels, 0, count, sourceRow, sourceColumn, hostScale, S, L, sum, cols[0],
                             nones[0], colours[0]);
        for (int32_t x = 0; x < end; x += 8) {
            // Groups alternate between the sets: x = 0 uses set 0, x = 8 set 1, x = 16 set 0
            // again.
            const int now = (x >> 3) & 1;
            // The last group gathers nothing ahead, as RunRows checked the source's room only for
            // groups before end.
            if (x + 8 < end) {
                // Each group begins with its own empty ink sum, since its pixels share no ink with
                // the group before.
                __m256i next = _mm256_setzero_si256();
                GroupGathers<stride>(channels, 0, count, sourceRow + (x + 8) * sourceColumn, sourceColumn,
                                     hostScale, S, L, next, cols[now ^ 1], nones[now ^ 1], colours[now ^ 1]);
            }
            __m256i out[4] = {start[0], start[1], start[2], start[3]};
            GroupMethods<N, K>(0, count, cols[now], nones[now], colours[now], out);
            GroupStore<N>(destinationRow + x * destinationColumn, destinationColumn, step, packed, out);
        }
        return;
    }
    for (int32_t x = 0; x < end; x += 8) {
        const uint8_t* first = sourceRow + x * sourceColumn;
        __m256i out[4] = {start[0], start[1], start[2], start[3]};
        // Declared outside the loop over the sets of four, so that the fifth filter still sees the
        // ink laid by the first four.
        __m256i sum = _mm256_setzero_si256();
        for (size_t c0 = 0; c0 < count; c0 += 4) {
            const size_t c1 = std::min(count, c0 + 4);
            __m256i cols[4][4];
            __m256i nones[4];
            bool colours[4];
            GroupGathers<stride>(channels, c0, c1, first, sourceColumn, hostScale, S, L, sum, cols, nones,
                                 colours);
            // The methods of one set finish before the next set's begin, which keeps every pixel's
            // filters in order.
            GroupMethods<N, K>(c0, c1, cols, nones, colours, out);
        }
        GroupStore<N>(destinationRow + x * destinationColumn, destinationColumn, step, packed, out);
    }
}

// Whether the call's operations are all of the register way's: worked out once a call.
bool InRegistersOf(const RowSettings& settings, const Plan& plan, const Prepared* channels, size_t count,
                   const NImageDesc& source, std::ptrdiff_t& reach)
{
    // Production modes need the predominant values, which the register way does not keep. The
    // source must step forward, because RunRows divides by the step to count the groups that fit.
    if (source.depth != 16 || plan.bytes != 2 || settings.productionMode != 0 || source.columnStep <= 0)
        return false;
    const Kind kind = settings.baseCode == 7 ? Kind::RGB : settings.baseCode == 8 ? Kind::CMYK : Kind::Lab;
    if (settings.baseCode < 7 || settings.baseCode > 9)
        return false;
    // RegisterGroups stores its samples with no finish step.
    if (FinishHasItsOwnFormat(settings.finishCode))
        return false;
    // Together with the full values checked below, this keeps every product of the ink step within
    // 32 bits.
    if (settings.supportDensity > 65535u)
        return false;
    reach = 0;
    for (size_t c = 0; c < count; ++c) {
        const Prepared& p = channels[c];
        const RowChannel& g = *p.channel;
        // A filter without a table, or with one of these two codes, leaves the level as read,
        // which is all that GroupLevels does.
        if (g.lut != nullptr && g.readCode != 0 && g.readCode != 2)
            return false;
        if (g.inkCode != 0 && g.inkCode != 5 && g.inkCode != 8)
            return false;
        if (g.fullValue > 65535u)
            return false;
        // GroupMethods is compiled for one kind, that of the base, so a Lab filter over an RGB
        // base goes through the runs instead.
        if (p.method.colours && (p.method.method != Method::Multiply || p.method.kind != kind))
            return false;
        // Shuffled reads count as whole loads: a span of 46 bytes reaches 48. The furthest filter
        // decides for the group.
        reach = std::max(reach, p.read.loads == 0 ? std::ptrdiff_t{7} * source.columnStep + g.sourceOffset + 2
                                                  : std::ptrdiff_t{16} * p.read.loads);
    }
    return true;
}
#endif

template <bool Wide, int SourceDepth, typename T, int N>
TVRK_ROWS_INLINE void RunRows(const RowSettings& settings, const Plan& plan, const Prepared* channels,
                              size_t count, const NImageDesc& source, const NImageDesc& destination)
{
    Lanes<T, N> lanes;
    const std::ptrdiff_t sourceColumn = source.columnStep;
    const std::ptrdiff_t destinationColumn = destination.columnStep;
    const int32_t step = destination.sampleStep;
    const bool production = settings.productionMode == 1;
    // Samples and pixels side by side in the working format, which allows fixed offsets when
    // storing.
    const bool packed = step == static_cast<int32_t>(sizeof(T)) &&
                        destinationColumn == static_cast<std::ptrdiff_t>(N * sizeof(T));
    // The destination's size drives the loops, and the source is read at the same row and pixel
    // positions.
    for (int32_t row = 0; row < destination.height; ++row) {
        const uint8_t* sourceRow =
            static_cast<const uint8_t*>(source.data) + static_cast<std::ptrdiff_t>(row) * source.rowStep;
        uint8_t* destinationRow =
            static_cast<uint8_t*>(destination.data) + static_cast<std::ptrdiff_t>(row) * destination.rowStep;
        int32_t first = 0;
#if defined(__x86_64__)
        // Settled while compiling, so the other formats carry no trace of the register way.
        if constexpr (Wide && SourceDepth == 16 && sizeof(T) == 2) {
            if (plan.inRegisters) {
                // Groups whose reads stay inside the source's bytes.
                const std::ptrdiff_t room = plan.sourceEnd - sourceRow - plan.groupReach;
                int32_t end = 0;
                // A group may start at x while x * sourceColumn is at most room. Take a last row
                // of 20 pixels of 6 bytes and a reach of 48: room is 72, which is 12 pixels,
                // rounded down to 8, plus 8 gives 16. Pixels 16 to 19 are left to the runs.
                if (room >= 0)
                    end = static_cast<int32_t>(std::min<std::ptrdiff_t>(
                        destination.width & ~7, ((room / sourceColumn) & ~std::ptrdiff_t{7}) + 8));
                if (end > 0) {
                    // The sample count follows from the base code through BaseOf. The constexpr
                    // tests only keep the unfitting forms from being compiled.
                    if (settings.baseCode == 8) {
                        if constexpr (N == 4)
                            RegisterGroups<4, Kind::CMYK>(settings, channels, count, sourceRow, sourceColumn,
                                                          destinationRow, destinationColumn, step, packed,
                                                          end);
                    } else if constexpr (N == 3) {
                        if (settings.baseCode == 9)
                            RegisterGroups<3, Kind::Lab>(settings, channels, count, sourceRow, sourceColumn,
                                                         destinationRow, destinationColumn, step, packed,
                                                         end);
                        else
                            RegisterGroups<3, Kind::RGB>(settings, channels, count, sourceRow, sourceColumn,
                                                         destinationRow, destinationColumn, step, packed,
                                                         end);
                    }
                    // The runs below take the rest of the row. They read no byte beyond the
                    // samples they need.
                    first = end;
                }
            }
        }
#endif
        for (; first < destination.width; first += kRun) {
            // The last run of a row may be shorter, and the steps below work on just this many
            // pixels.
            const int run = std::min(kRun, destination.width - first);
            const uint8_t* sourceRun = sourceRow + first * sourceColumn;
            uint8_t* pixelRun = destinationRow + first * destinationColumn;
            BaseRun<T, N>(settings.baseCode, lanes, run, sourceRun, sourceColumn, source.sampleStep,
                          SourceDepth);
            for (size_t c = 0; c < count; ++c) {
                const RowChannel& g = *channels[c].channel;
                // Comes before the test for a colour, because a filter that colours nothing may
                // still add to the ink sum that limits later ones.
                LevelRun<SourceDepth>(g, settings, lanes, run, sourceRun, sourceColumn);
                const MethodOf& m = channels[c].method;
                if (!m.colours)
                    continue;
                // The cast holds because Prepare lets through only methods whose sample width is
                // that of the working format.
                const T* table = static_cast<const T*>(g.table);
                if (m.kind == Kind::Lab) {
                    if constexpr (N == 3)
                        ColourKind<Wide, T, N, Kind::Lab>(m.method, false, lanes, run, table,
                                                          channels[c].compact, g.opacity, g.lightness);
                } else if (m.kind == Kind::CMYK) {
                    if constexpr (N == 4)
                        ColourKind<Wide, T, N, Kind::CMYK>(m.method, production, lanes, run, table,
                                                           channels[c].compact, g.opacity, g.lightness);
                } else {
                    if constexpr (N == 3)
                        ColourKind<Wide, T, N, Kind::RGB>(m.method, production, lanes, run, table,
                                                          channels[c].compact, g.opacity, g.lightness);
                }
            }
            FinishRun<T, N>(settings.finishCode, settings, plan.pigmentWeight, lanes, run);
            if (packed) {
                // Interleaved pixels side by side: offsets known here, no steps to multiply.
                for (int i = 0; i < run; ++i)
                    for (int k = 0; k < N; ++k) {
                        // Stored through memcpy, as a 16-bit destination sample may lie at an odd
                        // address.
                        const T v = lanes.out[k][i];
                        std::memcpy(pixelRun + (static_cast<std::ptrdiff_t>(i) * N + k) * sizeof(T), &v,
                                    sizeof v);
                    }
            } else {
                for (int i = 0; i < run; ++i) {
                    const Pixel<T> pixel{pixelRun + i * destinationColumn, step};
                    for (int k = 0; k < N; ++k)
                        pixel.Set(k, lanes.out[k][i]);
                }
            }
        }
    }
}

template <bool Wide, int SourceDepth>
TVRK_ROWS_INLINE void RunRowsOf(const RowSettings& settings, const Plan& plan, const Prepared* channels,
                                size_t count, const NImageDesc& source, const NImageDesc& destination)
{
    // Turns the plan's format into template arguments once a call, so that the loops are compiled
    // for a fixed sample type and count.
    if (plan.bytes == 1 && plan.n == 3)
        RunRows<Wide, SourceDepth, uint8_t, 3>(settings, plan, channels, count, source, destination);
    else if (plan.bytes == 1)
        RunRows<Wide, SourceDepth, uint8_t, 4>(settings, plan, channels, count, source, destination);
    else if (plan.n == 3)
        RunRows<Wide, SourceDepth, uint16_t, 3>(settings, plan, channels, count, source, destination);
    else
        RunRows<Wide, SourceDepth, uint16_t, 4>(settings, plan, channels, count, source, destination);
}

template <bool Wide>
TVRK_ROWS_INLINE void RunAll(const RowSettings& settings, const Plan& plan, const Prepared* channels,
                             size_t count, const NImageDesc& source, const NImageDesc& destination)
{
    // Prepare has refused every depth other than 8 and 16, so the second branch means 16.
    if (source.depth == 8)
        RunRowsOf<Wide, 8>(settings, plan, channels, count, source, destination);
    else
        RunRowsOf<Wide, 16>(settings, plan, channels, count, source, destination);
}

void RunPlain(const RowSettings& settings, const Plan& plan, const Prepared* channels, size_t count,
              const NImageDesc& source, const NImageDesc& destination)
{
    RunAll<false>(settings, plan, channels, count, source, destination);
}

#if defined(__x86_64__)
// To be run only on a processor with AVX2. MixRowsOn goes by the path it is given and does not ask
// the processor itself.
__attribute__((target("avx2"))) void RunAvx2(const RowSettings& settings, const Plan& plan,
                                             const Prepared* channels, size_t count, const NImageDesc& source,
                                             const NImageDesc& destination)
{
    RunAll<true>(settings, plan, channels, count, source, destination);
}
#endif

// The bytes an image's samples can reach, as [first, last).
void Extent(const NImageDesc& image, int32_t samples, int32_t bytes, const uint8_t*& first,
            const uint8_t*& last)
{
    const auto* data = static_cast<const uint8_t*>(image.data);
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = 0;
    // Negative steps widen the extent downward and positive ones upward. Ten rows of step -600
    // move the low end by -5400 and leave the high end alone. A count of 0 adds nothing.
    const auto reach = [&](std::ptrdiff_t step, int32_t count) {
        const std::ptrdiff_t span = step * std::max(count - 1, 0);
        (span < 0 ? low : high) += span;
    };
    reach(image.rowStep, image.height);
    reach(image.columnStep, image.width);
    reach(image.sampleStep, samples);
    first = data + low;
    // The furthest sample starts at data + high, so its own width is added to get one past its
    // last byte.
    last = data + high + bytes;
}

// Works out whether the call has a row form and what it runs.
bool Prepare(const RowSettings& settings, const RowChannel* channels, size_t count, const NImageDesc& source,
             const NImageDesc& destination, Plan& plan, Prepared* prepared)
{
    if (source.depth != 8 && source.depth != 16)
        return false;
    // BaseOf also writes the plan here, so the checks below can already go by its format.
    if (settings.productionMode == 2 || !BaseOf(settings.baseCode, plan))
        return false;
    int finishBytes = 0;
    int finishN = 0;
    if (!FinishOf(settings.finishCode, finishBytes, finishN))
        return false;
    if (finishBytes != 0 && (finishBytes != plan.bytes || finishN != plan.n))
        return false;
    const uint32_t full = plan.bytes == 1 ? 255u : 65535u;
    for (size_t c = 0; c < count; ++c) {
        const RowChannel& g = channels[c];
        // The switches in LevelRun pass over codes they do not know, so those are turned down here
        // rather than ignored.
        if (g.readCode < 0 || g.readCode > 5 || g.inkCode < 0 || g.inkCode > 11)
            return false;
        MethodOf m = MethodOfCode(g.methodCode);
        // Without a table there is nothing to look up. IsIdleMethod still sees a colouring code in
        // such a filter, so the next test turns the whole call down.
        if (m.colours && g.table == nullptr)
            m = MethodOf{};
        if (!m.colours && !IsIdleMethod(g.methodCode))
            return false;
        if (m.colours) {
            // The filters write straight into the working samples, so a filter for another sample
            // width or count cannot join in.
            if (m.bytes != plan.bytes || m.n != plan.n)
                return false;
            // Every level up to full is read, also the one the per-pixel mixer skips.
            const size_t stride = m.kind == Kind::CMYK ? 4 : 3;
            // Levels run up to fullValue and the gathers may also read the entry of full itself. A
            // 16-bit CMYK table therefore needs 65536 * 4 * 2 = 524288 bytes, and an 8-bit RGB one
            // 768.
            if (g.fullValue > full ||
                g.tableBytes < (size_t{full} + 1) * stride * static_cast<size_t>(m.bytes))
                return false;
        }
        // The compact form only where it holds the same levels and samples.
        const CompactColorTable* compact = g.compact;
        // A compact table that does not fit is only dropped, as the full table has just been found
        // large enough to take its place.
        if (compact != nullptr &&
            (!m.colours || m.bytes != 2 || compact->Empty() || compact->Levels() != size_t{full} + 1 ||
             compact->Stride() != (m.kind == Kind::CMYK ? 4 : 3)))
            compact = nullptr;
        // The shuffles are left empty here; MixRowsOn fills them in when the wider way is used.
        prepared[c] = {&g, m, compact, {}};
    }
    // Source and destination apart: the per-pixel mixer reads each pixel's inks after
    // writing its base.
    const uint8_t* sourceFirst;
    const uint8_t* sourceLast;
    const uint8_t* destinationFirst;
    const uint8_t* destinationLast;
    Extent(source, source.channels, source.depth / 8, sourceFirst, sourceLast);
    Extent(destination, plan.n, plan.bytes, destinationFirst, destinationLast);
    // Must follow BaseOf, which resets the plan. RunRows measures from this address how many
    // groups fit in a row.
    plan.sourceEnd = sourceLast;
    // Extents that merely touch count as apart, since the ends are exclusive. Images that
    // interleave within one block of memory are refused even if they share no sample.
    return sourceLast <= destinationFirst || destinationLast <= sourceFirst;
}

// The 8-bit RGB calls the byte rows cover, where the processor has them.
bool MixBytesWhereTheyFit(const RowSettings& settings, const Plan& plan, const Prepared* prepared,
                          size_t count, const NImageDesc& source, const NImageDesc& destination)
{
    if (plan.bytes != 1 || plan.n != 3 || source.depth != 8 || !HasByteRows())
        return false;
    std::vector<ByteRowChannel> channels(count);
    for (size_t c = 0; c < count; ++c) {
        const MethodOf& m = prepared[c].method;
        channels[c].channel = prepared[c].channel;
        // A filter that colours nothing keeps the default method of its entry and still goes along
        // for its ink step.
        if (!m.colours)
            continue;
        // Lab filters have three samples as well and so pass the format test above; the kind has
        // to be checked by itself.
        if (m.kind != Kind::RGB || m.bytes != 1)
            return false;
        switch (m.method) {
        case Method::Multiply:
            channels[c].method = ByteMethod::Multiply;
            break;
        case Method::Add:
            channels[c].method = ByteMethod::Add;
            break;
        case Method::Corrosion:
            channels[c].method = ByteMethod::Corrosion;
            break;
        default:
            return false;
        }
    }
    // A false result here, as from the tests above, makes MixRowsOn go on with the AVX2 rows.
    return MixByteRows(settings, channels.data(), count, source, destination);
}

} // namespace

namespace {

bool MixRowsOn(tvrk::base::CpuPath path, const RowSettings& settings, const RowChannel* channels,
               size_t count, const NImageDesc& source, const NImageDesc& destination)
{
    // An empty image gives false, the same answer as a call without a row form.
    if (destination.width <= 0 || destination.height <= 0)
        return false;
    Plan plan;
    // Up to this many filters are prepared without a heap allocation.
    constexpr size_t kOnStack = 32;
    Prepared onStack[kOnStack];
    std::unique_ptr<Prepared[]> onHeap;
    Prepared* prepared = onStack;
    if (count > kOnStack) {
        onHeap.reset(new Prepared[count]);
        prepared = onHeap.get();
    }
    if (!Prepare(settings, channels, count, source, destination, plan, prepared))
        return false;
    // Samples on the host's scale: the levels are brought over as they are read, so
    // only a base of its own (no source samples) and a 16-bit source.
    if (settings.sourceOnHostScale && (source.depth != 16 || !ConstantBase(settings.baseCode)))
        return false;
#if defined(__x86_64__)
    if (path != tvrk::base::CpuPath::Scalar) {
        // Tried first because the byte rows cover only some calls; whatever they decline falls
        // through to the AVX2 code below.
        if (path == tvrk::base::CpuPath::Avx512Vbmi &&
            MixBytesWhereTheyFit(settings, plan, prepared, count, source, destination))
            return true;
        // Has to come before InRegistersOf, which takes the reach of a group from the number of
        // loads worked out here.
        for (size_t c = 0; c < count; ++c)
            prepared[c].read = GroupReadOf(source.columnStep, prepared[c].channel->sourceOffset);
        plan.inRegisters = InRegistersOf(settings, plan, prepared, count, source, plan.groupReach);
        RunAvx2(settings, plan, prepared, count, source, destination);
        return true;
    }
#endif
    RunPlain(settings, plan, prepared, count, source, destination);
    return true;
}

template <tvrk::base::CpuPath Path>
bool MixRowsAlong(const RowSettings& settings, const RowChannel* channels, size_t count,
                  const NImageDesc& source, const NImageDesc& destination)
{
    // Binds the path while compiling, so that each path has a function of the one signature that
    // RowsFn expects.
    return MixRowsOn(Path, settings, channels, count, source, destination);
}

} // namespace

std::vector<RowPath> RowPaths()
{
    using tvrk::base::CpuPath;
    return tvrk::base::CpuPathsOf<RowsFn>({
        {CpuPath::Scalar, MixRowsAlong<CpuPath::Scalar>},
#ifdef __x86_64__
        {CpuPath::Avx2, MixRowsAlong<CpuPath::Avx2>},
        {CpuPath::Avx512Vbmi, MixRowsAlong<CpuPath::Avx512Vbmi>},
#endif
    });
}

bool MixRows(const RowSettings& settings, const RowChannel* channels, size_t count, const NImageDesc& source,
             const NImageDesc& destination)
{
    // Chosen on the first call and kept for the life of the program, so later calls cost one jump
    // through a pointer.
    static const RowsFn fastest = tvrk::base::FastestCpuPath(RowPaths());
    return fastest(settings, channels, count, source, destination);
}

// Runs the call on a named path instead of the fastest one. False can mean that the path is not in
// the list or that the call has no row form, and the caller cannot tell which.
bool MixRowsBy(tvrk::base::CpuPath path, const RowSettings& settings, const RowChannel* channels,
               size_t count, const NImageDesc& source, const NImageDesc& destination)
{
    static const std::vector<RowPath> paths = RowPaths();
    for (const RowPath& p : paths)
        if (p.path == path)
            return p.run(settings, channels, count, source, destination);
    return false;
}

} // namespace colorationmix
