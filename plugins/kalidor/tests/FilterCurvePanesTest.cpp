// The curve panes of the filter editor on the items of the editor dialog, bound to filters
// of a test separation through the filter list's message, with the separation's undo
// history read after mouse edits and eyedropper samples.
#include "framework/cms/CStConvertColor.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/EyedropperSample.h"
#include "framework/layout/CurveAxes.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/adm/ItemNumbers.h"
#include "libs/geometric/CCurveBright.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/utilities/CBroadcaster.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterCurveBrightPane.h"
#include "plugins/kalidor/filterpanes/SepFilterCurveHuePane.h"
#include "plugins/kalidor/filterpanes/SepFilterCurveLevelPane.h"
#include "plugins/kalidor/tests/EditorDialog.h"
#include "plugins/kalidor/tests/UndoStateCount.h"

#include <gtest/gtest.h>

#include <vector>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/event.h>

using namespace panetest;
using M = KalidorMessages;

namespace {

// Distance from the item's corner to the curve's area; Mouse adds it, so the tests can give their
// points in area pixels.
constexpr int32_t kAreaLeft = 2, kAreaTop = 2;

// One separation with two items: the first carries an HSB and a median filter, the second none, so
// a pane that mixes up the current item and the filter's item gives itself away. The panes are
// locals of each test and go before the broadcaster, the separation and the histogram they use.
class FilterCurves : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests may use the
        // dialog and both filters without checking them.
        ASSERT_TRUE(kalidortest::OpenEditorDialog(editor));
        editor.GetDialog()->Show();
        red = separation.AddItem(nullptr);
        const uint8_t redColour[4] = {255, 0, 0, 0};
        red->SetColor(redColour, 0);
        other = separation.AddItem(nullptr);
        // The HSB filter must stay the first one added: the mouse test fetches it again as filter
        // 0 of item 0. The casts hold because each kind is asked for by its own class's kType.
        hsb = static_cast<CSepFilterHSB*>(red->AddNewFilter(CSepFilterHSB::kType));
        median = static_cast<CSepFilterMedian*>(red->AddNewFilter(CSepFilterMedian::kType));
        ASSERT_TRUE(hsb && median);
        // The panes are given histogram.data(), so the vector must not be resized while a pane
        // exists.
        histogram.assign(256, 1.0);
    }
    // The curves of the editor dialog's pages: hue and brightness 260 x 100, levels 244 x 244.
    static constexpr int32_t kHueCurve = 101, kBrightnessCurve = 103, kLevelCurve = 37;
    // Hands the event straight to the item's handler, without the system's queue, so the pane has
    // dealt with it when the call returns.
    static void Mouse(CurvePane& pane, wxEventType type, int32_t x, int32_t y)
    {
        wxControl* item = pane.GetItem();
        wxMouseEvent event(type);
        event.SetEventObject(item);
        event.SetId(item->GetId());
        event.m_x = x + kAreaLeft;
        event.m_y = y + kAreaTop;
        // A motion counts as a drag only with the button down, so press and motion both report it
        // down and the release reports it up.
        event.m_leftDown = type != wxEVT_LEFT_UP;
        item->GetEventHandler()->ProcessEvent(event);
    }
    // The sample points into the fixture's pixel vector, so a second call overwrites what the
    // first sample shows. Send a sample before making one of another colour.
    EyedropperSample Sample(uint8_t r, uint8_t g, uint8_t b, int32_t modifiers = 0)
    {
        pixel = {r, g, b, 0};
        EyedropperSample s;
        s.values = pixel.data();
        s.modifiers = modifiers;
        return s;
    }
    // Counting walks the history, which can rebuild the items and filters. The tests here go on
    // using hsb only after a count of 0, or fetch it again first.
    int UndoStates()
    {
        const int n = UndoStateCount(separation);
        return n;
    }

    TestDialog editor;
    // Plays the separation list, the filter list and the previews at once: a pane added as
    // listener gets whatever message a test sends through it.
    CBroadcaster owner{GetGlobalDataController()};
    CSeparation separation{GetGlobalDataController()};
    CSeparationItem* red = nullptr;
    CSeparationItem* other = nullptr;
    CSepFilterHSB* hsb = nullptr;
    CSepFilterMedian* median = nullptr;
    std::vector<double> histogram;
    std::vector<uint8_t> pixel;
    CStConvertColor converter;
};

