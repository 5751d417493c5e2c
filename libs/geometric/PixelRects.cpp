/*
 * Copies, resamples, tiles, inverts and multiplies pixel rectangles between two images, and finds
 * the overlapping parts of two rectangles. The pixel operations return 0 for an empty rectangle,
 * then check channel counts and table positions before touching samples. Copies of equal size run
 * through CopySameSize; other sizes go through Resample, which asks AverageArea for the mean of
 * the source area under each destination pixel. PixelAt and PlaneOffset do the addressing, so
 * interleaved and planar images share the same loops. Rectangles are in each image's own
 * coordinates and are not clipped here, so callers must pass ones that lie inside the pixel data.
 */
#include "libs/geometric/PixelRects.h"

#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/TileGrid.h"
#include "platform/psapi/ImageModes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

bool IsEmpty(const VRect& r)
{
    return r.left >= r.right || r.top >= r.bottom;
}

int32_t Width(const VRect& r)
{
    return r.right - r.left;
}

int32_t Height(const VRect& r)
{
    return r.bottom - r.top;
}

int32_t SampleBytes(const TImageRect& image)
{
    // Kinds below 3 count as one byte per sample whatever Depth says; for the others Depth is in
    // bits, so 16 gives 2.
    return image.Kind < 3 ? 1 : image.Depth / 8;
}

int32_t ChannelCount(const TImageRect& image)
{
    return image.LastChannel - image.FirstChannel + 1;
}

// The pixel (x, y) of the image (its own coordinates).
uint8_t* PixelAt(const TImageRect& image, int32_t x, int32_t y)
{
    // Data points at the pixel (Bounds.left, Bounds.top), so with Bounds.top 10 the row y = 12
    // starts two RowSteps in. The casts make the products pointer-sized, since a large image can
    // exceed 32 bits.
    return image.Data + static_cast<ptrdiff_t>(y - image.Bounds.top) * image.RowStep +
           static_cast<ptrdiff_t>(x - image.Bounds.left) * image.ColumnStep;
}

// The offset of channel position i within a pixel.
ptrdiff_t PlaneOffset(const TImageRect& image, int32_t i)
{
    // i is a position in ChannelTable, not a channel number: the table's entry, counted from
    // FirstChannel, selects the plane. An entry of 2 with FirstChannel 0 and PlaneStep 1 lies 2
    // bytes into the pixel.
    return static_cast<ptrdiff_t>(image.ChannelTable[i] - image.FirstChannel) * image.PlaneStep;
}

// Compares the channels named at count successive positions, starting at a0 and b0. The table is
// read without a bounds check, so callers run RangeValid on the positions first.
bool TablesEqual(const TImageRect& a, const TImageRect& b, int32_t a0, int32_t b0, int32_t count)
{
    for (int32_t k = 0; k < count; ++k)
        if (a.ChannelTable[a0 + k] != b.ChannelTable[b0 + k])
            return false;
    return true;
}

// Positions beyond the table cannot be described.
bool RangeValid(int32_t first, int32_t last)
{
    return first >= 0 && last >= first && last < kImageRectChannels;
}

