/*
 * Checks the filter that takes ink away from a pixel's ink values according to one channel sample.
 * Preparing it from a coloration item computes one amount per ink from the item's opacity and ink
 * levels, and selects a prepare step for the sample and an apply step for the inks. Run then
 * applies these to a pixel, with 8-bit or 16-bit inks. Items without an effect and refused
 * arguments leave an idle filter whose Run changes nothing.
 */
#include "libs/color/NColorationItem.h"
#include "libs/color/NInkChannelFilter.h"
#include "libs/color/tests/ColorTestSupport.h"

#include <string>
#include <vector>

using colortest::Parse;

namespace {

using InkChannelFilterTest = colortest::CMMBalanced;

// An item with the attributes and, when levels is not empty, those ink levels.
NColorationItem Item(const std::string& attributes, const std::string& levels)
{
    std::string text = "<ColorationItem " + attributes + ">";
    if (!levels.empty())
        text += "<InkLevels>" + levels + "</InkLevels>";
    return NColorationItem(Parse(text + "</ColorationItem>"), nullptr, nullptr, nullptr, kSpaceRGB);
}

// Amounts are indexed by position in this list, not by ink number: ink 7 is 0, ink 1 is 1 and ink
// 3 is 2. Tests passing kInks + 1 with a count of 1 use ink 1 alone.
const int32_t kInks[] = {7, 1, 3};

} // namespace

TEST_F(InkChannelFilterTest, IdleFilters)
{
    struct Case
    {
        const char* attributes;
        const char* levels;
        int32_t depth;
    };
    // Two ways to be idle: an item without ink levels, or the methods Texture, disable and Screen,
    // which stay idle even with a full level for an ink in the list.
    const Case cases[] = {
        {"Method=\"Add\" ChannelNo=\"2\"", "", 8},
        {"Method=\"Add\" ChannelNo=\"-2\"", "", 16},
        {"Method=\"Texture\" ChannelNo=\"2\"", "<Head ID=\"1\" Level=\"255\"/>", 8},
        {"Method=\"disable\" ChannelNo=\"-2\"", "<Head ID=\"1\" Level=\"255\"/>", 16},
        {"Method=\"Screen\" ChannelNo=\"2\"", "<Head ID=\"1\" Level=\"255\"/>", 8},
    };
    for (const Case& c : cases) {
        const NColorationItem item = Item(c.attributes, c.levels);
        NInkChannelFilter filter(item, kInks, 3, c.depth, 0);
        EXPECT_TRUE(filter.IsIdle()) << c.attributes << " " << c.levels;
        EXPECT_GE(filter.GetChannel(), 0) << c.attributes;
        uint16_t inks[3] = {9, 9, 9};
        filter.Run(0, inks); // no-op steps
        EXPECT_EQ(inks[0], 9);
    }
}

TEST_F(InkChannelFilterTest, AmountsFromOpacityAndLevels)
{
    struct Case
    {
        int32_t depth;
        const char* opacity;
        int32_t amountAt255; // ink 1, level 255
        int32_t amountAt100; // ink 3, level 100
    };
    // 8: ((op × level) + 255) >> 8; 16: (level × 257 × op × 257 + 65535) >> 16.
    const Case cases[] = {
        {8, "255", 255, 100},      {8, "64", 64, 25},       {8, "0", 0, 0},
        {16, "255", 65535, 25700}, {16, "64", 16448, 6451}, {16, "0", 0, 0},
    };
    // For opacity 64 and level 100, 8 bits gives (6400 + 255) >> 8 = 25. At 16 bits it is (25700 ×
    // 16448 + 65535) >> 16 = 6451. Ink 9 of the item is not in kInks and gets no place.
    for (const Case& c : cases) {
        const NColorationItem item =
            Item(std::string("Method=\"Multiply\" ChannelNo=\"1\" Opacity=\"") + c.opacity + "\"",
                 "<Head ID=\"1\" Level=\"255\"/><Head ID=\"3\" Level=\"100\"/><Head ID=\"9\" Level=\"50\"/>");
        const NInkChannelFilter filter(item, kInks, 3, c.depth, 0);
        EXPECT_FALSE(filter.IsIdle());
        EXPECT_EQ(filter.GetCount(), 3);
        EXPECT_EQ(filter.GetAmount(0), 0) << c.depth << "/" << c.opacity; // ink 7 has no level
        EXPECT_EQ(filter.GetAmount(1), c.amountAt255) << c.depth << "/" << c.opacity;
        EXPECT_EQ(filter.GetAmount(2), c.amountAt100) << c.depth << "/" << c.opacity;
        // Positions outside the list, here 3 and -1, give 0.
        EXPECT_EQ(filter.GetAmount(3), 0);
        EXPECT_EQ(filter.GetAmount(-1), 0);
    }
}

