// Placing, remembering and scaling dialogs, on a stand-in set of screens: a
// 1920 x 1040 workspace and, where a test says so, a secondary monitor.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ModuleIcon.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/tests/PaneTestSupport.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <climits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>
#include <wx/bitmap.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/icon.h>
#include <wx/image.h>

// Found by argument lookup for the dialog manager's rectangle (a global type).
static bool operator==(const _t_ADMRect& a, const _t_ADMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Lets a failed comparison print the edges in the order left, top, right, bottom, which is also
// the order of the initialisers in the cases below.
static std::ostream& operator<<(std::ostream& out, const _t_ADMRect& r)
{
    return out << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

using namespace panetest;

// The dialog has no border, so its bounds are the plain 400 by 300. Item 1 has odd coordinates
// that do not scale evenly, item 2 is a separator one pixel high, item 3 is the picture and item 4
// is the version text placed against it.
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

// The screen queries are plain functions without a context argument, so a test describes its
// secondary monitor through these two globals; SetUp clears the flag.
bool gHasMonitor = false;
_t_ADMRect gMonitor{};

// Answers 1 for success. The workspace starts at 0, 0, so in these tests a negative coordinate
// lies off the main screen.
int32_t Workspace(_t_ADMRect* rect)
{
    *rect = {0, 0, 1920, 1040};
    return 1;
}

// Reports failure and leaves the rectangle unwritten, so a caller has to go by the result alone.
int32_t NoWorkspace(_t_ADMRect*)
{
    return 0;
}

// The rectangle handed out lists top, left, bottom, right in 16 bits, while gMonitor lists left,
// top, right, bottom; the fields are therefore crossed over one by one. Without a monitor the
// rectangle is all zeros.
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
        // A file left by an earlier test is removed before the preferences open on it, so no
        // stored place can leak from one test into another.
        std::filesystem::remove(m_prefPath);
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(m_prefPath));
        ASSERT_TRUE(admtest::LoadResourceText("placement", kPlacementResources));
        ASSERT_NE(m_object.Create(TestPlugin(), "PlacementTest", 0, 0, 0, nullptr), nullptr);
        m_dialog = m_object.GetDialog();
        // The start place that the tests expect to find again whenever a restore is refused.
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
    // Writes the four edges under the keys the restore functions read. Signed values go in through
    // the unsigned setter: -1000 is stored as 4294966296 and must come back as -1000.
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

    // Members are destroyed in reverse order, so the dialog object and the preferences go before
    // the density and the host they were made under.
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
        // Only the left and top of this rectangle count. In the first case 200, 120 plus the
        // current 400 by 300 gives 600, 420, and the stored 999 is ignored. Touching along an edge
        // is enough to accept a place, but a shared corner point is not: -400, -300 ends exactly
        // at 0, 0 and is refused.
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
        // The monitor lies to the left of the workspace, which makes a left of -1000 valid, but it
        // is only reported when the case sets the flag.
        gMonitor = {-1920, 0, 0, 1080};
        // Put back in every round, because a refused place leaves the dialog where it was and
        // would otherwise show the result of the round before.
        SetBounds({10, 20, 410, 320});
        Store("Interface.Test.PositionDLOG", c.stored);
        // The result says that the four values were found, not that they were used, so it is true
        // for the refused places as well.
        EXPECT_TRUE(RestoreDialogBounds(m_dialog, "Interface.Test.PositionDLOG"));
        EXPECT_EQ(Bounds(), c.expected);
    }
}

