// The hue rows sixteen pixels at a time with SSE4.1 and AVX2. The build targets
// the plain x86-64 instruction set, so each way is compiled for its own
// instructions and picked at run time from what the processor reports. Both do the
// byte arithmetic of SepHueRowScalar with saturating byte steps and 16-bit
// products; they differ in the table reads: SSE4.1 reads the tables one pixel at a
// time, AVX2 gathers eight at once.

#include "framework/separation/SepHueModel.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define TVRK_HUE_VECTORS 1
#endif

namespace {

#ifdef TVRK_HUE_VECTORS

#define TVRK_SSE41 __attribute__((target("sse4.1"), always_inline)) inline
#define TVRK_AVX2 __attribute__((target("avx2"), always_inline)) inline

// (x y + 255) >> 8 of sixteen byte pairs.
TVRK_SSE41 __m128i Scale255x16(__m128i x, __m128i y)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i round = _mm_set1_epi16(255);
    const __m128i low = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(y, zero)), round), 8);
    const __m128i high = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(y, zero)), round), 8);
    return _mm_packus_epi16(low, high);
}

TVRK_SSE41 __m128i Not(__m128i x)
{
    return _mm_xor_si128(x, _mm_set1_epi8(-1));
}

// 255 where a pixel's R, G and B lie 2 or more apart somewhere, 0 for grey.
TVRK_SSE41 __m128i Coloured(__m128i r, __m128i g, __m128i b)
{
    const auto apart = [](__m128i x, __m128i y) {
        const __m128i distance = _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x));
        return _mm_subs_epu8(distance, _mm_set1_epi8(1));
    };
    const __m128i far = _mm_or_si128(_mm_or_si128(apart(r, g), apart(g, b)), apart(b, r));
    return Not(_mm_cmpeq_epi8(far, _mm_setzero_si128()));
}

// The new channel values of sixteen pixels from their inks k.
TVRK_SSE41 __m128i Finish(const SepHueTables& tables, __m128i coloured, __m128i k, __m128i d, __m128i m)
{
    const __m128i all = _mm_set1_epi8(-1);
    if (tables.mode == 0) {
        __m128i v = tables.sign > 0 ? _mm_subs_epu8(d, k) : _mm_adds_epu8(d, k);
        if (tables.stepped)
            v = _mm_cmpeq_epi8(v, all);
        const __m128i out = Not(Scale255x16(Not(v), m));
        return _mm_blendv_epi8(d, out, coloured);
    }
    __m128i v = Not(k);
    if (tables.stepped)
        v = _mm_cmpeq_epi8(v, all);
    const __m128i r = _mm_blendv_epi8(all, Not(Scale255x16(Not(v), m)), coloured);
    const __m128i q = tables.mode == 1
                          ? Not(r)
                          : _mm_subs_epu8(_mm_adds_epu8(r, _mm_set1_epi8(char(tables.selectAdd))),
                                          _mm_set1_epi8(char(tables.selectSub)));
    return Not(Scale255x16(Not(d), q));
}

TVRK_SSE41 __m128i Load(const uint8_t* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// Pixels x to x + 15 of a row written from their inks.
TVRK_SSE41 void Put16(const SepHueTables& tables, const SepHueRow& row, int32_t x, __m128i inks)
{
    const __m128i coloured = Coloured(Load(row.r + x), Load(row.g + x), Load(row.b + x));
    const __m128i m = row.mask ? Load(row.mask + x) : _mm_set1_epi8(-1);
    const __m128i out = Finish(tables, coloured, inks, Load(row.d + x), m);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row.d + x), out);
}

// One pixel's ink through the tables.
inline uint8_t InkAt(const SepHueTables& tables, const SepHueRow& row, int32_t x)
{
    int32_t w = tables.weight[(row.t[x] << 8) | row.h[x]];
    if (tables.stretchApart)
        w = (tables.stretch[row.l[x]] * w + 255) >> 8;
    return tables.ink[(w << 8) | row.s[x]];
}

// 255 in every byte when the sixteen bytes are all the first one's.
TVRK_SSE41 __m128i Alike(__m128i v)
{
    return _mm_cmpeq_epi8(v, _mm_shuffle_epi8(v, _mm_setzero_si128()));
}

// The inks of pixels x to x + 15 without a table read per pixel where they are known:
// sixteen pixels whose hue, saturation, third and lightness planes (the lightness only
// where the weight is stretched by it) hold one value have one ink, and sixteen like
// the sixteen above them have theirs. False: no such luck.
TVRK_SSE41 bool KnownInks(const SepHueTables& tables, const SepHueRow& row, int32_t x, __m128i& inks)
{
    const __m128i t = Load(row.t + x), h = Load(row.h + x), s = Load(row.s + x);
    const __m128i l = tables.stretchApart ? Load(row.l + x) : _mm_setzero_si128();
    const __m128i one = _mm_and_si128(_mm_and_si128(Alike(t), Alike(h)), _mm_and_si128(Alike(s), Alike(l)));
    if (_mm_movemask_epi8(one) == 0xFFFF) {
        inks = _mm_set1_epi8(static_cast<char>(InkAt(tables, row, x)));
        return true;
    }
    if (!row.inksAbove)
        return false;
    const ptrdiff_t up = x - row.rowStep;
    const __m128i above = _mm_and_si128(
        _mm_and_si128(_mm_cmpeq_epi8(t, Load(row.t + up)), _mm_cmpeq_epi8(h, Load(row.h + up))),
        _mm_and_si128(_mm_cmpeq_epi8(s, Load(row.s + up)),
                      tables.stretchApart ? _mm_cmpeq_epi8(l, Load(row.l + up)) : _mm_set1_epi8(-1)));
    if (_mm_movemask_epi8(above) != 0xFFFF)
        return false;
    inks = Load(row.inksAbove + x);
    return true;
}