TEST_F(InkChannelFilterTest, LevelsAndOpacitiesFarOutOfRangePrepareWithoutOverflow)
{
    // Both come from the colorations file; the 16-bit scaling (x 257) must not overflow
    // for any number the file holds. In range they give the usual amounts.
    const struct
    {
        const char* opacity;
        const char* level;
    } cases[] = {
        {"2147483647", "255"},  {"-2147483648", "255"}, {"255", "2147483647"},
        {"255", "-2147483648"}, {"8355968", "8355968"}, {"-8355968", "-8355968"},
    };
    // 8355968 is the smallest level that no longer fits: × 257 it is 2147483776, just above the
    // int32 maximum of 2147483647. The negative case passes the minimum in the same way.
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.opacity) + " / " + c.level);
        const NColorationItem item =
            Item(std::string("Method=\"Multiply\" ChannelNo=\"1\" Opacity=\"") + c.opacity + "\"",
                 std::string("<Head ID=\"1\" Level=\"") + c.level + "\"/>");
        for (int32_t depth : {8, 16}) {
            NInkChannelFilter filter(item, kInks, 3, depth, 0);
            // The constructor returns no result, so the same filter is prepared once more to see
            // the 0.
            EXPECT_EQ(filter.Prepare(item, kInks, 3, depth, 0), 0);
            EXPECT_FALSE(filter.IsIdle());
            uint16_t inks[3] = {65535, 65535, 65535};
            filter.Run(0, inks);
        }
    }
}

TEST_F(InkChannelFilterTest, AdditiveAndCoveringSteps)
{
    struct Case
    {
        const char* method;
        int32_t depth;
        uint32_t sample;
        uint32_t prior;
        uint32_t expected;
    };
    // Amount 200 (200 × 257 at 16 bits); take = (amount × (max − sample) + max) >> shift.
    const Case cases[] = {
        {"Add", 8, 0, 0, 0},
        {"Add", 8, 0, 180, 0},
        {"Add", 8, 100, 0, 0},
        {"Add", 8, 100, 180, 58},
        {"Add", 8, 255, 0, 0},
        {"Add", 8, 255, 180, 180},
        {"Normal", 8, 100, 180, 58},
        {"Pigment", 8, 0, 0, 55},
        {"Pigment", 8, 0, 180, 55},
        {"Corrosion", 8, 100, 180, 133},
        {"Pigment", 8, 255, 180, 180},
        {"Add", 16, 0, 46260, 0},
        {"Multiply", 16, 25700, 46260, 15017},
        {"Add", 16, 65535, 46260, 46260},
        {"Pigment", 16, 0, 0, 14135},
        {"Pigment", 16, 25700, 46260, 34292},
        {"Corrosion", 16, 65535, 46260, 46260},
    };
    // With sample 100 at 8 bits, take is (200 × 155 + 255) >> 8 = 122. Add, Normal and Multiply
    // subtract it from the prior ink and stop at 0: 180 - 122 = 58. Pigment and Corrosion replace
    // the prior ink by max - take, 255 - 122 = 133. At full sample take is 0 and both kinds leave
    // the ink as it was, so covering does not write max there.
    for (const Case& c : cases) {
        const NColorationItem item = Item(std::string("Method=\"") + c.method + "\" ChannelNo=\"4\"",
                                          "<Head ID=\"1\" Level=\"200\"/>");
        // The flag keeps the sample as given. Without it the prepare step would set it to the
        // maximum, take would be 0 and the prior ink would come back in each row.
        const NInkChannelFilter filter(item, kInks + 1, 1, c.depth, NInkChannelFilter::kFlagKeepSample);
        ASSERT_FALSE(filter.IsIdle()) << c.method;
        uint32_t sample = c.sample;
        filter.GetPrepareStep()(sample);
        EXPECT_EQ(sample, c.sample) << c.method;
        uint32_t result = 0;
        if (c.depth == 8) {
            uint8_t ink = static_cast<uint8_t>(c.prior);
            filter.Run(c.sample, &ink);
            result = ink;
        } else {
            uint16_t ink = static_cast<uint16_t>(c.prior);
            filter.Run(c.sample, &ink);
            result = ink;
        }
        EXPECT_EQ(result, c.expected)
            << c.method << " depth " << c.depth << " sample " << c.sample << " prior " << c.prior;
    }
}

