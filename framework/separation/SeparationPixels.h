#pragma once
// The arithmetic and the tile walk the separation kernels share.
//
// Channel values are ink values: 255 is no ink, 0 full ink. The analysis image
// holds planes 0-2 R, G, B, 3-5 L*, a*, b*, 6 hue, 7 HSB saturation, 8 HSB
// brightness, 9 HSL lightness, and document channel c at plane c + 7. Plane p
// of a pixel lies (p - FirstChannel) plane steps after the pixel's first byte;
// a kernel reads only planes the source record holds (FirstChannel ..
// LastChannel) and leaves the tile alone otherwise.
//
// The mask of a source record (TImageRect::Mask) is addressed with its own row
// and column steps from the source area's top left; without one every mask
// byte is 255 (and so is a mask record without data).

#include "framework/filters/ImageRecords.h"
#include "libs/geometric/TImageRect.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

class CCurveBezier;
struct CurvePresetParameters;

// The 8-bit scaled product of two channel values, with an arithmetic shift.
inline int32_t Scale255(int32_t x, int32_t y)
{
    return (x * y + 255) >> 8;
}

// A percentage as 0..255: p x 255 / 100 in double, rounded half away from zero
// (-30 gives -77); percentages beyond +-kMaxIntensityPercent count as that.
inline constexpr int32_t kMaxIntensityPercent = 10000;
int32_t PercentToAmount(int32_t percent);

// Samples a curve at the 256 positions 0..255 (position on the vertical axis,
// value clamped to valueMax); positions the curve leaves out read 0. Also
// refreshes the curve's own table.
void SampleCurve(CCurveBezier& curve, int32_t positionMax, int32_t valueMax, int32_t samples[256]);
// Shapes a curve by a preset, samples it into its table and, when the curve is
// edited through its table (mode 1), rebuilds it from the table by tablePreset.
void ApplyCurvePreset(CCurveBezier& curve, int32_t preset, const CurvePresetParameters& parameters,
                      int32_t tablePreset);
// table[i] = round(clamp(samples[i], 0, 100) x 2.55), and the same subtracted
// from 255 when inverted.
void PercentTable(const int32_t samples[256], bool inverted, uint8_t table[256]);
// table[255 - i] = low byte of level sample i.
void ReversedLevelTable(const int32_t samples[256], uint8_t table[256]);

// What a tile derives once from a kernel's amount, mode and the owner item's
// contrast and plain-ink flag.
struct SepTileValues
{
    int32_t amount; // |amount|
    int32_t sign;   // -1 for a negative amount, else +1
    int32_t range;  // 255 - contrast, truncated
    int32_t half;   // range / 2, truncated
    int32_t step;   // 255 with plain ink, else 1
    int32_t mode;   // modes 1 and 2 swapped for a negative amount
};
// contrast is taken inside 0..255.
SepTileValues MakeTileValues(int32_t amount, int32_t mode, double contrast, bool plainInk);

// Levels index of a darkness x (0..255) through the contrast range: 255 -
// min((x x 255 + half) / range, 255); 0 when range is 0.
inline int32_t LevelIndex(int32_t x, int32_t range, int32_t half)
{
    if (range == 0)
        return 0;
    return 255 - std::min((x * 255 + half) / range, 255);
}

// The ink of every darkness 0..255 of one tile: scale255(255 -
// levels[LevelIndex(x, range, half)], amount), what the full evaluations of the
// channel, black and white kernels compute per pixel, once for the item's range
// (mode 0) and once for range 255, half 0 (modes 1 and 2).
struct SepTileInks
{
    int32_t item[256];
    int32_t plain255[256];

    SepTileInks(const uint8_t levels[256], const SepTileValues& t);
    // The table of the range and half an evaluation is called with.
    const int32_t* For(int32_t range, int32_t half) const
    {
        return range == 255 && half == 0 ? plain255 : item;
    }
};

// The output stage of the full evaluations: the ink moves value by sign, is
// clamped, stepped (plain ink keeps only 255 and 0) and masked.
inline int32_t ApplyInk(int32_t value, int32_t ink, int32_t mask, int32_t sign, int32_t step)
{
    int32_t v = std::clamp(value - sign * ink, 0, 255);
    if (step > 1)
        v -= v % step;
    return 255 - Scale255(255 - v, mask);
}

// True when the record holds every plane first..last.
inline bool HoldsPlanes(const TImageRect& image, int32_t first, int32_t last)
{
    return first >= image.FirstChannel && last <= image.LastChannel && first <= last;
}

// Byte offset of plane p from a pixel's first byte.
inline ptrdiff_t PlaneOffset(const TImageRect& image, int32_t plane)
{
    return static_cast<ptrdiff_t>(plane - image.FirstChannel) * image.PlaneStep;
}

