// The colour picker's field and slider panes on real items: what they render for each
// component, the positions and values they report while the mouse is held and released,
// the ring's colour and the colour message that re-renders them.
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CPIColorSliderSpectrumGW.h"
#include "framework/layout/CPIColorSpectrumGW.h"
#include "framework/layout/tests/PassThroughDrawer.h"
#include "framework/panes/ColorSliderSpectrumPane.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/ColorSpectrumPane.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/host/suites/HostSuites.h"

#include <array>
#include <cairo.h>
#include <cstring>
#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

// Items 3 and 4 are what the fixture looks up by number, and their sizes carry the expected values
// below: the 259 by 259 field renders a 257 by 257 image, and the 267 by 40 slider a 257 by 25
// one. Changing a size here changes the cell, track and ring arithmetic in the tests.
const char kSpectrumResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="SpectrumPanes">
    <size>320,360</size>
    <object class="jovCustomCtrl" name="3"><pos>13,25</pos><size>259,259</size></object>
    <object class="wxStaticText" name="4"><pos>9,294</pos><size>267,40</size><style>wxST_NO_AUTORESIZE</style></object>
  </object>
</resource>
)";

// Every image rectangle fills its context's surface with one gray.
class FlatDrawer : public CStDraw
{
public:
    explicit FlatDrawer(uint8_t gray) : CStDraw(true), m_gray(gray) {}
    ~FlatDrawer() override = default;
    // The image rectangle is ignored, so the component and colour given to the pane do not affect
    // the gray under the ring. Cairo takes channels from 0 to 1, hence the division: gray 202 goes
    // in as 202 / 255.0 and comes back from the surface as 202.
    void DrawImageRect(TImageRect*, int16_t, int32_t, int32_t, cairo_t* context, const char*) override
    {
        cairo_set_source_rgb(context, m_gray / 255.0, m_gray / 255.0, m_gray / 255.0);
        cairo_paint(context);
    }

private:
    uint8_t m_gray;
};

class SpectrumPanes : public DialogTest
{
protected:
    // The order matters: the resource text has to be loaded before Create can find the dialog by
    // name, and the panes need its items to exist. Both panes report to one recorder, so a test
    // reads their messages as a single sequence.
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(admtest::LoadResourceText("spectrum", kSpectrumResources));
        ASSERT_NE(panes.Create(TestPlugin(), "SpectrumPanes", 0, 0, 0, nullptr), nullptr);
        panes.GetDialog()->Show(); // the items take the mouse capture while pressed
        field = new ColorSpectrumPane(panes.Item(3), nullptr);
        slider = new ColorSliderSpectrumPane(panes.Item(4), nullptr);
        field->AddListener(&heard);
        slider->AddListener(&heard);
    }
    void TearDown() override
    {
        // The panes are deleted by hand while the dialog, a member that lives until the fixture is
        // destroyed, still holds the items they were built on.
        delete field;
        delete slider;
        DialogTest::TearDown();
    }
    // Sends a made-up mouse event straight to the item's handler. ProcessEvent runs the handlers
    // before it returns, so any message it causes is already recorded on the next line of a test.
    // The coordinates are relative to the item and may lie outside it, as in a captured drag; the
    // held flag sets a drag apart from plain movement.
    void Mouse(wxControl* item, wxEventType type, int x, int y, bool held)
    {
        wxMouseEvent event(type);
        event.SetEventObject(item);
        event.SetId(item->GetId());
        event.m_x = x;
        event.m_y = y;
        event.m_leftDown = held;
        item->GetEventHandler()->ProcessEvent(event);
    }
    void Press(wxControl* item, int x, int y) { Mouse(item, wxEVT_LEFT_DOWN, x, y, true); }
    void Drag(wxControl* item, int x, int y) { Mouse(item, wxEVT_MOTION, x, y, true); }
    // The button counts as up during its own release event, so held is false here.
    void Release(wxControl* item, int x, int y) { Mouse(item, wxEVT_LEFT_UP, x, y, false); }
    // The cell a position message carried: (row, column).
    static std::pair<int, int> Cell(int32_t packed)
    {
        // The row is in the low 16 bits and the column in the high 16, each read as signed:
        // 0x00030005 gives row 5, column 3.
        return {int16_t(packed & 0xFFFF), int16_t(packed >> 16)};
    }
    // Reads three channels of the image rendered last, whichever pane rendered it, at four bytes a
    // pixel with rows closely packed. The point must lie inside that image, as nothing checks it:
    // for 257 by 257, (256, 256) starts at byte (256 * 257 + 256) * 4 = 264192, the last pixel.
    std::array<int, 3> Rendered(int32_t x, int32_t y)
    {
        const uint8_t* p = drawer.lastPixels.data() + (size_t(y) * size_t(drawer.lastWidth) + size_t(x)) * 4;
        return {p[0], p[1], p[2]};
    }

    // Declared first and so destroyed last: the drawer outlives the dialog and the recorder.
    painttest::PassThroughDrawer drawer;
    TestDialog panes;
    ColorSpectrumPane* field = nullptr;
    ColorSliderSpectrumPane* slider = nullptr;
    // Plays the part of the panes' owner. Only tests that send messages to a pane add it as a
    // listener here.
    CBroadcaster owner{GetGlobalDataController()};
    Recorder heard;
};

