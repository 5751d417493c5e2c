// The progress window driven by calls, on a stand-in host clock: the time estimate,
// the cancel request, the window as the current reporter and tester, the bar, the
// logo companion and the key strokes of commander dialogs.
#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/cms/ColorArithmetic.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/CommanderDialog.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/HostProgressRelay.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/ProgressBarPane.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "framework/panes/ProgressDialog.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/psapi/PSCodes.h"

#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/timer.h>

namespace {

using namespace panetest;

// The host clock the dialogs read, set by the tests.
uint32_t gTicks = 0;
int gUIHooksAcquired = 0;
SPErr gUIHooksError = 0;
const SPBasicSuite* gRealBasic = nullptr;

uint32_t Ticks()
{
    return gTicks;
}

const PSUIHooksSuite1 kClockSuite = {nullptr, &Ticks, nullptr, nullptr, nullptr};

// The host's progress display, when the test offers one: what reached it, in order.
bool gHostProgress = false;
std::vector<std::string> gHostSeen;

SPErr HostStep(const char* text)
{
    gHostSeen.push_back(std::string("step ") + (text ? text : "(null)"));
    return 0;
}

SPErr HostAmount(double done, double total)
{
    gHostSeen.push_back("amount " + std::to_string(int(done)) + "/" + std::to_string(int(total)));
    return 0;
}

SPErr HostEnd()
{
    gHostSeen.push_back("end");
    return 0;
}

const TvrkProgressSuite1 kHostProgressSuite = {&HostStep, &HostAmount, &HostEnd};

SPErr Acquire(const char* name, int32_t version, const void** suite)
{
    if (std::strcmp(name, kTvrkProgressSuite) == 0) {
        if (!gHostProgress)
            return psapi::kErrSuiteNotFound;
        *suite = &kHostProgressSuite;
        return 0;
    }
    if (std::strcmp(name, kPSUIHooksSuite) == 0) {
        ++gUIHooksAcquired;
        if (gUIHooksError)
            return gUIHooksError;
        *suite = &kClockSuite;
        return 0;
    }
    return gRealBasic->AcquireSuite(name, version, suite);
}

SPErr Release(const char* name, int32_t version)
{
    if (std::strcmp(name, kPSUIHooksSuite) == 0 || std::strcmp(name, kTvrkProgressSuite) == 0)
        return 0;
    return gRealBasic->ReleaseSuite(name, version);
}

SPBasicSuite gClockBasic{};

const char kBareResources[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<resource xmlns="http://www.wxwidgets.org/wxxrc" version="2.5.3.0">
  <object class="wxDialog" name="ProgressBare">
    <style>wxBORDER_NONE</style>
    <size>424,154</size>
    <object class="wxStaticText" name="1"><pos>12,82</pos><size>320,12</size></object>
    <object class="wxStaticText" name="2"><pos>22,136</pos><size>380,12</size></object>
  </object>
</resource>
)";

bool LoadProgressResources()
{
    std::ifstream file(PANES_PROGRESS_XRC, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return admtest::LoadResourceText("progress", text.str()) &&
           admtest::LoadResourceText("bare", kBareResources);
}

int32_t Workspace(_t_ADMRect* rect)
{
    *rect = {0, 0, 1280, 1024};
    return 1;
}

bool OneMonitor(Rect16& rect)
{
    rect = {0, 0, 0, 0};
    return false;
}

std::string Pascal(const std::string& text)
{
    return std::string(1, char(text.size())) + text;
}

class ProgressTest : public admtest::AssertionFixture
{
protected:
    void SetUp() override
    {
        AssertionFixture::SetUp();
        ASSERT_TRUE(LoadProgressResources());
        ReleaseShellSuites();
        gRealBasic = sSPBasic;
        gClockBasic = *sSPBasic;
        gClockBasic.AcquireSuite = &Acquire;
        gClockBasic.ReleaseSuite = &Release;
        sSPBasic = &gClockBasic;
        gTicks = 1000;
        gUIHooksAcquired = 0;
        gUIHooksError = 0;
        gHostProgress = false;
        gHostSeen.clear();
        SetPlacementScreenQueries(&Workspace, &OneMonitor);
    }

    void TearDown() override
    {
        m_progress.reset();
        ReleaseShellSuites();
        sSPBasic = gRealBasic;
        SetPlacementScreenQueries(nullptr, nullptr);
        EXPECT_EQ(GetPanelHolderCount(), 0) << "the bar is gone with its dialog";
        AssertionFixture::TearDown();
    }

    ProgressDialog& Open(int32_t id = kProgressDialogID, const char* name = nullptr)
    {
        m_progress = std::make_unique<ProgressDialog>();
        EXPECT_NE(m_progress->Create(TestPlugin(), name, id, 0, 0, nullptr), nullptr);
        return *m_progress;
    }

    std::string Text(int32_t id) { return GetItemTextUTF8(sADMDialog.GetItem(m_progress->GetDialog(), id)); }
    bool Shown(int32_t id)
    {
        return sADMItem.IsVisible(sADMDialog.GetItem(m_progress->GetDialog(), id)) != 0;
    }

    // At the given tick after the timing started, the time item's text.
    std::string TimeAt(uint32_t start, uint32_t after, double done, double total)
    {
        m_progress->ShowProgress();
        gTicks = start;
        m_progress->SetProgress(done, total);
        gTicks = start + after;
        m_progress->SetProgress(done, total);
        return Text(6);
    }

    HostScope m_host;
    DPIScope m_dpi{&DPI96};
    std::unique_ptr<ProgressDialog> m_progress;
};

TEST(RemainingTime, FormatsHoursMinutesAndSecondsOfTheEstimate)
{
    struct Case
    {
        double done;
        double total;
        uint32_t elapsed;
        const char* text;
    } cases[] = {
        {25, 100, 1200, "00:01:00\n"},         {50, 100, 600, "00:00:10\n"},
        {0, 100, 6000, "00:00:00\n"},          {100, 100, 6000, "00:00:00\n"},
        {1, 2, 50u * 3600 * 60, "02:00:00\n"}, // 50 hours: the hours wrap at a day
        {1, 2, 3661 * 60 + 59, "01:01:01\n"},  // 3661.98 seconds truncate toward zero
    };
    for (const Case& c : cases)
        EXPECT_EQ(RemainingTimeText(c.done, c.total, c.elapsed), c.text)
            << c.done << "/" << c.total << " " << c.elapsed;
}

TEST_F(ProgressTest, EstimateAppearsAfterFiveSecondsAndRestartsWhenDone)
{
    ProgressDialog& dialog = Open();
    EXPECT_EQ(TimeAt(1000, 1200, 25, 100), "00:01:00\n");

    // Nothing up to and at 300 ticks; the first call after a reset only starts.
    EXPECT_EQ(TimeAt(5000, 300, 25, 100), "");
    gTicks += 1;
    dialog.SetProgress(25, 100);
    EXPECT_EQ(Text(6), "00:00:15\n"); // 4 x 301 - 301 ticks

    // done = total clears the text and starts the timing again at once.
    dialog.SetProgress(100, 100);
    EXPECT_EQ(Text(6), "");
    gTicks += 1200;
    dialog.SetProgress(25, 100);
    EXPECT_EQ(Text(6), "00:01:00\n");

    // A clock that wraps past 2^32 between the two calls.
    EXPECT_EQ(TimeAt(0xFFFFFF00u, 1200, 25, 100), "00:01:00\n");
    EXPECT_EQ(gUIHooksAcquired, 1) << "the clock suite is acquired once";
}

TEST_F(ProgressTest, ClockFailuresReachTheCaller)
{
    ProgressDialog& dialog = Open();
    dialog.ShowProgress();
    gUIHooksError = -9999;
    EXPECT_THROW(
        try { dialog.SetProgress(1, 2); } catch (const tvrk::HostStatusError& e) {
            EXPECT_EQ(e.GetCode(), -9999);
            throw;
        },
        tvrk::HostStatusError);
    sSPBasic = nullptr;
    EXPECT_THROW(
        try { GetHostTickCount(); } catch (const tvrk::HostStatusError& e) {
            EXPECT_EQ(e.GetCode(), psapi::kErrParm);
            throw;
        },
        tvrk::HostStatusError);
    sSPBasic = &gClockBasic;
}

TEST_F(ProgressTest, CurrentReporterAndTesterReachTheWindow)
{
    ProgressDialog& dialog = Open();
    EXPECT_FALSE(Shown(1)) << "the progress items wait for the start";
    EXPECT_EQ(Text(2), "Press 'Esc' to cancel.");
    PushProgress(&dialog);
    PushTestAbort(&dialog);

    StProgressShow();
    EXPECT_TRUE(Shown(1));
    EXPECT_TRUE(Shown(5));
    EXPECT_TRUE(Shown(6));
    const std::string message = Pascal("Leyendo capas");
    StProgressSetText(reinterpret_cast<const uint8_t*>(message.c_str()));
    EXPECT_EQ(Text(1), "Leyendo capas");
    const std::string detail = Pascal("Capa 2");
    StProgressSetSubText(reinterpret_cast<const uint8_t*>(detail.c_str()));
    EXPECT_EQ(Text(2), "Capa 2");
    StProgressSetInt(2, 3);
    ASSERT_NE(dialog.GetBar(), nullptr);
    EXPECT_EQ(dialog.GetBar()->GetValue(), 2);
    EXPECT_EQ(dialog.GetBar()->GetTotal(), 3);
    EXPECT_TRUE(dialog.GetBar()->IsRunning());

    // Escape twice before one test is one cancel request.
    jovADMTracker escape;
    escape.action = kADMKeyDownAction;
    escape.virtualKey = 27;
    EXPECT_EQ(dialog.Track(&escape), 1);
    EXPECT_EQ(dialog.Track(&escape), 1);
    EXPECT_TRUE(StTestAbort());
    EXPECT_FALSE(StTestAbort());
    escape.virtualKey = 'A';
    EXPECT_EQ(dialog.Track(&escape), 0);
    EXPECT_FALSE(StTestAbort());

    StProgressHide();
    EXPECT_FALSE(Shown(1));
    EXPECT_FALSE(Shown(6));
    EXPECT_FALSE(dialog.GetBar()->IsRunning());
    PopTestAbort();
    PopProgress();
}

// The relay a command installs in the window's place: every report reaches the window and
// the host's display, a cancel comes from the window alone, and the host's display is
// ended once when the relay goes; without a window or without a host display the other
// side still gets everything.
TEST_F(ProgressTest, RelayReportsToTheWindowAndToTheHostsDisplay)
{
    gHostProgress = true;
    ProgressDialog& dialog = Open();
    {
        HostProgressRelay relay(&dialog);
        PushProgress(&relay);
        PushTestAbort(&relay);
        StProgressShow();
        EXPECT_TRUE(Shown(1));
        relay.SetMessageText("Filtrando...");
        EXPECT_EQ(Text(1), "Filtrando...");
        const std::string message = Pascal("Escribiendo...");
        StProgressSetText(reinterpret_cast<const uint8_t*>(message.c_str()));
        EXPECT_EQ(Text(1), "Escribiendo...");
        const std::string detail = Pascal("Capa 2");
        StProgressSetSubText(reinterpret_cast<const uint8_t*>(detail.c_str()));
        EXPECT_EQ(Text(2), "Capa 2");
        StProgressSetInt(2, 3);
        EXPECT_EQ(dialog.GetBar()->GetValue(), 2);
        relay.UpdateProgress(3, 3);
        EXPECT_EQ(dialog.GetBar()->GetValue(), 3);

        jovADMTracker escape;
        escape.action = kADMKeyDownAction;
        escape.virtualKey = 27;
        EXPECT_FALSE(StTestAbort());
        EXPECT_EQ(dialog.Track(&escape), 1);
        EXPECT_TRUE(StTestAbort()) << "the window's cancel through the relay";
        EXPECT_FALSE(StTestAbort());
        PopTestAbort();
        PopProgress();
        EXPECT_EQ(gHostSeen, (std::vector<std::string>{"step Filtrando...", "step Escribiendo...",
                                                       "amount 2/3", "amount 3/3"}));
    }
    EXPECT_EQ(gHostSeen.back(), "end") << "ended when the relay goes";
    EXPECT_EQ(gHostSeen.size(), 5u);

    // No window (no display): the host's display still hears it, nothing cancels.
    gHostSeen.clear();
    {
        HostProgressRelay relay(nullptr);
        relay.ShowProgress();
        relay.SetMessageText("Filtrando...");
        relay.SetProgress(1, 2);
        EXPECT_FALSE(relay.TestAbort());
        relay.HideProgress();
        EXPECT_EQ(gHostSeen, (std::vector<std::string>{"step Filtrando...", "amount 1/2", "end"}));
    }
    EXPECT_EQ(gHostSeen.size(), 3u) << "ended once";

    // A host without the display (another host): the window alone, and nothing to end.
    ReleaseShellSuites();
    gHostProgress = false;
    gHostSeen.clear();
    {
        HostProgressRelay relay(&dialog);
        relay.SetMessageText("Filtrando...");
        relay.UpdateProgress(1, 4);
        EXPECT_EQ(Text(1), "Filtrando...");
        EXPECT_EQ(dialog.GetBar()->GetValue(), 1);
    }
    EXPECT_TRUE(gHostSeen.empty());
}

// A command shows the window and starts its work at once, giving the toolkit no turn: the
// display holds the painted window as soon as ShowProgress returns, not an unpainted box
// (read back from the display itself, before anything else runs the toolkit's loop).
TEST_F(ProgressTest, AShownWindowIsPaintedBeforeTheWorkStarts)
{
    ProgressDialog& dialog = Open();
    dialog.ShowProgress();
    auto* widget = static_cast<GtkWidget*>(static_cast<void*>(dialog.GetDialog()->GetHandle()));
    GdkWindow* window = gtk_widget_get_window(widget);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(gdk_window_is_viewable(window)) << "on screen";
    // A corner of the page, away from the centred items: the panel's colour all over.
    const wxColour panel = dialog.GetDialog()->GetBackgroundColour();
    GdkPixbuf* shot = gdk_pixbuf_get_from_window(window, 8, 8, 120, 60);
    ASSERT_NE(shot, nullptr);
    const int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
    const guchar* pixels = gdk_pixbuf_get_pixels(shot);
    int32_t panelPixels = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 120; ++x) {
            const guchar* p = pixels + y * stride + x * channels;
            panelPixels += p[0] == panel.Red() && p[1] == panel.Green() && p[2] == panel.Blue();
        }
    g_object_unref(shot);
    EXPECT_EQ(panelPixels, 120 * 60) << "panel " << panel.GetAsString().utf8_string();
}

TEST_F(ProgressTest, DialogWithoutBarOrTimeItemStillReports)
{
    ProgressDialog& dialog = Open(0, "ProgressBare");
    dialog.ShowProgress();
    dialog.SetProgress(1, 4);
    gTicks += 1200;
    dialog.SetProgress(2, 4);
    EXPECT_EQ(dialog.GetBar(), nullptr);
    EXPECT_EQ(gUIHooksAcquired, 0) << "no time item, no clock";
    dialog.SetMessageText("sin barra");
    EXPECT_EQ(Text(1), "sin barra");
}

TEST_F(ProgressTest, ProgressWindowFillsTheWorkspaceAndTheLogoWindowHidesOnOneMonitor)
{
    ProgressDialog& dialog = Open();
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(dialog.GetDialog(), &bounds);
    EXPECT_EQ(bounds.left, 0);
    EXPECT_EQ(bounds.top, 0);
    EXPECT_EQ(bounds.right, 1280);
    EXPECT_EQ(bounds.bottom, 1024);
    // The content is centred: the message item moved by ((1280 - 424) / 2, (1024 - 154) / 2).
    _t_ADMRect message{};
    sADMItem.GetBoundsRect(sADMDialog.GetItem(dialog.GetDialog(), 1), &message);
    EXPECT_EQ(message.left, 12 + 428);
    EXPECT_EQ(message.top, 82 + 435);

    ProgressDisplay2Dialog logo;
    ASSERT_NE(logo.Create(TestPlugin(), nullptr, kProgressDisplay2DialogID, 0, 0, nullptr), nullptr);
    sADMDialog.GetBoundsRect(logo.GetDialog(), &bounds);
    EXPECT_EQ(bounds.left, 30000);
    EXPECT_EQ(bounds.top, 30000);
}

// A command's windows are shown as they are made, or made hidden until its work shows its
// progress through the receiver; either way the receiver is the current reporter and
// tester for the command's life, and none is current once it is gone.
TEST_F(ProgressTest, ACommandsWindowsShowAtOnceOrWhenItsWorkAsks)
{
    using Windows = CommandProgress::Windows;
    using Showing = CommandProgress::Showing;
    const struct
    {
        Windows windows;
        Showing showing;
        bool logo;
        bool shownAtOnce;
    } cases[] = {
        {Windows::kOverWorkspaceWithLogo, Showing::kWhenAsked, true, false},
        {Windows::kWindowOnly, Showing::kWhenAsked, false, false},
        {Windows::kWindowOnly, Showing::kAtOnce, false, true},
        {Windows::kOverWorkspaceWithLogo, Showing::kAtOnce, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "logo " << c.logo << ", at once " << c.shownAtOnce);
        {
            CommandProgress command(TestPlugin(), c.windows, c.showing);
            ASSERT_NE(command.Window(), nullptr);
            EXPECT_EQ(command.LogoWindow() != nullptr, c.logo);
            EXPECT_EQ(sADMDialog.IsVisible(command.Window()->GetDialog()) != 0, c.shownAtOnce);
            if (command.LogoWindow()) {
                EXPECT_EQ(sADMDialog.IsVisible(command.LogoWindow()->GetDialog()) != 0, c.shownAtOnce);
            }
            EXPECT_EQ(CurrentProgress(), &command.Receiver());
            EXPECT_EQ(CurrentTestAbort(), &command.Receiver());

            const std::string message = Pascal("Trabajando");
            StProgressSetText(reinterpret_cast<const uint8_t*>(message.c_str()));
            EXPECT_EQ(GetItemTextUTF8(sADMDialog.GetItem(command.Window()->GetDialog(), 1)), "Trabajando");
            if (c.showing == Showing::kWhenAsked) {
                StProgressShow();
                EXPECT_NE(sADMDialog.IsVisible(command.Window()->GetDialog()), 0)
                    << "shown when the work asks";
                StProgressHide();
            }
        }
        EXPECT_EQ(CurrentProgress(), nullptr);
        EXPECT_EQ(CurrentTestAbort(), nullptr);
    }
}

// The X window of a toolkit window on the display.
::Window XWindowOf(GtkWidget* widget)
{
    GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
    return window ? gdk_x11_window_get_xid(window) : 0;
}

// Where an alert shown while a command's progress windows are up stands: its place in the
// display's own stacking of the top windows against the progress window's (XQueryTree on
// the root, lowest first; there is no window manager to reorder them), and its rectangle.
// It is read once the box has been up for a while, so that a window that raises itself
// again after the box came has done so, and then the box is answered.
class AlertWatch : public wxTimer
{
public:
    explicit AlertWatch(wxDialog* progress)
        : m_progress(static_cast<GtkWidget*>(static_cast<void*>(progress->GetHandle())))
    {
        Start(20);
    }
    void Notify() override
    {
        GtkWidget* box = VisibleMessageBox();
        if (++m_ticks > 500 || (box && m_seenFor > 15)) {
            if (box && m_seenFor > 15)
                Read(box);
            Stop();
            if (box)
                gtk_dialog_response(GTK_DIALOG(box), GTK_RESPONSE_DELETE_EVENT);
            return;
        }
        if (box && gdk_window_is_viewable(gtk_widget_get_window(box)))
            ++m_seenFor;
    }

