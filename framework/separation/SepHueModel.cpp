/*
 * Computes a hue-weighted ink in two ways: pixel by pixel in the two HueEvaluate functions, and
 * through byte tables that hold the same products ready-made. SepHueTableCache hands out tables
 * that fit the parameters, FilterHueTile turns the tile's areas into row pointers, and a row
 * function rewrites the destination channel in place, one row per call. Each rounding step of the
 * direct evaluation has its twin in the tables and rows, so a change to one must be carried into
 * the others.
 */
#include "framework/separation/SepHueModel.h"

#include "framework/separation/SeparationPixels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

int32_t HueEvaluateFull(const SepHueParams& p, int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                        int32_t t, int32_t l, int32_t value, int32_t mask, int32_t range, int32_t half,
                        int32_t amount, int32_t sign, int32_t step)
{
    if (IsGreyPixel(r, g, b))
        return value;
    // Range 0 must not reach the division. With range 127 and half 63, l = 155 gives (100 x 255 +
    // 63) / 127 = 201, while l = 55 gives 402 and is capped at 255.
    const int32_t f = range == 0 ? 255 : std::min(((255 - l) * 255 + half) / range, 255);
    const int32_t x = Scale255(Scale255(f, Scale255(p.third[t], p.hue[h])), p.saturation[s]);
    // levels is stored reversed, so index 255 - x reads level sample x. A sample of 255 gives no
    // ink; an amount above 255 can push the ink past 255, which ApplyInk clamps.
    const int32_t ink = Scale255(255 - p.levels[255 - x], amount);
    return ApplyInk(value, ink, mask, sign, step);
}

int32_t HueEvaluatePlain(const SepHueParams& p, int32_t r, int32_t g, int32_t b, int32_t h, int32_t s,
                         int32_t t, int32_t value, int32_t mask, int32_t amount, int32_t sign)
{
    if (IsGreyPixel(r, g, b))
        return value;
    const int32_t x = Scale255(Scale255(p.third[t], p.hue[h]), p.saturation[s]);
    return ApplyInk(value, Scale255(x, amount), mask, sign, 1);
}

int32_t HslSaturation(int32_t r, int32_t g, int32_t b)
{
    const int32_t mx = std::max({r, g, b});
    const int32_t mn = std::min({r, g, b});
    if (mx == mn)
        return 0;
    const int32_t sum = mx + mn;
    // Neither divisor can be 0 here, because unequal components keep the sum between 1 and 509.
    // Max 200 and min 100 give 100 x 255 / 210 = 121.
    return (mx - mn) * 255 / (sum <= 255 ? sum : 510 - sum);
}

SepHueTables::SepHueTables(const SepHueParams& p, bool lightness) : made(p), thirdIsLightness(lightness)
{
    const SepTileValues t = MakeTileValues(p.amount, p.mode, p.contrast, p.plainInk);
    kind = p.sourceKind;
    mode = t.mode;
    sign = t.sign;
    amount = t.amount;
    const bool full = kind == 0;
    // The plain evaluation passes step 1 to ApplyInk, so plain ink has no effect on it here
    // either.
    stepped = full && t.step > 1;
    // At most one of the two steps is non-zero. Amount 100 gives add 0 and subtract 155, so r =
    // 200 becomes 45, the same as 200 + 100 - 255; amount 300 gives add 45 and subtract 0. The cap
    // at 510 keeps the add within a byte.
    const int32_t selected = std::min(t.amount, 510);
    selectAdd = static_cast<uint8_t>(std::max(selected - 255, 0));
    selectSub = static_cast<uint8_t>(std::max(255 - selected, 0));
    // Modes 1 and 2 stretch by the plain range, which stretches nothing.
    const int32_t range = mode == 0 ? t.range : 255;
    const int32_t half = mode == 0 ? t.half : 0;
    for (int32_t i = 0; i < 256; ++i)
        stretch[i] = static_cast<uint8_t>(
            !full ? 255 : (range == 0 ? 255 : std::min(((255 - i) * 255 + half) / range, 255)));
    // The stretch depends on lightness. Where the third value is the lightness, it can be folded
    // into weight; otherwise it would need a third table index, so it stays a separate read.
    stretchApart = full && !lightness;
    for (int32_t third = 0; third < 256; ++third)
        for (int32_t h = 0; h < 256; ++h) {
            // Scale255 rounds at every step, so the order third by hue, then stretch, then
            // saturation must stay that of HueEvaluateFull for the bytes to agree.
            int32_t w = Scale255(p.third[third], p.hue[h]);
            if (full && lightness)
                w = Scale255(stretch[third], w);
            weight[third * 256 + h] = static_cast<uint8_t>(w);
        }
    for (int32_t w = 0; w < 256; ++w)
        for (int32_t s = 0; s < 256; ++s) {
            const int32_t x = Scale255(w, p.saturation[s]);
            const int32_t k = full ? Scale255(255 - p.levels[255 - x], amount) : Scale255(x, amount);
            // With amount 510, a plain x of 200 gives 399, which would wrap in a byte without the
            // clamp.
            ink[w * 256 + s] = static_cast<uint8_t>(std::min(k, 255));
        }
    std::memset(stretch + 256, 0, 4);
    std::memset(weight + 256 * 256, 0, 4);
    std::memset(ink + 256 * 256, 0, 4);
}

