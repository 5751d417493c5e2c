// The repeat preview's arithmetic: its factor, rounding, scaled records, port modes,
// colour bands and checkerboard.
#include "plugins/ondavel/PreviewGeometry.h"

#include <gtest/gtest.h>

namespace {

// Feeds hand-made repeat records and plain numbers to the preview's arithmetic and compares the
// results with values worked out beforehand. FinalArea supplies the records, and the cases sit in
// small tables whose text or input is streamed into a failure. The tests share no state and need
// no image library started, so they can run in any order.
VRapport FinalArea(int32_t top, int32_t left, int32_t bottom, int32_t right)
{
    VRapport r{};
    // The final area's top and left travel in secondBottom and secondRight, while extentV and
    // extentH are its bottom and right edges, not its size. FinalArea(100, 100, 300, 1100) is
    // therefore 200 high and 1000 wide.
    r.secondBottom = top;
    r.secondRight = left;
    r.extentV = bottom;
    r.extentH = right;
    return r;
}

TEST(PreviewGeometryTest, TheFactorFitsThePreviewAndStaysWithinItsBounds)
{
    struct Case
    {
        const char* what;
        bool given;
        double width, height;
        VRapport repeat;
        double factor;
    };
    // The smaller of the two side ratios wins: 400 / 4000 = 0.1 against 400 / 2000 = 0.2. The
    // result is held between 0.0015 and 1.0, so 1 / 1000000 is raised to 0.0015 and 9000 / 4000 is
    // cut to 1.0. Without a given size the factor is 1.0, whatever width and height say.
    const Case cases[] = {
        {"400 x 400 for 4000 x 2000", true, 400, 400, FinalArea(0, 0, 2000, 4000), 0.1},
        {"larger than the final area", true, 9000, 9000, FinalArea(0, 0, 2000, 4000), 1.0},
        {"a million pixels into one", true, 1, 1, FinalArea(0, 0, 1, 1000000), 0.0015},
        {"no size", false, 1, 1, FinalArea(0, 0, 2000, 4000), 1.0},
        {"a final area that starts inside", true, 100, 100, FinalArea(100, 100, 300, 1100), 0.1},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(PreviewScaleFactor(c.given, c.width, c.height, c.repeat), c.factor) << c.what;
}

TEST(PreviewGeometryTest, ScaledValuesRoundHalvesTowardsZero)
{
    struct Case
    {
        int32_t x;
        double u;
        int32_t scaled;
    };
    // 303 at 0.5 is 151.5 and must give 151, which rounding halves to even or away from zero would
    // turn into 152. Only exact halves are special: 1000 * 0.0015 = 1.5 gives 1, but 1001 * 0.0015
    // = 1.5015 gives 2.
    for (const Case& c :
         {Case{301, 0.5, 150}, Case{303, 0.5, 151}, Case{-301, 0.5, -150}, Case{-303, 0.5, -151},
          Case{1000, 0.0015, 1}, Case{1001, 0.0015, 2}, Case{7, 1.0, 7}})
        EXPECT_EQ(ScalePreviewValue(c.x, c.u), c.scaled) << c.x << " at " << c.u;
}

TEST(PreviewGeometryTest, TheRecordsAreScaledAndAFractionalDropKept)
{
    VRapport repeat = FinalArea(0, 0, 1600, 2000);
    repeat.offsetNum = 301;
    repeat.offsetDen = 0;
    repeat.originV = 11;
    Repeat display{};
    display.value1 = 41;
    display.value2 = -41;
    PreviewRecords out;
    // The document size loses its fraction before it is scaled, so 1000.9 x 800.2 becomes 1000 x
    // 800 and then 500 x 400, which is also the tile. With offsetDen 0 the drop is a length and is
    // scaled: 301 gives 150.
    ASSERT_EQ(ScalePreviewRecords(1000.9, 800.2, 0.5, repeat, display, out), 0);
    EXPECT_EQ(out.document.bottom, 800);
    EXPECT_EQ(out.document.right, 1000);
    EXPECT_EQ(out.scaled.bottom, 400);
    EXPECT_EQ(out.scaled.right, 500);
    EXPECT_EQ(out.repeat.tileBottom, 400);
    EXPECT_EQ(out.repeat.tileRight, 500);
    EXPECT_EQ(out.repeat.offsetNum, 150);
    EXPECT_EQ(out.repeat.extentV, 800);
    EXPECT_EQ(out.repeat.extentH, 1000);
    EXPECT_EQ(out.repeat.originV, 5);
    EXPECT_EQ(out.display.value1, 20);
    EXPECT_EQ(out.display.value2, -20);

    // With a denominator the drop is a share of the tile, so 1/2 stays 1/2; scaling the numerator
    // would turn it into 0.
    repeat.offsetNum = 1;
    repeat.offsetDen = 2;
    ASSERT_EQ(ScalePreviewRecords(1000, 800, 0.5, repeat, display, out), 0);
    EXPECT_EQ(out.repeat.offsetNum, 1);

    // Each call has one side that ends at nothing: a zero width, a height of 1 that scales to
    // 0.0015 and rounds to 0, and a final area without height.
    EXPECT_EQ(ScalePreviewRecords(0, 800, 0.5, repeat, display, out), -50);
    EXPECT_EQ(ScalePreviewRecords(1000, 1, 0.0015, repeat, display, out), -50);
    EXPECT_EQ(ScalePreviewRecords(1000, 800, 0.5, FinalArea(0, 0, 0, 1000), display, out), -50);
}

TEST(PreviewGeometryTest, PortModesBandsAndTheCheckerboard)
{
    struct Mode
    {
        FourCharCode code;
        int32_t port;
    };
    // The last three modes share port 0, so 0 is not the mark of a single mode.
    for (const Mode& m :
         {Mode{FourCC("RGBC"), 3}, Mode{FourCC("LbCF"), 9}, Mode{FourCC("Mlth"), 7}, Mode{FourCC("HSLC"), 5},
          Mode{FourCC("HSBl"), 6}, Mode{FourCC("GryX"), 1}, Mode{FourCC("CMSF"), 4}, Mode{FourCC("Indl"), 0},
          Mode{FourCC("Btmp"), 0}, Mode{FourCC("DtnC"), 0}})
        EXPECT_EQ(PreviewPortMode(m.code), m.port) << m.code;
    struct Bands
    {
        int32_t interpretation;
        int32_t bands;
    };
    for (const Bands& b :
         {Bands{1, 1}, Bands{26, 1}, Bands{22, 3}, Bands{13, 3}, Bands{15, 4}, Bands{16, 4}, Bands{0, 0}})
        EXPECT_EQ(PreviewColorBands(b.interpretation), b.bands) << b.interpretation;
    // The tile is 16 x 16 pixels of three bytes, indexed (y * 16 + x) * 3 + band, in squares of 8.
    // The probes touch all four squares, each diagonal pair having one colour, and between them
    // read all three bands.
    const auto tile = PreviewCheckerboardTile();
    EXPECT_EQ(tile[0], 204);                // grey at the top left
    EXPECT_EQ(tile[(0 * 16 + 8) * 3], 255); // white to its right
    EXPECT_EQ(tile[(8 * 16 + 0) * 3 + 2], 255);
    EXPECT_EQ(tile[(15 * 16 + 15) * 3 + 1], 204);
}

} // namespace
