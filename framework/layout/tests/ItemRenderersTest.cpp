// The item renderers: chips through a recording global drawer, compositions through
// the texts they lay out (never glyph pixels), and pixel writes read back from the
// destination bytes.
#include "framework/layout/ItemRenderers.h"
#include "framework/cms/CStConvertColor.h"
#include "framework/layout/tests/LayoutTestSupport.h"
#include "platform/cmm/jovCMM.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Feeds colours to the item renderers and checks what comes out in three forms: swatches recorded
// by the capturing drawer, text runs collected through the last argument, and bytes of an
// in-memory image. The contrast strip depends on a layout key colour kept outside the fixture, so
// tests that want a strip set it first and the destructor clears it. Text positions are compared
// with widths and metrics measured on the same canvas, so they hold for whatever font the machine
// supplies.
class ItemRenderers : public ::testing::Test
{
protected:
    // Without this a key colour set by one test would still be there in the next, and could add a
    // strip to its chips.
    ~ItemRenderers() override { ClearLayoutKeyColor(); }

    CapturingDraw draw;
    CStConvertColor converter;
    TestCanvas canvas;
};

// Keeps the order in which the runs were laid out, labels and separators included, so an index
// here is also the index into runs.
std::vector<std::string> Texts(const std::vector<ItemTextRun>& runs)
{
    std::vector<std::string> texts;
    for (const ItemTextRun& r : runs)
        texts.push_back(r.text);
    return texts;
}

