#include "framework/panes/ProgressDialog.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/ProgressBarPane.h"
#include "libs/adm/ADMAlertOwners.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"

#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <thread>
#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/control.h>
#include <wx/dialog.h>
#include <wx/evtloop.h>

namespace {

constexpr int32_t kMessageItem = 1;
constexpr int32_t kDetailItem = 2;
constexpr int32_t kLogoItem = 4;
constexpr int32_t kBarItem = 5;
constexpr int32_t kTimeItem = 6;
constexpr uint16_t kEscapeKey = 27;
constexpr ADMFont kProgressFont = ADMFont(2);

// The progress windows have no caption or frame.
void MakeBorderless(wxDialog* dialog)
{
    if (dialog)
        dialog->SetWindowStyleFlag(
            (dialog->GetWindowStyleFlag() & ~(wxCAPTION | wxRESIZE_BORDER | wxSYSTEM_MENU)) | wxBORDER_NONE);
}

void MoveItemBy(wxControl* item, int32_t dh, int32_t dv)
{
    if (dh == 0 && dv == 0)
        return;
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(item, &bounds);
    sADMItem.Move(item, bounds.left + dh, bounds.top + dv);
}

// Stretches the window over the screen rectangle and gives the offset that centres
// its content there, from the bounds before the change.
_t_ADMPoint FillRect(wxDialog* dialog, const _t_ADMRect& screen)
{
    _t_ADMRect bounds{};
    sADMDialog.GetBoundsRect(dialog, &bounds);
    const _t_ADMPoint offset{((screen.right - screen.left) - (bounds.right - bounds.left)) / 2,
                             ((screen.bottom - screen.top) - (bounds.bottom - bounds.top)) / 2};
    sADMDialog.SetBoundsRect(dialog, &screen);
    return offset;
}

// A long command gives the toolkit no turn until it ends, so a window it has just shown
// would stay an unpainted box all that time. The window is drawn now: the toolkit's
// window and paint events are let through (never the user's input, which could start
// something else while the command runs) until the window is on screen, then it paints.
void PaintShownWindow(wxDialog* dialog)
{
    if (!dialog || !dialog->IsShown() || !wxTheApp)
        return;
    std::unique_ptr<wxEventLoopBase> temporary;
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    if (!loop) {
        temporary.reset(wxTheApp->GetTraits()->CreateEventLoop());
        loop = temporary.get();
    }
    if (!loop)
        return;
    auto* widget = static_cast<GtkWidget*>(static_cast<void*>(dialog->GetHandle()));
    GdkDisplay* display = gdk_display_get_default();
    const auto viewable = [&] {
        GdkWindow* window = widget ? gtk_widget_get_window(widget) : nullptr;
        return window && gdk_window_is_viewable(window);
    };
    // Bounded: a window manager that never maps the window costs a fifth of a second.
    for (int round = 0; round < 40; ++round) {
        if (display)
            gdk_display_sync(display);
        loop->YieldFor(wxEVT_CATEGORY_UI);
        if (viewable())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (display)
        gdk_display_sync(display);
    loop->YieldFor(wxEVT_CATEGORY_UI);
    dialog->Update();
    if (display)
        gdk_display_flush(display);
}

} // namespace

std::string RemainingTimeText(double done, double total, uint32_t elapsedTicks)
{
    int64_t seconds = 0;
    // Nothing done yet gives no estimate rather than an infinite one; a projection beyond
    // what 64 bits hold (a tiny share done) is cut there instead of converted undefined.
    if (done > 0) {
        constexpr double kLongest = 9.0e18;
        const double projection = total / done * static_cast<double>(elapsedTicks);
        const auto projected = static_cast<int64_t>(projection >= kLongest ? kLongest
                                                    : projection > 0       ? projection
                                                                           : 0.0); // NaN fails both
        seconds = (projected - static_cast<int64_t>(elapsedTicks)) / 60;
        if (seconds < 0)
            seconds = 0;
    }
    const int64_t minutes = seconds / 60;
    const int64_t hours = minutes / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d\n", static_cast<int>(hours % 24),
                  static_cast<int>(minutes % 60), static_cast<int>(seconds % 60));
    return text;
}

ProgressDialog::~ProgressDialog()
{
    RemoveAlertOwner(m_dialog);
    delete m_bar;
    m_bar = nullptr;
}

int32_t ProgressDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    MakeBorderless(m_dialog);
    m_abort = 0;
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, 2);
    _t_ADMPoint offset{0, 0};
    _t_ADMRect workspace{};
    if (m_fillWorkspace && QueryWorkspaceBounds(workspace))
        offset = FillRect(m_dialog, workspace);
    for (wxControl* item = sADMDialog.GetItem(m_dialog, 1); item;
         item = sADMDialog.GetNextItem(m_dialog, item)) {
        ColorPanelItem(item);
        MoveItemBy(item, offset.h, offset.v);
    }
    if (wxControl* logo = sADMDialog.GetItem(m_dialog, kLogoItem))
        sADMItem.SetPictureID(logo, kProgressLogoPictureID, GetPanelScaleX(), GetPanelScaleY());
    if (wxControl* bar = sADMDialog.GetItem(m_dialog, kBarItem))
        m_bar = new ProgressBarPane(bar, nullptr);
    if (wxControl* detail = sADMDialog.GetItem(m_dialog, kDetailItem)) {
        const std::string text = GetItemTextUTF8(detail, 256);
        sADMItem.SetText(detail, "");
        sADMItem.SetJustify(detail, ADMJustify(1));
        SetItemTextUTF8(detail, text);
    }
    if (wxControl* time = sADMDialog.GetItem(m_dialog, kTimeItem))
        sADMItem.SetJustify(time, ADMJustify(2));
    Stop();
    CenterDialogOnWorkspace(m_dialog);
    sADMDialog.SetDialogBackgroundColour(m_dialog, *GetPanelColor(1));
    // While it is shown, an alert of the command (or of anything it runs) that names no
    // window comes over it, centred on it: covering the screen, it would hide the box.
    AddAlertOwner(m_dialog);
    BaseADMDialog::Init();
    return 0;
}

