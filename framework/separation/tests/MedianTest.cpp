/*
 * Checks the median kernel, both through its strip runner and by direct calls, and then the filter
 * object that configures it. The image tests build a source larger than the destination by the
 * radius on each side, pass it to the Median helper and compare the bytes it returns. The helper
 * presets the destination with 7, so a 7 that survives shows a sample nobody wrote. The strip
 * worker count lives outside the kernel, so the helper sets it before a run and puts it back to 0
 * afterwards.
 */
#include "framework/separation/CMedianIF.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/tests/SeparationRecords.h"
#include "framework/separation/tests/SeparationTestImages.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

SepMedianParams Block(int32_t plane, int32_t radius)
{
    SepMedianParams p{};
    p.amount = 255;
    p.plane = plane;
    p.radius = radius;
    return p;
}

// Runs the kernel over a destination of width x height whose source area is
// grown by r (the source image is (width + 2r) x (height + 2r)).
std::vector<uint8_t> Median(const SepMedianParams& p, TestImage& source, int32_t width, int32_t height,
                            int32_t workers, int32_t destinationPlanes = 1)
{
    CMedianIF kernel;
    kernel.SetParameters(&p);
    TestImage destination(width, height, destinationPlanes);
    std::fill(destination.pixels.begin(), destination.pixels.end(), uint8_t(7));
    // The order is top, left, bottom, right, so height comes before width.
    const VRect area{0, 0, height, width};
    VRect sourceArea{};
    ChannelSelection planes{};
    int32_t count = 0;
    // The answer is replaced below. For radius 1 and a 3 x 3 area the request would be {-1, -1, 4,
    // 4}, while the test image stores that corner at index 0, so the same extent is passed on as
    // {0, 0, 5, 5}.
    kernel.GetSourceRequest(sourceArea, planes, count, area, EmptyChannelSelection(), 0);
    // The grown area's top left is the source image's origin.
    const int32_t r = p.radius;
    sourceArea = VRect{0, 0, height + 2 * r, width + 2 * r};
    SetStripWorkerCountForTesting(workers);
    // Settings that leave nothing to filter must also return 0 here, because NothingToDo sends its
    // bad planes and radii through this helper.
    EXPECT_EQ(RunMedianInStrips(kernel, &source.rect, &destination.rect, &sourceArea, &area), 0);
    SetStripWorkerCountForTesting(0);
    return destination.pixels;
}

TEST(MedianKernel, LoneDotDisappears)
{
    TestImage source(5, 5, 2);
    std::fill(source.pixels.begin(), source.pixels.end(), uint8_t(255));
    // The centre of the 5 x 5 source lies in all nine 3 x 3 windows. Each window then holds one 0
    // and eight 255s, so its fifth value in order is 255.
    source.At(2, 2, 1) = 0;
    const std::vector<uint8_t> out = Median(Block(1, 1), source, 3, 3, 1);
    EXPECT_EQ(out, std::vector<uint8_t>(9, 255));
    // One to nine gives five.
    TestImage nine(3, 3, 1);
    for (int i = 0; i < 9; ++i)
        nine.pixels[size_t(i)] = uint8_t(i + 1);
    EXPECT_EQ(Median(Block(0, 1), nine, 1, 1, 1), std::vector<uint8_t>{5});
}

TEST(MedianKernel, MatchesABruteForceMedian)
{
    for (int32_t r : {1, 2, 3, 5}) {
        const int32_t side = 8 + 2 * r;
        TestImage source(side, side, 3);
        source.Fill(uint32_t(r * 31));
        const std::vector<uint8_t> out = Median(Block(2, r), source, 8, 8, 1);
        for (int32_t y = 0; y < 8; ++y)
            for (int32_t x = 0; x < 8; ++x) {
                // Destination pixel (x, y) is centred on source (x + r, y + r), so its window
                // starts at source (x, y) and no edge handling is needed.
                std::vector<uint8_t> window;
                for (int32_t i = 0; i < 2 * r + 1; ++i)
                    for (int32_t j = 0; j < 2 * r + 1; ++j)
                        window.push_back(source.At(y + i, x + j, 2));
                std::sort(window.begin(), window.end());
                // The side 2r + 1 is odd, so the sample count is odd and has a single middle:
                // radius 1 gives 9 samples and index 4.
                ASSERT_EQ(out[size_t(y * 8 + x)], window[window.size() / 2])
                    << "r " << r << " at " << x << "," << y;
            }
        // Splitting the work into bands must not change a sample, even where a window reaches over
        // rows belonging to a neighbouring band.
        EXPECT_EQ(Median(Block(2, r), source, 8, 8, 4), out) << "4 bands, r " << r;
    }
}

TEST(MedianKernel, WritesThroughTheDestinationsColumnStep)
{
    TestImage source(6, 6, 1);
    source.Fill(5);
    const std::vector<uint8_t> single = Median(Block(0, 1), source, 4, 4, 1);
    const std::vector<uint8_t> wide = Median(Block(0, 1), source, 4, 4, 1, 3);
    for (size_t i = 0; i < single.size(); ++i) {
        // With three interleaved planes, destination sample i sits at byte 3i and the two bytes
        // after it belong to the other planes.
        EXPECT_EQ(wide[i * 3], single[i]) << i;
        EXPECT_EQ(wide[i * 3 + 1], 7) << "other planes untouched";
        EXPECT_EQ(wide[i * 3 + 2], 7);
    }
}