// Same-size copy of count positions, sample by sample, with byte runs where
// both layouts are contiguous in the same way.
void CopySameSize(const TImageRect& s, const TImageRect& d, const VRect& rs, const VRect& rd, int32_t s0,
                  int32_t d0, int32_t count)
{
    const int32_t sb = SampleBytes(s);
    const int32_t width = Width(rs);
    const bool sameLayout = s.PlaneStep == d.PlaneStep && TablesEqual(s, d, s0, d0, count);
    // A whole row can go in one block when pixels follow each other without gaps and the range
    // starts at the pixel's first byte. Three 2-byte channels need a ColumnStep of 6; a larger
    // step would mean the block also overwrites bytes outside the range.
    const bool interleaved = sameLayout && s.PlaneStep == sb && s.ColumnStep == count * sb &&
                             d.ColumnStep == count * sb && PlaneOffset(s, s0) == 0 && PlaneOffset(d, d0) == 0;
    // With a ColumnStep of one sample, each plane's row is a contiguous run and is copied in one
    // block per channel.
    const bool planar = sameLayout && s.ColumnStep == sb && d.ColumnStep == sb;
    // Size comes from rs alone; rd supplies just its top-left corner, so the caller must have
    // matched the sizes. The block copies also require that source and destination memory do not
    // overlap.
    for (int32_t y = 0; y < Height(rs); ++y) {
        const uint8_t* from = PixelAt(s, rs.left, rs.top + y);
        uint8_t* to = PixelAt(d, rd.left, rd.top + y);
        if (interleaved) {
            std::memcpy(to, from, static_cast<size_t>(width) * count * sb);
            continue;
        }
        for (int32_t k = 0; k < count; ++k) {
            const uint8_t* a = from + PlaneOffset(s, s0 + k);
            uint8_t* b = to + PlaneOffset(d, d0 + k);
            if (planar) {
                std::memcpy(b, a, static_cast<size_t>(width) * sb);
                continue;
            }
            if (sb == 1) {
                for (int32_t x = 0; x < width; ++x)
                    b[static_cast<ptrdiff_t>(x) * d.ColumnStep] = a[static_cast<ptrdiff_t>(x) * s.ColumnStep];
                continue;
            }
            // Copying bytes instead of assigning through a wider pointer keeps this valid for
            // samples at unaligned addresses.
            for (int32_t x = 0; x < width; ++x)
                std::memcpy(b + static_cast<ptrdiff_t>(x) * d.ColumnStep,
                            a + static_cast<ptrdiff_t>(x) * s.ColumnStep, static_cast<size_t>(sb));
        }
    }
}

// Rounds towards zero on both sides: 1.5 gives 1 and -1.5 gives -1. The 0.99999 instead of 1 keeps
// whole negative numbers as they are, so -2 stays -2.
double FloorNeg(double v)
{
    return v < 0 ? std::floor(v + 0.99999) : std::floor(v);
}

// Rounds away from zero on both sides: 1.5 gives 2 and -1.5 gives -2, while -2 stays -2.
double CeilNeg(double v)
{
    return v < 0 ? std::ceil(v - 0.99999) : std::ceil(v);
}

uint8_t ToByte(double mean)
{
    // Rounds halves up, so 127.5 becomes 128; the clamp keeps the cast within a byte.
    const double v = std::trunc(mean + 0.5);
    return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0));
}

// Resamples count 8-bit positions of rs into rd by area averaging.
int16_t Resample(const TImageRect& s, const TImageRect& d, const VRect& rs, const VRect& rd, int32_t s0,
                 int32_t d0, int32_t count)
{
    // The limit on count protects samples below and the sums arrays of AverageArea and AverageBox,
    // which have kMaxDocumentChannels entries each.
    if (SampleBytes(s) != 1 || count > psapi::kMaxDocumentChannels)
        return kPixelUnsupported;
    // Source pixels per destination pixel, cut down to four decimals so that the accumulated steps
    // fall short of the source's edge rather than pass it. Shrinking 10 columns to 3 gives 3.3333,
    // and the last area ends at 9.9999.
    const double rh = FloorNeg(Width(rs) * 10000.0 / Width(rd)) / 10000;
    const double rv = FloorNeg(Height(rs) * 10000.0 / Height(rd)) / 10000;
    // The areas below are measured from this pixel, so x0 and y0 start at 0 whatever the position
    // of rs.
    const uint8_t* origin = PixelAt(s, rs.left, rs.top);
    // Interleaved source channels are averaged together, others plane by plane.
    const bool together = s.PlaneStep == 1 && TablesEqual(s, d, s0, d0, count);
    uint8_t samples[psapi::kMaxDocumentChannels];
    double y0 = 0;
    for (int32_t i = 0; i < Height(rd); ++i, y0 += rv) {
        double x0 = 0;
        for (int32_t j = 0; j < Width(rd); ++j, x0 += rh) {
            if (together) {
                AverageArea(x0, y0, x0 + rh, y0 + rv, origin + PlaneOffset(s, s0), s.RowStep, s.ColumnStep,
                            samples, count);
            } else {
                for (int32_t k = 0; k < count; ++k)
                    AverageArea(x0, y0, x0 + rh, y0 + rv, origin + PlaneOffset(s, s0 + k), s.RowStep,
                                s.ColumnStep, samples + k, 1);
            }
            uint8_t* to = PixelAt(d, rd.left + j, rd.top + i);
            for (int32_t k = 0; k < count; ++k)
                to[PlaneOffset(d, d0 + k)] = samples[k];
        }
    }
    return 0;
}

