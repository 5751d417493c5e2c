// Placing, remembering and scaling dialogs, on a stand-in set of screens: a
// 1920 x 1040 workspace and, where a test says so, a secondary monitor.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/tests/PaneTestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <unistd.h>
#include <wx/control.h>
#include <wx/dialog.h>

// Found by argument lookup for the dialog manager's rectangle (a global type).
static bool operator==(const _t_ADMRect& a, const _t_ADMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static std::ostream& operator<<(std::ostream& out, const _t_ADMRect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using namespace panetest;

const char kPlacementResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="PlacementTest">
    <style>wxBORDER_NONE</style>
    <size>400,300</size>
    <object class="wxStaticText" name="1"><label>A</label><pos>5,9</pos><size>20,21</size><style>wxST_NO_AUTORESIZE</style></object>
    <object class="wxStaticText" name="2"><pos>7,3</pos><size>44,1</size><style>wxST_NO_AUTORESIZE</style></object>
    <object class="wxStaticBitmap" name="3"><pos>0,0</pos><size>400,70</size></object>
    <object class="wxStaticText" name="4"><label>v</label><pos>10,74</pos><size>100,12</size><style>wxST_NO_AUTORESIZE</style></object>
  </object>
</resource>
)";

bool gHasMonitor = false;
_t_ADMRect gMonitor{};

int32_t Workspace(_t_ADMRect* rect)
{
    *rect = {0, 0, 1920, 1040};
    return 1;
}

int32_t NoWorkspace(_t_ADMRect*)
{
    return 0;
}

bool Monitor(Rect16& rect)
{
    rect = {0, 0, 0, 0};
    if (gHasMonitor)
        rect = {int16_t(gMonitor.top), int16_t(gMonitor.left), int16_t(gMonitor.bottom),
                int16_t(gMonitor.right)};
    return gHasMonitor;
}

class PlacementTest : public admtest::AssertionFixture
{
protected:
    void SetUp() override
    {
        AssertionFixture::SetUp();
        gHasMonitor = false;
        SetPlacementScreenQueries(&Workspace, &Monitor);
        const auto folder = panetest::ProcessFolder("tvrk-placement");
        m_prefPath = (folder / "Placement.xprf").string();
        std::filesystem::remove(m_prefPath);
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(m_prefPath));
        ASSERT_TRUE(admtest::LoadResourceText("placement", kPlacementResources));
        ASSERT_NE(m_object.Create(TestPlugin(), "PlacementTest", 0, 0, 0, nullptr), nullptr);
        m_dialog = m_object.GetDialog();
        SetBounds({10, 20, 410, 320});
    }

    void TearDown() override
    {
        m_prefs.reset();
        SetPlacementScreenQueries(nullptr, nullptr);
        EXPECT_EQ(GetPanelHolderCount(), 0) << "the panel globals are read again by the next holder";
        AssertionFixture::TearDown();
    }

    void SetBounds(const _t_ADMRect& r) { sADMDialog.SetBoundsRect(m_dialog, &r); }
    _t_ADMRect Bounds()
    {
        _t_ADMRect r{};
        sADMDialog.GetBoundsRect(m_dialog, &r);
        return r;
    }
    void Store(const char* key, const _t_ADMRect& r)
    {
        const std::string base = key;
        PrefSetULong((base + ".top").c_str(), uint32_t(r.top));
        PrefSetULong((base + ".left").c_str(), uint32_t(r.left));
        PrefSetULong((base + ".bottom").c_str(), uint32_t(r.bottom));
        PrefSetULong((base + ".right").c_str(), uint32_t(r.right));
    }
    _t_ADMRect ItemBounds(int32_t id)
    {
        _t_ADMRect r{};
        sADMItem.GetBoundsRect(sADMDialog.GetItem(m_dialog, id), &r);
        return r;
    }

    HostScope m_host;
    DPIScope m_dpi{&DPI96};
    std::string m_prefPath;
    std::unique_ptr<CStPrefFileXML> m_prefs;
    TestDialog m_object;
    wxDialog* m_dialog = nullptr;
};

