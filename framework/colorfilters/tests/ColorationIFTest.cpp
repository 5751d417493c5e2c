// The coloration preview filter: golden pixels of the add and multiply rules, opacity,
// lookups, the fixed base, refusals, and bands against one call.

#include "framework/colorfilters/CColorationIF.h"
#include "framework/colorfilters/tests/FilterImages.h"
#include "platform/psapi/ImageModes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

// A ramp whose every entry is the colour c, except entry `at` which is `special`.
std::vector<uint8_t> MakeRamp(std::array<uint8_t, 3> c, int32_t at = -1, std::array<uint8_t, 3> special = {})
{
    // A ramp is 256 entries of four bytes, hence 1024. Only the first three bytes of an entry are
    // filled; the fourth stays 0.
    std::vector<uint8_t> ramp(1024, 0);
    for (int32_t i = 0; i < 256; ++i) {
        // With the default index of -1 no entry matches, so special is used only when a caller
        // names an index from 0 to 255.
        const std::array<uint8_t, 3>& color = i == at ? special : c;
        ramp[4 * i] = color[0], ramp[4 * i + 1] = color[1], ramp[4 * i + 2] = color[2];
    }
    return ramp;
}

// A ramp whose entry i is (i, 255 - i, i / 2).
std::vector<uint8_t> IndexRamp()
{
    std::vector<uint8_t> ramp(1024, 0);
    for (int32_t i = 0; i < 256; ++i)
        ramp[4 * i] = static_cast<uint8_t>(i), ramp[4 * i + 1] = static_cast<uint8_t>(255 - i),
                 ramp[4 * i + 2] = static_cast<uint8_t>(i / 2);
    return ramp;
}

// One pixel: sources samples, destination start (4 planes), the result's 4 planes.
std::array<uint8_t, 4> RunPixel(const TColorationFilterParams& params, std::vector<uint8_t> samples,
                                std::array<uint8_t, 4> start, int16_t* result = nullptr)
{
    // The image gets one plane per sample but at least one when samples is empty, so the case with
    // a channel count of 0 still has a source to hand over.
    FilterImage source(1, 1, static_cast<int32_t>(std::max<size_t>(samples.size(), 1)));
    for (size_t i = 0; i < samples.size(); ++i)
        source.At(0, 0, static_cast<int32_t>(i)) = samples[i];
    FilterImage destination(1, 1, 4);
    for (int32_t i = 0; i < 4; ++i)
        destination.At(0, 0, i) = start[static_cast<size_t>(i)];
    CColorationIF filter;
    filter.SetParameters(&params);
    const VRect area = source.Area();
    const int16_t code = filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area);
    if (result != nullptr)
        *result = code;
    return {destination.At(0, 0, 0), destination.At(0, 0, 1), destination.At(0, 0, 2),
            destination.At(0, 0, 3)};
}

// Fills every channel slot with the same method, opacity and ramp, whatever count says, so a test
// may raise or lower channelCount afterwards. The ramp is borrowed: the caller's vector must
// outlive the parameters. The white base colour is stored in any case, and fixedWhite only decides
// whether it is used.
TColorationFilterParams Params(int32_t count, int32_t method, int32_t opacity, const uint8_t* ramp,
                               bool fixedWhite = false)
{
    TColorationFilterParams p;
    p.channelCount = count;
    p.fixedBase = fixedWhite ? 1 : 0;
    p.baseColor[0] = p.baseColor[1] = p.baseColor[2] = 255;
    for (int32_t k = 0; k < psapi::kMaxDocumentChannels; ++k) {
        p.method[k] = method;
        p.opacity[k] = opacity;
        p.ramp[k] = ramp;
    }
    return p;
}

} // namespace

