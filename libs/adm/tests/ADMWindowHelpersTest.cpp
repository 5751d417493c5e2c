/*
 * Checks the helpers that translate between the dialog manager's rectangles, modifier bits and
 * file specifications and the toolkit's own types. The window tests share a shown frame with a
 * panel that records repaint requests and a child at a known place. Modifier bits and plug-in
 * paths are checked from tables without such windows. The last test follows the handle of the
 * active window and a proxy made for it through the destruction of the real window.
 */
#include "libs/adm/tests/ADMTestSupport.h"

#include "libs/adm/ADMActiveWindow.h"
#include "libs/adm/ADMConversions.h"
#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/ADMWindowHelpers.h"
#include "libs/adm/jovCustomCtrl.h"
#include "libs/adm/jovTabCtrl.h"
#include "libs/adm/jovTransparentText.h"

#include <cstring>
#include <memory>
#include <vector>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/textctrl.h>

namespace {

using admtest::AssertionFixture;

bool SameRect(const _t_ADMRect& a, const _t_ADMRect& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ADMRects, ConvertBothWays)
{
    // One type holds edges, the other a size: right is 10 + 30 = 40 and bottom 20 + 40 = 60, and
    // the way back subtracts again.
    const _t_ADMRect adm = WxRectToADMRect(wxRect(10, 20, 30, 40));
    EXPECT_TRUE(SameRect(adm, _t_ADMRect{10, 20, 40, 60}));
    EXPECT_EQ(ADMRectToWxRect(adm), wxRect(10, 20, 30, 40));
    EXPECT_EQ(ADMRectToWxRect(_t_ADMRect{5, 5, 5, 5}), wxRect(5, 5, 0, 0));
}

// Records what the helpers ask to repaint.
class RecordingPanel : public wxPanel
{
public:
    using wxPanel::wxPanel;
    // Passes the request on, so painting still works. A null rectangle, which asks for the whole
    // window, is recorded as an empty one.
    void Refresh(bool erase, const wxRect* rect) override
    {
        erased = erase;
        refreshed.push_back(rect ? *rect : wxRect());
        wxPanel::Refresh(erase, rect);
    }
    bool erased = false;
    std::vector<wxRect> refreshed;
};

class WindowHelpersTest : public AssertionFixture
{
protected:
    void SetUp() override
    {
        // Comes first, so that assertions raised while the windows are built are collected too.
        AssertionFixture::SetUp();
        frame = new wxFrame(nullptr, wxID_ANY, wxS("helpers"), wxPoint(50, 60), wxSize(300, 200));
        panel = new RecordingPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(300, 200));
        child = new wxPanel(panel, wxID_ANY, wxPoint(15, 25), wxSize(40, 30));
        frame->Show();
    }
    void TearDown() override
    {
        // Destroying a frame only queues it; the idle run deletes it along with its children. The
        // base TearDown has to come last, or assertions raised during that deletion would be
        // missed.
        frame->Destroy();
        wxTheApp->ProcessIdle();
        AssertionFixture::TearDown();
    }
    wxFrame* frame = nullptr;
    RecordingPanel* panel = nullptr;
    wxPanel* child = nullptr;
};

TEST_F(WindowHelpersTest, InvalidateWindowRectIncludesBothCorners)
{
    // Building and showing the frame may already have recorded repaints.
    panel->refreshed.clear();
    // The right and bottom edges count as part of the area here, so 0 to 10 covers 11 pixels each
    // way.
    InvalidateWindowRect(panel, _t_ADMRect{0, 0, 10, 10});
    ASSERT_EQ(panel->refreshed.size(), 1u);
    EXPECT_EQ(panel->refreshed[0], wxRect(0, 0, 11, 11));
    EXPECT_TRUE(panel->erased);
}

