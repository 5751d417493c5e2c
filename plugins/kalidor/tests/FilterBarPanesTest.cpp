// The colour bars under the filter editor's curves on the items of the editor dialog: the
// ramps they build from the separation item's colour, what they draw, and the padlock
// that locks the bound filter's curve.
#include "framework/cms/ColorArithmetic.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/geometric/CCurveBezier.h"
#include "libs/geometric/CCurveBright.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CBroadcaster.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepGradientBaseBrightPane.h"
#include "plugins/kalidor/filterpanes/SepGradientBaseLightPane.h"
#include "plugins/kalidor/filterpanes/SepGradientBaseSaturaPane.h"
#include "plugins/kalidor/filterpanes/SepSpectrumPane.h"
#include "plugins/kalidor/tests/EditorDialog.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <wx/dialog.h>
#include <wx/event.h>

using namespace panetest;
using M = KalidorMessages;

namespace {

using Rgb = std::array<uint8_t, 3>;

// Hue, saturation and value each run from 0 to 255, hue included, so both ends of the hue scale
// are red.
Rgb Hsv(uint8_t h, uint8_t s, uint8_t v)
{
    Rgb c{};
    HSVByteToRGB(h, s, v, c[0], c[1], c[2]);
    return c;
}

// Holds the editor dialog, a red and a grey item, and one filter of each of three kinds on the red
// item. The tests put panes on the dialog's bars and reach them by broadcasting from the owner, as
// listeners. The panes are locals of the test bodies and are gone before TearDown destroys the
// icons they were given.
class FilterBars : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(kalidortest::OpenEditorDialog(editor));
        editor.GetDialog()->Show(); // hidden items draw nothing
        // Plain blue for locked and plain green for unlocked, so that a single pixel tells which
        // icon was drawn.
        locked = Icon(0.0, 0.0, 1.0);
        unlocked = Icon(0.0, 1.0, 0.0);
        red = Item({255, 0, 0});
        grey = Item({100, 100, 100});
        // The static casts rely on each filter being made with the matching type constant. A null
        // result stays null through the cast and is caught by the assertion below.
        hsb = static_cast<CSepFilterHSB*>(red->AddNewFilter(CSepFilterHSB::kType));
        hsl = static_cast<CSepFilterHSL*>(red->AddNewFilter(CSepFilterHSL::kType));
        median = static_cast<CSepFilterMedian*>(red->AddNewFilter(CSepFilterMedian::kType));
        ASSERT_TRUE(hsb && hsl && median);
    }
    void TearDown() override
    {
        // If SetUp stopped before the icons were made, the pointers are still null, which
        // cairo_surface_destroy accepts.
        cairo_surface_destroy(locked);
        cairo_surface_destroy(unlocked);
        DialogTest::TearDown();
    }
    // The caller owns the returned surface. Destroying the context gives up only the context's own
    // reference to it.
    static cairo_surface_t* Icon(double r, double g, double b)
    {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 14, 14);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, r, g, b);
        cairo_paint(cr);
        cairo_destroy(cr);
        return s;
    }
    CSeparationItem* Item(Rgb colour)
    {
        CSeparationItem* item = separation.AddItem(nullptr);
        const uint8_t bytes[4] = {colour[0], colour[1], colour[2], 0};
        item->SetColor(bytes, 0);
        return item;
    }
    // The bars of the editor dialog's pages, 260 x 22 each.
    static constexpr int32_t kBrightnessBar = 104, kLightnessBar = 34, kSaturationBar = 121, kHueBar = 32;
    wxControl* Bar(int32_t id) { return editor.Item(id); }
    // The full sequence of a real double click: the second press arrives as a double-click event
    // in place of a second button-down, and both presses are followed by a release.
    static void DoubleClickAt(wxControl* item, int32_t x, int32_t y)
    {
        MouseAt(item, wxEVT_LEFT_DOWN, x, y);
        MouseAt(item, wxEVT_LEFT_UP, x, y);
        MouseAt(item, wxEVT_LEFT_DCLICK, x, y);
        MouseAt(item, wxEVT_LEFT_UP, x, y);
    }

    TestDialog editor;
    CBroadcaster owner{GetGlobalDataController()};
    CSeparation separation{GetGlobalDataController()};
    CSeparationItem* red = nullptr;
    CSeparationItem* grey = nullptr;
    CSepFilterHSB* hsb = nullptr;
    CSepFilterHSL* hsl = nullptr;
    CSepFilterMedian* median = nullptr;
    cairo_surface_t* locked = nullptr;
    cairo_surface_t* unlocked = nullptr;
};

