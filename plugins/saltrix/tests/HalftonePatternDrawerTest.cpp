// The trap shapes read back from the painter's image word by word: opaque
// BGRA pixels, so white is 0xFFFFFFFF and the 8-bit grey g is 0xFFgggggg.
#include "plugins/saltrix/CPIHalftonePatternDrawerGW.h"
#include "plugins/saltrix/tests/TrapFixtures.h"

#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using traptest::Image;

struct Words
{
    int32_t width = 0, height = 0;
    std::vector<uint32_t> words;
    uint32_t At(int32_t x, int32_t y) const { return words[size_t(y) * size_t(width) + size_t(x)]; }
};

Words Draw(CPIHalftonePatternDrawerGW& drawer, int32_t side, int32_t shape, int32_t level)
{
    const HalftonePatternParams params{shape, level};
    EXPECT_EQ(drawer.Render(VRect{0, 0, side, side}, &params, nullptr), 0);
    NOffscreen* image = drawer.GetOffscreen();
    Words out;
    out.width = image->GetWidth();
    out.height = image->GetHeight();
    const uint8_t* pixels = image->LockPixels();
    for (int32_t y = 0; y < out.height; ++y)
        for (int32_t x = 0; x < out.width; ++x) {
            uint32_t word;
            std::memcpy(&word, pixels + size_t(y) * image->GetRowBytes() + size_t(x) * 4, 4);
            out.words.push_back(word);
        }
    image->UnlockPixels();
    return out;
}

uint32_t Grey(uint32_t value)
{
    return 0xFF000000u | value * 0x010101u;
}

// The distance of a pixel from the nearest edge of a side x side square.
int32_t Ring(int32_t x, int32_t y, int32_t side)
{
    return std::min(std::min(x, y), std::min(side - 1 - x, side - 1 - y));
}

TEST(HalftonePatternDrawer, SquareRingsStepFromWhiteToABlackCore)
{
    struct Case
    {
        int32_t level;
        std::vector<uint32_t> ringValues; // by ring, the last one reaching the centre
    };
    const Case cases[] = {
        {0, {212, 170, 127, 85, 42, 0}},
        {128, {170, 85, 0}},
        {255, {0}},
    };
    CPIHalftonePatternDrawerGW drawer;
    for (const Case& c : cases) {
        const Words w = Draw(drawer, 11, kHalftoneSquare, c.level);
        ASSERT_EQ(w.width, 11);
        for (int32_t y = 0; y < 11; ++y)
            for (int32_t x = 0; x < 11; ++x) {
                const size_t ring = std::min<size_t>(Ring(x, y, 11), c.ringValues.size() - 1);
                ASSERT_EQ(w.At(x, y), Grey(c.ringValues[ring]))
                    << "level " << c.level << " at " << x << "," << y;
            }
    }
}

TEST(HalftonePatternDrawer, FullHardnessRoundSpotIsTheOvalOfTheRectangleGrownByOne)
{
    // The oval over (0, 0, 12, 12): centre (6, 6), radius 6. A pixel is black when
    // its centre lies inside; pixels too close to the outline to tell are skipped.
    CPIHalftonePatternDrawerGW drawer;
    const Words w = Draw(drawer, 11, kHalftoneRound, 255);
    int32_t checked = 0;
    for (int32_t y = 0; y < 11; ++y)
        for (int32_t x = 0; x < 11; ++x) {
            const double d = std::hypot(x + 0.5 - 6, y + 0.5 - 6) - 6;
            // cairo flattens the arc to within a tenth of a pixel.
            if (std::fabs(d) < 0.15)
                continue;
            ++checked;
            EXPECT_EQ(w.At(x, y), d < 0 ? Grey(0) : traptest::kWhiteWord) << x << "," << y;
        }
    EXPECT_GT(checked, 100);
    // The oval of the rectangle itself would be symmetric; the grown one reaches
    // further right: (10, 2) is inside it, (0, 2) outside.
    EXPECT_EQ(w.At(10, 2), Grey(0));
    EXPECT_EQ(w.At(0, 2), traptest::kWhiteWord);
}

