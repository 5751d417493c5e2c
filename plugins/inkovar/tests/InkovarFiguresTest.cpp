// The coverage counter's figures over planes of known values, relative channel
// positions, the empty run, and the one-channel copy for thumbnails.
#include "plugins/inkovar/CInkovarIF.h"
#include "plugins/inkovar/tests/InkovarTestPlanes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// A planar 8-bit rectangle of planes x rows x columns, first channel as given.
struct Planes
{
    Planes(int32_t planes, int32_t rows, int32_t columns, int16_t first = 0)
        : rect(PlanarRect(bytes, planes, rows, columns, first))
    {
    }
    uint8_t* Plane(int32_t k) { return bytes.data() + static_cast<size_t>(k) * rect.PlaneStep; }
    std::vector<uint8_t> bytes;
    TImageRect rect;
};

struct FigureCase
{
    const char* what;
    int lowValue, highValue; // first half of the pixels, second half
    double amount, coverage;
};

TEST(InkovarFigures, AmountAndCoverageOfKnownPlanes)
{
    const FigureCase cases[] = {
        {"no ink", 255, 255, 0.00, 0.00},           {"full ink", 0, 0, 100.00, 100.00},
        {"a middle grey", 128, 128, 49.80, 100.00}, {"half full, half none", 0, 255, 50.00, 50.00},
        {"almost none", 254, 254, 0.39, 100.00},
    };
    for (const auto& c : cases) {
        Planes image(1, 4, 6);
        std::memset(image.Plane(0), c.lowValue, 12);
        std::memset(image.Plane(0) + 12, c.highValue, 12);
        CInkovarIF counter;
        ASSERT_EQ(counter.FilterTile(&image.rect, nullptr, &image.rect.Bounds, &image.rect.Bounds), 0);
        EXPECT_DOUBLE_EQ(counter.GetPixelCount(), 24) << c.what;
        EXPECT_DOUBLE_EQ(counter.GetInkAmount(0), c.amount) << c.what;
        EXPECT_DOUBLE_EQ(counter.GetAreaCoverage(0), c.coverage) << c.what;
    }
}

TEST(InkovarFigures, PositionsAreRelativeToTheFirstChannelAndTilesAddUp)
{
    Planes image(2, 4, 4, /*first=*/3);
    std::memset(image.Plane(1), 0, 16);
    CInkovarIF counter;
    // Two tiles of the same rectangle: top half, then bottom half.
    const VRect top{0, 0, 2, 4}, bottom{2, 0, 4, 4};
    ASSERT_EQ(counter.Accumulate(image.rect, top), 0);
    ASSERT_EQ(counter.Accumulate(image.rect, bottom), 0);
    EXPECT_DOUBLE_EQ(counter.GetPixelCount(), 16);
    EXPECT_DOUBLE_EQ(counter.GetInkAmount(0), 0.00) << "position 0 is the rectangle's channel 3";
    EXPECT_DOUBLE_EQ(counter.GetInkAmount(1), 100.00);
    EXPECT_DOUBLE_EQ(counter.GetHistogram(1)[0], 16);
    // A position the run never delivered: all bins 0 with pixels counted.
    EXPECT_DOUBLE_EQ(counter.GetInkAmount(2), 100.00);
    EXPECT_DOUBLE_EQ(counter.GetAreaCoverage(2), 100.00);
}

TEST(InkovarFigures, InterleavedSamplesAndAStridedArea)
{
    // Three interleaved channels over 3 x 5 pixels; only columns 1..3 of rows 1..2 count.
    std::vector<uint8_t> bytes(3 * 5 * 3, 255);
    TImageRect rect{};
    rect.Kind = 3;
    rect.Bounds = VRect{0, 0, 3, 5};
    rect.LastChannel = 2;
    rect.ColumnStep = 3;
    rect.RowStep = 15;
    rect.PlaneStep = 1;
    rect.Data = bytes.data();
    rect.Depth = 8;
    for (int r = 1; r < 3; ++r)
        for (int c = 1; c < 4; ++c)
            bytes[static_cast<size_t>(r * 15 + c * 3 + 1)] = 0;
    CInkovarIF counter;
    ASSERT_EQ(counter.Accumulate(rect, VRect{1, 1, 3, 4}), 0);
    EXPECT_DOUBLE_EQ(counter.GetPixelCount(), 6);
    EXPECT_DOUBLE_EQ(counter.GetAreaCoverage(0), 0.00);
    EXPECT_DOUBLE_EQ(counter.GetAreaCoverage(1), 100.00);
    EXPECT_FALSE(counter.CanFilterInBands());
}