// For each component, one channel keeps the colour's value over the whole field while the other
// two run across and down. The two opposite corners are enough to show which channel runs which
// way, and the ring has to sit where the colour's own two values meet.
TEST_F(SpectrumPanes, EachComponentFixesItsChannelAndPlacesTheRing)
{
    // Channels fixed, across and down, and the channels the ring's x and 255 - y come from.
    const struct
    {
        int32_t component;
        int fixed, across, down;
        // In component 3, channel 0 stays at 40, x comes from channel 2 and y from channel 1, so
        // the ring is at x = 200 + 1 = 201 and y = 255 - 90 + 1 = 166.
        int markerX, markerY;
    } cases[] = {{0, 0, 1, 2, 1, 2}, {1, 1, 0, 2, 0, 2}, {2, 2, 0, 1, 0, 1},
                 {3, 0, 2, 1, 2, 1}, {4, 1, 2, 0, 2, 0}, {5, 2, 0, 1, 0, 1},
                 {6, 0, 1, 2, 1, 2}, {7, 1, 2, 0, 2, 0}, {8, 2, 1, 0, 1, 0}};
    // The entries all differ, so a channel taken from the wrong place gives a wrong number instead
    // of passing by chance.
    const uint8_t colour[4] = {40, 90, 200, 7};
    for (const auto& c : cases) {
        field->SetSpectrum(c.component, colour, 0, "Perfil");
        ASSERT_EQ(drawer.lastWidth, 257) << "the item less 2 at the right";
        ASSERT_EQ(drawer.lastHeight, 257);
        EXPECT_EQ(field->GetComponent(), c.component);
        EXPECT_EQ(field->GetMarkerX(), colour[c.markerX] + 1) << c.component;
        EXPECT_EQ(field->GetMarkerY(), 255 - colour[c.markerY] + 1) << c.component;
        // Components 0 to 2 share mode 3 with 3 to 5 because their pixels have already been turned
        // from HSV into RGB; 6 to 8 are passed on unconverted under mode 9.
        EXPECT_EQ(drawer.lastMode, c.component >= 6 ? 9 : 3);
        EXPECT_EQ(drawer.lastProfile, "Perfil");
        // Top left: across at 0, down at 255; bottom right: across 255, down 0.
        std::array<uint8_t, 4> topLeft{}, bottomRight{};
        // Channels not set here stay zero from the initialisation. For component 3 this gives (40,
        // 255, 0) at the top left and (40, 0, 255) at the bottom right.
        topLeft[c.fixed] = bottomRight[c.fixed] = colour[c.fixed];
        topLeft[c.down] = 255;
        bottomRight[c.across] = 255;
        // For the HSV components the corners were built as hue, saturation and value, so they go
        // through the conversion before being compared with rendered RGB.
        for (auto* expected : {&topLeft, &bottomRight})
            if (c.component <= 2)
                HSVByteToRGB((*expected)[0], (*expected)[1], (*expected)[2], (*expected)[0], (*expected)[1],
                             (*expected)[2]);
        EXPECT_EQ(Rendered(0, 0), (std::array<int, 3>{topLeft[0], topLeft[1], topLeft[2]})) << c.component;
        EXPECT_EQ(Rendered(256, 256), (std::array<int, 3>{bottomRight[0], bottomRight[1], bottomRight[2]}))
            << c.component;
    }
}

