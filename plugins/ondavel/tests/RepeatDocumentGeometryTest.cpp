// The numbers of a step-and-repeat document: the scale of the repeat resolution, the
// resampled tile, the final area and the canvas before the trim, the working records
// handed to the pixel helper, what is refused, and the record of the finished document.
#include "plugins/ondavel/RepeatDocumentGeometry.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Computes the geometry of step-and-repeat documents from hand-made records and checks each number
// that comes out. Description and Display build the two input records;
// ComputeRepeatDocumentGeometry combines them with the document's size and resolution and the
// largest side allowed, and fills a RepeatDocumentGeometry whose fields and size methods the tests
// read. The last tests cover the step after that, the record given to the finished document and
// its guide flag. The tests share no state.
VRapport Description(int32_t num, int32_t den, VRect finalArea, int32_t originV = 0, int32_t originH = 0)
{
    VRapport r{};
    r.offsetNum = num;
    r.offsetDen = den;
    r.secondBottom = finalArea.top;
    r.secondRight = finalArea.left;
    r.extentV = finalArea.bottom;
    r.extentH = finalArea.right;
    r.originV = originV;
    r.originH = originH;
    return r;
}

Repeat Display(double repeatResolution, int16_t distanceV = 0, int16_t distanceH = 0)
{
    Repeat d{};
    // The repeat resolution travels in length1, and the distances in value1 (vertical) and value2
    // (horizontal).
    d.length1 = repeatResolution;
    d.value1 = distanceV;
    d.value2 = distanceH;
    return d;
}

TEST(RepeatDocumentGeometry, ScaleNeverEnlarges)
{
    struct Case
    {
        double repeat, document;
        float scale;
    };
    // The scale is repeat / document, cut at 1: 100 / 400 = 0.25, while 600 / 300 = 2 becomes 1. A
    // zero or negative resolution on either side also gives 1, which avoids a division by zero.
    const Case cases[] = {
        {150, 300, 0.5f}, {300, 300, 1.0f}, {600, 300, 1.0f},  {0, 300, 1.0f},
        {-72, 300, 1.0f}, {72, 0, 1.0f},    {100, 400, 0.25f},
    };
    // Exact comparison is possible because 0.25, 0.5 and 1 have exact binary forms.
    for (const Case& c : cases)
        EXPECT_EQ(RepeatDocumentScale(c.repeat, c.document), c.scale) << c.repeat << " on " << c.document;
}

// A 200 x 100 document at 300 ppi.
TEST(RepeatDocumentGeometry, ResampledTileAndWorkingRecords)
{
    struct Case
    {
        const char* what;
        double repeatResolution;
        VRapport repeat;
        Repeat display;
        VRect source;
        int32_t offsetNum, offsetDen, originV, originH;
        int16_t distanceV, distanceH;
    };
    const VRect area{0, 0, 300, 600};
    // At 150 on 300 the scale is 0.5, so the 200 x 100 document becomes a tile of 50 down and 100
    // across. Halves lose their fraction on both sides of zero: 7 gives 3, 9 gives 4, -7 gives -3
    // and -9 gives -4. A drop with a denominator is a ratio and isn't scaled. At 600 the scale
    // stays 1 and all values pass unchanged.
    const Case cases[] = {
        {"half resolution, a fractional drop keeps its ratio", 150, Description(1, 2, area), Display(150),
         VRect{0, 0, 50, 100}, 1, 2, 0, 0, 0, 0},
        {"an absolute drop scales with the document", 150, Description(30, 0, area), Display(150),
         VRect{0, 0, 50, 100}, 15, 0, 0, 0, 0, 0},
        {"halves go towards zero", 150, Description(7, 0, area, 9, -7), Display(150, -9, 5),
         VRect{0, 0, 50, 100}, 3, 0, 4, -3, -4, 2},
        {"a higher repeat resolution keeps everything", 600, Description(31, 0, area, 9, 3),
         Display(600, 11, -3), VRect{0, 0, 100, 200}, 31, 0, 9, 3, 11, -3},
    };
    for (const Case& c : cases) {
        RepeatDocumentGeometry g;
        // The arguments after the records are width, height, document resolution and the largest
        // side allowed. A fatal check, since the geometry is not filled when the call answers
        // false.
        ASSERT_TRUE(ComputeRepeatDocumentGeometry(c.repeat, c.display, 200, 100, 300, 300000, g)) << c.what;
        EXPECT_EQ(g.source.bottom, c.source.bottom) << c.what;
        EXPECT_EQ(g.source.right, c.source.right) << c.what;
        EXPECT_EQ(g.working.tileBottom, c.source.bottom) << c.what;
        EXPECT_EQ(g.working.tileRight, c.source.right) << c.what;
        EXPECT_EQ(g.working.offsetNum, c.offsetNum) << c.what;
        EXPECT_EQ(g.working.offsetDen, c.offsetDen) << c.what;
        EXPECT_EQ(g.working.originV, c.originV) << c.what;
        EXPECT_EQ(g.working.originH, c.originH) << c.what;
        EXPECT_EQ(g.display.value1, c.distanceV) << c.what;
        EXPECT_EQ(g.display.value2, c.distanceH) << c.what;
        // The final area is the description's as it stands.
        EXPECT_EQ(g.FinalWidth(), 600) << c.what;
        EXPECT_EQ(g.FinalHeight(), 300) << c.what;
    }
}

