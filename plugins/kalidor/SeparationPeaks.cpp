/*
 * Finds the peaks of a 256-bin histogram and reduces their number by joining neighbours. FindPeaks
 * fills the table in scan order; the merge functions then change the first count records in place,
 * so the number returned by one call must be passed to the next. A pass makes one merge and starts
 * again, because removing a record shifts the indices and changes who is next to whom. LimitPeaks
 * only works out a pixel limit and leaves the merging to MergeClosePeaks. Bins are read through
 * PeakBinValue throughout, so the search and the merges see the same whole numbers.
 */
#include "plugins/kalidor/SeparationPeaks.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

constexpr int32_t kBins = 256;

// Sums are kept in 64 bits because 256 large bins can exceed a record's 32-bit count; the result
// then stays at 2147483647.
int32_t ClampCount(int64_t count)
{
    return static_cast<int32_t>(std::min<int64_t>(count, std::numeric_limits<int32_t>::max()));
}

// The bin values of a table, read once per operation.
struct BinValues
{
    explicit BinValues(const SepHistogramTable& table)
    {
        for (int32_t i = 0; i < kBins; ++i)
            v[i] = PeakBinValue(table[i]);
    }
    // Positions may lie outside the table on the hue circle; every read stays inside.
    int32_t operator()(int32_t bin) const { return v[bin & 0xFF]; }
    int32_t v[kBins];
};

// The bins of a peak from its start to its end, across the 255/0 border when it
// wraps; at most 256 of them.
int64_t PeakSum(const BinValues& v, const SepPeak& p)
{
    int64_t sum = 0;
    // With start 254 and end 1 the bins added are 254, 255, 0 and 1.
    int32_t bin = p.start & 0xFF;
    const int32_t last = p.end & 0xFF;
    for (int32_t k = 0; k < kBins; ++k, bin = (bin + 1) & 0xFF) {
        sum += v(bin);
        if (bin == last)
            break;
    }
    return sum;
}

// Positive when the end is higher than the start. Both ends are divided by ten before subtracting,
// so small differences can vanish: 19 and 10 both give 1, which counts as flat, yet 20 and 19
// differ by 1.
int32_t Slope(const BinValues& v, const SepPeak& p)
{
    return v(p.end) / 10 - v(p.start) / 10;
}

// Later records move down one place, so their order is kept, and the freed last record returns to
// -1. References into the table may mean another peak after this.
void RemovePeak(SepPeakTable& peaks, int32_t& count, int32_t index)
{
    for (int32_t i = index; i + 1 < count; ++i)
        peaks[i] = peaks[i + 1];
    peaks[count - 1] = SepPeak{};
    --count;
}

// Whether a peak ending at end touches one starting at start; on the hue circle bin
// 0 follows bin 255.
bool Touches(int32_t end, int32_t start, int32_t kind)
{
    // An end of 255 touches a start of 0 for hue; for the other kinds 256 is compared with 0 and
    // they stay apart.
    return kind == kPeakHue ? ((end + 1) & 0xFF) == (start & 0xFF) : start == end + 1;
}