TEST(CColorationIF, GoldenPixels)
{
    const std::vector<uint8_t> ink = MakeRamp({255, 255, 255}, 0, {200, 100, 50});
    const std::vector<uint8_t> zero = MakeRamp({0, 0, 0});
    const std::vector<uint8_t> hundred = MakeRamp({100, 100, 100});
    const std::vector<uint8_t> full = MakeRamp({255, 255, 255});
    const std::vector<uint8_t> index = IndexRamp();
    // The add rule is value + entry - 255, held at 0: 200 + 100 - 255 = 45, while 128 + 100 - 255
    // is negative and gives 0. Two channels feed each other: 250 becomes 95 after the first, then
    // 0 after the second. Opacity 128 pulls sample 0 up to 255 - 128 = 127, and entry 127 of the
    // index ramp is (127, 128, 63).
    struct Case
    {
        const char* name;
        TColorationFilterParams params;
        std::vector<uint8_t> samples;
        // The fourth plane is 6 before and after in every case: the filter writes three colour
        // planes and must leave a further one alone.
        std::array<uint8_t, 4> start, expected;
    } cases[] = {
        {"method 1 leaves the destination",
         Params(2, 1, 255, zero.data()),
         {0, 0},
         {9, 8, 7, 6},
         {9, 8, 7, 6}},
        {"opacity 0 leaves the destination",
         Params(2, 3, 0, zero.data()),
         {0, 0},
         {9, 8, 7, 6},
         {9, 8, 7, 6}},
        {"method 1 writes the fixed base",
         Params(2, 1, 255, zero.data(), true),
         {0, 0},
         {9, 8, 7, 6},
         {255, 255, 255, 6}},
        {"count 0 writes the start colour",
         Params(0, 3, 255, zero.data(), true),
         {},
         {9, 8, 7, 6},
         {255, 255, 255, 6}},
        {"sample 255 changes nothing", Params(1, 2, 255, zero.data()), {255}, {9, 8, 7, 6}, {9, 8, 7, 6}},
        {"multiply sample 0 takes entry 0",
         Params(1, 3, 255, ink.data(), true),
         {0},
         {1, 1, 1, 6},
         {200, 100, 50, 6}},
        {"add 255 and 0 give 0", Params(1, 2, 255, zero.data()), {0}, {255, 255, 255, 6}, {0, 0, 0, 6}},
        {"add 128 and 100 give 0, 200 and 100 give 45",
         Params(1, 2, 255, hundred.data()),
         {0},
         {128, 200, 255, 6},
         {0, 45, 100, 6}},
        {"multiply by 255 keeps the value",
         Params(1, 3, 255, full.data()),
         {0},
         {0, 1, 254, 6},
         {0, 1, 254, 6}},
        {"opacity 128 turns sample 0 into entry 127",
         Params(1, 3, 128, index.data(), true),
         {0},
         {0, 0, 0, 6},
         {127, 128, 63, 6}},
        {"channels combine in order",
         Params(2, 2, 255, hundred.data()),
         {0, 0},
         {255, 250, 200, 6},
         {0, 0, 0, 6}},
        {"unknown methods change nothing", Params(1, 7, 255, zero.data()), {0}, {9, 8, 7, 6}, {9, 8, 7, 6}},
        {"a null ramp mixes nothing", Params(1, 3, 255, nullptr), {0}, {9, 8, 7, 6}, {9, 8, 7, 6}},
    };
    for (const Case& c : cases) {
        // Starts at a value other than 0, so the check below passes only if the filter's own
        // return code was stored.
        int16_t code = 1;
        EXPECT_EQ(RunPixel(c.params, c.samples, c.start, &code), c.expected) << c.name;
        EXPECT_EQ(code, 0) << c.name;
    }
}

TEST(CColorationIF, LookupsApplyOnlyInModeTwo)
{
    const std::vector<uint8_t> index = IndexRamp();
    // A constant table: whatever the sample, a lookup that is applied selects entry 40, which
    // cannot be mistaken for entry 10.
    std::vector<uint8_t> lookup(256, 40);
    TColorationFilterParams p = Params(1, 3, 255, index.data(), true);
    p.lookup[0] = lookup.data();
    // The lookup is already set here but the mode is not yet 2, so sample 10 goes straight to
    // entry 10, (10, 245, 5).
    const std::array<uint8_t, 4> direct = RunPixel(p, {10}, {0, 0, 0, 0});
    EXPECT_EQ(direct, (std::array<uint8_t, 4>{10, 245, 5, 0}));
    p.mode = 2;
    EXPECT_EQ(RunPixel(p, {10}, {0, 0, 0, 0}), (std::array<uint8_t, 4>{40, 215, 20, 0}));
    p.lookup[0] = nullptr;
    EXPECT_EQ(RunPixel(p, {10}, {0, 0, 0, 0}), direct) << "mode 2 with null lookups equals mode 1";
}