TEST(RepeatDocumentGeometry, CanvasTakesTheLargerSideBeforeTheTrim)
{
    struct Case
    {
        VRect area;
        int32_t canvasWidth, canvasHeight, finalWidth, finalHeight;
    };
    // The 200 x 100 document resampled to 100 x 50.
    const Case cases[] = {
        {{0, 0, 40, 60}, 100, 50, 60, 40},
        {{0, 0, 400, 60}, 100, 400, 60, 400},
        {{10, 20, 510, 1020}, 1000, 500, 1000, 500},
    };
    for (const Case& c : cases) {
        RepeatDocumentGeometry g;
        ASSERT_TRUE(
            ComputeRepeatDocumentGeometry(Description(1, 2, c.area), Display(150), 200, 100, 300, 300000, g));
        EXPECT_EQ(g.CanvasWidth(), c.canvasWidth);
        EXPECT_EQ(g.CanvasHeight(), c.canvasHeight);
        EXPECT_EQ(g.FinalWidth(), c.finalWidth);
        EXPECT_EQ(g.FinalHeight(), c.finalHeight);
    }
}

TEST(RepeatDocumentGeometry, RefusesWhatNoDocumentCanBe)
{
    struct Case
    {
        const char* what;
        VRapport repeat;
        Repeat display;
        double width, height;
    };
    const VRect area{0, 0, 300, 600};
    // Each row breaks one rule and is otherwise usable. The side past 32 bits measures 2147483647
    // + 2147483647 = 4294967294, which doesn't fit an int32_t, so the difference has to be taken
    // in a wider type. A resolution of 0.4 on 300 makes 200 pixels about 0.27, which rounds to
    // nothing. The drop and the origin of 2000000000 do fit 32 bits but are refused all the same.
    const Case cases[] = {
        {"an empty final area", Description(1, 2, VRect{0, 0, 0, 600}), Display(300), 200, 100},
        {"an inverted final area", Description(1, 2, VRect{0, 600, 300, 0}), Display(300), 200, 100},
        {"a final side past the maximum", Description(1, 2, VRect{0, 0, 300, 300001}), Display(300), 200,
         100},
        {"a final side past 32 bits", Description(1, 2, VRect{0, -2147483647, 300, 2147483647}), Display(300),
         200, 100},
        {"an empty document", Description(1, 2, area), Display(300), 0, 100},
        {"a document past the maximum", Description(1, 2, area), Display(300), 300001, 100},
        {"a resolution that scales the document away", Description(1, 2, area), Display(0.4), 200, 100},
        {"an absolute drop out of range", Description(2000000000, 0, area), Display(300), 200, 100},
        {"an origin out of range", Description(1, 2, area, 2000000000, 0), Display(300), 200, 100},
    };
    for (const Case& c : cases) {
        RepeatDocumentGeometry g;
        // A marker that the computation can't produce, as its scale is at most 1. If it is still
        // there after a refusal, the caller's geometry was not written to.
        g.scale = 7.0f;
        EXPECT_FALSE(ComputeRepeatDocumentGeometry(c.repeat, c.display, c.width, c.height, 300, 300000, g))
            << c.what;
        EXPECT_EQ(g.scale, 7.0f) << c.what << ": left untouched";
    }
}

TEST(RepeatDocumentGeometry, ResultIsAPlainRepeatOfItself)
{
    // The fields get values that differ from the expected result, so one that is merely carried
    // over shows up. The area starts at (10, 20) to prove that the result is moved to zero.
    VRapport working = Description(1, 3, VRect{10, 20, 310, 620}, 7, 9);
    working.tileType = 0;
    working.extraByte1 = 0;
    working.extraByte2 = 1;
    working.secondTop = 4;
    working.secondLeft = 5;
    // The two fillings differ because the fates do: reserved must come back cleared, tail as it
    // was.
    std::memset(working.reserved, 0xAB, sizeof working.reserved);
    std::memset(working.tail, 0xCD, sizeof working.tail);
    const VRapport r = ResultRepeatOf(working, VRect{10, 20, 310, 620});
    EXPECT_EQ(r.tileType, 1);
    EXPECT_EQ(r.offsetNum, 1);
    EXPECT_EQ(r.offsetDen, 1);
    // 128 is the top bit alone, the one RepeatWantsGuides looks at, so a finished document asks
    // for guides even though the working record had the flag at 0.
    EXPECT_EQ(r.extraByte1, 128);
    EXPECT_TRUE(RepeatWantsGuides(r));
    EXPECT_EQ(r.extraByte2, 1) << "the second flag is carried";
    const int32_t tile[] = {r.tileTop, r.tileLeft, r.tileBottom, r.tileRight};
    const int32_t area[] = {r.secondBottom, r.secondRight, r.extentV, r.extentH};
    // Top, left, bottom, right: 310 - 10 = 300 and 620 - 20 = 600. Tile and final area are the
    // same rectangle, which makes the finished document one whole tile of itself.
    const int32_t whole[] = {0, 0, 300, 600};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(tile[i], whole[i]) << "tile side " << i;
        EXPECT_EQ(area[i], whole[i]) << "final side " << i;
    }
    EXPECT_EQ(r.secondTop, 0);
    EXPECT_EQ(r.secondLeft, 0);
    EXPECT_EQ(r.originV, 0);
    EXPECT_EQ(r.originH, 0);
    for (uint8_t b : r.reserved)
        ASSERT_EQ(b, 0);
    for (uint8_t b : r.tail)
        EXPECT_EQ(b, 0xCD) << "the tail is never touched";
}

TEST(RepeatDocumentGeometry, GuidesOnlyWithTheFlagsTopBit)
{
    VRapport r{};
    // 0x7F has all the lower bits set and still gives no guides, so a test for a nonzero flag
    // would not do.
    for (const auto& [flags, guides] : {std::pair{0x80, true}, {0xFF, true}, {0x7F, false}, {0x00, false}}) {
        r.extraByte1 = uint8_t(flags);
        EXPECT_EQ(RepeatWantsGuides(r), guides) << flags;
    }
}

} // namespace