// One pass of MergePeaks: the first merge found. False when nothing merged.
bool MergeOnce(const BinValues& v, SepPeakTable& peaks, int32_t& count, int64_t threshold, int32_t kind)
{
    enum { kKeep, kIntoPrevious, kIntoNext };
    for (int32_t i = 0; i < count; ++i) {
        SepPeak& p = peaks[i];
        // Outside hue, a peak at either edge of the table becomes its own neighbour, which the
        // tests against i below refuse as a merge partner.
        const int32_t previous = i > 0 ? i - 1 : (kind == kPeakHue ? count - 1 : i);
        const int32_t next = i + 1 < count ? i + 1 : (kind == kPeakHue ? 0 : i);
        const int32_t start = p.start > p.end ? p.start - 255 : p.start;
        const int32_t width = p.end - start + 1;
        const int64_t sum = PeakSum(v, p);
        const int32_t rise = Slope(v, p);
        // The height of the maximum above the higher end, less half the width. A peak on bins 40
        // to 49 with maximum 50 and ends 30 and 20 gives 50 - 30 - 5 = 15 and stands out.
        const int64_t prominence = int64_t(v(p.position)) - std::max(v(p.end), v(p.start)) - width / 2;
        const int32_t previousSlope = Slope(v, peaks[previous]);
        const int32_t nextSlope = Slope(v, peaks[next]);

        // This is only a proposal: the merge also needs the neighbour to touch, otherwise the scan
        // goes on to the next peak. The pixel threshold is applied to flat peaks alone, so a
        // sloping peak with prominence stays however small it is.
        int direction = kKeep;
        if (rise > 0) {
            if (prominence <= 0)
                direction = previousSlope >= 0 ? kIntoPrevious : kIntoNext;
        } else if (rise < 0) {
            if (prominence <= 0)
                direction = kIntoPrevious;
        } else if (prominence <= 0 || sum < threshold) {
            direction = previousSlope < 0 && nextSlope > 0 ? kIntoNext : kIntoPrevious;
        }
        if (direction == kIntoPrevious && previous != i && Touches(peaks[previous].end, p.start, kind)) {
            SepPeak& into = peaks[previous];
            // On the hue circle the first peak can join the last: 240 to 255 followed by 0 to 10
            // becomes 240 to 10, a wrapped peak.
            into.end = p.end;
            into.count = ClampCount(int64_t(into.count) + sum);
            if (v(p.position) > v(into.position))
                into.position = p.position;
            RemovePeak(peaks, count, i);
            return true;
        }
        if (direction == kIntoNext && next != i && Touches(p.end, peaks[next].start, kind)) {
            const SepPeak& from = peaks[next];
            p.end = from.end;
            // The merged peak holds the pixels of both.
            p.count = ClampCount(sum + from.count);
            // Saturation takes the next peak's position, lightness keeps its own, and hue takes
            // the higher one, with a tie going to the next. The values in from must be read before
            // RemovePeak overwrites its slot.
            if (kind == kPeakSaturation || (kind == kPeakHue && v(p.position) <= v(from.position)))
                p.position = from.position;
            RemovePeak(peaks, count, next);
            return true;
        }
    }
    return false;
}

// One pass of MergeClosePeaks. False when nothing merged.
bool MergeCloseOnce(const BinValues& v, SepPeakTable& peaks, int32_t& count, int64_t limit, int32_t kind,
                    int32_t distance)
{
    for (int32_t i = 0; i < count; ++i) {
        const SepPeak& p = peaks[i];
        if (p.count >= limit)
            continue;
        // The nearer neighbour is judged by the positions of the maxima, and a tie goes to the
        // previous peak. The callers ensure count > 1, so the first peak has a next one.
        const bool towardsNext =
            i == 0 || (i + 1 < count && std::abs(int64_t(peaks[i + 1].position) - p.position) <
                                            std::abs(int64_t(p.position) - peaks[i - 1].position));
        const int32_t first = towardsNext ? i : i - 1;
        const SepPeak& a = peaks[first];
        const SepPeak& b = peaks[first + 1];
        // An end at 40 and a start at 45 are 5 apart: they merge with distance 6 but not with 5.
        // Touching peaks are 1 apart.
        if (std::abs(int64_t(a.end) - b.start) >= distance)
            continue;
        SepPeak merged{-1, a.start, b.end, ClampCount(int64_t(a.count) + b.count)};
        const int32_t higher = v(p.position) > v(towardsNext ? b.position : a.position)
                                   ? p.position
                                   : (towardsNext ? b.position : a.position);
        // Lightness keeps the position of the earlier peak whichever way the merge goes. Hue takes
        // the higher maximum, the neighbour's on a tie.
        if (towardsNext)
            merged.position = kind == kPeakHue ? higher : (kind == kPeakSaturation ? b.position : p.position);
        else
            merged.position = kind == kPeakLightness ? a.position : higher;
        peaks[first] = merged;
        RemovePeak(peaks, count, first + 1);
        return true;
    }
    return false;
}

} // namespace