// Calls op(source pixel, mask byte, destination byte) for every pixel of the
// destination area, rows outer, columns inner; the source pixel is the first
// byte of the pixel at the same place of the source area.
template <bool HasMask, class Op>
void WalkSeparationTileAs(const TImageRect& source, const TImageRect& destination, const VRect& sourceArea,
                          const VRect& destinationArea, Op op)
{
    const int32_t rows = AreaRows(destinationArea);
    const int32_t columns = AreaColumns(destinationArea);
    const ptrdiff_t sourceColumn = source.ColumnStep;
    const ptrdiff_t destinationColumn = destination.ColumnStep;
    const uint8_t* sourceRow = source.Data + static_cast<ptrdiff_t>(sourceArea.top) * source.RowStep +
                               static_cast<ptrdiff_t>(sourceArea.left) * sourceColumn;
    uint8_t* destinationRow = destination.Data +
                              static_cast<ptrdiff_t>(destinationArea.top) * destination.RowStep +
                              static_cast<ptrdiff_t>(destinationArea.left) * destinationColumn;
    const uint8_t* maskRow = nullptr;
    ptrdiff_t maskColumn = 0;
    ptrdiff_t maskRowStep = 0;
    if constexpr (HasMask) {
        maskColumn = source.Mask->colBytes;
        maskRowStep = source.Mask->rowBytes;
        maskRow = source.Mask->data + static_cast<ptrdiff_t>(sourceArea.top) * maskRowStep +
                  static_cast<ptrdiff_t>(sourceArea.left) * maskColumn;
    }
    for (int32_t y = 0; y < rows; ++y) {
        const uint8_t* s = sourceRow;
        uint8_t* d = destinationRow;
        const uint8_t* m = maskRow;
        for (int32_t x = 0; x < columns; ++x) {
            if constexpr (HasMask) {
                op(s, static_cast<int32_t>(*m), d);
                m += maskColumn;
            } else {
                op(s, 255, d);
            }
            s += sourceColumn;
            d += destinationColumn;
        }
        sourceRow += source.RowStep;
        destinationRow += destination.RowStep;
        if constexpr (HasMask)
            maskRow += maskRowStep;
    }
}

template <class Op>
void WalkSeparationTile(const TImageRect& source, const TImageRect& destination, const VRect& sourceArea,
                        const VRect& destinationArea, Op op)
{
    if (source.Mask != nullptr && source.Mask->data != nullptr)
        WalkSeparationTileAs<true>(source, destination, sourceArea, destinationArea, op);
    else
        WalkSeparationTileAs<false>(source, destination, sourceArea, destinationArea, op);
}

// The tile operation of the kernels that measure a pixel through several
// analysis planes (black, white, Lab). An evaluation supplies
//   kFirstPlane, kLastPlane: the planes it reads;
//   Full(pixel, planes, value, mask, range, half, amount, sign, step) and
//   Plain(pixel, planes, value, mask, amount, sign): the new channel value,
// where planes[p] is the byte offset of plane p from the pixel's first byte.
// Source kind 0 takes Full, 1 Plain; mode 0 adds, 1 masks, 2 selects; any
// other kind or mode, a missing record or area, or a source without the planes
// leaves the tile as it is. Returns 0.
struct SepPlaneOffsets
{
    ptrdiff_t at[10];
};

template <class Eval>
int16_t FilterTilePlanes(const Eval& eval, int32_t sourceKind, const SepTileValues& t,
                         const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                         const VRect* destinationArea)
{
    static_assert(Eval::kFirstPlane >= 0 && Eval::kLastPlane < 10 && Eval::kFirstPlane <= Eval::kLastPlane);
    if (!source || !destination || !sourceArea || !destinationArea)
        return 0;
    if ((sourceKind != 0 && sourceKind != 1) || t.mode < 0 || t.mode > 2)
        return 0;
    if (!HoldsPlanes(*source, Eval::kFirstPlane, Eval::kLastPlane))
        return 0;
    SepPlaneOffsets planes{};
    for (int32_t p = Eval::kFirstPlane; p <= Eval::kLastPlane; ++p)
        planes.at[p] = PlaneOffset(*source, p);
    const int32_t amount = t.amount;
    const auto walk = [&](auto op) {
        WalkSeparationTile(*source, *destination, *sourceArea, *destinationArea, op);
    };
    if (sourceKind == 0) {
        if (t.mode == 0) {
            walk([&](const uint8_t* s, int32_t m, uint8_t* d) {
                *d = static_cast<uint8_t>(
                    eval.Full(s, planes, *d, m, t.range, t.half, amount, t.sign, t.step));
            });
        } else if (t.mode == 1) {
            walk([&](const uint8_t* s, int32_t m, uint8_t* d) {
                const int32_t r = eval.Full(s, planes, 255, m, 255, 0, amount, 1, t.step);
                *d = static_cast<uint8_t>(255 - Scale255(255 - *d, 255 - r));
            });
        } else {
            walk([&](const uint8_t* s, int32_t m, uint8_t* d) {
                const int32_t r = eval.Full(s, planes, 255, m, 255, 0, amount, 1, t.step);
                const int32_t k = std::clamp(r + amount, 255, 510) - 255;
                *d = static_cast<uint8_t>(255 - Scale255(255 - *d, k));
            });
        }
    } else {
        if (t.mode == 0) {
            walk([&](const uint8_t* s, int32_t m, uint8_t* d) {
                *d = static_cast<uint8_t>(eval.Plain(s, planes, *d, m, amount, t.sign));
            });
        } else if (t.mode == 1) {
            walk([&](const uint8_t* s, int32_t m, uint8_t* d) {
                const int32_t r = eval.Plain(s, planes, 255, m, amount, 1);
                *d = static_cast<uint8_t>(255 - Scale255(255 - *d, 255 - r));
            });
        } else {
            walk([&](const uint8_t* s, int32_t m, uint8_t* d) {
                const int32_t r = eval.Plain(s, planes, 255, m, amount, 1);
                const int32_t k = std::clamp(r + amount, 255, 510) - 255;
                *d = static_cast<uint8_t>(255 - Scale255(255 - *d, k));
            });
        }
    }
    return 0;
}