bool SepHueTables::Serves(const SepHueParams& p) const
{
    // The contrast is compared by its bits, since a NaN is unequal to itself under == and would
    // have the tables remade on every call. thirdIsLightness is not compared here;
    // SepHueTableCache::For checks it.
    return p.sourceKind == made.sourceKind && p.amount == made.amount && p.mode == made.mode &&
           p.plainInk == made.plainInk && std::memcmp(&p.contrast, &made.contrast, sizeof p.contrast) == 0 &&
           std::memcmp(p.hue, made.hue, sizeof p.hue) == 0 &&
           std::memcmp(p.saturation, made.saturation, sizeof p.saturation) == 0 &&
           std::memcmp(p.third, made.third, sizeof p.third) == 0 &&
           std::memcmp(p.levels, made.levels, sizeof p.levels) == 0;
}

std::shared_ptr<const SepHueTables> SepHueTableCache::For(const SepHueParams& p, bool thirdIsLightness) const
{
    // The lock also covers the build, so bands arriving together with the same parameters wait for
    // one set of tables. Replacing m_tables does not free a set that a caller still holds.
    std::lock_guard<std::mutex> hold(m_mutex);
    if (!m_tables || m_tables->thirdIsLightness != thirdIsLightness || !m_tables->Serves(p))
        m_tables = std::make_shared<const SepHueTables>(p, thirdIsLightness);
    return m_tables;
}

namespace {

template <int32_t Mode, bool Apart> void ScalarRows(const SepHueTables& tables, const SepHueRow& row)
{
    const int32_t step = tables.stepped ? 255 : 1;
    for (int32_t x = 0; x < row.count; ++x) {
        const ptrdiff_t o = x * row.step;
        uint8_t& out = row.d[x * row.dStep];
        const int32_t d = out;
        const int32_t m = row.mask ? row.mask[x * row.maskStep] : 255;
        const bool grey = IsGreyPixel(row.r[o], row.g[o], row.b[o]);
        int32_t k = 0;
        if (!grey) {
            int32_t w = tables.weight[(row.t[o] << 8) | row.h[o]];
            if constexpr (Apart)
                w = Scale255(tables.stretch[row.l[o]], w);
            k = tables.ink[(w << 8) | row.s[o]];
        }
        // Leaving a grey pixel alone differs from giving it ink 0: ApplyInk would still turn it to
        // 255 under mask 0, and plain ink would drop 254 to 0.
        if constexpr (Mode == 0) {
            if (!grey)
                out = static_cast<uint8_t>(ApplyInk(d, k, m, tables.sign, step));
        } else {
            // Here the ink is laid on blank 255 and the result r scales the ink already in d. With
            // d = 55, k = 100, full mask and step 1, r is 155; mode 1 takes q = 100 and writes
            // 176, mode 2 at amount 255 takes q = 155 and writes 133. A grey pixel has r = 255, so
            // mode 1 clears it to 255.
            const int32_t r = grey ? 255 : ApplyInk(255, k, m, 1, step);
            const int32_t q = Mode == 1 ? 255 - r : std::clamp(r + tables.amount, 255, 510) - 255;
            out = static_cast<uint8_t>(255 - Scale255(255 - d, q));
        }
    }
}

} // namespace