// The checks of the forms with explicit position ranges: 0 for an empty
// rectangle, 30005 for ranges of other lengths or other depths, -1 for a range
// outside the table; kGoOn otherwise.
constexpr int16_t kGoOn = 1;

// Callers return any result other than kGoOn unchanged. Emptiness is tested first, so an empty
// rectangle succeeds even when the ranges or depths do not match.
int16_t CheckRanges(const TImageRect& s, const TImageRect& d, const VRect& rs, const VRect& rd, int32_t s0,
                    int32_t s1, int32_t d0, int32_t d1)
{
    if (IsEmpty(rs) || IsEmpty(rd))
        return 0;
    if (s1 - s0 != d1 - d0 || SampleBytes(s) != SampleBytes(d))
        return kPixelMismatch;
    if (!RangeValid(s0, s1) || !RangeValid(d0, d1))
        return kPixelUnsupported;
    return kGoOn;
}

} // namespace

void AverageBox(int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t* start, int32_t rowStep,
                int32_t columnStep, uint8_t* out, int n)
{
    // Steps through large boxes instead of reading every pixel: a width of 25 gives a step of 2
    // and 13 samples. Below 20 the step is 1, so an axis takes at most 19 samples.
    const int32_t sx = std::max(1, (x1 - x0) / 10);
    const int32_t sy = std::max(1, (y1 - y0) / 10);
    double sums[psapi::kMaxDocumentChannels] = {};
    double count = 0;
    for (int32_t m = 0; m * sy < y1 - y0; ++m)
        for (int32_t k = 0; k * sx < x1 - x0; ++k) {
            const uint8_t* p = start + static_cast<ptrdiff_t>(y0 + m * sy) * rowStep +
                               static_cast<ptrdiff_t>(x0 + k * sx) * columnStep;
            for (int c = 0; c < n; ++c)
                sums[c] += p[c];
            ++count;
        }
    // A box without width or height collects no samples and gives 0 instead of dividing by zero.
    for (int c = 0; c < n; ++c)
        out[c] = count > 0 ? ToByte(sums[c] / count) : uint8_t{0};
}

void AverageArea(double x0, double y0, double x1, double y1, const uint8_t* start, int32_t rowStep,
                 int32_t columnStep, uint8_t* out, int n)
{
    // Areas over 10 pixels in either direction use whole pixels with equal weight, since partly
    // covered edges matter little there. The box is widened to whole pixels; taking 0.0001 off the
    // far edges keeps a rounding residue such as 12.00005 from adding a 13th column.
    if (x1 - x0 > 10 || y1 - y0 > 10) {
        AverageBox(static_cast<int32_t>(FloorNeg(x0)), static_cast<int32_t>(FloorNeg(y0)),
                   static_cast<int32_t>(CeilNeg(x1 - 0.0001)), static_cast<int32_t>(CeilNeg(y1 - 0.0001)),
                   start, rowStep, columnStep, out, n);
        return;
    }
    double sums[psapi::kMaxDocumentChannels] = {};
    double total = 0;
    const double width = x1 - x0;
    const double height = y1 - y0;
    // The first row counts for the part of it below y0: 0.75 when y0 is 1.25. An area that ends
    // within that row counts for its own height instead, so 2.2 to 2.5 weighs 0.3.
    double wy = 1 - (y0 - std::trunc(y0));
    if (y1 < y0 + wy)
        wy = height;
    double coveredY = 0;
    for (auto row = static_cast<int32_t>(std::trunc(y0));; ++row) {
        // Columns are weighted in the same way, starting afresh for each row. From 1.25 to 3.5 the
        // weights are 0.75, 1 and 0.5, which add up to the width of 2.25.
        double wx = 1 - (x0 - std::trunc(x0));
        if (x1 < x0 + wx)
            wx = width;
        double coveredX = 0;
        for (auto col = static_cast<int32_t>(std::trunc(x0));; ++col) {
            const double w = wx * wy;
            const uint8_t* p =
                start + static_cast<ptrdiff_t>(row) * rowStep + static_cast<ptrdiff_t>(col) * columnStep;
            for (int c = 0; c < n; ++c)
                sums[c] += w == 1 ? p[c] : p[c] * w;
            total += w;
            coveredX += wx;
            // The tolerance ends the loop when just a rounding residue is left. Without it a
            // sliver of weight could read one more column, possibly beyond the source.
            if (!(width - 0.0001 > coveredX))
                break;
            wx = std::min(1.0, width - coveredX);
        }
        coveredY += wy;
        if (!(coveredY < height - 0.0001))
            break;
        wy = std::min(1.0, height - coveredY);
    }
    // Dividing by the summed weights gives a true mean whatever the size of the area; an area
    // without weight gives 0.
    for (int c = 0; c < n; ++c)
        out[c] = total > 0 ? ToByte(sums[c] / total) : uint8_t{0};
}

