// The colour field and slider ramp of the colour picker, read back exactly through a
// drawer that passes their pixels into the painter's image unchanged.
#include "framework/layout/CPIColorSliderSpectrumGW.h"
#include "framework/layout/CPIColorSpectrumGW.h"
#include "framework/layout/PainterParams.h"
#include "framework/layout/tests/PassThroughDrawer.h"
#include "libs/utilities/gui/NOffscreen.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace {

using painttest::PassThroughDrawer;
using RGB = std::array<int, 3>;

RGB At(NOffscreen* image, int32_t h, int32_t v)
{
    // h counts across and v down, at four bytes a pixel.
    const uint8_t* p = image->LockPixels() + v * image->GetRowBytes() + h * 4;
    // The bytes lie in memory as blue, green, red, so they are turned round here. They are copied
    // out before the unlock, after which p must not be read.
    const RGB rgb{p[2], p[1], p[0]};
    image->UnlockPixels();
    return rgb;
}

// R fixed, G down from 255 to 0, B across from 0 to 255: the picker's field for R.
SpectrumPainterParams RedField(uint8_t red, int32_t mode = 0)
{
    SpectrumPainterParams p;
    p.mode = mode;
    p.channels[0] = {red, kSpectrumFixed, 0, 0};
    // The last two numbers are the ends of the ramp: green is 255 in the top row and 0 in the
    // bottom row, while blue below goes from 0 at the left to 255 at the right.
    p.channels[1] = {0, kSpectrumVertical, 255, 0};
    p.channels[2] = {0, kSpectrumHorizontal, 0, 255};
    p.channels[3] = {0, 3, 0, 0};
    return p;
}

TEST(SpectrumPainters, RGBFieldRunsAcrossAndDownFromItsCorners)
{
    PassThroughDrawer drawer;
    CPIColorSpectrumGW painter;
    SpectrumPainterParams p = RedField(128);
    SetSpectrumProfileName(p.profileName, "sRGB IEC61966-2.1");
    // 257 pixels a side make 256 steps, so index 256 is the far end and index 128 is exactly
    // halfway.
    ASSERT_EQ(painter.Render(VRect{0, 0, 257, 257}, &p, nullptr), 0);
    NOffscreen* image = painter.GetOffscreen();
    EXPECT_EQ(At(image, 0, 0), (RGB{128, 255, 0}));
    EXPECT_EQ(At(image, 256, 256), (RGB{128, 0, 255}));
    EXPECT_EQ(At(image, 256, 0), (RGB{128, 255, 255}));
    // Both ramps are at 127.5 here. Green ends at 0 and gives 0 + 128 = 128; blue ends at 255 and
    // gives 255 - 128 = 127. Rounding from the start instead would swap the two results.
    EXPECT_EQ(At(image, 128, 128), (RGB{128, 128, 127}))
        << "halfway: counted from the end, half away from zero";
    // The horizontal channel has no end in the bottom colour: the left column runs from
    // `from` (0) to 0.
    EXPECT_EQ(At(image, 0, 256), (RGB{128, 0, 0}));
    EXPECT_EQ(drawer.lastMode, 3);
    EXPECT_EQ(drawer.lastProfile, "sRGB IEC61966-2.1");
    EXPECT_EQ(drawer.lastFourthBytes[0], 0) << "RGB pixels keep their unused fourth byte";
}

TEST(SpectrumPainters, HSBPixelsAreConvertedToOpaqueRGB)
{
    PassThroughDrawer drawer;
    CPIColorSpectrumGW painter;
    // H fixed at 0 (red), S across, B down: white at the top left, red at the top right,
    // black along the bottom.
    SpectrumPainterParams p;
    p.mode = 1;
    p.channels[0] = {0, kSpectrumFixed, 0, 0};
    p.channels[1] = {0, kSpectrumHorizontal, 0, 255};
    p.channels[2] = {0, kSpectrumVertical, 255, 0};
    p.channels[3] = {0, 3, 0, 0};
    // 65 wide and 33 high, so the bottom right pixel is (64, 32).
    ASSERT_EQ(painter.Render(VRect{0, 0, 33, 65}, &p, nullptr), 0);
    NOffscreen* image = painter.GetOffscreen();
    EXPECT_EQ(At(image, 0, 0), (RGB{255, 255, 255}));
    EXPECT_EQ(At(image, 64, 0), (RGB{255, 0, 0}));
    EXPECT_EQ(At(image, 64, 32), (RGB{0, 0, 0}));
    EXPECT_EQ(drawer.lastMode, 3) << "HSB is drawn as RGB";
    // The conversion fills the fourth byte of every pixel, unlike the RGB path, which leaves it at
    // 0.
    for (uint8_t fourth : drawer.lastFourthBytes)
        ASSERT_EQ(fourth, 255);
}