    bool seen = false;
    int boxPlace = -1, progressPlace = -1;
    GdkRectangle box{}, progress{};

private:
    static GtkWidget* VisibleMessageBox()
    {
        GtkWidget* found = nullptr;
        GList* windows = gtk_window_list_toplevels();
        for (GList* w = windows; w; w = w->next)
            if (GTK_IS_MESSAGE_DIALOG(w->data) && gtk_widget_get_visible(GTK_WIDGET(w->data)) &&
                gtk_widget_get_window(GTK_WIDGET(w->data)))
                found = GTK_WIDGET(w->data);
        g_list_free(windows);
        return found;
    }
    void Read(GtkWidget* widget)
    {
        seen = true;
        Display* display = gdk_x11_display_get_xdisplay(gdk_display_get_default());
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        const ::Window boxWindow = XWindowOf(widget);
        const ::Window progressWindow = XWindowOf(m_progress);
        if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) {
            for (unsigned int i = 0; i < count; ++i) {
                if (children[i] == boxWindow)
                    boxPlace = int(i);
                if (children[i] == progressWindow)
                    progressPlace = int(i);
            }
            XFree(children);
        }
        gdk_window_get_frame_extents(gtk_widget_get_window(widget), &box);
        gdk_window_get_frame_extents(gtk_widget_get_window(m_progress), &progress);
    }