void SepHueRowScalar(const SepHueTables& tables, const SepHueRow& row)
{
    using Rows = void (*)(const SepHueTables&, const SepHueRow&);
    static constexpr Rows kRows[3][2] = {{ScalarRows<0, false>, ScalarRows<0, true>},
                                         {ScalarRows<1, false>, ScalarRows<1, true>},
                                         {ScalarRows<2, false>, ScalarRows<2, true>}};
    // Runs has to come first, as it keeps mode inside the table's three rows.
    if (tables.Runs())
        kRows[tables.mode][tables.stretchApart ? 1 : 0](tables, row);
}

int16_t FilterHueTile(const SepHueTables& tables, const TImageRect* source, const TImageRect* destination,
                      const VRect* sourceArea, const VRect* destinationArea, SepHueRowFn rows)
{
    if (!source || !destination || !sourceArea || !destinationArea || !tables.Runs())
        return 0;
    // Every plane is required even when the weight needs no separate stretch, because the AVX2
    // rows load the lightness plane regardless.
    if (!HoldsPlanes(*source, 0, 9))
        return 0;
    if (!rows)
        rows = SepHueFastestRows();
    const uint8_t* first = source->Data + static_cast<ptrdiff_t>(sourceArea->top) * source->RowStep +
                           static_cast<ptrdiff_t>(sourceArea->left) * source->ColumnStep;
    const auto plane = [&](int32_t p) { return first + PlaneOffset(*source, p); };
    SepHueRow row{};
    row.r = plane(0);
    row.g = plane(1);
    row.b = plane(2);
    row.h = plane(6);
    row.s = plane(7);
    row.t = plane(tables.thirdIsLightness ? 9 : 8);
    row.l = plane(9);
    row.step = source->ColumnStep;
    row.d = destination->Data + static_cast<ptrdiff_t>(destinationArea->top) * destination->RowStep +
            static_cast<ptrdiff_t>(destinationArea->left) * destination->ColumnStep;
    row.dStep = destination->ColumnStep;
    ptrdiff_t maskRowStep = 0;
    if (source->Mask != nullptr && source->Mask->data != nullptr) {
        row.maskStep = source->Mask->colBytes;
        maskRowStep = source->Mask->rowBytes;
        row.mask = source->Mask->data + static_cast<ptrdiff_t>(sourceArea->top) * maskRowStep +
                   static_cast<ptrdiff_t>(sourceArea->left) * row.maskStep;
    }
    // The size comes from the destination area alone; the source area gives only its top left
    // corner, so it must be at least as large.
    row.count = AreaColumns(*destinationArea);
    row.rowStep = source->RowStep;
    // Rows the vector ways take whole keep their inks for the row below: designs repeat
    // down the page, and sixteen pixels like those above need no table reads.
    std::vector<uint8_t> inks;
    if (rows != SepHueRowScalar && row.step == 1 && row.dStep == 1 && (!row.mask || row.maskStep == 1))
        inks.resize(2 * static_cast<size_t>(row.count));
    const int32_t count = AreaRows(*destinationArea);
    for (int32_t y = 0; y < count; ++y) {
        if (!inks.empty()) {
            // The two halves of inks take turns: row 1 writes the second half and reads the first.
            // Row 0 gets no inksAbove, which also keeps the vector rows from reading planes above
            // the area.
            row.inks = inks.data() + (y % 2) * static_cast<size_t>(row.count);
            row.inksAbove = y > 0 ? inks.data() + ((y + 1) % 2) * static_cast<size_t>(row.count) : nullptr;
        }
        rows(tables, row);
        for (const uint8_t** p : {&row.r, &row.g, &row.b, &row.h, &row.s, &row.t, &row.l})
            *p += source->RowStep;
        row.d += destination->RowStep;
        if (row.mask)
            row.mask += maskRowStep;
    }
    return 0;
}