TEST(HalftonePatternDrawer, SmallSpotsAndUnknownShapes)
{
    struct Case
    {
        const char* what;
        int32_t side, shape, level;
        uint32_t everywhere;
    };
    const Case cases[] = {
        {"a 2 x 2 round spot is the full square", 2, kHalftoneRound, 255, Grey(0)},
        {"1 x 1 square at level 0", 1, kHalftoneSquare, 0, Grey(0)},
        {"1 x 1 square at level 128", 1, kHalftoneSquare, 128, Grey(0)},
        {"1 x 1 square at level 255", 1, kHalftoneSquare, 255, Grey(0)},
        {"shape 3 at full hardness stays white", 11, 3, 255, traptest::kWhiteWord},
        {"shape 3 at level 0 stays white", 11, 3, 0, traptest::kWhiteWord},
        {"shape 0 stays white", 5, 0, 100, traptest::kWhiteWord},
    };
    CPIHalftonePatternDrawerGW drawer;
    for (const Case& c : cases) {
        const Words w = Draw(drawer, c.side, c.shape, c.level);
        for (uint32_t word : w.words)
            ASSERT_EQ(word, c.everywhere) << c.what;
    }
}

TEST(HalftonePatternDrawer, ExtremeProportionsDrawWithoutOverflow)
{
    // A soft band of zero height under a wide one: the horizontal inset factor has
    // no bound; the rings past the first are empty.
    CPIHalftonePatternDrawerGW drawer;
    const HalftonePatternParams params{kHalftoneSquare, 200};
    ASSERT_EQ(drawer.Render(VRect{0, 0, 1, 3000}, &params, nullptr), 0);
    NOffscreen* image = drawer.GetOffscreen();
    const uint8_t* pixels = image->LockPixels();
    // m = 3000 - 2353 = 647 over 255 rings: the first ring is the whole rectangle.
    EXPECT_EQ(pixels[0], 254);
    image->UnlockPixels();
}

TEST(HalftonePatternDrawer, ADrawnMaskFeedsTheKernelWordForWord)
{
    // An 11 x 11 spot at level 128: rings 170, 85 and a black 7 x 7 core. The trap
    // reaches one target pixel of ink 40 through source ink along the top row.
    struct Case
    {
        const char* what;
        int32_t shape;
        int32_t inkX, inkY;
        uint8_t expected;
    };
    const Case cases[] = {
        // Lightness 170 at the corner: 255 - ((85 x 215 + 255) >> 8) = 183.
        {"square corner, outer ring", kHalftoneSquare, 0, 0, 183},
        // Lightness 85 on the second ring: 255 - ((170 x 215 + 255) >> 8) = 112.
        {"square, second ring", kHalftoneSquare, 1, 1, 112},
        {"square, black core", kHalftoneSquare, 3, 3, 40},
        {"round corner lies outside the shape", kHalftoneRound, 0, 0, 255},
    };
    for (const Case& c : cases) {
        CPIHalftonePatternDrawerGW drawer;
        const HalftonePatternParams params{c.shape, 128};
        ASSERT_EQ(drawer.Render(VRect{0, 0, 11, 11}, &params, nullptr), 0);
        NOffscreen* image = drawer.GetOffscreen();

        Image source(11, 11, 2);
        for (int32_t x = 0; x < 11; ++x)
            source.At(x, c.inkY, 1) = 0;
        for (int32_t y = c.inkY; y <= 5; ++y)
            source.At(5, y, 1) = 0;
        source.At(c.inkX, c.inkY, 0) = 40;

        TrappingParams p = traptest::Block(255, 5);
        TImageRect& mask = p.masks[0];
        mask.Bounds = VRect{0, 0, 11, 11};
        mask.ColumnStep = 4;
        mask.PlaneStep = 1;
        mask.RowStep = image->GetRowBytes();
        mask.Data = image->LockPixels();
        p.entryCount = 1;
        p.thresholds[0] = 255;
        p.sourceChannels[0] = 1;
        p.methods[0] = kTrapMaximum;
        const traptest::OnePixel out = traptest::TrapOnePixel(p, source);
        image->UnlockPixels();
        EXPECT_EQ(out.result, 0) << c.what;
        EXPECT_EQ(out.value, c.expected) << c.what;
    }
}

} // namespace