// The field reports a cell when it changes, not at each mouse event, but reports every release.
// The order of the events is part of the test, since each report depends on the cell before it.
TEST_F(SpectrumPanes, FieldReportsCellsWhileHeldAndEveryRelease)
{
    wxControl* item = panes.Item(3);
    field->Init();
    Press(item, 0, 0);
    // The position is limited to the field, so this reports the last cell, 255 in both directions,
    // and not a larger number.
    Drag(item, 300, 300); // beyond the bottom-right corner
    // 129 and 130 fall into the same cell of a 259-pixel field; 131 into the next.
    Drag(item, 129, 129);
    // The expected cells fit x * 255 / 259 with the fraction dropped: 129 gives 127.0, 130 gives
    // 127.99 and 131 gives 128.98, hence cells 127, 127 and 128. This drag therefore reports
    // nothing.
    Drag(item, 130, 130);
    Drag(item, 131, 131);
    EXPECT_FALSE(field->IsMarkerShown()) << "no ring while the button is held";
    Release(item, 131, 131);
    EXPECT_TRUE(field->IsMarkerShown());
    // A press on the cell the ring is on reports only its release.
    Press(item, 131, 131);
    Release(item, 131, 131);
    // Eight events give six messages: the drag to 130 and the second press stay silent because the
    // cell is unchanged.
    ASSERT_EQ(heard.heard.size(), 6u);
    EXPECT_EQ(heard.heard[0].first, kPaneSpectrumPoint);
    EXPECT_EQ(Cell(heard.heard[0].second), std::make_pair(0, 0));
    EXPECT_EQ(Cell(heard.heard[1].second), std::make_pair(255, 255));
    EXPECT_EQ(Cell(heard.heard[2].second), std::make_pair(127, 127));
    EXPECT_EQ(Cell(heard.heard[3].second), std::make_pair(128, 128));
    // A release carries no cell; the recorder holds -1 for it, so the receiver has to keep the
    // last reported position.
    EXPECT_EQ(heard.heard[4], std::make_pair(kPaneSpectrumReleased, -1));
    EXPECT_EQ(heard.heard[5], std::make_pair(kPaneSpectrumReleased, -1));
    EXPECT_EQ(sADMBasic.GetItemCursor(item), "Cursor_Picker_MouseUp");
}

// The track starts 5 pixels inside the item and is 257 pixels long, so x = 5 is value 0 and x =
// 262 is 255. In between the fraction is dropped: x = 7 fits 2 * 255 / 257 = 1.98, reported as 1.
TEST_F(SpectrumPanes, SliderMapsItsInsetTrackToValues)
{
    wxControl* item = panes.Item(4);
    Press(item, 5, 10);
    Drag(item, 7, 10);
    Drag(item, 262, 10);
    Drag(item, 400, 10);
    Release(item, 400, 10);
    // Unlike the field, the slider reports each drag even when the value stays the same, hence 255
    // twice. Moves are sent as tracking and the release as a value change, which lets a listener
    // tell a passing value from the final one.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{kPaneSliderTracking, 0},
                                                               {kPaneSliderTracking, 1},
                                                               {kPaneSliderTracking, 255},
                                                               {kPaneSliderTracking, 255},
                                                               {kPaneValueChanged, 255}};
    EXPECT_EQ(heard.heard, expected);
    EXPECT_EQ(slider->GetValue(), 255);
    EXPECT_EQ(sADMBasic.GetItemCursor(item), "Cursor_Move");

    // The value message sets the thumb without a report.
    heard.heard.clear();
    owner.AddListener(slider);
    int32_t value = 17;
    // This is the same message the slider sends on release. Coming in, it must only set the thumb:
    // an echo would send the owner's own value back to it.
    owner.BroadcastMessage(kPaneValueChanged, &value);
    EXPECT_EQ(slider->GetValue(), 17);
    EXPECT_TRUE(heard.heard.empty());
}