TEST_F(PlacementTest, SavedPlaceComesBackSignedAndMissingValuesLeaveTheDialog)
{
    SetBounds({-1000, 50, -600, 350});
    SaveDialogBounds(m_dialog, "ColorPicker.PositionDLOG");
    int32_t left = 0;
    // Reading the value as a signed long shows that the save kept the sign through the preference
    // file.
    ASSERT_TRUE(PrefGetLong("ColorPicker.PositionDLOG.left", &left));
    EXPECT_EQ(left, -1000);

    gHasMonitor = true;
    gMonitor = {-1920, 0, 0, 1080};
    // The dialog is moved away first, so that the bounds below can only come from the restore.
    SetBounds({10, 20, 410, 320});
    EXPECT_TRUE(RestoreDialogBounds(m_dialog, "ColorPicker.PositionDLOG"));
    EXPECT_EQ(Bounds(), (_t_ADMRect{-1000, 50, -600, 350}));

    // Three of the four values: nothing moves.
    SetBounds({10, 20, 410, 320});
    // The right edge is left out on purpose. A partial set must be refused as a whole by both
    // restore functions, without moving the dialog to the corner it does have.
    PrefSetULong("Partial.PositionDLOG.top", 100);
    PrefSetULong("Partial.PositionDLOG.left", 100);
    PrefSetULong("Partial.PositionDLOG.bottom", 400);
    EXPECT_FALSE(RestoreDialogBounds(m_dialog, "Partial.PositionDLOG"));
    EXPECT_FALSE(RestoreDialogBoundsClipped(m_dialog, "Partial.PositionDLOG", true, true));
    EXPECT_EQ(Bounds(), (_t_ADMRect{10, 20, 410, 320}));

    // Without a workspace the place is found but not used.
    SetPlacementScreenQueries(&NoWorkspace, &Monitor);
    Store("Interface.Test.PositionDLOG", {200, 120, 600, 420});
    // With no workspace to check against, the result is still true, as the values exist, but the
    // dialog keeps its place.
    EXPECT_TRUE(RestoreDialogBounds(m_dialog, "Interface.Test.PositionDLOG"));
    EXPECT_EQ(Bounds(), (_t_ADMRect{10, 20, 410, 320}));
}

TEST_F(PlacementTest, ClippedRestorePullsOnlyTheFlaggedSidesIn)
{
    // Clipping cuts the rectangle and does not shift it: with the right side flagged, 1700 to 2100
    // becomes 1700 to 1920, so the width falls from 400 to 220. With no flag set the stored
    // rectangle is used as it is, even off the screen.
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
        // True in every round, clipped or not, as all four values are stored each time.
        EXPECT_TRUE(
            RestoreDialogBoundsClipped(m_dialog, "Interface.DialogPosition.Trapping", c.right, c.bottom));
        EXPECT_EQ(Bounds(), c.expected);
    }
}

TEST_F(PlacementTest, CentringOnTheWorkspaceARectangleAndTheSecondaryMonitor)
{
    // The dialog keeps its size: (1920 - 400) / 2 is 760 and (1040 - 300) / 2 is 370.
    CenterDialogOnWorkspace(m_dialog);
    EXPECT_EQ(Bounds(), (_t_ADMRect{760, 370, 1160, 670}));
    // The spare width and height are 1 pixel each, and the half pixel is dropped, so the corner
    // stays at 0, 0.
    CenterDialogOnRect(m_dialog, {0, 0, 401, 301});
    EXPECT_EQ(Bounds(), (_t_ADMRect{0, 0, 400, 300}));

    SetBounds({10, 20, 410, 320});
    CenterDialogOnSecondaryMonitor(m_dialog); // one monitor: left alone
    EXPECT_EQ(Bounds(), (_t_ADMRect{10, 20, 410, 320}));
    gHasMonitor = true;
    // A monitor of 1280 by 1024 to the right of the workspace. The spare 880 and 724 are halved
    // and added to its corner: 1920 + 440 is 2360 and 0 + 362 is 362.
    gMonitor = {1920, 0, 3200, 1024};
    CenterDialogOnSecondaryMonitor(m_dialog);
    EXPECT_EQ(Bounds(), (_t_ADMRect{2360, 362, 2760, 662}));
}