// Follows the three ramps through four states: as constructed, with the red item, after a change
// to the grey colour, and with no item. All panes listen to one owner, so each message reaches the
// three together.
TEST_F(FilterBars, RampsComeFromTheItemColourAndStayWithoutOne)
{
    SepGradientBaseBrightPane bright(Bar(kBrightnessBar), locked, unlocked);
    SepGradientBaseLightPane light(Bar(kLightnessBar), locked, unlocked);
    SepGradientBaseSaturaPane satura(Bar(kSaturationBar), locked, unlocked);
    for (SepBarPane* p : {static_cast<SepBarPane*>(&bright), static_cast<SepBarPane*>(&light),
                          static_cast<SepBarPane*>(&satura)})
        owner.AddListener(p);

    for (int i : {0, 128, 255}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bright.GetColorTable()[i], Hsv(255, 255, uint8_t(i))) << "black to red before any item";
        EXPECT_EQ(satura.GetColorTable()[i], bright.GetColorTable()[i]);
    }
    EXPECT_EQ(light.GetColorTable()[0], (Rgb{0, 0, 0}));
    EXPECT_EQ(light.GetColorTable()[255], (Rgb{255, 255, 255}));
    // Entry 128 lies just past the true middle of 127.5, so green and blue need not be 0 there;
    // the next check asks only that they are equal.
    EXPECT_EQ(light.GetColorTable()[128][0], 255) << "red in the middle";
    EXPECT_EQ(light.GetColorTable()[128][1], light.GetColorTable()[128][2]);

    owner.BroadcastMessage(M::kSepCurrentItem, red);
    for (int i : {0, 77, 255})
        EXPECT_EQ(bright.GetColorTable()[i], Hsv(255, 255, uint8_t(i))) << i;

    // The grey has no saturation, so the brightness and lightness ramps turn into plain greys with
    // entry i equal to i. The item's own value of 100 shows only in the saturation ramp, which
    // runs from (100, 100, 100) to (100, 0, 0).
    owner.BroadcastMessage(M::kSepItemColor, grey);
    for (int i : {0, 1, 128, 254, 255}) {
        SCOPED_TRACE(i);
        const Rgb b = bright.GetColorTable()[i];
        const Rgb l = light.GetColorTable()[i];
        EXPECT_TRUE(b[0] == b[1] && b[1] == b[2] && b[0] == i) << "a grey ramp";
        EXPECT_TRUE(l[0] == l[1] && l[1] == l[2] && l[0] == i);
        EXPECT_EQ(satura.GetColorTable()[i], Hsv(0, uint8_t(i), 100)) << "the grey's hue 0 at its brightness";
    }
    EXPECT_EQ(satura.GetColorTable()[0], (Rgb{100, 100, 100})) << "unsaturated: the item's grey";
    EXPECT_EQ(satura.GetColorTable()[255], (Rgb{100, 0, 0}));

    owner.BroadcastMessage(M::kSepCurrentItem, nullptr);
    EXPECT_EQ(satura.GetColorTable()[0], (Rgb{100, 100, 100})) << "no item leaves the ramp";
}

