#pragma once
// The hue-model evaluations the HSB and HSL kernels share: a pixel's hue,
// saturation and a third value (HSB brightness or HSL lightness) each weight
// the ink through a table; the full evaluation stretches the product by the
// pixel's darkness against the item's contrast and maps it through the levels
// table. Grey pixels (components within 1 of each other) carry no usable hue
// and leave the value as it is.

#include "framework/separation/SeparationPixels.h"
#include "platform/base/CpuPaths.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct SepHueParams
{
    int32_t sourceKind;      // 0 full, 1 plain
    int32_t amount;          // intensity x 255 / 100, rounded
    int32_t mode;            // 0 add, 1 mask, 2 select
    uint8_t hue[256];        // 255 - pct255(clamp(h, 0, 100))
    uint8_t saturation[256]; // 255 - pct255(clamp(s, 0, 100))
    uint8_t third[256];      // brightness or light table, the same form
    uint8_t levels[256];     // levels[255 - i] = level sample i
    double contrast;         // owner's contrast, 255 without owner
    bool plainInk;
};
static_assert(sizeof(SepHueParams) == 1056);

// The largest of |R - G|, |G - B|, |B - R| below 2.
inline bool IsGreyPixel(int32_t r, int32_t g, int32_t b)
{
    const auto far = [](int32_t x, int32_t y) { return x - y >= 2 || y - x >= 2; };
    return !far(r, g) && !far(g, b) && !far(b, r);
}

// Full evaluation: F = 255, or min(((255 - L) x 255 + half) / range, 255);
// x = scale255(scale255(F, scale255(third[t], hue[h])), saturation[s]); the ink
// is level sample x through the amount.
int32_t HueEvaluateFull(const SepHueParams& p, int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                        int32_t t, int32_t l, int32_t value, int32_t mask, int32_t range, int32_t half,
                        int32_t amount, int32_t sign, int32_t step);
// Plain evaluation: the weight product itself through the amount.
int32_t HueEvaluatePlain(const SepHueParams& p, int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                         int32_t t, int32_t value, int32_t mask, int32_t amount, int32_t sign);
// The HSL saturation of R, G, B: 0 for grey, else d x 255 / (max + min) up to
// a sum of 255, d x 255 / (510 - max - min) above.
int32_t HslSaturation(int32_t r, int32_t g, int32_t b);

// What a hue kernel's tile derives from its parameters alone, made once so that a
// pixel costs two table reads (three for HSB's full evaluation) and byte arithmetic,
// with no division: the weight of every (third, hue) pair, for HSL's full evaluation
// with the darkness stretch of its lightness folded in (the third plane is the
// lightness); the darkness stretch of every lightness for HSB's full evaluation; and
// the ink of every (weight, saturation) pair through the levels and the amount,
// clamped at 255 (any more moves a channel value no further). Mode 0 stretches by
// the item's contrast range, modes 1 and 2 by the plain range (255, half 0). The
// results are those of HueEvaluateFull and HueEvaluatePlain in the tile walk of
// FilterTilePlanes.
struct SepHueTables
{
    SepHueTables(const SepHueParams& p, bool thirdIsLightness);
    // True when the tables were made from these parameters.
    bool Serves(const SepHueParams& p) const;

    SepHueParams made;
    bool thirdIsLightness;
    int32_t kind;      // source kind: 0 full, 1 plain; anything else leaves tiles alone
    int32_t mode;      // after the swap of a negative amount
    int32_t sign;      // of the amount, for mode 0
    int32_t amount;    // |amount|
    bool stepped;      // plain ink in the full evaluation: only 255 and 0 survive
    uint8_t selectAdd; // mode 2: k = clamp(r + amount - 255, 0, 255) as two saturating steps
    uint8_t selectSub; //   k = (r +sat selectAdd) -sat selectSub
    bool stretchApart; // the weight is still to be stretched by stretch[lightness]
    // Each table has 4 bytes more, so a 32-bit read at its last entry stays inside.
    alignas(64) uint8_t stretch[256 + 4];
    alignas(64) uint8_t weight[256 * 256 + 4]; // [third][hue]
    alignas(64) uint8_t ink[256 * 256 + 4];    // [weight][saturation]

    bool Runs() const { return (kind == 0 || kind == 1) && mode >= 0 && mode <= 2; }
};

// A kernel's tables, remade when its parameters change. Bands of one tile run at once,
// so the tables are swapped under a lock and every caller keeps the ones it was given.
// A copy starts without tables.
class SepHueTableCache
{
public:
    SepHueTableCache() = default;
    SepHueTableCache(const SepHueTableCache&) {}
    SepHueTableCache& operator=(const SepHueTableCache&) { return *this; }

    std::shared_ptr<const SepHueTables> For(const SepHueParams& p, bool thirdIsLightness) const;

private:
    mutable std::mutex m_mutex;
    mutable std::shared_ptr<const SepHueTables> m_tables;
};

// One row of a hue tile: the planes a pixel is read from (R, G, B, hue, saturation,
// third, lightness), its mask (null: 255 everywhere) and the channel written, each
// with its own column step. The vector ways also keep each pixel's ink in inks (null:
// nowhere; count bytes), and, given inksAbove (the inks of the row one rowStep up, whose
// planes they compare), take sixteen pixels with the same hue, saturation, third and
// lightness as those above from there.
struct SepHueRow
{
    const uint8_t* r;
    const uint8_t* g;
    const uint8_t* b;
    const uint8_t* h;
    const uint8_t* s;
    const uint8_t* t;
    const uint8_t* l;
    const uint8_t* mask;
    uint8_t* d;
    ptrdiff_t step;
    ptrdiff_t maskStep;
    ptrdiff_t dStep;
    int32_t count;
    uint8_t* inks;
    const uint8_t* inksAbove;
    ptrdiff_t rowStep;
};
using SepHueRowFn = void (*)(const SepHueTables& tables, const SepHueRow& row);

// The rows in plain C++, any steps.
void SepHueRowScalar(const SepHueTables& tables, const SepHueRow& row);
// The paths this process runs rows by: the scalar one first, then SSE4.1 and AVX2 where
// they run. Every path gives the same bytes; the vector ones take rows whose steps are
// all 1 and hand any other row to the scalar one.
using SepHueRowPath = tvrk::base::CpuPathOf<SepHueRowFn>;
std::vector<SepHueRowPath> SepHueRowPaths();
// The fastest of them, chosen once.
SepHueRowFn SepHueFastestRows();

// The hue kernels' tile operation over their tables: the third plane is 9 (HSL
// lightness) for tables of a lightness model, else 8 (HSB brightness). Source kind and mode outside the
// tables' range, a missing record or area, or a source without planes 0-9 leave the tile as it is. Returns 0.
// rows picks the way to run rows (null: the fastest).
int16_t FilterHueTile(const SepHueTables& tables, const TImageRect* source, const TImageRect* destination,
                      const VRect* sourceArea, const VRect* destinationArea, SepHueRowFn rows = nullptr);