TEST_F(WindowHelpersTest, BoundsAndLocalRects)
{
    _t_ADMRect rect{};
    // Bounds are in the parent's coordinates: 15 + 40 = 55 and 25 + 30 = 55. The local rectangles
    // start at 0,0, and for this child without a border the client area equals the whole window.
    GetWindowBoundsRect(child, rect);
    EXPECT_TRUE(SameRect(rect, _t_ADMRect{15, 25, 55, 55}));
    GetWindowLocalRect(child, rect);
    EXPECT_TRUE(SameRect(rect, _t_ADMRect{0, 0, 40, 30}));
    GetClientLocalRect(child, rect);
    EXPECT_TRUE(SameRect(rect, _t_ADMRect{0, 0, 40, 30}));

    SetWindowBoundsRect(child, _t_ADMRect{5, 6, 25, 36});
    EXPECT_EQ(child->GetRect(), wxRect(5, 6, 20, 30));
    SetWindowPosition(child, 7, 8);
    EXPECT_EQ(child->GetPosition(), wxPoint(7, 8));
    // The toolkit's own move calls commonly take -1 as "keep this coordinate", so the helper must
    // ask for the literal position.
    SetWindowPosition(child, -1, -1);
    EXPECT_EQ(child->GetRect(), wxRect(-1, -1, 20, 30)) << "-1 is a place, not \"unchanged\"";
    // Back to a known place, so the next check shows that resizing leaves the position alone.
    SetWindowPosition(child, 7, 8);
    ResizeWindow(child, 12, 13);
    EXPECT_EQ(child->GetRect(), wxRect(7, 8, 12, 13));
}

TEST_F(WindowHelpersTest, ScreenConversionMovesBothCorners)
{
    // Asked for and not computed, since the window manager may put the frame elsewhere than at
    // 50,60.
    const wxPoint origin = child->ClientToScreen(wxPoint(0, 0));
    _t_ADMRect rect{1, 2, 11, 22};
    ClientToScreenRect(child, rect);
    EXPECT_TRUE(SameRect(rect, _t_ADMRect{origin.x + 1, origin.y + 2, origin.x + 11, origin.y + 22}));
    ScreenToClientRect(child, rect);
    EXPECT_TRUE(SameRect(rect, _t_ADMRect{1, 2, 11, 22}));
}

TEST_F(WindowHelpersTest, ShowAndEnableRefresh)
{
    ShowWindowAndRefresh(child, 0);
    EXPECT_EQ(IsWindowShown(child), 0);
    ShowWindowAndRefresh(child, 1);
    EXPECT_EQ(IsWindowShown(child), 1);
    EnableWindowAndRefresh(child, 0);
    // Reads the child's own flag, which does not depend on whether its parents are enabled.
    EXPECT_FALSE(child->IsThisEnabled());
    EnableWindowAndRefresh(child, 1);
    EXPECT_TRUE(child->IsThisEnabled());
    UpdateWindowAndYield(child, 0x100); // low byte zero: no yield
    UpdateWindowAndYield(child, 1);
    EXPECT_EQ(IsWindowShown(nullptr), 0);
}

TEST_F(WindowHelpersTest, UserItems)
{
    // The panel owns these controls as their parent, so nothing is deleted here.
    auto* custom = new jovCustomCtrl;
    custom->Create(panel, wxID_ANY);
    auto* tab = new jovTabCtrl;
    tab->Create(panel, wxID_ANY);
    auto* text = new jovTransparentText;
    text->Create(panel, wxID_ANY, wxString());
    auto* edit = new wxTextCtrl(panel, wxID_ANY);
    EXPECT_TRUE(IsUserItem(custom));
    EXPECT_TRUE(IsUserItem(tab));
    EXPECT_TRUE(IsUserItem(text));
    EXPECT_FALSE(IsUserItem(edit));
    EXPECT_FALSE(IsUserItem(panel));
    EXPECT_FALSE(IsUserItem(nullptr));
}

TEST(ADMModifiers, BitTable)
{
    struct Case
    {
        const char* what;
        bool left, middle, right, shift, control, alt;
        int clicks;
        ADMKeyStates keys;
        uint32_t expected;
    };
    // Each source adds its own bit, and the bits are joined: left button, shift and two clicks
    // give 0x4 | 0x20 | 0x800 = 0x824. The click count works without a button held, as the triple
    // click row shows.
    const Case cases[] = {
        {"nothing", false, false, false, false, false, false, 0, {}, 0},
        {"buttons", true, true, true, false, false, false, 0, {}, 0x4 | 0x8 | 0x10},
        {"modifier keys", false, false, false, true, true, true, 0, {}, 0x20 | 0x40 | 0x80},
        {"space", false, false, false, false, false, false, 0, {true, false, false}, 0x200},
        {"tab", false, false, false, false, false, false, 0, {false, true, false}, 0x400},
        {"caps lock", false, false, false, false, false, false, 0, {false, false, true}, 0x1000},
        {"double click with shift", true, false, false, true, false, false, 2, {}, 0x4 | 0x20 | 0x800},
        {"triple click", false, false, false, false, false, false, 3, {}, 0x2000},
        {"single click adds nothing", false, false, false, false, false, false, 1, {}, 0},
    };
    for (const Case& c : cases) {
        wxMouseState state;
        state.SetLeftDown(c.left);
        state.SetMiddleDown(c.middle);
        state.SetRightDown(c.right);
        state.SetShiftDown(c.shift);
        state.SetControlDown(c.control);
        state.SetAltDown(c.alt);
        EXPECT_EQ(ADMModifiersFromState(state, c.clicks, c.keys), c.expected) << c.what;
    }
}

