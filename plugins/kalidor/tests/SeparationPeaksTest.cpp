#include "plugins/kalidor/SeparationPeaks.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

// A table of zeros with the given bins set.
struct Table
{
    Table(std::initializer_list<std::pair<int, double>> bins)
    {
        for (auto [bin, value] : bins)
            v[bin] = value;
    }
    // A run of values from a first bin on.
    Table& Run(int first, std::initializer_list<double> values)
    {
        for (double x : values)
            v[(first++) & 0xFF] = x;
        return *this;
    }
    double v[256] = {};
};

void ExpectPeak(const SepPeak& p, int position, int start, int end, int count)
{
    EXPECT_EQ(p.position, position);
    EXPECT_EQ(p.start, start);
    EXPECT_EQ(p.end, end);
    EXPECT_EQ(p.count, count);
}

SepPeak P(int position, int start, int end, int count)
{
    return SepPeak{position, start, end, count};
}

TEST(FindPeaks, SeparatePeaksAndTheEmptyTable)
{
    SepPeakTable peaks;
    Table empty({});
    EXPECT_EQ(FindPeaks(empty.v, false, peaks), 0);
    EXPECT_EQ(FindPeaks(empty.v, true, peaks), 0);
    EXPECT_EQ(peaks[0].position, -1);

    // Two peaks divided by a valley: the valley bin starts the second peak.
    Table two({});
    two.Run(10, {2, 5, 9, 4, 1, 3, 8, 2});
    ASSERT_EQ(FindPeaks(two.v, false, peaks), 2);
    ExpectPeak(peaks[0], 12, 10, 14, 21);
    ExpectPeak(peaks[1], 16, 15, 17, 13);
    ExpectPeak(peaks[2], -1, -1, -1, -1);
}

TEST(FindPeaks, BinValuesAreWholePixelsAndSmallValuesCountOne)
{
    SepPeakTable peaks;
    Table t({});
    t.Run(100, {0.2, 3.9, 0.5});
    ASSERT_EQ(FindPeaks(t.v, false, peaks), 1);
    ExpectPeak(peaks[0], 101, 100, 102, 5);
    EXPECT_EQ(PeakBinValue(-2.0), 0);
    EXPECT_EQ(PeakBinValue(1e300), INT32_MAX);
}

TEST(FindPeaks, EmptyBinDropsARisingPeakAndKeepsAFallingOne)
{
    SepPeakTable peaks;
    Table t({});
    t.Run(20, {1, 2, 3}).Run(30, {5, 2});
    ASSERT_EQ(FindPeaks(t.v, false, peaks), 1);
    ExpectPeak(peaks[0], 30, 30, 31, 7);
}

TEST(FindPeaks, EndOfANonCircularTable)
{
    SepPeakTable peaks;
    // Still rising at 255: recorded with position and end 255.
    Table rising({});
    rising.Run(250, {1, 2, 3, 4, 5, 6});
    ASSERT_EQ(FindPeaks(rising.v, false, peaks), 1);
    ExpectPeak(peaks[0], 255, 250, 255, 21);

    // Falling from bin 0 to the end: the maximum stays where it is.
    Table falling({});
    for (int i = 0; i < 256; ++i)
        falling.v[i] = 300 - i;
    ASSERT_EQ(FindPeaks(falling.v, false, peaks), 1);
    EXPECT_EQ(peaks[0].position, 0);
    EXPECT_EQ(peaks[0].start, 0);
    EXPECT_EQ(peaks[0].end, 255);

    // Bin 0 compares with itself: a table starting high is a peak at 0.
    Table high({});
    high.Run(0, {9, 4, 1});
    ASSERT_EQ(FindPeaks(high.v, false, peaks), 1);
    ExpectPeak(peaks[0], 0, 0, 2, 14);
}

TEST(FindPeaks, CircularScanKeepsAPeakAcrossTheBorderWhole)
{
    SepPeakTable peaks;
    Table t({});
    t.Run(252, {1, 3, 6, 8, 5, 2}).Run(100, {1, 4, 1});
    // Non-circular: the border cuts the peak into a falling piece from bin 0 and a piece
    // still rising at 255.
    ASSERT_EQ(FindPeaks(t.v, false, peaks), 3);
    ExpectPeak(peaks[0], 0, 0, 1, 7);
    ExpectPeak(peaks[2], 255, 252, 255, 18);

    // Circular: the scan starts at 252, after the first bin going down from 255 whose
    // left neighbour is not lower.
    ASSERT_EQ(FindPeaks(t.v, true, peaks), 2);
    ExpectPeak(peaks[0], 255, 252, 1, 25);
    ExpectPeak(peaks[1], 101, 100, 102, 6);
}