TEST_F(ItemRenderers, ContrastStripByDistanceToTheKeyColour)
{
    // Top, left, bottom, right: 20 rows by 40 columns. A left strip of 3 is therefore {10, 20, 30,
    // 23} and a top strip of 4 is {10, 20, 14, 60}.
    const Rect16 rect{10, 20, 30, 60};
    struct Case
    {
        const char* what;
        // Lab bytes, L first, with a and b neutral at 128. The distance to the key runs over all
        // three: {12, 144, 128} is sqrt(12² + 16²) = 20 from {0, 128, 128}, which a threshold of
        // 20 no longer accepts, while {12, 143, 128} is about 19.2 away and gets its strip.
        uint8_t key[4], chip[4];
        // The widths of a left and a top strip, then the distance below which a strip is wanted.
        // When both widths are set the top one wins.
        int32_t left, top, threshold;
        // The expected return value: 0 for no strip, 1 for a left strip, 3 for a top strip.
        int16_t flags;
        // Black (0) on light colours and white (255) on dark ones; L 128 already counts as light.
        uint8_t shade;
        Rect16 strip;
    } cases[] = {
        {"light chip near a light key",
         {200, 128, 128, 0},
         {210, 128, 128, 0},
         3,
         0,
         20,
         1,
         0,
         {10, 20, 30, 23}},
        {"dark chip near a dark key",
         {0, 128, 128, 0},
         {10, 130, 126, 0},
         3,
         0,
         20,
         1,
         255,
         {10, 20, 30, 23}},
        {"L 128 is light", {128, 128, 128, 0}, {128, 128, 128, 0}, 3, 0, 1, 1, 0, {10, 20, 30, 23}},
        {"distance equal to the threshold: none", {0, 128, 128, 0}, {12, 144, 128, 0}, 3, 0, 20, 0, 0, {}},
        {"just inside the threshold",
         {0, 128, 128, 0},
         {12, 143, 128, 0},
         3,
         0,
         20,
         1,
         255,
         {10, 20, 30, 23}},
        {"top strip replaces the left one",
         {0, 128, 128, 0},
         {0, 128, 128, 0},
         3,
         4,
         20,
         3,
         255,
         {10, 20, 14, 60}},
        {"no widths: none", {0, 128, 128, 0}, {0, 128, 128, 0}, 0, 0, 20, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLayoutKeyColor(c.key);
        // Starting values that no expected result has, so a strip reported without its colour or
        // space being set fails the checks below.
        uint8_t border[4] = {9, 9, 9, 9};
        int16_t space = -1;
        Rect16 strip{};
        EXPECT_EQ(
            ItemContrastBorder(rect, c.chip, 3, c.left, c.top, c.threshold, border, space, strip, nullptr),
            c.flags);
        if (c.flags != 0) {
            EXPECT_EQ(border[0], c.shade);
            EXPECT_EQ(border[2], c.shade);
            // The strip's colour comes back as RGB (space 0), although the chip was given in Lab
            // (space 3).
            EXPECT_EQ(space, 0);
            EXPECT_TRUE(strip == c.strip);
        }
    }
}

TEST_F(ItemRenderers, ChipDrawsStripThenShrunkChipThenMarker)
{
    const uint8_t key[4] = {0, 128, 128, 0};
    SetLayoutKeyColor(key);
    // Only 5 away from the key in L, well under the threshold of 20, so the chip gets its strip of
    // 4 at the left.
    const uint8_t lab[4] = {5, 128, 128, 0};
    ItemColorChip(canvas.Drawer(), Rect16{0, 0, 20, 44}, lab, 3, 4, 0, 20, true, "Lab", ItemConversion{},
                  nullptr, false);
    // The order matters as well as the count: strip, chip, marker. A marker drawn before the chip
    // would be painted over.
    ASSERT_EQ(draw.swatches.size(), 3u);
    EXPECT_TRUE(draw.swatches[0].rect == (Rect16{0, 0, 20, 4}));
    EXPECT_EQ(draw.swatches[0].color[0], 255) << "white strip on a dark chip";
    EXPECT_TRUE(draw.swatches[1].rect == (Rect16{0, 4, 20, 44})) << "the chip starts after the strip";
    EXPECT_EQ(draw.swatches[1].profile, "Lab");
    // A 40 x 20 chip keeps a 20 x 10 inverted rectangle.
    EXPECT_TRUE(draw.swatches[2].rect == (Rect16{5, 14, 15, 34}));
    // The marker is the chip's colour inverted byte by byte: 255 - 5 = 250 and 255 - 128 = 127.
    // Its rectangle is inset by a quarter of the shrunk chip on each side, 5 rows and 10 columns.
    EXPECT_EQ(draw.swatches[2].color[0], 250);
    EXPECT_EQ(draw.swatches[2].color[1], 127);
}

TEST_F(ItemRenderers, ChipConvertsToTheTargetSpaceOnlyWhenNeeded)
{
    const uint8_t rgb[4] = {255, 0, 0, 0};
    ItemConversion conversion;
    // The chip is RGB (space 0) and the target is space 2, so it has to be converted, and the
    // swatch then carries the target's profile instead of the chip's.
    conversion.targetSpace = 2;
    conversion.profile = "Coated";
    ItemColorChip(canvas.Drawer(), Rect16{0, 0, 10, 10}, rgb, 0, 0, 0, 20, false, "sRGB", conversion, nullptr,
                  false);
    ASSERT_EQ(draw.swatches.size(), 1u);
    EXPECT_EQ(draw.swatches[0].type, 2);
    EXPECT_EQ(draw.swatches[0].profile, "Coated");

    // Swatches add up over calls; without this the count below would include the first chip.
    draw.swatches.clear();
    conversion.targetSpace = 0;
    // With the target space equal to the chip's and the colour marked as already there, the swatch
    // keeps its own type and the name \"sRGB\", even though conversion.profile is still set.
    conversion.alreadyTarget = 1;
    ItemColorChip(canvas.Drawer(), Rect16{0, 0, 10, 10}, rgb, 0, 0, 0, 20, false, "sRGB", conversion, nullptr,
                  false);
    ASSERT_EQ(draw.swatches.size(), 1u);
    EXPECT_EQ(draw.swatches[0].type, 0);
    EXPECT_EQ(draw.swatches[0].profile, "sRGB");
}

TEST_F(ItemRenderers, CmykAcrossWithLabelsShowsFourPercentagesAndThreeSeparators)
{
    const float cmyk[4] = {0.0f, 0.5f, 1.0f, 0.75f}; // inks 100, 50, 0, 25 %
    ItemCompositionSettings s;
    // With -1 this colour is shown in the components of its own space, here CMYK; 0 and 1 in other
    // tests ask for RGB and HSB.
    s.type = -1;
    s.separator = " / ";
    s.precision = 0;
    s.arrangement = 1;
    ItemTextStyle font;
    font.size = 12;
    std::vector<ItemTextRun> runs;
    ItemCompositionTextFloat(canvas.Drawer(), 5, 10, cmyk, 2, s, font, nullptr, ItemConversion{}, nullptr,
                             &runs);
    // Three runs for each ink, label, value and separator, except that the last has no separator.
    // Hence runs[1] is the first value, runs[2] the first separator and runs[3] the second label.
    EXPECT_EQ(Texts(runs), (std::vector<std::string>{"C:", "100%", " / ", "M:", "50%", " / ", "Y:", "0%",
                                                     " / ", "K:", "25%"}));
    EXPECT_EQ(runs[0].style, 1) << "labels are bold";
    EXPECT_EQ(runs[0].h, 10);
    // Each value ends at its column's right edge, where the separator starts.
    const int32_t column = runs[2].h - 10;
    // Values are right-aligned: a narrower one such as \"0%\" starts further right, so the
    // separators do not move when the digits change.
    EXPECT_EQ(runs[1].h + canvas.Drawer()->GetStringWidth("100%"), 10 + column);
    const int32_t separator = canvas.Drawer()->GetStringWidth(" / ");
    EXPECT_EQ(runs[3].h, 10 + column + separator);
    // Across means one line: every run keeps the vertical position passed in, 5.
    for (const ItemTextRun& r : runs)
        EXPECT_EQ(r.v, 5);
}

TEST_F(ItemRenderers, HueSaturationBrightnessInFloatAndEightBitRoutines)
{
    struct Case
    {
        // RGB from 0 to 1. The primaries lie 120 degrees apart; the grey has no hue, which is
        // shown as 0 degrees with 0% saturation.
        float rgb[4];
        std::vector<std::string> values;
    } cases[] = {
        {{1, 0, 0, 0}, {"0\xC2\xB0", "100%", "100%"}},
        {{0, 1, 0, 0}, {"120\xC2\xB0", "100%", "100%"}},
        {{0, 0, 1, 0}, {"240\xC2\xB0", "100%", "100%"}},
        {{0.5f, 0.5f, 0.5f, 0}, {"0\xC2\xB0", "0%", "50%"}},
    };
    ItemCompositionSettings s;
    s.type = 1;
    s.showLabels = false;
    s.precision = 0;
    for (const Case& c : cases) {
        std::vector<ItemTextRun> runs;
        ItemCompositionTextFloat(canvas.Drawer(), 0, 0, c.rgb, 0, s, ItemTextStyle{}, nullptr,
                                 ItemConversion{}, nullptr, &runs);
        std::vector<std::string> values;
        // With labels off, only values and separators are left. The separator was not set, so it
        // is the default of two spaces, filtered out here.
        for (const ItemTextRun& r : runs)
            if (r.text != "  ")
                values.push_back(r.text);
        EXPECT_EQ(values, c.values) << "float " << c.rgb[0] << c.rgb[1] << c.rgb[2];

        // Rounded to the nearest byte: 0.5 becomes 128, which is 50.2% and still prints as 50%, so
        // both routines can share one list of expected values.
        const uint8_t bytes[4] = {static_cast<uint8_t>(c.rgb[0] * 255 + 0.5f),
                                  static_cast<uint8_t>(c.rgb[1] * 255 + 0.5f),
                                  static_cast<uint8_t>(c.rgb[2] * 255 + 0.5f), 0};
        runs.clear();
        ItemCompositionSettings s8 = s;
        // The 8-bit routine gets a separator of its own, and the filter below has to use the same
        // one.
        s8.separator = "|";
        ItemCompositionText8(canvas.Drawer(), 0, 0, bytes, 0, s8, ItemTextStyle{}, nullptr, ItemConversion{},
                             nullptr, &runs);
        values.clear();
        for (const ItemTextRun& r : runs)
            if (r.text != "|")
                values.push_back(r.text);
        EXPECT_EQ(values, c.values) << "8-bit";
    }
}

TEST_F(ItemRenderers, MultichannelHidesEmptyInksAndAppliesTheTint)
{
    ItemMultichannel inks;
    inks.names = {"Cyan", "Spot", "Black"};
    // One level for each name, by index. The 0 in the middle is the ink that is hidden unless
    // showAll is set.
    inks.levels = {255, 0, 128};
    ItemCompositionSettings s;
    s.type = -1;
    s.precision = 0;
    // Has no effect on the expected texts: when inks are passed, names and levels come from them.
    const float any[4] = {1, 1, 1, 0};
    // Works on the shared inks and settings by reference, so s.percent, once set further down,
    // applies to the calls after it.
    auto values = [&](bool showAll, uint8_t tint) {
        inks.tint = tint;
        s.showAll = showAll;
        std::vector<ItemTextRun> runs;
        ItemCompositionTextFloat(canvas.Drawer(), 0, 0, any, 0, s, ItemTextStyle{}, nullptr, ItemConversion{},
                                 &inks, &runs);
        std::vector<std::string> out;
        for (const ItemTextRun& r : runs)
            if (r.text != "  ")
                out.push_back(r.text);
        return out;
    };
    // A tint of 0 leaves the levels as they are, which agrees with the formula below: (255 x 128 +
    // 255) >> 8 = 128.
    EXPECT_EQ(values(false, 0), (std::vector<std::string>{"Cyan:", "255", "Black:", "128"}));
    EXPECT_EQ(values(true, 0), (std::vector<std::string>{"Cyan:", "255", "Spot:", "0", "Black:", "128"}));
    // ((255 - 128) x 255 + 255) >> 8 = 127; ((255 - 128) x 128 + 255) >> 8 = 64.
    EXPECT_EQ(values(false, 128), (std::vector<std::string>{"Cyan:", "127", "Black:", "64"}));
    s.percent = true;
    // The same levels as shares of 255: 128 / 255 is 50.2%, printed without decimals.
    EXPECT_EQ(values(false, 0), (std::vector<std::string>{"Cyan:", "100%", "Black:", "50%"}));
}

TEST_F(ItemRenderers, SeparatorDefaultsToTwoSpacesAndIsCutAtACharacter)
{
    const float rgb[4] = {1, 0, 0, 0};
    ItemCompositionSettings s;
    s.type = 0;
    s.precision = 0;
    std::vector<ItemTextRun> runs;
    ItemCompositionTextFloat(canvas.Drawer(), 0, 0, rgb, 0, s, ItemTextStyle{}, nullptr, ItemConversion{},
                             nullptr, &runs);
    EXPECT_EQ(Texts(runs), (std::vector<std::string>{"R:", "255", "  ", "G:", "0", "  ", "B:", "0"}));

    // 30 ASCII bytes then a two-byte character: the character would end at byte 32.
    s.separator = std::string(30, '-') + "\xC3\xA9";
    runs.clear();
    ItemCompositionTextFloat(canvas.Drawer(), 0, 0, rgb, 0, s, ItemTextStyle{}, nullptr, ItemConversion{},
                             nullptr, &runs);
    // The 32 bytes do not fit, and cutting after byte 31 would leave half of the two-byte
    // character, so it is dropped whole and the 30 dashes remain. runs[2] is the first separator,
    // after \"R:\" and \"255\".
    EXPECT_EQ(runs[2].text, std::string(30, '-'));
}

TEST_F(ItemRenderers, DownArrangementAdvancesByTheLineAndAlignsTheHueSuffix)
{
    // Already HSB (space 1), each part from 0 to 1: 0.5 of the circle is 180 degrees.
    const float hsb[4] = {0.5f, 0.25f, 0.75f, 0};
    ItemCompositionSettings s;
    s.type = 1;
    s.precision = 0;
    s.arrangement = 2;
    ItemTextStyle font;
    font.size = 14;
    std::vector<ItemTextRun> runs;
    ItemCompositionTextFloat(canvas.Drawer(), 20, 3, hsb, 1, s, font, nullptr, ItemConversion{}, nullptr,
                             &runs);
    // Set downwards there are no separator runs, so labels sit at the even indices and values at
    // the odd ones.
    ASSERT_EQ(Texts(runs), (std::vector<std::string>{"H:", "180\xC2\xB0", "S:", "25%", "B:", "75%"}));
    NDrawerFontMetrics m;
    // The canvas has to be at the renderer's size before anything is measured; both the line
    // advance and the string widths further down depend on it.
    canvas.Drawer()->SetFontSize(14);
    canvas.Drawer()->GetFontMetrics(m);
    // The metrics are summed first and cut to an integer once, then the line is tightened by 2.
    // Rounding each part by itself could differ by a pixel.
    const int32_t advance = static_cast<int32_t>(m.ascent + m.descent + m.externalLeading) - 2;
    EXPECT_EQ(runs[0].v, 18) << "two pixels above the position";
    EXPECT_EQ(runs[2].v, 18 + advance);
    EXPECT_EQ(runs[4].v, 18 + 2 * advance);
    // The degree sign ends where the percent signs end, less the difference of the two.
    NDrawer* d = canvas.Drawer();
    const int32_t hueEnd = runs[1].h + d->GetStringWidth("180\xC2\xB0");
    const int32_t satEnd = runs[3].h + d->GetStringWidth("25%");
    // Ending the hue earlier by this difference puts its last digit above the last digits of the
    // percentages, although the two signs differ in width.
    EXPECT_EQ(satEnd - hueEnd, d->GetStringWidth("%") - d->GetStringWidth("\xC2\xB0"));
}

// An interleaved memory image of the given channels and depth over bounds.
struct Image
{
    // Rows follow each other without padding. Every byte starts as 0xEE, so a test can tell pixels
    // that were written from those left alone.
    Image(VRect bounds, int channels, int depth)
    {
        const int32_t w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
        bytes.assign(static_cast<size_t>(w * h * channels * depth / 8), 0xEE);
        rect = TImageRect{};
        rect.Kind = 3;
        rect.Depth = static_cast<int16_t>(depth);
        rect.Bounds = bounds;
        rect.FirstChannel = 0;
        rect.LastChannel = static_cast<int16_t>(channels - 1);
        // Interleaved: the next channel is one sample on, the next pixel all channels on. Three
        // 16-bit channels at width 2 give steps of 2, 6 and 12 bytes for plane, column and row.
        rect.PlaneStep = depth / 8;
        rect.ColumnStep = channels * depth / 8;
        rect.RowStep = w * rect.ColumnStep;
        for (int i = 0; i < channels; ++i)
            rect.ChannelTable[i] = static_cast<int16_t>(i);
        // Points into the vector, so bytes must not be resized and the Image not copied while rect
        // is in use.
        rect.Data = bytes.data();
    }
    // Takes coordinates of the bounds, not offsets. In a 3-channel, 8-bit image at rows 100-109
    // and columns 200-209, (205, 103) is byte 3 x 30 + 5 x 3 = 105.
    const uint8_t* At(int32_t x, int32_t y) const
    {
        return bytes.data() + (y - rect.Bounds.top) * rect.RowStep + (x - rect.Bounds.left) * rect.ColumnStep;
    }
    std::vector<uint8_t> bytes;
    TImageRect rect;
};

TEST_F(ItemRenderers, EightBitWritesAreMovedClippedAndTiled)
{
    Image image(VRect{100, 200, 110, 210}, 3, 8);
    const float red[4] = {1, 0, 0, 0};
    // Item (0, 0)-(6, 6) moved by (205, 103): (103, 205)-(109, 211), clipped to x < 210.
    ASSERT_EQ(ItemRenderToImage(image.rect, 3, VRect{0, 0, 6, 6}, 205, 103, red, 0, 0, 0, 20, nullptr,
                                ItemConversion{}, nullptr),
              0);
    for (int32_t y = 100; y < 110; ++y)
        for (int32_t x = 200; x < 210; ++x) {
            // Rows 103 to 108 and columns from 205; the clip at 210 needs no test because the loop
            // ends there.
            const bool inside = y >= 103 && y < 109 && x >= 205;
            const uint8_t* p = image.At(x, y);
            ASSERT_EQ(p[0], inside ? 255 : 0xEE) << x << "," << y;
            ASSERT_EQ(p[1], inside ? 0 : 0xEE) << x << "," << y;
        }

    // Wholly outside: nothing written.
    const std::vector<uint8_t> before = image.bytes;
    EXPECT_EQ(ItemRenderToImage(image.rect, 3, VRect{0, 0, 6, 6}, 0, 0, red, 0, 0, 0, 20, nullptr,
                                ItemConversion{}, nullptr),
              0);
    // Moved to column 210, the first one past the right edge, while its rows do overlap the image:
    // touching the edge is already outside.
    EXPECT_EQ(ItemRenderToImage(image.rect, 3, VRect{0, 0, 6, 6}, 210, 100, red, 0, 0, 0, 20, nullptr,
                                ItemConversion{}, nullptr),
              0);
    EXPECT_EQ(image.bytes, before);

    // Other depths and unknown modes write nothing.
    Image deep(VRect{0, 0, 2, 2}, 3, 32);
    const std::vector<uint8_t> deepBefore = deep.bytes;
    ItemRenderToImage(deep.rect, 3, VRect{0, 0, 2, 2}, 0, 0, red, 0, 0, 0, 20, nullptr, ItemConversion{},
                      nullptr);
    // This rectangle lies within the image at offset 0, so the mode alone is what keeps it from
    // being written.
    ItemRenderToImage(image.rect, 7, VRect{100, 200, 102, 202}, 0, 0, red, 0, 0, 0, 20, nullptr,
                      ItemConversion{}, nullptr);
    EXPECT_EQ(deep.bytes, deepBefore);
    EXPECT_EQ(image.bytes, before);
}

TEST_F(ItemRenderers, SixteenBitWritesGoThroughTheHostFormats)
{
    struct Case
    {
        int32_t mode;
        int channels;
        float color[4];
        // The format codes handed to jovCMM_ConvertPS for the colour and for the stored samples.
        int in, out;
    } cases[] = {
        {9, 3, {50.0f, 20.0f, -30.0f, 0}, 25, 41},
        {3, 3, {1.0f, 0.5f, 0.0f, 0}, 7, 39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Image image(VRect{0, 0, 2, 2}, c.channels, 16);
        // The colour's space has to match the image mode, Lab (3) for mode 9 and RGB (0) for mode
        // 3, so that no colour conversion comes between the floats and the stored samples.
        const int16_t space = c.mode == 9 ? 3 : 0;
        ASSERT_EQ(ItemRenderToImage(image.rect, c.mode, VRect{0, 0, 2, 2}, 0, 0, c.color, space, 0, 0, 20,
                                    nullptr, ItemConversion{}, nullptr),
                  0);
        uint16_t expected[4] = {};
        // The expected samples come from the converter itself, so the test fixes which formats are
        // used and not how they round.
        ASSERT_EQ(jovCMM_ConvertPS(c.color, c.in, expected, c.out, 1), 0);
        uint16_t written[3];
        // The last pixel, so wrong row or column steps would show up as 0xEE bytes or misplaced
        // samples.
        std::memcpy(written, image.At(1, 1), sizeof written);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(written[k], expected[k]) << k;
    }
    // CMYK floats are 1 - ink: no ink is the host's stored 32768 on every plane.
    Image cmyk(VRect{0, 0, 1, 1}, 4, 16);
    const float paper[4] = {1, 1, 1, 1};
    ASSERT_EQ(ItemRenderToImage(cmyk.rect, 4, VRect{0, 0, 1, 1}, 0, 0, paper, 2, 0, 0, 20, nullptr,
                                ItemConversion{}, nullptr),
              0);
    uint16_t planes[4];
    std::memcpy(planes, cmyk.At(0, 0), sizeof planes);
    for (uint16_t v : planes)
        EXPECT_EQ(v, 32768);
}

TEST_F(ItemRenderers, StripsAreLeftOutOfThePixels)
{
    // L 255 as a byte is the 100.0 of the float colour below, so the distance is 0 and a left
    // strip of 3 applies.
    const uint8_t key[4] = {255, 128, 128, 0};
    SetLayoutKeyColor(key);
    Image image(VRect{0, 0, 4, 8}, 3, 8);
    const float lab[4] = {100.0f, 0.0f, 0.0f, 0};
    ASSERT_EQ(ItemRenderToImage(image.rect, 9, VRect{0, 0, 4, 8}, 0, 0, lab, 3, 3, 0, 20, nullptr,
                                ItemConversion{}, nullptr),
              0);
    // Column 2 is the last of the three strip columns. In an image they are neither painted with
    // the strip's shade nor with the chip, unlike on a drawer, where the strip is a swatch of its
    // own.
    EXPECT_EQ(image.At(2, 0)[0], 0xEE) << "under the strip";
    EXPECT_EQ(image.At(3, 0)[0], 255) << "the chip after it";
}

} // namespace