// A ramp runs its own component from 0 to 255 and holds the other two at the colour's values,
// except for hue.
TEST_F(SpectrumPanes, SliderRampsKeepTheOtherComponentsAndHueIgnoresThem)
{
    const uint8_t colour[4] = {40, 90, 200, 7};
    const struct
    {
        int32_t component;
        std::array<int, 3> left, right;
    } cases[] = {{3, {0, 90, 200}, {255, 90, 200}},
                 {4, {40, 0, 200}, {40, 255, 200}},
                 {5, {40, 90, 0}, {40, 90, 255}},
                 {7, {40, 0, 200}, {40, 255, 200}}};
    for (const auto& c : cases) {
        slider->SetSpectrum(c.component, colour, 0, nullptr);
        ASSERT_EQ(drawer.lastWidth, 257);
        // The bottom right pixel of this image is (256, 24), the point read for the right end of
        // the ramp.
        ASSERT_EQ(drawer.lastHeight, 25);
        EXPECT_EQ(Rendered(0, 0), c.left) << c.component;
        EXPECT_EQ(Rendered(256, 24), c.right) << c.component;
        // The colour's fourth byte is 7, so a zero here shows that it is not copied into the
        // image.
        EXPECT_EQ(drawer.lastFourthBytes.front(), 0);
    }
    // The hue ramp uses full saturation and value. With the colour's own 90 and 200 the ends would
    // be dull; instead both are pure red, as hue bytes 0 and 255 meet at the same point of the
    // circle.
    slider->SetSpectrum(0, colour, 1, nullptr);
    EXPECT_EQ(Rendered(0, 0), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(Rendered(256, 0), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(SpectrumPanes, RingIsWhiteOverDarkColoursAndBlackFromHighByte203)
{
    // Middle values keep the whole ring away from the field's edges: the marker is at (129, 128),
    // which scales to pixel (131, 130) in the 259-pixel item, and the ring's top is read at y =
    // 125.
    const uint8_t colour[4] = {128, 128, 128, 0};
    for (const auto& [gray, white] : {std::pair<uint8_t, bool>{202, true}, {203, false}}) {
        // The flat drawer has to exist before SetSpectrum, because that call renders the image the
        // ring is later drawn over.
        FlatDrawer flat(gray);
        field->SetSpectrum(3, colour, 0, nullptr);
        OffscreenDrawer target(259, 259, 0xFF808080u);
        field->Draw(target.drawer);
        // The ring's top passes through (centre x, centre y - 5).
        const int32_t cx = int32_t(std::lround(field->GetMarkerX() * 259 / 256.0));
        const int32_t cy = int32_t(std::lround(field->GetMarkerY() * 259 / 256.0));
        const uint32_t top = target.Pixel(cx, cy - 5);
        EXPECT_EQ(Red(target.Pixel(cx, cy)), gray) << "inside the ring the field shows";
        // The ring's pixel is compared with the gray and not with pure white or black, so a pixel
        // blended with the field at the ring's edge still counts.
        if (white)
            EXPECT_GT(Red(top), gray) << int(gray);
        else
            EXPECT_LT(Red(top), gray) << int(gray);
    }
}

// The message carries two records, and the panes take colour, depth and profile from the first.
// The same colour is sent as bytes, words and floats and must give the same result each time.
TEST_F(SpectrumPanes, ColourMessageRendersBothPanesFromItsFirstRecordAtEveryDepth)
{
    owner.AddListener(field);
    // The slider is added after the field, so it hears the message second and the last rendered
    // image is the slider's. The pixel check below depends on this order.
    owner.AddListener(slider);
    const uint8_t start[4] = {0, 0, 0, 0};
    // These calls choose component 3 for both panes; the message later replaces the colour but
    // leaves the component alone.
    field->SetSpectrum(3, start, 0, nullptr);
    slider->SetSpectrum(3, start, 0, nullptr);

    uint8_t bytes[4] = {10, 20, 30, 0};
    // A byte times 257 fills both halves of a word, so 255 becomes 65535 and 10 becomes 2570. This
    // lets the 16-bit case come back to exactly the same bytes.
    uint16_t words[4] = {10 * 257, 20 * 257, 30 * 257, 0};
    float floats[4] = {10 / 255.0f, 20 / 255.0f, 30 / 255.0f, 0};
    const struct
    {
        void* data;
        int16_t depth;
    } cases[] = {{bytes, 8}, {words, 16}, {floats, 32}};
    for (const auto& c : cases) {
        ColorSpec pair[2];
        pair[0].kind = kColorSpecDepth;
        pair[0].data = c.data;
        pair[0].depth = c.depth;
        pair[0].space = 0;
        std::strcpy(pair[0].profileName, "Perfil RGB");
        pair[1].kind = kColorSpecBytes;
        pair[1].space = 3; // the display record is not read
        std::strcpy(pair[1].profileName, "Otro");
        // Cleared in each round, so that a count of 2 means one rendering for each pane.
        drawer.calls = 0;
        owner.BroadcastMessage(kPaneColorChanged, pair);
        EXPECT_EQ(drawer.calls, 2) << c.depth;
        EXPECT_EQ(drawer.lastProfile, "Perfil RGB");
        EXPECT_EQ(Rendered(0, 0), (std::array<int, 3>{0, 20, 30}))
            << "the slider: R from 0, depth " << c.depth;
        // Component 3 takes x from blue, 30 + 1 = 31, and y from green, 255 - 20 + 1 = 236.
        EXPECT_EQ(field->GetMarkerX(), 31) << c.depth;
        EXPECT_EQ(field->GetMarkerY(), 255 - 20 + 1) << c.depth;
    }
}

// Here the pane renders through CPSCMMDraw in place of the pass-through drawer, and the test reads
// the pane's own offscreen image.
TEST_F(SpectrumPanes, FieldThroughTheModulesDrawerReachesItsImage)
{
    // Declared before the drawer that receives its address, so it is destroyed after it.
    CNewDataController controller;
    CPSCMMDraw global(&tvrk::host::suites::DisplayPixels, &controller, nullptr, true);
    const uint8_t colour[4] = {128, 255, 0, 0};
    field->SetSpectrum(3, colour, 0, nullptr);
    NOffscreen* image = field->GetPainter()->GetOffscreen();
    ASSERT_NE(image, nullptr);
    const uint8_t* p = image->LockPixels();
    // The step between rows comes from the image itself, as a row may be longer than 257 * 4
    // bytes. Both pointers are used only between locking and unlocking.
    const uint8_t* last = p + 256 * image->GetRowBytes() + 256 * 4;
    // Top left (128, 255, 0), bottom right (128, 0, 255), through the display transform.
    EXPECT_GT(p[1], 200);
    // The image holds blue first, then green, red and alpha, unlike the red-first bytes Rendered
    // reads. The limits are loose because the display transform may shift the values; the middle
    // red is left unchecked.
    EXPECT_LT(p[0], 60);
    EXPECT_GT(last[0], 200);
    EXPECT_LT(last[1], 60);
    EXPECT_EQ(p[3], 255);
    image->UnlockPixels();
}

} // namespace