TEST(FindPeaks, CircularScanBeginningOnADescent)
{
    // Bin 255 is lower than bin 254, so the scan starts at 0 in the middle of a
    // descent; those bins make a peak of their own instead of being lost.
    SepPeakTable peaks;
    Table t({});
    t.Run(250, {2, 9, 7, 6, 5, 4}).Run(0, {3, 2});
    ASSERT_EQ(FindPeaks(t.v, true, peaks), 2);
    ExpectPeak(peaks[0], 0, 0, 1, 5);
    ExpectPeak(peaks[1], 251, 250, 255, 33);
}

// A peak table from records.
SepPeakTable Peaks(std::initializer_list<SepPeak> records)
{
    SepPeakTable t;
    int i = 0;
    for (const SepPeak& p : records)
        t[i++] = p;
    return t;
}

TEST(MergePeaks, RisingFlankWithoutProminenceJoinsItsNeighbour)
{
    // Peak B (bins 13..16) rises from 20 to 60 and has no prominence: with the previous
    // slope falling it joins the next peak, with it rising the previous one.
    Table t({});
    t.Run(10, {10, 90, 80}).Run(13, {20, 30, 40, 60}).Run(17, {40, 95, 50, 10});
    struct Case
    {
        const char* name;
        double firstEnd; // value at the first peak's end: sets its slope's sign
        int kind;
        int count;
        SepPeak first, second;
    };
    const Case cases[] = {
        // Previous slope 80/10 - 10/10 = 7 >= 0: into the previous peak (touching).
        {"into previous", 80, kPeakLightness, 2, P(11, 10, 16, 330), P(18, 17, 20, 195)},
        // Previous slope negative: into the next peak; lightness keeps its own position,
        // saturation takes the next one's, hue the higher one's.
        {"into next, lightness", 0, kPeakLightness, 2, P(11, 10, 12, 180), P(16, 13, 20, 345)},
        {"into next, saturation", 0, kPeakSaturation, 2, P(11, 10, 12, 180), P(18, 13, 20, 345)},
        {"into next, hue", 0, kPeakHue, 2, P(11, 10, 12, 180), P(18, 13, 20, 345)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table u = t;
        u.v[12] = c.firstEnd;
        SepPeakTable peaks = Peaks({P(11, 10, 12, 180), P(16, 13, 16, 150), P(18, 17, 20, 195)});
        const int n = MergePeaks(u.v, peaks, 3, 0, c.kind);
        ASSERT_EQ(n, c.count);
        if (c.firstEnd == 80) {
            EXPECT_EQ(peaks[0].end, 16);
            EXPECT_EQ(peaks[0].position, 11);
            EXPECT_EQ(peaks[1].start, 17);
        } else {
            EXPECT_EQ(peaks[1].start, c.second.start);
            EXPECT_EQ(peaks[1].end, c.second.end);
            EXPECT_EQ(peaks[1].position, c.second.position);
            // Both peaks' pixels: the bins of B and the count of C.
            EXPECT_EQ(peaks[1].count, c.second.count);
        }
        EXPECT_EQ(peaks[2].position, -1);
    }
}

TEST(MergePeaks, NothingMergesAcrossAGapOrWithProminence)
{
    Table t({});
    t.Run(10, {10, 90, 80}).Run(14, {20, 30, 40, 60}).Run(18, {40, 95, 50, 10});
    // B starts at 14, one bin after A's end + 1: it does not touch A.
    SepPeakTable peaks = Peaks({P(11, 10, 12, 180), P(17, 14, 17, 150), P(19, 18, 21, 195)});
    // B touches C but the previous slope is >= 0, so it can only go to A, which it
    // does not touch.
    EXPECT_EQ(MergePeaks(t.v, peaks, 3, 0, kPeakLightness), 3);

    // A prominent flat peak with enough pixels stays.
    Table flat({});
    flat.Run(40, {5, 50, 5}).Run(43, {5, 60, 5});
    SepPeakTable two = Peaks({P(41, 40, 42, 60), P(44, 43, 45, 70)});
    EXPECT_EQ(MergePeaks(flat.v, two, 2, 60, kPeakSaturation), 2);
    // The same with a threshold above its pixels: rise 0 merges it into the previous
    // peak (first and last peaks are their own neighbours, so only B can go).
    EXPECT_EQ(MergePeaks(flat.v, two, 2, 71, kPeakSaturation), 1);
    ExpectPeak(two[0], 44, 40, 45, 130);
}

TEST(MergePeaks, FallingPeakJoinsThePreviousAndHueWraps)
{
    // rise < 0 without prominence: into the previous peak. On the hue circle the
    // previous peak of the first one is the last, across the border.
    Table t({});
    t.Run(250, {10, 90, 80, 70, 60, 50}).Run(0, {40, 30, 20});
    SepPeakTable peaks = Peaks({P(0, 0, 2, 90), P(251, 250, 255, 360)});
    EXPECT_EQ(MergePeaks(t.v, peaks, 2, 0, kPeakLightness), 2) << "no wrap for lightness";
    ASSERT_EQ(MergePeaks(t.v, peaks, 2, 0, kPeakHue), 1);
    ExpectPeak(peaks[0], 251, 250, 2, 450);
}

TEST(MergeClosePeaks, TowardsTheNearerNeighbourWithinTheDistance)
{
    Table t({});
    t.Run(10, {5, 50, 5}).Run(20, {5, 9, 5}).Run(26, {5, 70, 5});
    // The middle peak (19 pixels) is nearer the last one (position 27 against 11).
    auto three = [] { return Peaks({P(11, 10, 12, 60), P(21, 20, 22, 19), P(27, 26, 28, 80)}); };
    struct Case
    {
        int kind;
        int distance;
        int count;
        SepPeak merged;
    };
    const Case cases[] = {
        {kPeakHue, 5, 2, P(27, 20, 28, 99)},        // the higher of the two
        {kPeakLightness, 5, 2, P(21, 20, 28, 99)},  // its own
        {kPeakSaturation, 5, 2, P(27, 20, 28, 99)}, // the next one's
        {kPeakHue, 4, 3, P(21, 20, 22, 19)},        // gap |22 - 26| = 4 is not below 4
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind * 100 + c.distance);
        SepPeakTable peaks = three();
        ASSERT_EQ(MergeClosePeaks(t.v, peaks, 3, 20, c.kind, c.distance), c.count);
        ExpectPeak(peaks[1], c.merged.position, c.merged.start, c.merged.end, c.merged.count);
    }
    // The last peak merges into the previous one: lightness takes the previous one's
    // position, the others the higher.
    SepPeakTable tail = Peaks({P(11, 10, 12, 60), P(21, 20, 22, 19)});
    ASSERT_EQ(MergeClosePeaks(t.v, tail, 2, 20, kPeakLightness, 10), 1);
    ExpectPeak(tail[0], 11, 10, 22, 79);
    tail = Peaks({P(11, 10, 12, 60), P(21, 20, 22, 19)});
    ASSERT_EQ(MergeClosePeaks(t.v, tail, 2, 20, kPeakSaturation, 10), 1);
    EXPECT_EQ(tail[0].position, 11);
    // A limit at or below every count merges nothing.
    tail = Peaks({P(11, 10, 12, 60), P(21, 20, 22, 19)});
    EXPECT_EQ(MergeClosePeaks(t.v, tail, 2, 19, kPeakSaturation, 10), 2);
}