TEST(ADMModifiers, FromMouseEventReadsItsState)
{
    // The event type alone does not mark the left button as held, so 0x4 is not expected. Space,
    // tab and caps lock come from the live keyboard and not from the event, which is why their
    // bits are masked out.
    wxMouseEvent event(wxEVT_LEFT_DCLICK);
    event.SetShiftDown(true);
    event.m_clickCount = 2;
    // The live keys are not pressed under the test display.
    EXPECT_EQ(GetModifiersFromMouseState(event) & ~uint32_t{0x200 | 0x400 | 0x1000}, 0x20u | 0x800u);
}

// Zeroing first and copying at most one byte less than the array holds keeps the path terminated,
// however long the input is.
SPPlatformFileSpecification Spec(const char* path)
{
    SPPlatformFileSpecification spec;
    std::memset(&spec, 0, sizeof(spec));
    std::strncpy(spec.path, path, sizeof(spec.path) - 1);
    return spec;
}

TEST(PluginFiles, PicturePaths)
{
    struct Case
    {
        const char* plugin;
        const char* expected;
    };
    // Text from the last '.' on gives way to ".pkg" before the picture's place is added; without a
    // '.' the path is kept whole and becomes the folder itself.
    const Case cases[] = {
        {"/opt/plug-ins/Filter.8li", "/opt/plug-ins/Filter.pkg/images/120.png"},
        {"/opt/plug-ins/Filter", "/opt/plug-ins/Filter/images/120.png"},
        // The last '.' of the whole path counts, also in a folder name.
        {"/opt/plug.ins/Filter", "/opt/plug.pkg/images/120.png"},
        {"/opt/plug-ins/Filter.tar.8li", "/opt/plug-ins/Filter.tar.pkg/images/120.png"},
    };
    for (const Case& c : cases) {
        std::string path;
        EXPECT_TRUE(BuildPluginPicturePath(path, Spec(c.plugin), "120", "png"));
        EXPECT_EQ(path, c.expected);
    }
    EXPECT_EQ(BuildModuleStringsPath(Spec("/a/Tool.8bf")), "/a/Tool.pkg/module.strings");
}

TEST(PluginFiles, UnterminatedSpecificationStaysInside)
{
    SPPlatformFileSpecification spec;
    // Fills the array to its last byte, leaving no terminating zero, so the reader has to stop by
    // the array's size.
    std::memset(spec.path, 'a', sizeof(spec.path));
    std::string path;
    BuildPluginPicturePath(path, spec, "1", "png");
    EXPECT_EQ(path, std::string(300, 'a') + "/images/1.png");
}

class ActiveWindowTest : public AssertionFixture
{
};

TEST_F(ActiveWindowTest, ProxyStandsForTheTopWindowAndLeavesItAlone)
{
    auto* host = new wxFrame(nullptr, wxID_ANY, wxS("host"));
    host->Show();
    wxTheApp->SetTopWindow(host);
    WXWidget handle = GetCachedActiveWindow();
    ASSERT_NE(handle, nullptr);
    // The proxy wraps a native window that it does not own, so deleting it must leave that window
    // alive.
    std::unique_ptr<wxTopLevelWindow> proxy(NewActiveWindowProxy());
    ASSERT_TRUE(proxy);
    EXPECT_TRUE(proxy->IsShown());
    EXPECT_EQ(proxy->GetHandle(), handle);
    // The handle may belong to a window other than the host. What happens after the host is
    // destroyed can be checked only when it is the host's own; otherwise just the cleaning up
    // remains.
    if (handle == host->GetHandle()) {
        proxy.reset();
        EXPECT_TRUE(host->IsShown()); // the host's window survives its proxy
        EXPECT_EQ(host->GetHandle(), handle);
        host->Destroy();
        // Carries out the queued destruction before the handle is asked for again.
        wxTheApp->ProcessIdle();
        EXPECT_EQ(GetCachedActiveWindow(), nullptr); // a destroyed window is not handed out
        EXPECT_EQ(NewActiveWindowProxy(), nullptr);
    } else {
        proxy.reset();
        host->Destroy();
    }
    // Leaves no pointer to the destroyed host behind in the application.
    wxTheApp->SetTopWindow(nullptr);
}

} // namespace