TVRK_SSE41 void KeepInks(const SepHueRow& row, int32_t x, __m128i inks)
{
    if (row.inks)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row.inks + x), inks);
}

// The row's rest after its last full 16 pixels.
void RestOfRow(const SepHueTables& tables, const SepHueRow& row, int32_t done)
{
    SepHueRow rest = row;
    for (const uint8_t** p : {&rest.r, &rest.g, &rest.b, &rest.h, &rest.s, &rest.t, &rest.l})
        *p += done;
    if (rest.mask)
        rest.mask += done;
    rest.d += done;
    rest.count = row.count - done;
    SepHueRowScalar(tables, rest);
}

// True when the row is no work for the vector rows: tables that leave tiles alone, or
// column steps other than 1, which the plain rows take.
bool LeftToPlainRows(const SepHueTables& tables, const SepHueRow& row)
{
    if (!tables.Runs())
        return true;
    if (row.step == 1 && row.dStep == 1 && (!row.mask || row.maskStep == 1))
        return false;
    SepHueRowScalar(tables, row);
    return true;
}

__attribute__((target("sse4.1"))) void Sse41Rows(const SepHueTables& tables, const SepHueRow& row)
{
    if (LeftToPlainRows(tables, row))
        return;
    int32_t x = 0;
    for (; x + 16 <= row.count; x += 16) {
        __m128i inks;
        if (!KnownInks(tables, row, x, inks)) {
            alignas(16) uint8_t each[16];
            for (int32_t i = 0; i < 16; ++i)
                each[i] = InkAt(tables, row, x + i);
            inks = Load(each);
        }
        KeepInks(row, x, inks);
        Put16(tables, row, x, inks);
    }
    RestOfRow(tables, row, x);
}

// Eight bytes of a table at eight 32-bit indices (the tables hold 4 bytes more).
TVRK_AVX2 __m256i Gather(const uint8_t* table, __m256i at)
{
    return _mm256_and_si256(_mm256_i32gather_epi32(reinterpret_cast<const int*>(table), at, 1),
                            _mm256_set1_epi32(0xFF));
}

// The inks of the 8 pixels in the low half of t, h, s and l.
TVRK_AVX2 __m256i InksOf8(const SepHueTables& tables, __m128i t, __m128i h, __m128i s, __m128i l)
{
    __m256i w = Gather(tables.weight, _mm256_or_si256(_mm256_slli_epi32(_mm256_cvtepu8_epi32(t), 8),
                                                      _mm256_cvtepu8_epi32(h)));
    if (tables.stretchApart) {
        const __m256i f = Gather(tables.stretch, _mm256_cvtepu8_epi32(l));
        w = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(f, w), _mm256_set1_epi32(255)), 8);
    }
    return Gather(tables.ink, _mm256_or_si256(_mm256_slli_epi32(w, 8), _mm256_cvtepu8_epi32(s)));
}

__attribute__((target("avx2"))) void Avx2Rows(const SepHueTables& tables, const SepHueRow& row)
{
    if (LeftToPlainRows(tables, row))
        return;
    int32_t x = 0;
    for (; x + 16 <= row.count; x += 16) {
        __m128i inks;
        if (!KnownInks(tables, row, x, inks)) {
            const __m128i t = Load(row.t + x), h = Load(row.h + x), s = Load(row.s + x), l = Load(row.l + x);
            const __m256i low = InksOf8(tables, t, h, s, l);
            const __m256i high = InksOf8(tables, _mm_srli_si128(t, 8), _mm_srli_si128(h, 8),
                                         _mm_srli_si128(s, 8), _mm_srli_si128(l, 8));
            // Words in the order low 0-3, high 0-3, low 4-7, high 4-7; put them in order.
            const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi32(low, high), 0xD8);
            inks = _mm_packus_epi16(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
        }
        KeepInks(row, x, inks);
        Put16(tables, row, x, inks);
    }
    RestOfRow(tables, row, x);
}

#endif

} // namespace

std::vector<SepHueRowPath> SepHueRowPaths()
{
    using tvrk::base::CpuPath;
    return tvrk::base::CpuPathsOf<SepHueRowFn>({
        {CpuPath::Scalar, SepHueRowScalar},
#ifdef TVRK_HUE_VECTORS
        {CpuPath::Sse41, Sse41Rows},
        {CpuPath::Avx2, Avx2Rows},
#endif
    });
}

SepHueRowFn SepHueFastestRows()
{
    static const SepHueRowFn fastest = tvrk::base::FastestCpuPath(SepHueRowPaths());
    return fastest;
}