TEST(LimitPeaks, NoLimitAndALimitFromTheSortedCounts)
{
    Table t({});
    t.Run(10, {5, 50, 5}).Run(13, {5, 9, 5}).Run(16, {5, 70, 5}).Run(19, {5, 30, 5});
    auto four = [] {
        return Peaks({P(11, 10, 12, 60), P(14, 13, 15, 19), P(17, 16, 18, 80), P(20, 19, 21, 40)});
    };
    SepPeakTable peaks = four();
    EXPECT_EQ(LimitPeaks(t.v, peaks, 4, 0, kPeakLightness, 100), 4);
    EXPECT_EQ(LimitPeaks(t.v, peaks, 4, 4, kPeakLightness, 100), 4);
    // At most 3: the limit is the sorted count at index 1 (40): only 19 is below it.
    ASSERT_EQ(LimitPeaks(t.v, peaks, 4, 3, kPeakLightness, 100), 3);
    ExpectPeak(peaks[0], 11, 10, 15, 79);
    // At most 2: limit 60, so 19 merges, then 40 merges; 79 and 80 stay.
    peaks = four();
    ASSERT_EQ(LimitPeaks(t.v, peaks, 4, 2, kPeakLightness, 100), 2);
    EXPECT_EQ(peaks[0].count + peaks[1].count, 199);
}

} // namespace