TEST_F(PlacementTest, ScalingToTheScreenKeepsSeparatorsOnePixelHigh)
{
    // Covers the fixture's 96 for this test only, which gives a scale of 1.5.
    DPIScope dpi(&DPI144);
    ScaleDialogToScreen(m_dialog);
    // The edges are scaled and cut to whole pixels, not the sizes: 5, 9, 25, 30 become 7.5, 13.5,
    // 37.5, 45. The height is therefore 32, where scaling 21 by itself would give 31.
    EXPECT_EQ(ItemBounds(1), (_t_ADMRect{7, 13, 37, 45}));
    // Left, top and right follow the same rule, but the bottom would be 4 * 1.5 = 6 and the line
    // two pixels thick; it is held at top + 1, which is 5.
    EXPECT_EQ(ItemBounds(2), (_t_ADMRect{10, 4, 76, 5}));
}

TEST_F(PlacementTest, VersionTextEndsAMarginInsideThePicture)
{
    SetLogoAndVersionText(m_dialog, 3, 4, "3.0", "", 19100, 8);
    EXPECT_EQ(GetItemTextUTF8(sADMDialog.GetItem(m_dialog, 4)), "v3.0");
    // The picture ends at 400 and the margin is 8, so the text ends at 392 and, keeping its width
    // of 100, starts at 292. Its top and bottom do not change.
    EXPECT_EQ(ItemBounds(4), (_t_ADMRect{292, 74, 392, 86}));
    // The second call must replace the text of the first, not add to it, and the suffix follows
    // the number with its own leading space.
    SetLogoAndVersionText(m_dialog, 3, 4, "2.1", " beta", 19100, 8);
    EXPECT_EQ(GetItemTextUTF8(sADMDialog.GetItem(m_dialog, 4)), "v2.1 beta");
}

// The module icon a test draws: 32 x 32 in four coloured quarters, so that a picture
// turned, mirrored or read from another size differs from it.
wxImage QuarterIcon()
{
    // Red tells left from right, green tells top from bottom, and blue is 90 in the top-left
    // quarter only. The top-left is 200, 40, 90 and the bottom-right 20, 180, 230.
    wxImage image(32, 32);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            image.SetRGB(x, y, x < 16 ? 200 : 20, y < 16 ? 40 : 180, x < 16 && y < 16 ? 90 : 230);
    return image;
}

// Whether an icon holds the picture pixel for pixel.
bool IconShows(const wxIcon& icon, const wxImage& picture)
{
    // An icon that never loaded counts as not showing the picture, which the failing cases of the
    // test rely on.
    if (!icon.IsOk())
        return false;
    // wxIcon gives no access to its pixels, so they are read by way of a bitmap and an image.
    wxBitmap bitmap;
    bitmap.CopyFromIcon(icon);
    const wxImage shown = bitmap.ConvertToImage();
    // The sizes are compared first, so that memcmp, at three bytes a pixel, cannot run past the
    // smaller buffer.
    return shown.GetSize() == picture.GetSize() &&
           std::memcmp(shown.GetData(), picture.GetData(),
                       size_t(picture.GetWidth()) * picture.GetHeight() * 3) == 0;
}

