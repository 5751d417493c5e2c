// What the repeat family's main windows share: their placement over the workspace and a
// second monitor, with the controls moved after the workspace, and the drop warning's
// rule for the drop as the window edits it.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "libs/geometric/LengthUnits.h"
#include "plugins/repeatfamily/RepeatMainDialog.h"

#include <wx/control.h>
#include <wx/dialog.h>

using namespace panetest;

namespace {

bool Same(const _t_ADMRect& a, const _t_ADMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

std::string Text(const _t_ADMRect& r)
{
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

// Monitors as the display queries list them (VRect: top, left, bottom, right).
MonitorBounds Monitor(int32_t left, int32_t top, int32_t right, int32_t bottom, bool primary)
{
    // Takes the sides in _t_ADMRect order and stores them in VRect order: Monitor(-1280, 0, 0,
    // 1024, false) holds {0, -1280, 1024, 0}.
    return {{top, left, bottom, right}, primary};
}

TEST(RepeatMainPlacement, CoversTheWorkspaceAndJoinsASecondMonitor)
{
    const _t_ADMRect resource{0, 0, 1000, 700};
    const _t_ADMRect workspace{0, 22, 1920, 1080};
    struct Case
    {
        const char* what;
        std::vector<MonitorBounds> monitors;
        // dialog is in screen coordinates. Once a second monitor joins, main and second are
        // counted from the dialog's top left corner: with the dialog at (-1280, 22), the
        // workspace's left becomes 0 + 1280 and its bottom 1080 - 22 = 1058. The dialog keeps the
        // workspace's top, so a monitor that starts higher is cut there: 0 - 22 becomes 0. Without
        // a second monitor, main is the workspace as given, its 22 included.
        _t_ADMRect dialog, main, second;
        // The distance from the window's left side to the workspace's: 0 - (-1280) = 1280, or 0
        // when the second monitor lies to the right.
        int32_t shift;
    };
    const Case cases[] = {
        {"one monitor: exactly the workspace",
         {Monitor(0, 0, 1920, 1080, true)},
         workspace,
         workspace,
         {},
         0},
        {"no monitor listed", {}, workspace, workspace, {}, 0},
        {"a second monitor to the left: the controls move by the part left of the workspace",
         {Monitor(0, 0, 1920, 1080, true), Monitor(-1280, 0, 0, 1024, false)},
         {-1280, 22, 1920, 1080},
         {1280, 0, 3200, 1058},
         {0, 0, 1280, 1002},
         1280},
        {"a second monitor to the right: nothing moves",
         {Monitor(0, 0, 1920, 1080, true), Monitor(1920, 0, 3200, 1200, false)},
         {0, 22, 3200, 1200},
         {0, 0, 1920, 1058},
         {1920, 0, 3200, 1178},
         0},
        {"every monitor primary: no second one",
         {Monitor(0, 0, 1920, 1080, true), Monitor(-1280, 0, 0, 1024, true)},
         workspace,
         workspace,
         {},
         0},
    };
    for (const Case& c : cases) {
        const RepeatMainPlacement p = ComputeRepeatMainPlacement(resource, &workspace, c.monitors);
        EXPECT_TRUE(Same(p.dialogRect, c.dialog)) << c.what << ": " << Text(p.dialogRect);
        EXPECT_TRUE(Same(p.workspace, c.main)) << c.what << ": " << Text(p.workspace);
        EXPECT_TRUE(Same(p.secondMonitor, c.second)) << c.what << ": " << Text(p.secondMonitor);
        EXPECT_EQ(p.controlShift, c.shift) << c.what;
    }
    // A second monitor is listed here too, but without a workspace it is not joined and nothing
    // shifts.
    const RepeatMainPlacement none = ComputeRepeatMainPlacement(
        resource, nullptr, {Monitor(0, 0, 1920, 1080, true), Monitor(-1280, 0, 0, 1024, false)});
    EXPECT_TRUE(Same(none.dialogRect, resource))
        << "without a workspace the window keeps its resource bounds";
    EXPECT_EQ(none.controlShift, 0);
}

class RepeatMainDialogPlacement : public DialogTest
{
protected:
    static int32_t Workspace(_t_ADMRect* rect)
    {
        *rect = {100, 40, 1380, 1064};
        return 1;
    }
    void SetUp() override
    {
        DialogTest::SetUp();
        // Puts the fixed rectangle in place of the workspace query. The monitors need no query, as
        // the test passes them itself.
        SetPlacementScreenQueries(&Workspace, nullptr);
    }
    void TearDown() override
    {
        // The queries are set outside the fixture object and would outlast it, so both go back to
        // null for the tests that follow.
        SetPlacementScreenQueries(nullptr, nullptr);
        DialogTest::TearDown();
    }
};

TEST_F(RepeatMainDialogPlacement, TheWindowTakesThePlaceAndKeepsItsResourceSizeAsItsLeast)
{
    wxDialog* d = dialog->GetDialog();
    _t_ADMRect resource{};
    // Read before the first placement, which changes the window's bounds: the least size is
    // compared with this one below.
    sADMDialog.GetBoundsRect(d, &resource);
    _t_ADMRect before[2]{};
    const int32_t ids[2] = {kButtonID, kHighestID};
    for (int i = 0; i < 2; ++i)
        sADMItem.GetBoundsRect(dialog->Item(ids[i]), &before[i]);

    const RepeatMainPlacement one = PlaceRepeatMainDialog(d, {Monitor(0, 0, 1920, 1080, true)});
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(d, &bounds);
    EXPECT_TRUE(Same(bounds, _t_ADMRect{100, 40, 1380, 1064})) << Text(bounds);
    EXPECT_EQ(one.controlShift, 0);
    EXPECT_EQ(d->GetMinSize().GetWidth(), resource.right - resource.left);
    EXPECT_EQ(d->GetMinSize().GetHeight(), resource.bottom - resource.top);

    // The second monitor starts at -800 and the workspace at 100, so the shift is 100 - (-800) =
    // 900.
    const RepeatMainPlacement two =
        PlaceRepeatMainDialog(d, {Monitor(100, 40, 1380, 1064, true), Monitor(-800, 0, 100, 600, false)});
    EXPECT_EQ(two.controlShift, 900);
    // Placing the window only reports the shift, and this call moves the controls. Had both placed
    // them, they would end 1800 from their start.
    ShiftDialogItems(d, two.controlShift);
    for (int i = 0; i < 2; ++i) {
        _t_ADMRect moved{};
        sADMItem.GetBoundsRect(dialog->Item(ids[i]), &moved);
        EXPECT_EQ(moved.left, before[i].left + 900) << ids[i];
        EXPECT_EQ(moved.right, before[i].right + 900) << ids[i];
        EXPECT_EQ(moved.top, before[i].top) << "only across";
    }
}

TEST(RepeatDropWarning, ShowsWhenTheDropDoesNotDivideTheTileSide)
{
    // horizontal picks the tile width, otherwise the height counts: 25 goes into 100 but leaves 15
    // on 90. Lengths become whole pixels first: 1.004 inch at 100 ppi is 100.4, taken as 100,
    // which divides 300. A ratio is tested on the product: 100 × 1 does not divide by 3 and warns,
    // 99 × 1 does. The last row's product, 3 × 2147483647, is odd, so 2 does not divide it.
    struct Case
    {
        const char* what;
        // A denominator of 0 makes the value a length in the given units; any other makes the pair
        // a ratio of the tile side.
        RepeatDropState drop;
        bool shown;
    };
    // value, denominator, horizontal, units, tile width, tile height, resolution
    const Case cases[] = {
        {"0 pixels", {0, 0, true, kLengthPixels, 100, 100, 72}, false},
        {"7 pixels on 100", {7, 0, true, kLengthPixels, 100, 100, 72}, true},
        {"25 pixels on 100", {25, 0, true, kLengthPixels, 100, 100, 72}, false},
        {"vertical: the height counts", {25, 0, false, kLengthPixels, 100, 90, 72}, true},
        {"1 inch at 100 ppi on 300", {1, 0, true, kLengthInches, 300, 10, 100}, false},
        {"0.5 inch at 100 ppi rounds to 50 on 300", {0.5, 0, true, kLengthInches, 300, 10, 100}, false},
        {"1.004 inch at 100 ppi rounds to 100 on 300", {1.004, 0, true, kLengthInches, 300, 10, 100}, false},
        {"1/3 on 100", {1, 3, true, kLengthRepeats, 100, 100, 72}, true},
        {"2/4 on 100", {2, 4, true, kLengthRepeats, 100, 100, 72}, false},
        {"1/3 on 99 high, vertical", {1, 3, false, kLengthRepeats, 100, 99, 72}, false},
        {"half a repeat as a length on 101", {0.5, 0, true, kLengthRepeats, 101, 10, 72}, true},
        {"a ratio past 32 bits: 3 x 2^31 on 2", {2147483647.0, 2, true, kLengthRepeats, 3, 3, 72}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DropWarningShown(c.drop), c.shown) << c.what;
}

TEST(RepeatDropWarning, ConversionsTakeTheSideOfTheOrientationAsTheRepeat)
{
    RepeatDropState drop{0, 0, true, kLengthPixels, 200, 50, 100};
    // The amount and its unit come as arguments, while drop supplies the side and the resolution:
    // 0.5 × 200 = 100 pixels, and 50 pixels at 100 ppi are 0.5 inch.
    EXPECT_DOUBLE_EQ(DropToPixels(drop, 0.5, kLengthRepeats), 100.0);
    EXPECT_DOUBLE_EQ(DropFromPixels(drop, 50, kLengthInches), 0.5);
    drop.horizontal = false;
    // With the orientation turned, the height of 50 is the repeat: 0.5 × 50 = 25.
    EXPECT_DOUBLE_EQ(DropToPixels(drop, 0.5, kLengthRepeats), 25.0);
    drop.tileHeight = 0;
    EXPECT_DOUBLE_EQ(DropToPixels(drop, 3, kLengthRepeats), 3.0) << "an empty side counts as one pixel";
}

} // namespace