// Across the 260 columns the frame is column 0, the cleared ring column 1, and the 256 table
// entries fill columns 2 to 257, one column each.
TEST_F(FilterBars, TheGradientIsDrawnColumnByColumnInsideItsFrame)
{
    SepGradientBaseBrightPane bright(Bar(kBrightnessBar), locked, unlocked);
    owner.AddListener(&bright);
    owner.BroadcastMessage(M::kSepCurrentItem, grey);
    // The canvas starts in magenta, which is not grey, so a pixel the pane leaves undrawn fails
    // the grey checks.
    OffscreenDrawer canvas(260, 22, 0xFFFF00FFu);
    bright.Draw(canvas.drawer);
    // The panel colour has 16 bits per component; the shift brings it to the 8 bits of the canvas.
    const _t_ADMRGBColor frame = *GetPanelColor(11);
    EXPECT_EQ(Red(canvas.Pixel(0, 10)), frame.red >> 8) << "the frame";
    EXPECT_EQ(Red(canvas.Pixel(130, 1)), Green(canvas.Pixel(130, 1))) << "the cleared ring";
    for (int x : {0, 1, 128, 200, 255}) {
        const uint32_t p = canvas.Pixel(2 + x, 10);
        EXPECT_TRUE(IsGray(p) && Red(p) == x) << "column " << x << " shows entry " << x;
    }
    // Column 250 lies where the padlock would be. Both icons are strongly coloured and the ramp is
    // grey, so any icon drawn here would show.
    EXPECT_TRUE(IsGray(canvas.Pixel(250, 10))) << "no padlock without a bound curve";
}

// Takes each pane through the same steps: bind a curve, draw it unlocked, miss the icon, hit it at
// two opposite corners, then bind a filter without such a curve. An active curve is a locked one.
TEST_F(FilterBars, ThePadlockShowsAndTogglesTheBoundCurvesLock)
{
    struct Case
    {
        const char* name;
        SepBarPane* pane;
        CSeparationFilter* filter;
        CCurveBezier* curve;
    };
    SepGradientBaseBrightPane bright(Bar(kBrightnessBar), locked, unlocked);
    SepGradientBaseLightPane light(Bar(kLightnessBar), locked, unlocked);
    SepGradientBaseSaturaPane satura(Bar(kSaturationBar), locked, unlocked);
    SepSpectrumPane spectrum(Bar(kHueBar), 16010, locked, unlocked);
    // The filter is what the message carries and the curve is what the pane has to pick from it.
    // HSB and HSL filters each serve two panes with different curves.
    const Case cases[] = {
        {"brightness", &bright, hsb, hsb->GetBrightnessCurve()},
        {"lightness", &light, hsl, hsl->GetLightCurve()},
        {"saturation", &satura, hsl, hsl->GetSaturationCurve()},
        {"hue", &spectrum, hsb, hsb->GetHueCurve()},
    };
    // Icon at (260 - 16, 22 / 2 - 7 + 2) = (244, 6).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the pane of the current case listens; it is removed at the end of the loop, so the
        // messages of later cases do not reach it.
        owner.AddListener(c.pane);
        owner.BroadcastMessage(M::kFilterCurrent, c.filter);
        ASSERT_EQ(c.pane->GetBoundCurve(), c.curve);
        // Sets a known start, so that the first drawing shows the open padlock and the first hit
        // locks.
        c.curve->Deactivate();

        OffscreenDrawer canvas(260, 22, 0xFFFF00FFu);
        c.pane->Draw(canvas.drawer);
        EXPECT_EQ(canvas.Pixel(250, 12), 0xFF00FF00u) << "the open padlock";

        // The icon is 14 x 14 from (244, 6), and the hit area includes its far edge: x from 244 to
        // 258, y from 6 to 20. Column 243 and row 21 are each one pixel outside.
        DoubleClickAt(c.pane->GetItem(), 243, 12);
        DoubleClickAt(c.pane->GetItem(), 250, 21);
        EXPECT_FALSE(c.curve->IsActive()) << "a double click beside the icon";
        MouseAt(c.pane->GetItem(), wxEVT_LEFT_DOWN, 244, 6);
        MouseAt(c.pane->GetItem(), wxEVT_LEFT_UP, 244, 6);
        EXPECT_FALSE(c.curve->IsActive()) << "a single click";
        DoubleClickAt(c.pane->GetItem(), 244, 6);
        EXPECT_TRUE(c.curve->IsActive()) << "the icon's top-left corner";
        // A fresh canvas, so that the closed padlock cannot be mistaken for remains of the earlier
        // drawing.
        OffscreenDrawer after(260, 22, 0xFFFF00FFu);
        c.pane->Draw(after.drawer);
        EXPECT_EQ(after.Pixel(250, 12), 0xFF0000FFu) << "the closed padlock";
        DoubleClickAt(c.pane->GetItem(), 258, 20);
        EXPECT_FALSE(c.curve->IsActive()) << "the icon's bottom-right corner unlocks";

        // The median filter has none of the curves these panes show, so the binding has to be
        // dropped and not left on the previous filter.
        owner.BroadcastMessage(M::kFilterCurrent, median);
        EXPECT_EQ(c.pane->GetBoundCurve(), nullptr);
        DoubleClickAt(c.pane->GetItem(), 250, 12);
        EXPECT_FALSE(c.curve->IsActive()) << "nothing bound, nothing toggled";
        OffscreenDrawer unbound(260, 22, 0xFFFF00FFu);
        c.pane->Draw(unbound.drawer);
        // The curve was left unlocked, so a padlock still drawn here would be the green one.
        EXPECT_NE(unbound.Pixel(250, 12), 0xFF00FF00u) << "a median filter shows no padlock";
        owner.RemoveListener(c.pane);
    }
}

