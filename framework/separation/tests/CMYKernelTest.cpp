/*
 * Checks the CMY ink kernel pixel by pixel, then the filter that prepares its parameters and
 * stores its settings. The kernel forms a signed weighted sum W of the pixel's cyan, magenta and
 * yellow, taken as 255 minus the red, green and blue planes, and turns it into ink by the plain or
 * the full evaluation. The expected bytes are inverted, with 255 for no ink. In the filter test
 * the item supplies contrast and plain ink, and PrepareFilter must run after the setters for the
 * block to show them.
 */
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSeparationCMYIF.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SeparationStream.h"
#include "framework/separation/tests/SeparationRecords.h"
#include "framework/separation/tests/SeparationTestImages.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Level sample i is 255 - i (levels[255 - i] = 255 - i), except level sample 0,
// which is 200: the full evaluation's ink then tells which sample it took.
SepCMYParams Block(int32_t kind, int32_t mode, int32_t amount, int32_t c, int32_t m, int32_t y,
                   double contrast)
{
    // Zeroing leaves plainInk off, so partial ink from the full evaluation is not forced to full.
    SepCMYParams p{};
    p.sourceKind = kind;
    p.amount = amount;
    p.mode = mode;
    p.cyan = c;
    p.magenta = m;
    p.yellow = y;
    for (int32_t i = 0; i < 256; ++i)
        p.levels[255 - i] = static_cast<uint8_t>(255 - i);
    // Must come after the loop, which would otherwise overwrite the marker with 255.
    p.levels[255] = 200;
    p.contrast = contrast;
    return p;
}

// Puts one colour in planes 0 to 2 and runs a fresh kernel. With only two planes the blue value is
// left out, since there is no plane 2 to hold it.
uint8_t RunCMY(const SepCMYParams& p, uint8_t r, uint8_t g, uint8_t b, uint8_t d, int32_t planes = 11)
{
    CSeparationCMYIF kernel;
    kernel.SetParameters(&p);
    TestImage source =
        planes > 2 ? OnePixel({{0, r}, {1, g}, {2, b}}, planes) : OnePixel({{0, r}, {1, g}}, planes);
    return RunOnePixel(kernel, source, d);
}

// Holds a complete parameter block per row, because weights and contrast vary here as well as kind
// and mode.
struct CMYCase
{
    const char* what;
    SepCMYParams block;
    uint8_t r, g, b, d;
    uint8_t expected;
};

TEST(CMYKernel, PixelTable)
{
    // The two evaluations run in opposite directions. With cyan at 255, a cyan pixel has W = 255:
    // plain ink is 255 - 255 = 0, byte 255, while the full evaluation takes level sample 255,
    // which is 0, byte 0. The rows that must leave the tile start from 77, a value neither
    // evaluation would give for them.
    const CMYCase cases[] = {
        // All weights 0: W = 0, the plain ink is 255 - 0 for every pixel.
        {"new filter, plain add", Block(1, 0, 255, 0, 0, 0, 0), 10, 200, 30, 255, 0},
        // Full: t = 0 takes level sample 0 (200): ink 55.
        {"new filter, full add", Block(0, 0, 255, 0, 0, 0, 0), 10, 200, 30, 255, 200},
        {"cyan 100: red has no cyan", Block(1, 0, 255, 255, 0, 0, 0), 255, 0, 0, 255, 0},
        {"cyan 100: cyan is all cyan", Block(1, 0, 255, 255, 0, 0, 0), 0, 255, 255, 255, 255},
        // W = 255 through identity-like levels: sample 255 is 0, full ink.
        {"cyan 100, full, contrast 0", Block(0, 0, 255, 255, 0, 0, 0), 0, 255, 255, 255, 0},
        // Contrast 255: always level sample 0, whatever W.
        {"contrast 255 takes sample 0", Block(0, 0, 255, 255, 0, 0, 255), 0, 255, 255, 255, 200},
        // W = -255: t clamps to 0, sample 0.
        {"cyan -100 magenta 100, full", Block(0, 0, 255, -255, 255, 0, 0), 0, 255, 0, 255, 200},
        // W = -255 plain: X = 510, v clamps to 0.
        {"cyan -100 magenta 100, plain", Block(1, 0, 255, -255, 255, 0, 0), 0, 255, 0, 255, 0},
        // W = 255 - 0 on red.
        {"cyan -100 magenta 100 on red", Block(1, 0, 255, -255, 255, 0, 0), 255, 0, 0, 255, 255},
        {"source kind 2 leaves the tile", Block(2, 0, 255, 0, 0, 0, 0), 0, 0, 0, 77, 77},
        {"source kind -1 leaves the tile", Block(-1, 0, 255, 0, 0, 0, 0), 0, 0, 0, 77, 77},
        {"mode 3 leaves the tile", Block(1, 3, 255, 0, 0, 0, 0), 0, 0, 0, 77, 77},
        {"mode -1 leaves the tile", Block(0, -1, 255, 0, 0, 0, 0), 0, 0, 0, 77, 77},
    };
    for (const CMYCase& c : cases)
        EXPECT_EQ(RunCMY(c.block, c.r, c.g, c.b, c.d), c.expected) << c.what;
}