TEST_F(PlacementTest, RestoreTakesTheStoredCornerWithTheCurrentSizeWhereTheScreensMeetIt)
{
    struct Case
    {
        const char* what;
        _t_ADMRect stored;
        bool monitor;
        _t_ADMRect expected;
    } cases[] = {
        {"inside the workspace, stored size ignored", {200, 120, 999, 999}, false, {200, 120, 600, 420}},
        {"off every screen with one monitor", {-1000, 50, -600, 350}, false, {10, 20, 410, 320}},
        {"meets the workspace in its top-left corner point only",
         {-400, -300, 0, 0},
         false,
         {10, 20, 410, 320}},
        {"meets the workspace along its left edge", {-400, 100, 0, 400}, false, {-400, 100, 0, 400}},
        {"a negative left on the secondary monitor", {-1000, 50, 0, 0}, true, {-1000, 50, -600, 350}},
        // A damaged file: the size added to such a corner passes 32 bits.
        {"a corner near the largest left", {INT32_MAX - 100, 50, 0, 0}, false, {10, 20, 410, 320}},
        {"a corner near the largest top", {200, INT32_MAX - 100, 0, 0}, false, {10, 20, 410, 320}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gHasMonitor = c.monitor;
        gMonitor = {-1920, 0, 0, 1080};
        SetBounds({10, 20, 410, 320});
        Store("Interface.Test.PositionDLOG", c.stored);
        EXPECT_TRUE(RestoreDialogBounds(m_dialog, "Interface.Test.PositionDLOG"));
        EXPECT_EQ(Bounds(), c.expected);
    }
}

TEST_F(PlacementTest, SavedPlaceComesBackSignedAndMissingValuesLeaveTheDialog)
{
    SetBounds({-1000, 50, -600, 350});
    SaveDialogBounds(m_dialog, "ColorPicker.PositionDLOG");
    int32_t left = 0;
    ASSERT_TRUE(PrefGetLong("ColorPicker.PositionDLOG.left", &left));
    EXPECT_EQ(left, -1000);

    gHasMonitor = true;
    gMonitor = {-1920, 0, 0, 1080};
    SetBounds({10, 20, 410, 320});
    EXPECT_TRUE(RestoreDialogBounds(m_dialog, "ColorPicker.PositionDLOG"));
    EXPECT_EQ(Bounds(), (_t_ADMRect{-1000, 50, -600, 350}));

    // Three of the four values: nothing moves.
    SetBounds({10, 20, 410, 320});
    PrefSetULong("Partial.PositionDLOG.top", 100);
    PrefSetULong("Partial.PositionDLOG.left", 100);
    PrefSetULong("Partial.PositionDLOG.bottom", 400);
    EXPECT_FALSE(RestoreDialogBounds(m_dialog, "Partial.PositionDLOG"));
    EXPECT_FALSE(RestoreDialogBoundsClipped(m_dialog, "Partial.PositionDLOG", true, true));
    EXPECT_EQ(Bounds(), (_t_ADMRect{10, 20, 410, 320}));

    // Without a workspace the place is found but not used.
    SetPlacementScreenQueries(&NoWorkspace, &Monitor);
    Store("Interface.Test.PositionDLOG", {200, 120, 600, 420});
    EXPECT_TRUE(RestoreDialogBounds(m_dialog, "Interface.Test.PositionDLOG"));
    EXPECT_EQ(Bounds(), (_t_ADMRect{10, 20, 410, 320}));
}

TEST_F(PlacementTest, ClippedRestorePullsOnlyTheFlaggedSidesIn)
{
    struct Case
    {
        bool right;
        bool bottom;
        _t_ADMRect stored;
        _t_ADMRect expected;
    } cases[] = {
        {false, false, {1700, 900, 2100, 1200}, {1700, 900, 2100, 1200}},
        {true, false, {1700, 900, 2100, 1200}, {1700, 900, 1920, 1200}},
        {false, true, {1700, 900, 2100, 1200}, {1700, 900, 2100, 1040}},
        {true, true, {1700, 900, 2100, 1200}, {1700, 900, 1920, 1040}},
        // With a flag set left and top always come inside the screen.
        {true, false, {-100, -50, 300, 250}, {0, 0, 300, 250}},
        {false, false, {-100, -50, 300, 250}, {-100, -50, 300, 250}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.right << c.bottom << " " << c.stored);
        SetBounds({10, 20, 410, 320});
        Store("Interface.DialogPosition.Trapping", c.stored);
        EXPECT_TRUE(
            RestoreDialogBoundsClipped(m_dialog, "Interface.DialogPosition.Trapping", c.right, c.bottom));
        EXPECT_EQ(Bounds(), c.expected);
    }
}

TEST_F(PlacementTest, CentringOnTheWorkspaceARectangleAndTheSecondaryMonitor)
{
    CenterDialogOnWorkspace(m_dialog);
    EXPECT_EQ(Bounds(), (_t_ADMRect{760, 370, 1160, 670}));
    CenterDialogOnRect(m_dialog, {0, 0, 401, 301});
    EXPECT_EQ(Bounds(), (_t_ADMRect{0, 0, 400, 300}));

    SetBounds({10, 20, 410, 320});
    CenterDialogOnSecondaryMonitor(m_dialog); // one monitor: left alone
    EXPECT_EQ(Bounds(), (_t_ADMRect{10, 20, 410, 320}));
    gHasMonitor = true;
    gMonitor = {1920, 0, 3200, 1024};
    CenterDialogOnSecondaryMonitor(m_dialog);
    EXPECT_EQ(Bounds(), (_t_ADMRect{2360, 362, 2760, 662}));
}

TEST_F(PlacementTest, ScalingToTheScreenKeepsSeparatorsOnePixelHigh)
{
    DPIScope dpi(&DPI144);
    ScaleDialogToScreen(m_dialog);
    EXPECT_EQ(ItemBounds(1), (_t_ADMRect{7, 13, 37, 45}));
    EXPECT_EQ(ItemBounds(2), (_t_ADMRect{10, 4, 76, 5}));
}

TEST_F(PlacementTest, VersionTextEndsAMarginInsideThePicture)
{
    SetLogoAndVersionText(m_dialog, 3, 4, "3.0", "", 19100, 8);
    EXPECT_EQ(GetItemTextUTF8(sADMDialog.GetItem(m_dialog, 4)), "v3.0");
    EXPECT_EQ(ItemBounds(4), (_t_ADMRect{292, 74, 392, 86}));
    SetLogoAndVersionText(m_dialog, 3, 4, "2.1", " beta", 19100, 8);
    EXPECT_EQ(GetItemTextUTF8(sADMDialog.GetItem(m_dialog, 4)), "v2.1 beta");
}

} // namespace