int32_t PeakBinValue(double v)
{
    // Written as a negation so that NaN reads as 0, like zero and negative values.
    if (!(v > 0))
        return 0;
    if (v < 1)
        return 1;
    // The cap comes before the cast, since converting a double beyond the int32_t range is
    // undefined.
    if (v >= double(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(v);
}

int32_t FindPeaks(const SepHistogramTable& table, bool circular, SepPeakTable& peaks)
{
    peaks.fill(SepPeak{});
    const BinValues v(table);

    int32_t first = 0;
    if (circular && v(0) != 0) {
        // With 4, 2, 6 and 9 in bins 253, 254, 255 and 0, bin 254 is the first whose left
        // neighbour is not lower, so the scan starts at 255, on the rise towards bin 0.
        for (int32_t bin = 255; bin >= 0; --bin) {
            if (v(bin - 1) >= v(bin)) {
                first = (bin + 1) & 0xFF;
                break;
            }
        }
    }

    enum { kNone, kRising, kFalling } state = kNone;
    SepPeak current;
    int64_t pixels = 0;
    int32_t found = 0;
    auto record = [&] {
        current.count = ClampCount(pixels);
        // A recorded peak owns at least one of the 256 scanned bins and shares none, so found
        // cannot run past the table.
        peaks[found++] = current;
        state = kNone;
    };
    for (int32_t k = 0; k < kBins; ++k) {
        const int32_t bin = (first + k) & 0xFF;
        // In a linear table bin 0 is compared with itself, so a non-empty bin 0 starts a rise.
        const int32_t left = circular ? v(bin - 1) : v(bin == 0 ? 0 : bin - 1);
        const int32_t value = v(bin);
        if (value == 0) {
            // A peak that has passed its maximum is kept; one still rising is dropped.
            if (state == kFalling)
                record();
            state = kNone;
            continue;
        }
        // An equal value counts as rising, so a level bin after a fall opens a new peak. The
        // valley stays with the earlier peak: 5, 9, 4, 6, 2, 0 gives one peak of 18 pixels and one
        // of 8.
        if (value >= left) {
            if (state == kFalling)
                record();
            if (state == kNone) {
                current = SepPeak{-1, bin, bin, 0};
                pixels = 0;
                state = kRising;
            }
            pixels += value;
            current.end = bin;
        } else {
            if (state == kRising) {
                // The maximum is the bin before the first fall, so a level top such as 9, 9, 4 has
                // its position on the second 9.
                current.position = (bin - 1) & 0xFF;
            } else if (state == kNone) {
                // A circular scan may begin on a descent: the peak starts here, past
                // its maximum, rather than losing these pixels.
                current = SepPeak{bin, bin, bin, 0};
                pixels = 0;
            }
            state = kFalling;
            pixels += value;
            current.end = bin;
        }
    }
    if (state == kFalling) {
        record();
    } else if (state == kRising && !circular) {
        // A linear scan that is still rising ends at bin 255, which is then the maximum.
        current.position = 255;
        current.end = 255;
        record();
    }
    return found;
}

int32_t MergePeaks(const SepHistogramTable& table, SepPeakTable& peaks, int32_t count, int64_t threshold,
                   int32_t kind)
{
    const BinValues v(table);
    count = std::clamp(count, 0, kBins);
    // A successful pass lowers count by one, so the loop must end.
    while (count > 1 && MergeOnce(v, peaks, count, threshold, kind)) {
    }
    return count;
}

int32_t MergeClosePeaks(const SepHistogramTable& table, SepPeakTable& peaks, int32_t count, int64_t limit,
                        int32_t kind, int32_t distance)
{
    const BinValues v(table);
    count = std::clamp(count, 0, kBins);
    while (count > 1 && MergeCloseOnce(v, peaks, count, limit, kind, distance)) {
    }
    return count;
}

int32_t LimitPeaks(const SepHistogramTable& table, SepPeakTable& peaks, int32_t count, int32_t maximum,
                   int32_t kind, int32_t distance)
{
    count = std::clamp(count, 0, kBins);
    if (maximum <= 0 || count <= maximum)
        return count;
    int32_t counts[kBins];
    for (int32_t i = 0; i < count; ++i)
        counts[i] = peaks[i].count;
    std::sort(counts, counts + count);
    // The counts are in ascending order, so this is the smallest count among the maximum largest
    // peaks. For 10, 20, 30, 40 and 50 with maximum 3 the limit is counts[2] = 30, and the peaks
    // of 10 and 20 pixels look for a neighbour. The early return keeps the index between 1 and
    // count - 1.
    return MergeClosePeaks(table, peaks, count, counts[count - maximum], kind, distance);
}