TEST(InkovarFigures, NothingCountedReadsNegativeAndResetStartsOver)
{
    CInkovarIF counter;
    EXPECT_DOUBLE_EQ(counter.GetInkAmount(0), -1.0);
    EXPECT_DOUBLE_EQ(counter.GetAreaCoverage(0), -1.0);
    Planes image(1, 2, 2);
    ASSERT_EQ(counter.Accumulate(image.rect, image.rect.Bounds), 0);
    EXPECT_DOUBLE_EQ(counter.GetAreaCoverage(0), 0.0);
    EXPECT_DOUBLE_EQ(counter.GetInkAmount(kInkovarChannels), -1.0) << "beyond the histograms";
    // The data block round-trips through the parameter calls.
    CInkovarIF copy;
    copy.SetParameters(counter.GetParameters());
    EXPECT_DOUBLE_EQ(copy.GetPixelCount(), 4);
    counter.Reset();
    EXPECT_DOUBLE_EQ(counter.GetPixelCount(), 0);
    EXPECT_DOUBLE_EQ(counter.GetInkAmount(0), -1.0);
    Planes sixteen(1, 2, 2);
    sixteen.rect.Depth = 16;
    EXPECT_EQ(counter.Accumulate(sixteen.rect, sixteen.rect.Bounds), -1) << "only 8-bit samples";
}

TEST(SplitChannel, CopiesTheChosenChannelForLikeLayoutsOnly)
{
    // Source: three planar channels of 2 x 3, values 10·k + pixel.
    Planes planar(3, 2, 3);
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 6; ++i)
            planar.Plane(k)[i] = static_cast<uint8_t>(10 * k + i);
    Planes out(1, 2, 3);
    CSplitChannelIF split;
    const int32_t channel = 2;
    split.SetParameters(&channel);
    ASSERT_EQ(split.FilterTile(&planar.rect, &out.rect, &planar.rect.Bounds, &out.rect.Bounds), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(out.bytes[i], 20 + i);

    // Interleaved source and a two-sample interleaved destination: both samples get it.
    std::vector<uint8_t> in(2 * 3 * 3);
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = static_cast<uint8_t>(i);
    TImageRect src{};
    src.Kind = 3;
    src.Bounds = VRect{0, 0, 2, 3};
    src.LastChannel = 2;
    src.ColumnStep = 3;
    src.RowStep = 9;
    src.PlaneStep = 1;
    src.Data = in.data();
    std::vector<uint8_t> two(2 * 3 * 2, 0xEE);
    TImageRect dst = src;
    dst.LastChannel = 1;
    dst.ColumnStep = 2;
    dst.RowStep = 6;
    dst.Data = two.data();
    const int32_t middle = 1;
    split.SetParameters(&middle);
    ASSERT_EQ(split.FilterTile(&src, &dst, &src.Bounds, &dst.Bounds), 0);
    for (int p = 0; p < 6; ++p) {
        EXPECT_EQ(two[static_cast<size_t>(2 * p)], in[static_cast<size_t>(3 * p + 1)]);
        EXPECT_EQ(two[static_cast<size_t>(2 * p + 1)], in[static_cast<size_t>(3 * p + 1)]);
    }

    // Planar source, interleaved destination: nothing is copied.
    std::vector<uint8_t> untouched(two.size(), 0xEE);
    two = untouched;
    dst.Data = two.data();
    ASSERT_EQ(split.FilterTile(&planar.rect, &dst, &planar.rect.Bounds, &dst.Bounds), 0);
    EXPECT_EQ(two, untouched);

    // A channel beyond the source (its plane count, or below the first) is refused in
    // either layout: nothing is read, nothing written.
    for (const int32_t beyond : {3, -1}) {
        SCOPED_TRACE(beyond);
        split.SetParameters(&beyond);
        std::fill(out.bytes.begin(), out.bytes.end(), uint8_t{0xEE});
        EXPECT_EQ(split.FilterTile(&planar.rect, &out.rect, &planar.rect.Bounds, &out.rect.Bounds), -50);
        EXPECT_EQ(out.bytes, std::vector<uint8_t>(out.bytes.size(), 0xEE)) << "planar";
        two = untouched;
        dst.Data = two.data();
        EXPECT_EQ(split.FilterTile(&src, &dst, &src.Bounds, &dst.Bounds), -50) << "interleaved";
        EXPECT_EQ(two, untouched) << "interleaved";
    }
}

} // namespace