TEST(SpectrumPainters, DisplayModeFollowsTheColourSpace)
{
    const struct
    {
        int32_t mode;
        int16_t display;
    } cases[] = {{0, 3}, {1, 3}, {2, 4}, {3, 9}, {5, 5}, {-1, -1}};
    PassThroughDrawer drawer;
    for (const auto& c : cases) {
        CPIColorSpectrumGW field;
        // Only the mode changes; the channel roles remain those of the RGB field, which are valid
        // for every mode listed.
        SpectrumPainterParams p = RedField(10, c.mode);
        ASSERT_EQ(field.Render(VRect{0, 0, 4, 4}, &p, nullptr), 0);
        EXPECT_EQ(drawer.lastMode, c.display) << "field mode " << c.mode;
        CPIColorSliderSpectrumGW slider;
        SliderPainterParams s;
        s.mode = static_cast<int16_t>(c.mode);
        ASSERT_EQ(slider.Render(VRect{0, 0, 2, 4}, &s, nullptr), 0);
        EXPECT_EQ(drawer.lastMode, c.display) << "slider mode " << c.mode;
    }
}

TEST(SpectrumPainters, HueSliderIsRedAtBothEndsAndEveryRowAlike)
{
    PassThroughDrawer drawer;
    CPIColorSliderSpectrumGW painter;
    SliderPainterParams p;
    p.mode = 1;
    p.startColour[0] = 0, p.startColour[1] = 255, p.startColour[2] = 255;
    p.endColour[0] = 255, p.endColour[1] = 255, p.endColour[2] = 255;
    // The rectangle does not start at the origin: it is 257 wide and 25 high, and the image is
    // read from its own corner, so (256, 24) is the last pixel.
    ASSERT_EQ(painter.Render(VRect{2, 5, 27, 262}, &p, nullptr), 0);
    NOffscreen* image = painter.GetOffscreen();
    EXPECT_EQ(At(image, 0, 0), (RGB{255, 0, 0}));
    EXPECT_EQ(At(image, 256, 24), (RGB{255, 0, 0})) << "hue 255 is hue 0";
    EXPECT_NE(At(image, 128, 0), (RGB{255, 0, 0}));
    EXPECT_EQ(At(image, 128, 0), At(image, 128, 24));

    // A ramp in RGB keeps its other channels and its fourth bytes 0.
    SliderPainterParams g;
    g.mode = 0;
    // The start's second channel is not set here and is expected to be 0 at the left end.
    g.startColour[0] = 10, g.startColour[2] = 30;
    g.endColour[0] = 10, g.endColour[1] = 255, g.endColour[2] = 30;
    // 256 columns make 255 steps, so green rises by exactly 1 a column and reaches 255 in the last
    // one.
    ASSERT_EQ(painter.Render(VRect{0, 0, 3, 256}, &g, nullptr), 0);
    // Fetched again after the second render, so the test does not depend on the earlier offscreen
    // still being the one in use.
    image = painter.GetOffscreen();
    EXPECT_EQ(At(image, 0, 2), (RGB{10, 0, 30}));
    EXPECT_EQ(At(image, 255, 0), (RGB{10, 255, 30}));
    EXPECT_EQ(drawer.lastFourthBytes.front(), 0);
}

TEST(SpectrumPainters, RefusalsDrawNothing)
{
    PassThroughDrawer drawer;
    CPIColorSpectrumGW field;
    SpectrumPainterParams p = RedField(0);
    // Two channels now run down and one across.
    p.channels[0].role = kSpectrumVertical; // no channel left fixed
    EXPECT_EQ(field.Render(VRect{0, 0, 8, 8}, &p, nullptr), -50);
    p.channels[3].role = kSpectrumFixed; // the fourth channel fixed is enough
    EXPECT_EQ(field.Render(VRect{0, 0, 8, 8}, &p, nullptr), 0);
    // One call in all: the refused render returned -50 without reaching the drawer, and the
    // accepted one drew once.
    EXPECT_EQ(drawer.calls, 1);

    CPIColorSliderSpectrumGW slider;
    EXPECT_EQ(slider.Render(VRect{0, 0, 8, 8}, nullptr, nullptr), -50);
    EXPECT_EQ(drawer.calls, 1);
}