TEST(CColorationIF, ChannelCountsAbove56AreClampedAndBadRecordsRefused)
{
    const std::vector<uint8_t> zero = MakeRamp({0, 0, 0});
    TColorationFilterParams p = Params(1000, 3, 255, zero.data(), true);
    // Full samples add no ink, so the fixed white base comes through unchanged. With exactly 56
    // planes, a filter that insisted on 1000 would return -1 instead.
    std::vector<uint8_t> samples(56, 255);
    int16_t code = 1;
    EXPECT_EQ(RunPixel(p, samples, {1, 2, 3, 4}, &code), (std::array<uint8_t, 4>{255, 255, 255, 4}));
    EXPECT_EQ(code, 0) << "only 56 planes are read";
    p.channelCount = 3;
    // The fixed base is still on, yet the destination keeps 1, 2, 3: the refusal has to come
    // before the base is written.
    EXPECT_EQ(RunPixel(p, {0, 0}, {1, 2, 3, 4}, &code), (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_EQ(code, -1) << "fewer source planes than channels";

    // The second image lacks a third colour plane. The wide one has enough planes, so its refusal
    // can only come from its 4 by 4 area, which the 2 by 2 source does not match.
    FilterImage source(2, 2, 1), destination(2, 2, 2), wide(4, 4, 3);
    CColorationIF filter;
    p.channelCount = 1;
    filter.SetParameters(&p);
    VRect area = source.Area();
    EXPECT_EQ(filter.FilterTile(&source.m_rect, &destination.m_rect, &area, &area), -1) << "two planes";
    VRect wideArea = wide.Area();
    EXPECT_EQ(filter.FilterTile(&source.m_rect, &wide.m_rect, &area, &wideArea), -1) << "small source area";
    EXPECT_EQ(filter.FilterTile(nullptr, &wide.m_rect, &area, &area), -1);
}

TEST(CColorationIF, BandsEqualOneCall)
{
    std::vector<uint8_t> ramps[3] = {IndexRamp(), MakeRamp({30, 90, 200}, 0, {0, 0, 0}), IndexRamp()};
    TColorationFilterParams p;
    p.channelCount = 3;
    for (int32_t k = 0; k < 3; ++k) {
        // The methods alternate 2, 3, 2 with opacities 200, 201 and 202, so a band that mixed up
        // channels or their order would show in the bytes.
        p.method[k] = 2 + k % 2;
        p.opacity[k] = 200 + k;
        p.ramp[k] = ramps[k].data();
    }
    FilterImage source(37, 53, 3), one(37, 53, 4), banded(37, 53, 4);
    source.Noise(3);
    // Both destinations must start with the same noise, because all their bytes are compared,
    // including the fourth plane that the filter does not write.
    one.Noise(5);
    banded.Noise(5);
    CColorationIF filter;
    filter.SetParameters(&p);
    const auto [once, inBands] = RunOnceAndBanded(filter, source, one, banded);
    EXPECT_EQ(once, 0);
    EXPECT_EQ(inBands, 0);
    EXPECT_EQ(one.m_bytes, banded.m_bytes);
}

TEST(CColorationIF, SourceRequestSelectsEveryCompositeAndAlphaChannel)
{
    CColorationIF filter;
    ChannelSelection asked{}, source{};
    asked.mode = 3;
    VRect bounds{1, 2, 30, 40}, sourceBounds{};
    int32_t sourceMode = 0;
    // No parameters have been set, so the request must work without them. The bounds and the last
    // argument pass through, while the mode 3 in the asked selection does not decide the result.
    EXPECT_EQ(filter.GetSourceRequest(sourceBounds, source, sourceMode, bounds, asked, 9), 0);
    EXPECT_EQ(source.mask[kChannelListComposite], InheritMask);
    EXPECT_EQ(source.mask[kChannelListAlpha], InheritMask);
    EXPECT_EQ(source.mask[kChannelListLayerMask], 0u);
    EXPECT_EQ(sourceMode, 9);
    EXPECT_EQ(sourceBounds.bottom, 30);
    EXPECT_EQ(filter.GetParameters(), nullptr);
}