TEST(MedianKernel, NothingToDo)
{
    TestImage source(5, 5, 2);
    source.Fill(9);
    const std::vector<uint8_t> untouched(9, 7);
    EXPECT_EQ(Median(Block(-1, 1), source, 3, 3, 1), untouched) << "plane -1";
    // The source has planes 0 and 1, so 2 is the first index past the end.
    EXPECT_EQ(Median(Block(2, 1), source, 3, 3, 1), untouched) << "plane beyond the source";
    EXPECT_EQ(Median(Block(0, 0), source, 3, 3, 1), untouched) << "radius 0";
    EXPECT_EQ(Median(Block(0, -4), source, 3, 3, 1), untouched) << "negative radius";

    // Samples of another depth do not fit the window: 30005, nothing written.
    CMedianIF kernel;
    const SepMedianParams p = Block(0, 1);
    kernel.SetParameters(&p);
    source.rect.Depth = 16;
    TestImage destination(3, 3, 1);
    std::fill(destination.pixels.begin(), destination.pixels.end(), uint8_t(7));
    const VRect area{0, 0, 3, 3};
    const VRect grown{0, 0, 5, 5};
    EXPECT_EQ(kernel.FilterTile(&source.rect, &destination.rect, &grown, &area), 30005);
    EXPECT_EQ(destination.pixels, untouched);
    // A window too large for memory: -108, nothing written.
    source.rect.Depth = 8;
    // The window side would be 2 * 40000 + 1 = 80001, which makes 6,400,160,001 samples, more than
    // a 32-bit count can hold.
    const SepMedianParams huge = Block(0, 40000);
    kernel.SetParameters(&huge);
    EXPECT_EQ(kernel.FilterTile(&source.rect, &destination.rect, &grown, &area), -108);
    EXPECT_EQ(destination.pixels, untouched);
}

TEST(MedianKernel, SourceRequestAndSorting)
{
    CMedianIF kernel;
    const SepMedianParams p = Block(0, 2);
    kernel.SetParameters(&p);
    VRect source{};
    ChannelSelection planes{};
    ChannelSelection given = EmptyChannelSelection();
    given.mask[3] = 0x15;
    int32_t count = 99;
    ASSERT_EQ(kernel.GetSourceRequest(source, planes, count, VRect{10, 20, 30, 40}, given, 3), 0);
    // Radius 2 moves top and left from 10 and 20 to 8 and 18, and bottom and right from 30 and 40
    // to 32 and 42.
    EXPECT_TRUE(VRectEquals(source, VRect{8, 18, 32, 42}));
    EXPECT_EQ(planes.mask[3], 0x15u);
    EXPECT_EQ(count, 99) << "the count is left as it is";

    int32_t one[] = {4, 3};
    // Both bounds are inclusive, so 1 to 1 is a single element. That is refused with -50 and the
    // array stays as it was.
    EXPECT_EQ(CMedianIF::QuickSortRange(one, 1, 1), -50);
    EXPECT_EQ(one[0], 4);
    EXPECT_EQ(one[1], 3);
    int32_t values[] = {5, -1, 9, 3, 3};
    EXPECT_EQ(CMedianIF::QuickSortRange(values, 0, 4), 0);
    EXPECT_TRUE(std::is_sorted(std::begin(values), std::end(values)));
    uint8_t window[] = {9, 1, 5, 7, 3};
    EXPECT_EQ(CMedianIF::SelectMedian(window, 5), 5);
    // The sum is reduced by 255 and held at 0: 200 + 100 gives 45, while 10 + 10 would be negative
    // and gives 0.
    EXPECT_EQ(CMedianIF::CombineAdd(200, 100), 45);
    EXPECT_EQ(CMedianIF::CombineAdd(10, 10), 0);
    EXPECT_EQ(CMedianIF::CombineScaled(0, 300, 255, 0, 1), 255);
    EXPECT_EQ(CMedianIF::CombineScaled(255, 100, 255, 255, 1), 0);
}

TEST(MedianFilter, CopyAndRecord)
{
    CNewDataController controller;
    CSepFilterMedian filter(&controller, nullptr);
    EXPECT_EQ(filter.GetPlane(), -1);
    EXPECT_EQ(filter.GetRadius(), 1);
    filter.SetPlane(12);
    filter.SetRadius(4);
    filter.AddMarks(0x1);
    const int32_t kind = 0;
    // Plane and radius reach the kernel's parameters through this call, so the kernel is inspected
    // after it.
    filter.PrepareFilter(&kind);
    EXPECT_EQ(filter.GetKernel()->GetParams().radius, 4);
    EXPECT_EQ(filter.GetKernel()->GetParams().plane, 12);
    EXPECT_EQ(filter.GetKernel()->GetParams().amount, 255);

    CSepFilterMedian copy(filter, nullptr);
    EXPECT_EQ(copy.GetPlane(), 12);
    EXPECT_EQ(copy.GetRadius(), 1) << "a copy starts again from radius 1";

    // The record is taken from the original and not from the copy, whose radius has gone back to
    // 1. Unlike copying, a round trip through the stream keeps radius 4.
    const std::vector<uint8_t> bytes = FilterRecord(filter);
    EXPECT_EQ(bytes.size(), size_t(1062 + filter.GetLevelCurve()->GetFlattenedSize() + 1036));
    CSepFilterMedian back(&controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(back.ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(back.GetPlane(), 12);
    EXPECT_EQ(back.GetRadius(), 4);
    EXPECT_EQ(back.GetMarks(), filter.GetMarks());
    EXPECT_EQ(FilterRecord(back), bytes);
}

} // namespace