    GtkWidget* m_progress;
    int m_ticks = 0, m_seenFor = 0;
};

// A question asked while a command's progress window covers the workspace (the logo window
// beside it) comes above the progress window, centred on it, and stays above it for as long
// as it waits for its answer; so does every other alert, so that the user sees what the
// command waits for.
TEST_F(ProgressTest, AlertsDuringAProgressPhaseComeAboveTheProgressWindowCentredOnIt)
{
    CommandProgress command(TestPlugin());
    ASSERT_NE(command.Window(), nullptr);
    ASSERT_NE(command.LogoWindow(), nullptr);
    wxDialog* progress = command.Window()->GetDialog();
    const std::pair<const char*, std::function<void()>> alerts[] = {
        {"question", [] { sADMBasic.QuestionAlert("¿Aceptar el rapport propuesto?", nullptr); }},
        {"message", [] { sADMBasic.MessageAlert("Sin rapport", nullptr); }},
        {"error", [] { sADMBasic.ErrorAlert("Error", nullptr); }},
    };
    for (const auto& [kind, ask] : alerts) {
        SCOPED_TRACE(kind);
        AlertWatch watch(progress);
        ask();
        ASSERT_TRUE(watch.seen) << "the box was up and answered";
        ASSERT_GE(watch.progressPlace, 0);
        EXPECT_GT(watch.boxPlace, watch.progressPlace) << "the box above the progress window";
        EXPECT_NEAR(watch.box.x + watch.box.width / 2.0, watch.progress.x + watch.progress.width / 2.0, 2);
        EXPECT_NEAR(watch.box.y + watch.box.height / 2.0, watch.progress.y + watch.progress.height / 2.0, 2);
    }
}