TEST_F(FilterCurves, MarkersFollowTheItemAndTheEyedropper)
{
    SepFilterCurveHuePane hue(editor.Item(kHueCurve), 256, histogram.data());
    SepFilterCurveBrightPane bright(editor.Item(kBrightnessCurve), 256, histogram.data());
    owner.AddListener(&hue);
    owner.AddListener(&bright);
    EXPECT_EQ(hue.GetMarkerHue(), -129) << "no current marker yet";

    owner.BroadcastMessage(M::kSepCurrentItem, red);
    EXPECT_EQ(hue.GetHueShift(), 0) << "red's hue 0 is stored as 128: the middle of the axis";
    // The brightness pane's red marker is the item's own colour, here 255, 0, 0; its green marker
    // belongs to the eyedropper and stays at -1 until a sample counts.
    EXPECT_EQ(bright.GetRedLevel(), 255);
    owner.BroadcastMessage(M::kSepCurrentItem, nullptr);
    EXPECT_EQ(hue.GetHueShift(), 0) << "no item leaves the marker";

    EyedropperSample shifted = Sample(0, 255, 0, 32);
    owner.BroadcastMessage(M::kImagePickPress, &shifted);
    EXPECT_EQ(hue.GetMarkerHue(), -129) << "a sample with modifiers moves no marker";
    EXPECT_EQ(bright.GetGreenLevel(), -1);
    // Green lies a third of the way round the hue circle, 256 / 3 = 85 in whole numbers. Halving
    // the green leaves the hue alone but gives the brightness marker 128.
    EyedropperSample green = Sample(0, 128, 0);
    owner.BroadcastMessage(M::kImagePickDrag, &green);
    EXPECT_EQ(hue.GetMarkerHue(), 85);
    EXPECT_EQ(bright.GetGreenLevel(), 128);
}

TEST_F(FilterCurves, BindingTakesTheCurveOfTheKind)
{
    SepFilterCurveHuePane hue(editor.Item(kHueCurve), 256, histogram.data());
    SepFilterCurveLevelPane levels(editor.Item(kLevelCurve));
    owner.AddListener(&hue);
    owner.AddListener(&levels);
    EXPECT_EQ(levels.GetGreenLevel(), 0);
    owner.BroadcastMessage(M::kFilterCurrent, hsb);
    // Both sides are brought to CCurveBezier*, so the same base object is compared whatever class
    // the filter's getter returns.
    EXPECT_EQ(hue.GetCurve(), static_cast<CCurveBezier*>(hsb->GetHueCurve()));
    EXPECT_EQ(levels.GetCurve(), static_cast<CCurveBezier*>(hsb->GetLevelCurve()));
    owner.BroadcastMessage(M::kFilterCurrent, median);
    EXPECT_EQ(hue.GetCurve(), nullptr);
    EXPECT_EQ(levels.GetCurve(), nullptr) << "a median filter has no levels curve";
    owner.BroadcastMessage(M::kFilterCurrent, nullptr);
    EXPECT_EQ(levels.GetCurve(), nullptr);
}

TEST_F(FilterCurves, TheThirdMarkerIsTheSeparatedLevelOfTheFiltersItem)
{
    SepFilterCurveLevelPane levels(editor.Item(kLevelCurve));
    owner.AddListener(&levels);
    // The first item's level is read from element 4: 200 gives 255 - 200 = 55. Had the pane used
    // the 60 after it, the marker would stand at 195.
    std::vector<uint8_t> separated = {1, 2, 3, 4, 200, 60};
    EyedropperSample sample;
    sample.values = separated.data();
    owner.BroadcastMessage(M::kSeparatedPickPress, &sample);
    EXPECT_EQ(levels.GetBlueLevel(), -1) << "no item, no filter";
    // The current item is deliberately not the one that owns the filter, so the result shows which
    // of the two decides the level.
    owner.BroadcastMessage(M::kSepCurrentItem, other);
    owner.BroadcastMessage(M::kFilterCurrent, hsb);
    owner.BroadcastMessage(M::kSeparatedPickDrag, &sample);
    EXPECT_EQ(levels.GetBlueLevel(), 255 - 200) << "the filter's item is the first of the list";
    // The sample points at the same vector, so the new 10 would give 245 if it were used. With a
    // modifier held the marker has to stay at 55.
    sample.modifiers = 64;
    separated[4] = 10;
    owner.BroadcastMessage(M::kSeparatedPickDrag, &sample);
    EXPECT_EQ(levels.GetBlueLevel(), 55);
}