int16_t CopyPixelRect(const TImageRect& s, const TImageRect& d, const VRect& rs, const VRect& rd)
{
    if (IsEmpty(rs) || IsEmpty(rd))
        return 0;
    if (SampleBytes(s) != SampleBytes(d) || ChannelCount(s) != ChannelCount(d))
        return kPixelMismatch;
    if (!RangeValid(s.FirstChannel, s.LastChannel) || !RangeValid(d.FirstChannel, d.LastChannel))
        return kPixelUnsupported;
    const int32_t count = ChannelCount(s);
    // At equal size the two tables may name different channels, because samples are paired by
    // position. Resampling below requires the same channels in the same order.
    if (Width(rs) == Width(rd) && Height(rs) == Height(rd)) {
        CopySameSize(s, d, rs, rd, s.FirstChannel, d.FirstChannel, count);
        return 0;
    }
    if (!TablesEqual(s, d, s.FirstChannel, d.FirstChannel, count))
        return kPixelUnsupported;
    return Resample(s, d, rs, rd, s.FirstChannel, d.FirstChannel, count);
}

int16_t CopyPixelRectChannels(const TImageRect& s, const TImageRect& d, const VRect& rs, const VRect& rd,
                              int32_t s0, int32_t s1, int32_t d0, int32_t d1)
{
    // The explicit ranges replace the images' own FirstChannel to LastChannel, so a copy can take
    // part of the channels or pair different positions.
    const int16_t checked = CheckRanges(s, d, rs, rd, s0, s1, d0, d1);
    if (checked != kGoOn)
        return checked;
    const int32_t count = s1 - s0 + 1;
    if (Width(rs) == Width(rd) && Height(rs) == Height(rd)) {
        CopySameSize(s, d, rs, rd, s0, d0, count);
        return 0;
    }
    // Resampling between ranges also needs equal plane steps, a condition CopyPixelRect does not
    // set.
    if (!TablesEqual(s, d, s0, d0, count) || s.PlaneStep != d.PlaneStep)
        return kPixelUnsupported;
    return Resample(s, d, rs, rd, s0, d0, count);
}

