// The self-drawn looks read back from offscreens: geometry and non-text colours,
// never glyph pixels.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ControlLooks.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/base/Utf.h"

#include <memory>
#include <wx/control.h>

using namespace panetest;

namespace {

// Draws check boxes, radio buttons, push buttons, sliders and fitted text into small offscreens
// and checks single pixels. A test calls Open first to build host, dialog and holder, sizes an
// item of the dialog, draws it into an offscreen of the same size and reads the result. Pixels the
// drawing leaves alone read as kRed, so the tests can tell drawn from undrawn places. GrayAt
// covers the drawn ones.
class ControlLooks : public admtest::AssertionFixture
{
protected:
    void Open(const char* brightness)
    {
        host = std::make_unique<HostScope>(brightness);
        dialog = std::make_unique<TestDialog>();
        ASSERT_NE(dialog->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
        holder = std::make_unique<GlobalsADMItem>();
    }
    // Releases in the reverse order of Open, before the base fixture ends. Resetting an empty
    // pointer does nothing, so a test may already have released all three.
    void TearDown() override
    {
        holder.reset();
        dialog.reset();
        host.reset();
        AssertionFixture::TearDown();
    }
    wxControl* Sized(int32_t id, int32_t width, int32_t height)
    {
        wxControl* item = dialog->Item(id);
        sADMItem.Size(item, width, height);
        return item;
    }

    // Declared first, so it is in place before the host and dialog are made and outlives them.
    DPIScope dpi{&DPI96};
    std::unique_ptr<HostScope> host;
    std::unique_ptr<TestDialog> dialog;
    std::unique_ptr<GlobalsADMItem> holder;
};

constexpr uint32_t kRed = 0xFFFF0000u;

// The red background is not gray, so a bare call that ignores the result still proves something
// was drawn at (x, y). One channel is enough to return because a gray has all three equal.
uint8_t GrayAt(OffscreenDrawer& t, int32_t x, int32_t y)
{
    const uint32_t p = t.Pixel(x, y);
    EXPECT_TRUE(IsGray(p)) << std::hex << p << " at " << std::dec << x << "," << y;
    return Green(p);
}

} // namespace

TEST_F(ControlLooks, ACheckBoxTwentyPixelsHigh)
{
    Open("kPanelBrightnessDarkGray"); // text white, emboss black
    wxControl* check = Sized(kCheckID, 30, 20);
    sADMItem.SetText(check, "");
    sADMItem.SetBooleanValue(check, 1);
    OffscreenDrawer t(30, 20);
    DrawCheckBoxNormal(check, t.drawer);
    // Box (1, 4, 14, 15): outline at rows 3 and 16, lower outline at row 17, face between.
    EXPECT_EQ(t.Pixel(0, 10), kRed);
    EXPECT_EQ(t.Pixel(16, 10), kRed);
    EXPECT_EQ(t.Pixel(8, 2), kRed);
    EXPECT_EQ(GrayAt(t, 8, 3), 0x16) << "outline, entry 21";
    EXPECT_EQ(GrayAt(t, 1, 10), 0x16);
    EXPECT_EQ(GrayAt(t, 8, 16), 0x16);
    EXPECT_EQ(GrayAt(t, 8, 17), 0x69) << "lower outline, entry 22";
    const uint8_t face = GrayAt(t, 3, 10);
    EXPECT_GE(face, 0x3E);
    EXPECT_LE(face, 0x4E);
    // The mark's lower corner (7, 13) in the emboss colour and, one pixel higher, in the text colour.
    EXPECT_GE(GrayAt(t, 7, 12), 0xF0);
    EXPECT_LE(GrayAt(t, 7, 13), 0x30);
    // Row 3 is also the outline's row, 0x16 at x 8, so a light gray here shows the mark lying over
    // the outline.
    EXPECT_GE(GrayAt(t, 14, 3), 0xF0) << "the mark's upper end";

    sADMItem.SetBooleanValue(check, 0);
    // A fresh offscreen, so the first drawing's mark cannot remain. The limit is the face's upper
    // bound from above.
    OffscreenDrawer empty(30, 20);
    DrawCheckBoxNormal(check, empty.drawer);
    EXPECT_LE(GrayAt(empty, 7, 12), 0x4E) << "no mark";
}

TEST_F(ControlLooks, TheEmbossFollowsTheBrightness)
{
    const char* const modes[] = {"kPanelBrightnessOriginal", "kPanelBrightnessLightGray",
                                 "kPanelBrightnessMediumGray", "kPanelBrightnessDarkGray"};
    for (int mode = 0; mode < 4; ++mode) {
        Open(modes[mode]);
        // The first two modes have black text, the last two white; the emboss is near the
        // opposite, 255 - text.
        const uint8_t text = mode < 2 ? 0x00 : 0xFF;
        wxControl* radio = Sized(kRadioID, 30, 20);
        sADMItem.SetText(radio, "");
        sADMItem.SetBooleanValue(radio, 1);
        OffscreenDrawer t(30, 20);
        DrawRadioButtonNormal(radio, t.drawer);
        // The dot (5, 7, 5, 5) in the text gray; the emboss dot one pixel lower shows below it.
        EXPECT_EQ(GrayAt(t, 7, 9), text) << modes[mode];
        // The dot covers rows 7 to 11, so row 12 belongs to the emboss dot. With text 0 the gray
        // must exceed 96, with text 255 it must be below 159.
        EXPECT_GT(std::abs(GrayAt(t, 7, 12) - text), 0x60) << modes[mode];
        EXPECT_EQ(t.Pixel(0, 10), kRed);

        wxControl* check = Sized(kCheckID, 30, 20);
        sADMItem.SetText(check, "");
        sADMItem.SetBooleanValue(check, 1);
        OffscreenDrawer c(30, 20);
        DrawCheckBoxNormal(check, c.drawer);
        EXPECT_LE(std::abs(GrayAt(c, 7, 12) - text), 0x10) << modes[mode];
        EXPECT_LE(std::abs(GrayAt(c, 7, 13) - (255 - text)), 0x40) << modes[mode];
        // Open builds each new object before its assignment frees the old one, so without these
        // resets two hosts would exist at once.
        holder.reset();
        dialog.reset();
        host.reset();
    }
}

TEST_F(ControlLooks, ASliderOf111PixelsPlacesItsThumbByValue)
{
    Open("kPanelBrightnessMediumGray");
    const LookBox box{0, 0, 111, 20};
    const struct
    {
        int32_t value;
        int32_t x;
    } cases[] = {{0, 0}, {50, 50}, {100, 100}};
    for (const auto& c : cases) {
        // The thumb is 11 pixels wide, which leaves 111 - 11 = 100 pixels of travel: one pixel per
        // value here.
        EXPECT_EQ(SliderThumbOffset(box, 0, 100, c.value), c.x);
        OffscreenDrawer t(111, 20);
        DrawSlider(t.drawer, box, 0, 100, c.value, true, PanelGray(21), PanelGray(22), PanelGray(17),
                   PanelGray(18), PanelGray(23), PanelGray(24), 255);
        // Row 15 lies below the track, so only the thumb can be found there. At value 50 it covers
        // x 50 to 60, with red at 49 and 61.
        GrayAt(t, c.x + 5, 15);
        if (c.x > 0) {
            EXPECT_EQ(t.Pixel(c.x - 1, 15), kRed) << c.value;
        }
        // At value 100 the thumb ends at the last column, 110, and there is no pixel to its right
        // to read.
        if (c.x + 11 < 111) {
            EXPECT_EQ(t.Pixel(c.x + 11, 15), kRed) << c.value;
        }
        if (c.value == 0) {
            // Track (5, 2, 100, 5): drawn from x 5 to 105, rows 2 to 7.
            GrayAt(t, 60, 4);
            EXPECT_EQ(t.Pixel(107, 4), kRed);
            EXPECT_EQ(t.Pixel(60, 10), kRed);
        }
        if (c.value == 100) {
            EXPECT_EQ(t.Pixel(3, 4), kRed);
            GrayAt(t, 6, 4);
        }
    }
    // No range: the thumb rests at the left end.
    EXPECT_EQ(SliderThumbOffset(box, 7, 7, 7), 0);
    EXPECT_EQ(SliderThumbOffset(box, 7, 7, 90), 0);
    OffscreenDrawer t(111, 20);
    DrawSliderThumbOnly(t.drawer, box, 7, 7, 7);
    GrayAt(t, 5, 15);
    EXPECT_EQ(t.Pixel(60, 4), kRed) << "the thumb alone has no track";
}

TEST_F(ControlLooks, DisabledLooksAreTheNormalGraysAtHalfAlpha)
{
    Open("kPanelBrightnessMediumGray");
    wxControl* button = Sized(kButtonID, 80, 24);
    OffscreenDrawer normal(80, 24), disabled(80, 24), pressed(80, 24);
    DrawPushButtonNormal(button, normal.drawer);
    DrawPushButtonDisabled(button, disabled.drawer);
    DrawPushButtonPressed(button, pressed.drawer);
    for (int32_t y : {5, 14, 19}) { // face rows only: outlines overlap it below
        const uint8_t n = GrayAt(normal, 4, y);
        const uint32_t d = disabled.Pixel(4, y);
        // Alpha 128 over red keeps 127/255 of the background's red and adds nothing to green. For
        // a gray of 128 that gives red 191 and green 64, hence Pixel rather than GrayAt; the 3
        // allows for rounding.
        EXPECT_NEAR(Red(d), (n * 128 + 255 * 127) / 255, 3) << y;
        EXPECT_NEAR(Green(d), n * 128 / 255, 3) << y;
        EXPECT_NE(GrayAt(pressed, 4, y), n) << "the pressed grays differ" << y;
    }
}

TEST_F(ControlLooks, FittedTextIsCutAtWholeCharacters)
{
    Open("kPanelBrightnessOriginal");
    OffscreenDrawer t(200, 20);
    cairo_t* cr = cairo_create(t.offscreen->GetSurface());
    const struct
    {
        const char* what;
        std::string text;
        int32_t width;
    } cases[] = {
        {"one character that does not fit", "W", 3},
        {"a long label", "Etiqueta de una casilla muy larga", 60},
        {"two-byte characters", "\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1\xC3\xB1", 30},
        {"a label that fits", "Si", 100},
    };
    for (const auto& c : cases) {
        // Made anew for each case because the call changes the box.
        LookBox box{0, 0, c.width, 20};
        const std::string drawn = DrawTextFitted(cr, c.text, 9, 0, box, 0, 255);
        EXPECT_TRUE(tvrk::base::Utf::IsValidUtf8(drawn)) << c.what;
        EXPECT_LE(MeasureLookText(cr, drawn, 9), c.width) << c.what;
        // The measured width picks the rule, so the test does not depend on how wide the font
        // draws a label.
        if (MeasureLookText(cr, c.text, 9) <= c.width) {
            EXPECT_EQ(drawn, c.text) << c.what;
        } else if (!drawn.empty()) {
            // Keeps size() - 3 below from wrapping round. What precedes the dots must be an exact
            // prefix of the label: "Eti..." would compare three bytes.
            ASSERT_GE(drawn.size(), 3u) << c.what;
            EXPECT_EQ(drawn.substr(drawn.size() - 3), "...") << c.what;
            EXPECT_EQ(c.text.compare(0, drawn.size() - 3, drawn, 0, drawn.size() - 3), 0) << c.what;
        }
        EXPECT_GE(box.top, 0) << "the box becomes the text line, centred";
        EXPECT_LE(box.bottom, 20) << c.what;
    }
    LookBox tiny{0, 0, 3, 20};
    // The loop accepts an empty result without demanding it; here a width too small for the
    // character must give exactly that.
    EXPECT_EQ(DrawTextFitted(cr, "W", 9, 0, tiny, 0, 255), "");
    cairo_destroy(cr);
}