TEST_F(FilterCurves, ShiftCtrlReleaseSelectsTheHuesAroundThePickedOne)
{
    SepFilterCurveHuePane hue(editor.Item(kHueCurve), 256, histogram.data());
    owner.AddListener(&hue);
    owner.BroadcastMessage(M::kFilterCurrent, hsb);
    // A copy, so that later changes to the filter's curve don't reach the value it is compared
    // with.
    CCurveHue256 before(*hsb->GetHueCurve());

    EyedropperSample shiftOnly = Sample(0, 255, 0, 32);
    owner.BroadcastMessage(M::kImagePickRelease, &shiftOnly);
    EXPECT_TRUE(hsb->GetHueCurve()->IsEqual(before)) << "without Ctrl nothing";
    EXPECT_EQ(UndoStates(), 0);

    hsb->GetHueCurve()->Activate();
    EyedropperSample green = Sample(0, 255, 0, 32 | 64);
    owner.BroadcastMessage(M::kImagePickRelease, &green);
    EXPECT_TRUE(hsb->GetHueCurve()->IsEqual(before)) << "a locked curve is left alone";
    EXPECT_EQ(UndoStates(), 0) << "and leaves no undo step that restores nothing";

    hsb->GetHueCurve()->Deactivate();
    owner.BroadcastMessage(M::kImagePickRelease, &green);
    // The expected curve is made by hand from a fresh one with preset 3 and p0 = 85, the hue of
    // the released sample. No press or drag came before, so the release alone has to supply the
    // colour.
    CCurveHue256 expected(GetGlobalDataController());
    CurvePresetParameters around;
    around.p0 = 85;
    expected.SetPreset(3, around);
    EXPECT_TRUE(hsb->GetHueCurve()->IsEqual(expected)) << "the hues around green's 85";
    EXPECT_EQ(UndoStates(), 1);
}

TEST_F(FilterCurves, EachMouseEditIsOneUndoStateOnlyWhenItChangesTheCurve)
{
    SepFilterCurveBrightPane bright(editor.Item(kBrightnessCurve), 256, histogram.data());
    owner.AddListener(&bright);
    owner.BroadcastMessage(M::kFilterCurrent, hsb);
    ASSERT_NE(bright.GetCurve(), nullptr);
    // Where a press picks the first point up without moving it, in area pixels: the
    // editor takes a dot's vertical offset a pixel more, so one pixel below the dot.
    BezierPoint first{};
    bright.GetCurve()->GetItem(0, &first);
    // Curve units times the pane's scale give area pixels; the cast cuts off the fraction.
    const int32_t x = static_cast<int32_t>(DotH(first) * bright.GetScaleX());
    const int32_t y = static_cast<int32_t>(DotV(first) * bright.GetScaleY()) + 1;
    Mouse(bright, wxEVT_LEFT_DOWN, x, y);
    Mouse(bright, wxEVT_LEFT_UP, x, y);
    EXPECT_EQ(UndoStates(), 0) << "a press and release on a point without moving records nothing";

    // Saving a state and undoing it leaves one step to redo, which the coming edit must clear. The
    // undo rebuilds the filters, so hsb is fetched again and bound to the pane before the mouse is
    // used.
    separation.SaveUndoState(true);
    separation.Undo();
    ASSERT_TRUE(separation.CanRedo());
    hsb = static_cast<CSepFilterHSB*>(separation.GetSepItem(0)->GetFilter(0));
    owner.BroadcastMessage(M::kFilterCurrent, hsb);
    Mouse(bright, wxEVT_LEFT_DOWN, x, y);
    Mouse(bright, wxEVT_MOTION, x, y + 20);
    Mouse(bright, wxEVT_LEFT_UP, x, y + 20);
    // Read before UndoStates, because counting walks the history itself.
    EXPECT_FALSE(separation.CanRedo()) << "an edit clears the redo list";
    EXPECT_EQ(UndoStates(), 1);
}

} // namespace