TEST(SpectrumPainters, OnePixelFieldsAndSlidersShowTheirStartColour)
{
    PassThroughDrawer drawer;
    CPIColorSpectrumGW field;
    SpectrumPainterParams p = RedField(128);
    // The three sizes are one pixel, nine across and nine down. A side of one pixel has no
    // distance between its ends, so the ramp along it must give its start: green 255, blue 0.
    for (VRect rect : {VRect{0, 0, 1, 1}, VRect{0, 0, 1, 9}, VRect{0, 0, 9, 1}}) {
        ASSERT_EQ(field.Render(rect, &p, nullptr), 0);
        EXPECT_EQ(At(field.GetOffscreen(), 0, 0), (RGB{128, 255, 0}));
    }
    CPIColorSliderSpectrumGW slider;
    SliderPainterParams s;
    s.startColour[0] = 7;
    s.endColour[0] = 200;
    // One pixel wide and five high, so even the last row shows the start's 7 and not the end's
    // 200.
    ASSERT_EQ(slider.Render(VRect{0, 0, 5, 1}, &s, nullptr), 0);
    EXPECT_EQ(At(slider.GetOffscreen(), 0, 4), (RGB{7, 0, 0}));
}

TEST(SpectrumPainters, RenderingAgainAtTheSameOrASmallerSizeKeepsTheScratchImage)
{
    PassThroughDrawer drawer;
    CPIColorSpectrumGW field;
    SpectrumPainterParams p = RedField(1);
    ASSERT_EQ(field.Render(VRect{0, 0, 40, 40}, &p, nullptr), 0);
    // The address and size are kept to compare with later renders: an unchanged pair means that
    // the buffer was neither moved nor resized.
    const unsigned char* data = field.GetPixels().GetData();
    const uint32_t size = field.GetPixels().GetSize();
    // 40 x 40 pixels of four bytes need 6400 bytes; the buffer may be larger.
    EXPECT_GE(size, 40u * 40 * 4);
    for (VRect rect : {VRect{0, 0, 40, 40}, VRect{0, 0, 10, 30}}) {
        ASSERT_EQ(field.Render(rect, &p, nullptr), 0);
        EXPECT_EQ(field.GetPixels().GetData(), data);
        EXPECT_EQ(field.GetPixels().GetSize(), size);
    }
    CPIColorSliderSpectrumGW slider;
    SliderPainterParams s;
    ASSERT_EQ(slider.Render(VRect{0, 0, 25, 257}, &s, nullptr), 0);
    data = slider.GetPixels().GetData();
    // The slider has its own buffer; five rows fewer must not replace it.
    ASSERT_EQ(slider.Render(VRect{0, 0, 20, 257}, &s, nullptr), 0);
    EXPECT_EQ(slider.GetPixels().GetData(), data);
}

TEST(SpectrumPainters, ProfileNamesLongerThanTheRecordAreNone)
{
    // One more than the longest name, for the terminator.
    char name[kSpectrumProfileLength + 1];
    const std::string fits(kSpectrumProfileLength, 'p');
    SetSpectrumProfileName(name, fits.c_str());
    EXPECT_EQ(std::string(name), fits);
    const std::string tooLong(kSpectrumProfileLength + 1, 'p');
    // The buffer still holds the name that fitted, so an empty result shows that it was
    // overwritten. A name one character too long is dropped whole rather than cut.
    SetSpectrumProfileName(name, tooLong.c_str());
    EXPECT_EQ(std::string(name), "");
    SetSpectrumProfileName(name, nullptr);
    EXPECT_EQ(std::string(name), "");

    // A record filled without a terminator draws with no profile.
    PassThroughDrawer drawer;
    CPIColorSpectrumGW field;
    SpectrumPainterParams p = RedField(1);
    // Every byte of the array is filled, leaving no terminator inside it; the painter must not
    // read on past its end.
    std::memset(p.profileName, 'q', sizeof p.profileName);
    ASSERT_EQ(field.Render(VRect{0, 0, 2, 2}, &p, nullptr), 0);
    EXPECT_EQ(drawer.lastProfile, "");
}

} // namespace