TEST(CMYKernel, WeightedInk)
{
    // Each weight is passed as a magnitude followed by its sign. Pure red has no cyan, so a cyan
    // weight of 255 yields 0.
    EXPECT_EQ(CSeparationCMYIF::WeightedInk(255, 0, 0, 255, 1, 0, 1, 0, 1), 0);
    EXPECT_EQ(CSeparationCMYIF::WeightedInk(0, 255, 255, 255, 1, 0, 1, 0, 1), 255);
    // (255 - G) - (255 - R) for saturated inputs.
    EXPECT_EQ(CSeparationCMYIF::WeightedInk(0, 255, 0, 255, -1, 255, 1, 0, 1), -255);
    // Red holds 0 cyan and 255 magenta, so the negative cyan weight takes nothing away. The sum
    // keeps its sign and is clamped only later, in the evaluations.
    EXPECT_EQ(CSeparationCMYIF::WeightedInk(255, 0, 0, 255, -1, 255, 1, 0, 1), 255);
}

// A negative amount with mode 1 must equal the positive amount with mode 2, and the reverse. Green
// and blue are 0 and carry no weight, so W is 255 - r: 255, 127 and 0 for the three reds.
TEST(CMYKernel, NegativeIntensitySwapsMaskAndSelect)
{
    for (const uint8_t d : {uint8_t(0), uint8_t(90), uint8_t(255)}) {
        for (const uint8_t r : {uint8_t(0), uint8_t(128), uint8_t(255)}) {
            EXPECT_EQ(RunCMY(Block(0, 1, -128, 255, 0, 0, 0), r, 0, 0, d),
                      RunCMY(Block(0, 2, 128, 255, 0, 0, 0), r, 0, 0, d));
            EXPECT_EQ(RunCMY(Block(0, 2, -128, 255, 0, 0, 0), r, 0, 0, d),
                      RunCMY(Block(0, 1, 128, 255, 0, 0, 0), r, 0, 0, d));
            EXPECT_EQ(RunCMY(Block(1, 1, -128, 255, 0, 0, 0), r, 0, 0, d),
                      RunCMY(Block(1, 2, 128, 255, 0, 0, 0), r, 0, 0, d));
        }
    }
}

TEST(CMYKernel, SourceWithoutItsPlanesIsLeftAlone)
{
    // Planes 0 and 1 only: the kernel reads up to plane 2.
    EXPECT_EQ(RunCMY(Block(1, 0, 255, 0, 0, 0, 0), 0, 0, 0, 77, 2), 77);
    // Three planes are exactly enough. All weights are 0, so the plain evaluation lays full ink
    // and the byte drops to 0, clearly apart from the untouched 77.
    EXPECT_EQ(RunCMY(Block(1, 0, 255, 0, 0, 0, 0), 0, 0, 0, 77, 3), 0);
}