int16_t CopyPixelRectTiled(const TImageRect& s, const TImageRect& d, const VRect& rs, const VRect& rd)
{
    if (IsEmpty(rs) || IsEmpty(rd))
        return 0;
    if (SampleBytes(s) != SampleBytes(d))
        return kPixelMismatch;
    if (!RangeValid(s.FirstChannel, s.LastChannel) || !RangeValid(d.FirstChannel, d.LastChannel))
        return kPixelUnsupported;
    const int32_t sb = SampleBytes(s);
    const int32_t count = ChannelCount(d);
    // Just the channels both images have are compared, because a one-pixel source may have more or
    // fewer channels than the destination.
    if (!TablesEqual(s, d, s.FirstChannel, d.FirstChannel, std::min(ChannelCount(s), count)))
        return kPixelUnsupported;
    // A single source pixel is a plain fill. Channels the source lacks are left as they were in
    // the destination.
    if (Width(rs) == 1 && Height(rs) == 1) {
        const uint8_t* pixel = PixelAt(s, rs.left, rs.top);
        const int32_t channels = std::min(ChannelCount(s), count);
        // Interleaved pixels whose every sample is written: the first row is built pixel
        // by pixel, the others copied from it.
        bool whole = channels == count && d.PlaneStep == sb && d.ColumnStep == count * sb;
        // Each channel must sit at its own place in order, at 0, 1 and 2 for three 8-bit channels.
        // Otherwise a pixel could contain bytes that the fill does not write, and copying whole
        // rows would carry the first row's bytes over them.
        for (int32_t k = 0; whole && k < count; ++k)
            whole = PlaneOffset(d, d.FirstChannel + k) == k * sb;
        if (whole) {
            uint8_t* first = PixelAt(d, rd.left, rd.top);
            for (int32_t x = rd.left; x < rd.right; ++x) {
                uint8_t* to = PixelAt(d, x, rd.top);
                for (int32_t k = 0; k < channels; ++k)
                    std::memcpy(to + k * sb, pixel + PlaneOffset(s, s.FirstChannel + k),
                                static_cast<size_t>(sb));
            }
            const size_t rowBytes = static_cast<size_t>(Width(rd)) * static_cast<size_t>(d.ColumnStep);
            // Starts at the second row; the first is the source of the copies and must be complete
            // by now.
            for (int32_t y = rd.top + 1; y < rd.bottom; ++y)
                std::memcpy(PixelAt(d, rd.left, y), first, rowBytes);
            return 0;
        }
        for (int32_t y = rd.top; y < rd.bottom; ++y)
            for (int32_t x = rd.left; x < rd.right; ++x) {
                uint8_t* to = PixelAt(d, x, y);
                for (int32_t k = 0; k < channels; ++k)
                    std::memcpy(to + PlaneOffset(d, d.FirstChannel + k),
                                pixel + PlaneOffset(s, s.FirstChannel + k), static_cast<size_t>(sb));
            }
        return 0;
    }
    // A pattern larger than one pixel is copied by CopySameSize with a single count for both
    // sides, so the channel counts must agree here.
    if (ChannelCount(s) != count)
        return kPixelUnsupported;
    const int32_t tw = Width(rs);
    const int32_t th = Height(rs);
    VRect tile{};
    // The tile size is that of the source rectangle. A tile narrower than the source, say 2
    // columns of a 4-column pattern, receives the pattern's first 2 columns unscaled.
    RectFirstTile(rd, tw, th, 0, 0, tile);
    do {
        // Each tile part gets the source's top-left portion of its size.
        const VRect from{rs.top, rs.left, rs.top + Height(tile), rs.left + Width(tile)};
        CopySameSize(s, d, from, tile, s.FirstChannel, d.FirstChannel, count);
    } while (RectNextTile(rd, tw, th, 0, 0, tile, true));
    return 0;
}

int16_t CopyPixelRectInverted(const TImageRect& s, const TImageRect& d, const VRect& rs, const VRect& rd,
                              int32_t s0, int32_t s1, int32_t d0, int32_t d1)
{
    const int16_t checked = CheckRanges(s, d, rs, rd, s0, s1, d0, d1);
    if (checked != kGoOn)
        return checked;
    const int32_t count = s1 - s0 + 1;
    // There is no resampling here: sizes must match, and both ranges must name the same channels
    // in the same order.
    if (Width(rs) != Width(rd) || Height(rs) != Height(rd) || !TablesEqual(s, d, s0, d0, count))
        return kPixelUnsupported;
    const bool wide = SampleBytes(s) == 2;
    // The value 16-bit samples are subtracted from; 8-bit samples use 255 instead. With equal
    // plane steps 10000 becomes 22768, otherwise 55535.
    const uint32_t top16 = s.PlaneStep == d.PlaneStep ? 32768u : 65535u;
    for (int32_t y = 0; y < Height(rs); ++y)
        for (int32_t x = 0; x < Width(rs); ++x) {
            const uint8_t* from = PixelAt(s, rs.left + x, rs.top + y);
            uint8_t* to = PixelAt(d, rd.left + x, rd.top + y);
            for (int32_t k = 0; k < count; ++k) {
                const uint8_t* a = from + PlaneOffset(s, s0 + k);
                uint8_t* b = to + PlaneOffset(d, d0 + k);
                if (!wide) {
                    *b = static_cast<uint8_t>(255 - *a);
                    continue;
                }
                uint16_t v = 0;
                // The sample goes through a local variable because its address in the image need
                // not be aligned for 16-bit access.
                std::memcpy(&v, a, 2);
                v = static_cast<uint16_t>(top16 - v);
                std::memcpy(b, &v, 2);
            }
        }
    return 0;
}