// The shift is (hue + 128) % 255. Red has hue 0 and gives 128; blue has hue 170 and gives 298 %
// 255 = 43.
TEST_F(FilterBars, TheSpectrumPutsTheItemsHueInTheMiddle)
{
    SepSpectrumPane spectrum(Bar(kHueBar), 16010, locked, unlocked);
    owner.AddListener(&spectrum);
    EXPECT_EQ(spectrum.GetHueShift(), 0);
    owner.BroadcastMessage(M::kSepCurrentItem, red);
    EXPECT_EQ(spectrum.GetHueShift(), 128);
    CSeparationItem* blue = Item({0, 0, 255});
    owner.BroadcastMessage(M::kSepItemColor, blue);
    EXPECT_EQ(spectrum.GetHueShift(), (170 + 128) % 255);
    owner.BroadcastMessage(M::kSepCurrentItem, nullptr);
    EXPECT_EQ(spectrum.GetHueShift(), (170 + 128) % 255) << "no item leaves the shift";
}

TEST_F(FilterBars, TheSpectrumIsDrawnTwiceEndToEndFromTheShiftedHue)
{
    // The plug-in's spectrum picture in the test module's package.
    namespace fs = std::filesystem;
    // The picture has to be in the package before the pane draws it. Overwriting lets the test run
    // again over the copy of an earlier run.
    const fs::path images = TestPluginImages();
    fs::copy_file(fs::path(TVRK_TEST_DATA).parent_path().parent_path() / "resources" / "images" / "16010.png",
                  images / "16010.png", fs::copy_options::overwrite_existing);
    SepSpectrumPane spectrum(Bar(kHueBar), 16010, locked, unlocked);
    owner.AddListener(&spectrum);
    owner.BroadcastMessage(M::kSepCurrentItem, red);
    OffscreenDrawer canvas(260, 22, 0xFFFF00FFu);
    spectrum.Draw(canvas.drawer);
    // With red's shift of 128, drawing column 127 falls on hue 255, where the scale closes in red.
    // Column 0 falls on hue 128, the cyan opposite. The margins allow for small deviations in the
    // picture's colours.
    const uint32_t middle = canvas.Pixel(2 + 127, 10);
    EXPECT_TRUE(Red(middle) == 255 && Green(middle) < 8 && Blue(middle) < 8) << std::hex << middle;
    const uint32_t left = canvas.Pixel(2, 10);
    EXPECT_TRUE(Red(left) < 8 && Green(left) > 240 && Blue(left) > 240)
        << "the opposite hue " << std::hex << left;
    // Column 257 is the last one of the drawing area, 2 + 255. The first copy, moved left by the
    // shift, has ended by then, so the colour has to come from the second.
    const uint32_t right = canvas.Pixel(257, 10);
    EXPECT_TRUE(Red(right) < 8 && Green(right) > 240)
        << "the second copy fills the end " << std::hex << right;
    EXPECT_TRUE(IsGray(canvas.Pixel(258, 10))) << "clipped to the drawing area";
}

} // namespace
