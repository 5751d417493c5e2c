/*
 * Draws a progress bar with a centred text and a remaining-time estimate, and keeps an Escape
 * press until it is polled. Reports store a value or a text and end in RedrawSoon; Draw later
 * reads those fields. Draw also takes the start tick, so timing begins with the first visible
 * drawing after Reset whose values differ, not with Reset itself. The redraw timer lives from
 * Reset to Stop, and the destructor calls Stop too.
 */
#include "framework/panes/ProgressBarPlusPane.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/ProgressBarPane.h"
#include "framework/panes/ProgressDialog.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/utilities/Boundary.h"
#include "platform/base/Utf.h"

#include <cstring>
#include <string_view>

namespace {

constexpr uint16_t kEscapeKey = 27;
constexpr uint32_t kEstimateDelayTicks = 300; // five seconds at 60 ticks a second
constexpr int32_t kTimerMilliseconds = 500;
const char kTimeTextSample[] = "00:00:00\n";

// The bar's texts are "Arial" 9 in panel colour 29.
void SetTextLook(jovADMDrawerSuite5& drawers, NDrawer* drawer)
{
    drawers.SetFontName(drawer, "Arial", 9);
    drawers.SetRGBColor(drawer, GetPanelColor(29));
}

} // namespace

ProgressBarPlusPane::ProgressBarPlusPane(wxControl* item, void* userData) : ItemADMPane(item, userData)
{
    sADMItem.SetCustomData(m_item, this);
}

ProgressBarPlusPane::~ProgressBarPlusPane()
{
    Stop();
}

ItemPane* ProgressBarPlusPane::Clone()
{
    return new ProgressBarPlusPane(CloneADMItem(), nullptr);
}

int32_t ProgressBarPlusPane::BarWidth(int32_t current, int32_t total, int32_t innerWidth)
{
    return ProgressBarWidth(innerWidth, current, total);
}

void ProgressBarPlusPane::Draw(NDrawer* drawer)
{
    // Cleared before the visibility test, so GetShownEstimate is empty after a drawing that found
    // the item hidden.
    m_shownEstimate.clear();
    if (!sADMItem.IsVisible(m_item))
        return;
    const _t_ADMRect inner = DrawProgressBar(drawer, LocalRect(), m_current, m_total);
    _t_ADMRect text{inner.left, inner.top + 1, inner.right - 2, inner.bottom};
    jovADMDrawerSuite5 drawers;
    SetTextLook(drawers, drawer);
    // Measured after SetTextLook, because the width depends on the font, and kept for later
    // drawings.
    if (m_timeTextWidth == 0)
        m_timeTextWidth = drawers.GetTextWidth(drawer, kTimeTextSample);
    if (m_current != m_total) {
        // The clock comes from the host; a host that cannot give it costs the estimate,
        // never the drawing (nothing may leave a draw callback).
        try {
            const uint32_t now = GetHostTickCount();
            if (m_startTick == 0) {
                m_startTick = now;
            } else {
                // Unsigned, so a clock that wraps past 2^32 still gives the right difference.
                const uint32_t elapsed = now - m_startTick;
                // With 25 of 100 done after 600 ticks the projection is 2400 ticks; the 1800 left
                // give 00:00:30. At exactly 300 ticks nothing is shown yet.
                if (elapsed > kEstimateDelayTicks)
                    m_shownEstimate = RemainingTimeText(m_current, m_total, elapsed);
            }
        } catch (...) {
            tvrk::TellCurrentFailure("ProgressBarPlusPane::Draw");
            m_shownEstimate.clear();
        }
        if (!m_shownEstimate.empty())
            drawers.DrawTextRight(drawer, m_shownEstimate.c_str(), &text);
    }
    // The estimate's width is taken off whether or not one was drawn, so the message does not
    // shift when the estimate appears.
    text.right -= m_timeTextWidth + 2;
    if (m_messageText[0])
        drawers.DrawTextCentered(drawer, m_messageText, &text);
}

bool ProgressBarPlusPane::Track(jovADMTracker* tracker)
{
    jovADMTrackerSuite trackers;
    if (trackers.GetAction(tracker) == kADMKeyDownAction && trackers.GetVirtualKey(tracker) == kEscapeKey) {
        m_abortRequested = 1;
        return true;
    }
    return BaseADMItem::Track(tracker);
}

void ProgressBarPlusPane::SetProgressValues(int32_t value, int32_t total)
{
    UpdateProgress(value, total);
}

void ProgressBarPlusPane::ShowProgress()
{
    sADMItem.Show(m_item, 1);
    Reset();
}

void ProgressBarPlusPane::HideProgress()
{
    sADMItem.Show(m_item, 0);
    Stop();
}

int ProgressBarPlusPane::TimerProc(wxControl* item, wxTimer*)
{
    // Needs only the item it is handed, not the pane; the drawing that follows reads the clock
    // again.
    sADMItem.Invalidate(item);
    return 1;
}

void ProgressBarPlusPane::Reset()
{
    m_current = 0;
    m_total = 0;
    m_startTick = 0;
    // A second Reset keeps the running timer: a new one would overwrite the only pointer Stop has
    // for aborting the first.
    if (!m_refreshTimer)
        m_refreshTimer =
            sADMItem.CreateTimer(m_item, kTimerMilliseconds, 0, &ProgressBarPlusPane::TimerProc, nullptr);
}

void ProgressBarPlusPane::Stop()
{
    if (m_refreshTimer)
        sADMItem.AbortTimer(m_item, m_refreshTimer);
    // Cleared so that a further Stop, as from the destructor after HideProgress, aborts nothing
    // twice, and the next Reset creates a timer again.
    m_refreshTimer = nullptr;
}

void ProgressBarPlusPane::RedrawSoon()
{
    ++m_redrawRequests;
    sADMItem.Invalidate(m_item);
    sADMItem.Update(m_item, false);
}

void ProgressBarPlusPane::SetMessageText(const char* text)
{
    // A longer text is cut after the last whole character that fits.
    const std::string_view whole = text ? std::string_view(text) : std::string_view();
    // One byte is kept for the closing zero. After 254 ASCII bytes a two-byte character no longer
    // fits in 255, so the cut falls at 254.
    const size_t length = tvrk::base::Utf::Utf8Cut(whole, sizeof m_messageText - 1);
    if (length)
        std::memcpy(m_messageText, text, length);
    m_messageText[length] = 0;
    RedrawSoon();
}

void ProgressBarPlusPane::SetDetailText(const char*) {}

void ProgressBarPlusPane::UpdateProgress(double done, double total)
{
    if (done == m_current && total == m_total)
        return;
    // Both values are stored before the redraw is requested, because Draw reads them from the
    // fields.
    m_current = done;
    m_total = total;
    RedrawSoon();
}

void ProgressBarPlusPane::Refresh()
{
    sADMItem.Update(m_item, true);
}

bool ProgressBarPlusPane::TestAbort()
{
    const bool abort = m_abortRequested != 0;
    m_abortRequested = 0;
    return abort;
}