TEST(ProgressBar, WidthRoundsHalfAwayFromZeroAndTotalZeroIsFull)
{
    struct Case
    {
        double done;
        double total;
        int32_t width;
    } cases[] = {{0, 0, 100}, {5, 0, 100}, {2, 3, 67}, {1, 3, 33}, {1, 8, 13}, {0, 8, 0}, {8, 8, 100}};
    for (const Case& c : cases)
        EXPECT_EQ(ProgressBarWidth(100, c.done, c.total), c.width) << c.done << "/" << c.total;
}

TEST(ProgressBar, GelRowsOfTheOriginalPanelColour)
{
    HostScope host;
    // Panel colour 20 in the original look is B7 CD F9: hue 155 and saturation 67 by
    // the hexcone rule, so the lower half runs from saturation 134 to 44.
    uint8_t c1[3];
    uint8_t c2[3];
    HSVByteToRGB(155, 134, 249, c1[0], c1[1], c1[2]);
    HSVByteToRGB(155, 44, 249, c2[0], c2[1], c2[2]);
    auto lower = [&](int i, int k) {
        const float from = float(c1[k] << 8);
        return uint16_t(int32_t(from + float(i) * ((float(c2[k] << 8) - from) / 3.0f)));
    };
    const _t_ADMRect rect{0, 0, 10, 6};
    const _t_ADMRGBColor rows[6] = {
        {47103, 52735, 63999},
        {43963, 50977, 63999},
        {40823, 49219, 63999},
        {uint16_t(c1[0] << 8), uint16_t(c1[1] << 8), uint16_t(c1[2] << 8)},
        {lower(1, 0), lower(1, 1), lower(1, 2)},
        {lower(2, 0), lower(2, 1), lower(2, 2)},
    };
    for (int y = 0; y < 6; ++y) {
        const _t_ADMRGBColor got = GelBarRowColor(rect, y);
        EXPECT_EQ(got.red, rows[y].red) << "row " << y;
        EXPECT_EQ(got.green, rows[y].green) << "row " << y;
        EXPECT_EQ(got.blue, rows[y].blue) << "row " << y;
    }
}