// The 32 x 32 entry of the window's icon as the display holds it (_NET_WM_ICON: width,
// height, then ARGB pixels, for each size given), as RGB; empty when there is none.
std::vector<uint8_t> DisplayedIcon(wxDialog* dialog)
{
    // A dialog that was never shown may have no window yet; the caller then gets an empty result
    // and no X call is made.
    GdkWindow* window = gtk_widget_get_window(dialog->GetHandle());
    if (!window)
        return {};
    Display* display = gdk_x11_display_get_xdisplay(gdk_window_get_display(window));
    // Waits until the server has handled the requests sent so far, so the property is not read
    // before the icon has been set; False keeps the queued events.
    XSync(display, False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, gdk_x11_window_get_xid(window),
                           XInternAtom(display, "_NET_WM_ICON", False), 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) != Success ||
        !data)
        return {};
    std::vector<uint8_t> rgb;
    const auto* values = reinterpret_cast<const unsigned long*>(data); // 32-bit items come as longs
    // The condition makes sure that a width and a height can still be read, and the check below
    // that the pixels of the entry lie inside the data.
    for (unsigned long i = 0; i + 2 <= count;) {
        const unsigned long w = values[i], h = values[i + 1];
        if (w == 32 && h == 32 && i + 2 + w * h <= count) {
            for (unsigned long k = 0; k < w * h; ++k) {
                const unsigned long argb = values[i + 2 + k];
                // The alpha byte is dropped and the rest is stored as red, green, blue, the layout
                // of wxImage data, so that the two can be compared directly.
                rgb.insert(rgb.end(), {uint8_t(argb >> 16), uint8_t(argb >> 8), uint8_t(argb)});
            }
            break;
        }
        // Steps over one whole entry, the two size values and its pixels: a 16 x 16 icon takes 258
        // values.
        i += 2 + w * h;
    }
    // Xlib allocated the property data, so it must be released with XFree; the pixels have been
    // copied by now.
    XFree(data);
    return rgb;
}

TEST(ModuleIcon, TheModulesDialogsShowTheIconOfItsPackage)
{
    namespace fs = std::filesystem;
    // The module's icons are looked up in a folder beside its images, one file per icon, named by
    // the id.
    const fs::path icons = TestPluginImages().parent_path() / "icons";
    fs::create_directories(icons);
    const wxImage drawn = QuarterIcon();
    // The handler is needed to write the PNG file below. It is added only when none is registered,
    // and wxImage owns it from then on.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    ASSERT_TRUE(drawn.SaveFile(wxString::FromUTF8((icons / "16000.png").string()), wxBITMAP_TYPE_PNG));
    // The temporary stream closes at the end of the statement, so the text is on disk before any
    // load tries to read it as a picture.
    std::ofstream(icons / "16001.png") << "not a picture";
    struct Case
    {
        const char* what;
        int32_t id;
        bool found;
    };
    // The second id has its high half set to 0x7FFF and must find the same file. For the last two,
    // one has no file at all and the other has one that cannot be decoded.
    const Case cases[] = {
        {"the module's icon", kModuleIconID, true},
        {"only the low 16 bits name it", int32_t(0x7FFF0000 | kModuleIconID), true},
        {"an id with no icon", 16002, false},
        {"a damaged picture", 16001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh icon in each round, so a failed load cannot appear to succeed with the picture
        // of the round before.
        wxIcon icon;
        EXPECT_EQ(LoadModuleIcon(TestPlugin(), c.id, icon), c.found);
        EXPECT_EQ(IconShows(icon, drawn), c.found);
    }
    // The address of this variable serves as a plug-in reference that belongs to no registered
    // plug-in; only its being different matters.
    static char otherToken;
    wxIcon none;
    EXPECT_FALSE(LoadModuleIcon(reinterpret_cast<SPPlugin*>(&otherToken), kModuleIconID, none))
        << "a plug-in without a file has no icon";

    // A dialog of the module carries the icon, and the display holds its pixels: what a
    // window manager draws in the title bar.
    auto* object = new TestDialog;
    wxDialog* dialog = object->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr);
    ASSERT_NE(dialog, nullptr);
    // Showing the dialog creates its window on the display, without which DisplayedIcon would have
    // nothing to read.
    dialog->Show();
    EXPECT_TRUE(IconShows(dialog->GetIcon(), drawn));
    const std::vector<uint8_t> shown = DisplayedIcon(dialog);
    // The size is asserted, not just expected, because the comparison below reads 3072 bytes and
    // an empty result must stop the test first.
    ASSERT_EQ(shown.size(), size_t(32 * 32 * 3));
    EXPECT_EQ(std::memcmp(shown.data(), drawn.GetData(), shown.size()), 0);
    sADMDialog.Destroy(dialog);
    // Removed so that dialogs of the test module opened by later tests do not find these icons.
    fs::remove_all(icons);
}

} // namespace