TEST_F(InkChannelFilterTest, PrepareStepsByChannelAndFlags)
{
    struct Case
    {
        const char* channel;
        int32_t flags;
        int32_t depth;
        uint32_t expectedSample;
        int32_t expectedChannel;
    };
    // Channel -2 reads as channel 0 with a sample of 0, even with flag 8. Channel 5 gets the
    // maximum of the depth unless flag 8 is set; adding flag 1 changes nothing.
    const Case cases[] = {
        {"-2", 0, 8, 0, 0},     {"-2", 8, 16, 0, 0}, {"5", 0, 8, 255, 5},
        {"5", 0, 16, 65535, 5}, {"5", 8, 8, 77, 5},  {"5", 8 | 1, 16, 77, 5},
    };
    for (const Case& c : cases) {
        const NColorationItem item = Item(std::string("Method=\"Add\" ChannelNo=\"") + c.channel + "\"",
                                          "<Head ID=\"1\" Level=\"255\"/>");
        const NInkChannelFilter filter(item, kInks + 1, 1, c.depth, c.flags);
        EXPECT_EQ(filter.GetChannel(), c.expectedChannel) << c.channel;
        uint32_t sample = 77;
        filter.GetPrepareStep()(sample);
        EXPECT_EQ(sample, c.expectedSample) << c.channel << " flags " << c.flags << " depth " << c.depth;
    }
    // Channel -2 covers every pixel fully, whatever its channel holds.
    const NColorationItem extra = Item("Method=\"Add\" ChannelNo=\"-2\"", "<Head ID=\"1\" Level=\"255\"/>");
    const NInkChannelFilter filter(extra, kInks + 1, 1, 8, 0);
    // The amount is 255 and the sample counts as 0, so take is (255 × 255 + 255) >> 8 = 255 and no
    // ink is left.
    for (uint32_t held : {0u, 128u, 255u}) {
        uint8_t ink = 255;
        filter.Run(held, &ink);
        EXPECT_EQ(ink, 0) << held;
    }
}

TEST_F(InkChannelFilterTest, RefusalsLeaveAnIdleFilter)
{
    const NColorationItem item = Item("Method=\"Add\" ChannelNo=\"1\"", "<Head ID=\"1\" Level=\"255\"/>");
    for (int32_t depth : {0, 7, 9, 15, 17, 32}) {
        NInkChannelFilter filter;
        EXPECT_EQ(filter.Prepare(item, kInks, 3, depth, 0), NInkChannelFilter::kErrDepth) << depth;
        EXPECT_TRUE(filter.IsIdle()) << depth;
        // A refused filter still has an apply step, one that does nothing, which the Run below
        // depends on.
        ASSERT_NE(filter.GetApplyStep(), nullptr) << depth;
        uint8_t inks[3] = {5, 5, 5};
        filter.Run(0, inks);
        EXPECT_EQ(inks[1], 5);
    }
    std::vector<int32_t> ids(33);
    for (int32_t i = 0; i < 33; ++i)
        ids[i] = i + 1;
    // 32 inks is the limit. With 32 the filter is active because ink 1, the first id, has a level.
    for (int32_t count : {32, 33}) {
        NInkChannelFilter filter;
        const int32_t result = filter.Prepare(item, ids.data(), count, 8, 0);
        EXPECT_EQ(result, count == 32 ? 0 : NInkChannelFilter::kErrTooManyInks) << count;
        EXPECT_EQ(filter.IsIdle(), count == 33) << count;
    }
    // A filter that was never prepared is not idle but has no apply step, so IsIdle alone does not
    // tell whether it is ready. Reset also clears the step, along with the count and amounts.
    NInkChannelFilter fresh;
    EXPECT_FALSE(fresh.IsIdle());
    EXPECT_EQ(fresh.GetOpacity(), 255);
    EXPECT_EQ(fresh.GetApplyStep(), nullptr);
    NInkChannelFilter used(item, kInks, 3, 8, 0);
    used.Reset();
    EXPECT_EQ(used.GetCount(), 0);
    EXPECT_EQ(used.GetAmount(1), 0);
    EXPECT_EQ(used.GetApplyStep(), nullptr);
}