// Records the commands it is offered.
class CommandRecorder : public CCommander
{
public:
    CommandRecorder() : CCommander(GetGlobalDataController()) {}
    bool ObeyCommand(uint32_t command, void*) override
    {
        commands.push_back(command);
        return true;
    }
    std::vector<uint32_t> commands;
};

// The bar of the page set-up previews on an item of its own, as receiver and tester.
class ProgressBarPlusTest : public ProgressTest
{
protected:
    void SetUp() override
    {
        ProgressTest::SetUp();
        m_dialog = std::make_unique<TestDialog>();
        ASSERT_NE(m_dialog->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
        m_bar = std::make_unique<ProgressBarPlusPane>(AddUserItem(m_dialog->GetDialog(), 10, 200, 210, 216),
                                                      nullptr);
    }
    void TearDown() override
    {
        m_bar.reset();
        m_dialog.reset();
        ProgressTest::TearDown();
    }
    // The estimate drawn at the tick.
    std::string DrawnAt(uint32_t tick)
    {
        gTicks = tick;
        OffscreenDrawer target(200, 16);
        m_bar->Draw(target.drawer);
        return m_bar->GetShownEstimate();
    }
    // Started at the tick with the values, the start tick taken by a first drawing.
    void StartAt(uint32_t tick, double current, double total)
    {
        m_bar->ShowProgress();
        m_bar->UpdateProgress(current, total);
        EXPECT_EQ(DrawnAt(tick), "") << "the first drawing only takes the start";
    }

    std::unique_ptr<TestDialog> m_dialog;
    std::unique_ptr<ProgressBarPlusPane> m_bar;
};

TEST(ProgressBarPlus, BarWidthRoundsHalfAwayFromZeroAndStaysInsideTheBar)
{
    struct Case
    {
        int32_t current, total, inner, width;
    } cases[] = {
        {0, 0, 99, 99},    {7, 0, 99, 99},       // no total: all of it
        {50, 100, 99, 50}, {1, 2, 101, 51},      // halves round away from zero
        {1, 3, 100, 33},   {2, 3, 100, 67},      // thirds
        {0, 5, 100, 0},    {150, 100, 100, 100}, // done above the total fills, no more
        {-5, 100, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ProgressBarPlusPane::BarWidth(c.current, c.total, c.inner), c.width)
            << c.current << "/" << c.total << " on " << c.inner;
}

TEST_F(ProgressBarPlusTest, TheEstimateComesAfterFiveSecondsAndWrapsAtADay)
{
    struct Case
    {
        double current, total;
        uint32_t start, elapsed;
        const char* shown;
    } cases[] = {
        {25, 100, 1000, 600, "00:00:30\n"},          // 4 x 600 - 600 ticks
        {25, 100, 1000, 300, ""},                    // not before more than 300 ticks
        {25, 100, 1000, 301, "00:00:15\n"},          // 4 x 301 - 301 ticks
        {1, 2, 1000, 25u * 3600 * 60, "01:00:00\n"}, // 25 hours: the hours wrap at a day
        {0, 100, 1000, 600, "00:00:00\n"},           // nothing done: no infinite estimate
        {100, 100, 1000, 600, ""},                   // done: none
        {25, 100, 0xFFFFFF00u, 600, "00:00:30\n"},   // the clock wraps past 2^32 meanwhile
    };
    for (const Case& c : cases) {
        StartAt(c.start, c.current, c.total);
        EXPECT_EQ(DrawnAt(c.start + c.elapsed), c.shown)
            << c.current << "/" << c.total << " after " << c.elapsed;
    }
    EXPECT_EQ(gUIHooksAcquired, 1) << "the clock suite is acquired once";
}

TEST_F(ProgressBarPlusTest, AClockThatFailsCostsTheEstimateNotTheDrawing)
{
    gUIHooksError = -9999;
    m_bar->ShowProgress();
    m_bar->SetMessageText("Generando");
    m_bar->UpdateProgress(1, 4);
    EXPECT_NO_THROW(DrawnAt(1000));
    EXPECT_NO_THROW(EXPECT_EQ(DrawnAt(5000), ""));
    sSPBasic = nullptr; // no basic suite: the same
    EXPECT_NO_THROW(EXPECT_EQ(DrawnAt(9000), ""));
    sSPBasic = &gClockBasic;
}

TEST_F(ProgressBarPlusTest, RepeatedValuesAskForNoRedrawAndEscapeStopsOnce)
{
    m_bar->ShowProgress();
    const int32_t before = m_bar->GetRedrawRequests();
    m_bar->UpdateProgress(50, 100);
    EXPECT_EQ(m_bar->GetRedrawRequests(), before + 1);
    m_bar->UpdateProgress(50, 100);
    m_bar->SetProgressValues(50, 100);
    StProgressSet(50, 100); // not current: reaches nobody
    EXPECT_EQ(m_bar->GetRedrawRequests(), before + 1) << "the values shown already";
    m_bar->SetProgressValues(51, 100);
    EXPECT_EQ(m_bar->GetRedrawRequests(), before + 2);

    jovADMTracker escape;
    escape.action = kADMKeyDownAction;
    escape.virtualKey = 27;
    EXPECT_TRUE(m_bar->Track(&escape));
    EXPECT_TRUE(m_bar->TestAbort());
    EXPECT_FALSE(m_bar->TestAbort()) << "each test clears the request";
    escape.virtualKey = 'A';
    m_bar->Track(&escape);
    EXPECT_FALSE(m_bar->TestAbort());
}

// As the current receiver and tester of an operation: texts, showing and hiding, and the
// redraw timer, which a stop ends and the next start makes again.
TEST_F(ProgressBarPlusTest, AsTheCurrentReceiverTheBarShowsTheOperation)
{
    wxControl* item = m_bar->GetItem();
    PushProgress(m_bar.get());
    PushTestAbort(m_bar.get());
    StProgressShow();
    EXPECT_TRUE(sADMItem.IsVisible(item));
    EXPECT_TRUE(m_bar->IsRunning());
    StProgressSetInt(3, 4);
    EXPECT_EQ(m_bar->GetCurrent(), 3);
    m_bar->Reset();
    EXPECT_EQ(m_bar->GetCurrent(), 0) << "a second start resets the values";
    EXPECT_TRUE(m_bar->IsRunning());
    const std::string message = Pascal("Generando tarjetas");
    StProgressSetText(reinterpret_cast<const uint8_t*>(message.c_str()));
    EXPECT_STREQ(m_bar->GetMessageText(), "Generando tarjetas");
    const std::string detail = Pascal("Capa 2");
    StProgressSetSubText(reinterpret_cast<const uint8_t*>(detail.c_str()));
    EXPECT_STREQ(m_bar->GetMessageText(), "Generando tarjetas") << "one text only";
    StProgressHide();
    EXPECT_FALSE(sADMItem.IsVisible(item));
    EXPECT_FALSE(m_bar->IsRunning());
    OffscreenDrawer hidden(200, 16, 0xFF123456u);
    m_bar->Draw(hidden.drawer);
    EXPECT_EQ(hidden.Pixel(100, 8), 0xFF123456u) << "nothing is drawn while hidden";
    StProgressShow();
    EXPECT_TRUE(m_bar->IsRunning()) << "a new timer after the stop";
    PopTestAbort();
    PopProgress();

    // A text longer than the bar holds is cut after its last whole character.
    std::string accents;
    for (int i = 0; i < 150; ++i)
        accents += "\xC3\xA9";
    m_bar->SetMessageText(accents.c_str());
    EXPECT_EQ(std::string(m_bar->GetMessageText()), accents.substr(0, 254));
}

TEST_F(ProgressTest, CommanderDialogOffersUnhandledKeyStrokes)
{
    EXPECT_EQ(KeyStrokeCommand(0x41, 0x00010020), 0x00410020u);
    EXPECT_EQ(KeyStrokeCommand(0x53, 0x40), 0x00530040u);

    CommanderDialog dialog;
    ASSERT_NE(dialog.Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
    jovADMTracker tracker;
    tracker.action = kADMButtonDownAction;
    EXPECT_EQ(dialog.Track(&tracker), 0) << "no commander yet, and not a key";
    CommandRecorder recorder;
    EXPECT_EQ(dialog.Track(&tracker), 0);
    tracker.action = kADMKeyDownAction;
    tracker.virtualKey = 0x41;
    tracker.modifiers = 0x00010020;
    EXPECT_EQ(dialog.Track(&tracker), 1);
    EXPECT_EQ(recorder.commands, (std::vector<uint32_t>{0x00410020u}));
}

} // namespace

TEST(PluginInstance, IsTheLoadedObjectOfTheRunningCode)
{
    EXPECT_NE(GetPluginInstance(), nullptr);
}