int32_t ProgressDialog::Track(jovADMTracker* tracker)
{
    const int32_t handled = BaseADMDialog::Track(tracker);
    if (handled != 0)
        return handled;
    jovADMTrackerSuite trackers;
    if (trackers.GetAction(tracker) == kADMKeyDownAction && trackers.GetVirtualKey(tracker) == kEscapeKey) {
        m_abort = 1;
        return 1;
    }
    return handled;
}

void ProgressDialog::Notify(jovADMNotifier*) {}

void ProgressDialog::OnDestroy()
{
    RemoveAlertOwner(m_dialog);
    delete m_bar;
    m_bar = nullptr;
}

void ProgressDialog::ShowProgress()
{
    sADMDialog.Show(m_dialog, 1);
    Reset();
    PaintShownWindow(m_dialog);
}

void ProgressDialog::HideProgress()
{
    sADMDialog.Show(m_dialog, 0);
    Stop();
}

void ProgressDialog::SetItemTextNow(int32_t itemID, const char* text)
{
    wxControl* item = sADMDialog.GetItem(m_dialog, itemID);
    if (!item)
        return;
    sADMItem.SetText(item, text ? text : "");
    sADMItem.Invalidate(item);
    sADMItem.Update(item, false);
}

void ProgressDialog::SetMessageText(const char* text)
{
    SetItemTextNow(kMessageItem, text);
}

void ProgressDialog::SetDetailText(const char* text)
{
    SetItemTextNow(kDetailItem, text);
}

void ProgressDialog::Reset()
{
    const GlobalsADMItem globals;
    for (wxControl* item = sADMDialog.GetItem(m_dialog, 1); item;
         item = sADMDialog.GetNextItem(m_dialog, item))
        ColorPanelItem(item);
    for (const int32_t id : {kMessageItem, kDetailItem, kBarItem})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.Show(item, 1);
    if (wxControl* time = sADMDialog.GetItem(m_dialog, kTimeItem)) {
        sADMItem.SetText(time, "");
        sADMItem.Show(time, 1);
    }
    m_startTick = 0;
    if (m_bar)
        m_bar->Start();
    sADMDialog.Invalidate(m_dialog);
    sADMDialog.Update(m_dialog, false);
}

void ProgressDialog::Stop()
{
    if (m_bar)
        m_bar->Stop();
    for (const int32_t id : {kMessageItem, kDetailItem, kBarItem, kTimeItem})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.Show(item, 0);
}

void ProgressDialog::UpdateProgress(double done, double total)
{
    if (m_bar)
        m_bar->SetValue(done, total);
    if (!sADMDialog.GetItem(m_dialog, kTimeItem))
        return;
    if (done == total) {
        m_startTick = 0;
        SetItemTextNow(kTimeItem, "");
    }
    const uint32_t now = GetHostTickCount();
    if (m_startTick == 0) {
        m_startTick = now;
        return;
    }
    // Unsigned, so a clock that wraps past 2^32 still gives the right difference.
    const uint32_t elapsed = now - m_startTick;
    if (elapsed <= 300)
        return;
    SetItemTextNow(kTimeItem, RemainingTimeText(done, total, elapsed).c_str());
}

void ProgressDialog::Refresh()
{
    sADMDialog.Update(m_dialog, true);
}

bool ProgressDialog::TestAbort()
{
    const bool abort = m_abort != 0;
    m_abort = 0;
    return abort;
}

ProgressDisplay2Dialog::~ProgressDisplay2Dialog() = default;

int32_t ProgressDisplay2Dialog::Init()
{
    const GlobalsADMItem globals;
    MakeBorderless(m_dialog);
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, 2);
    _t_ADMPoint offset{0, 0};
    _t_ADMRect monitor{};
    if (!QuerySecondaryMonitor(monitor)) {
        _t_ADMRect bounds{};
        sADMDialog.GetBoundsRect(m_dialog, &bounds);
        const _t_ADMRect away{30000, 30000, 30000 + bounds.right - bounds.left,
                              30000 + bounds.bottom - bounds.top};
        sADMDialog.SetBoundsRect(m_dialog, &away);
    } else if (m_fillMonitor) {
        offset = FillRect(m_dialog, monitor);
    }
    for (wxControl* item = sADMDialog.GetItem(m_dialog, 1); item;
         item = sADMDialog.GetNextItem(m_dialog, item)) {
        jovADMItemSuite::SetFont(item, kProgressFont);
        MoveItemBy(item, offset.h, offset.v);
    }
    if (wxControl* logo = sADMDialog.GetItem(m_dialog, 1))
        sADMItem.SetPictureID(logo, kProgressLogoPictureID, GetPanelScaleX(), GetPanelScaleY());
    CenterDialogOnSecondaryMonitor(m_dialog);
    sADMDialog.SetDialogBackgroundColour(m_dialog, *GetPanelColor(1));
    BaseADMDialog::Init();
    return 0;
}

void ProgressDisplay2Dialog::Notify(jovADMNotifier*) {}

void ProgressDisplay2Dialog::OnDestroy() {}