// Multiplies the destination by the source in place, taking 255 as one: a source of 255 keeps the
// destination, 0 clears it, and 200 over 100 gives 78 because the division truncates. Sizes, plane
// steps and channel order must agree.
int16_t MultiplyPixelRect(const TImageRect& s, const TImageRect& d, const VRect& rs, const VRect& rd)
{
    if (IsEmpty(rs) || IsEmpty(rd))
        return 0;
    if (ChannelCount(s) != ChannelCount(d))
        return kPixelMismatch;
    if (!RangeValid(s.FirstChannel, s.LastChannel) || !RangeValid(d.FirstChannel, d.LastChannel))
        return kPixelUnsupported;
    const int32_t count = ChannelCount(s);
    if (s.PlaneStep != d.PlaneStep || !TablesEqual(s, d, s.FirstChannel, d.FirstChannel, count) ||
        Width(rs) != Width(rd) || Height(rs) != Height(rd))
        return kPixelUnsupported;
    for (int32_t y = 0; y < Height(rs); ++y)
        for (int32_t x = 0; x < Width(rs); ++x) {
            const uint8_t* from = PixelAt(s, rs.left + x, rs.top + y);
            uint8_t* to = PixelAt(d, rd.left + x, rd.top + y);
            for (int32_t k = 0; k < count; ++k) {
                uint8_t* b = to + PlaneOffset(d, d.FirstChannel + k);
                *b = static_cast<uint8_t>(from[PlaneOffset(s, s.FirstChannel + k)] * *b / 255);
            }
        }
    return 0;
}

// Each part is measured from its own rectangle's top-left corner. With a spanning 0 to 10 and b 5
// to 20 on both axes, partA is 5 to 10 and partB 0 to 5. The parts are written even without an
// overlap, when they are empty or inverted, so the result must be checked. partA must not be the
// same object as b, which is read again after partA is written.
bool IntersectRectParts(const VRect& a, const VRect& b, VRect& partA, VRect& partB)
{
    // VRect lists its edges as top, left, bottom, right.
    const VRect i{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                  std::min(a.right, b.right)};
    partA = {i.top - a.top, i.left - a.left, i.bottom - a.top, i.right - a.left};
    partB = {i.top - b.top, i.left - b.left, i.bottom - b.top, i.right - b.left};
    return !IsEmpty(i);
}

bool IntersectRectPartsZoomed(const VRect& a, const VRect& b, VRect& partA, VRect& partB, double zoom)
{
    VRect za = a;
    VRect zb = b;
    // One rectangle is brought to the other's scale before they are intersected: a when zoom is at
    // least 1, b when it is smaller. Working on copies leaves the caller's rectangles unchanged.
    if (zoom >= 1 ? !ScaleRectChecked(za, zoom) : !ScaleRectChecked(zb, zoom))
        return false;
    const VRect i{std::max(za.top, zb.top), std::max(za.left, zb.left), std::min(za.bottom, zb.bottom),
                  std::min(za.right, zb.right)};
    VRect pa{i.top - za.top, i.left - za.left, i.bottom - za.top, i.right - za.left};
    VRect pb{i.top - zb.top, i.left - zb.left, i.bottom - zb.top, i.right - zb.left};
    // The part of the scaled rectangle goes back to that rectangle's own units. The outputs are
    // assigned after this step, so a failed scaling or division leaves them untouched.
    if (zoom >= 1 ? !DivideRectChecked(pa, zoom) : !DivideRectChecked(pb, zoom))
        return false;
    partA = pa;
    partB = pb;
    // Tested after the division, so a part that comes back empty counts as no overlap even if the
    // scaled rectangles met.
    return !IsEmpty(pa) && !IsEmpty(pb);
}