TEST(CMYKernel, BandsGiveTheSameChannel)
{
    // Weights of both signs and a middling contrast send varied sums through the full evaluation,
    // where a band that started at the wrong pixel would show.
    SepCMYParams p = Block(0, 0, 200, 180, -90, 60, 40);
    CSeparationCMYIF kernel;
    kernel.SetParameters(&p);
    TestImage source(67, 45, kAnalysisPlanes);
    source.Fill(3);
    TestImage destination(67, 45, 1);
    destination.Fill(9);
    EXPECT_EQ(RunInStrips(kernel, source, destination, 1), RunInStrips(kernel, source, destination, 4));
}

TEST(CMYFilter, RecordAndBlock)
{
    CNewDataController controller;
    CSeparationItem item(&controller, nullptr);
    // Contrast and plain ink are set on the item, not the filter; the block checks below prove
    // that they arrive through the filter's owner.
    item.SetContrast(30);
    item.SetPlainInk(true);
    auto* filter = static_cast<CSepFilterCMY*>(item.AddNewFilter(CSepFilterCMY::kType));
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(filter->GetIntensity(), 100);
    EXPECT_EQ(filter->GetCyan(), 0);
    filter->SetCyan(-50);
    filter->SetMagenta(100);
    filter->SetYellow(30);
    filter->SetIntensity(-30);
    filter->SetMode(2);
    const int32_t kind = 1;
    ASSERT_EQ(filter->PrepareFilter(&kind), 0);
    const SepCMYParams& p = filter->GetKernel()->GetParams();
    EXPECT_EQ(p.sourceKind, 1);
    EXPECT_EQ(p.amount, -77);
    EXPECT_EQ(p.mode, 2);
    // Weights scale like the intensity, with halves away from zero: -50 gives -127.5 and so -128,
    // and 30 gives 76.5 and so 77.
    EXPECT_EQ(p.cyan, -128);
    EXPECT_EQ(p.magenta, 255);
    EXPECT_EQ(p.yellow, 77);
    EXPECT_EQ(p.contrast, 30.0);
    EXPECT_TRUE(p.plainInk);

    // Intensity and cyan no longer hold their defaults, so a reader or copy that dropped them
    // would produce different bytes.
    const std::vector<uint8_t> bytes = FilterRecord(*filter);
    CSepFilterCMY back(&controller, nullptr);
    int32_t read = 0;
    // The filter reading back has no item, so the record has to carry everything the second write
    // needs.
    ASSERT_EQ(back.ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(FilterRecord(back), bytes);
    CSepFilterCMY copy(*filter, nullptr);
    EXPECT_EQ(FilterRecord(copy), bytes);

    // A later version is refused, read no further than its version word.
    std::vector<uint8_t> later = bytes;
    // The filter's own version word comes directly after the base record, which stays valid here
    // so that only the version can cause the refusal.
    PutInt32(later, CSeparationFilter::kBaseRecordSize, 0x20000);
    CSepFilterCMY fresh(&controller, nullptr);
    ASSERT_EQ(fresh.ReadFromStream(later.data(), static_cast<int32_t>(later.size()), &read),
              kSepStreamUnknownVersion);
    EXPECT_EQ(read, CSeparationFilter::kBaseRecordSize + 4);
    // A refused record must leave the filter's own settings at their defaults, not half loaded.
    EXPECT_EQ(fresh.GetCyan(), 0);
    EXPECT_EQ(fresh.GetIntensity(), 100);

    // Cut anywhere inside its own fields: refused, never read past the end.
    for (const size_t cut : {size_t(1062 + 2), size_t(1062 + 12), bytes.size() - 1}) {
        // A new filter for each cut keeps one failed read from affecting the next. The last cut
        // drops a single byte, and even that must be refused.
        CSepFilterCMY shortRead(&controller, nullptr);
        EXPECT_EQ(shortRead.ReadFromStream(bytes.data(), static_cast<int32_t>(cut), &read), -36) << cut;
    }
}

} // namespace
