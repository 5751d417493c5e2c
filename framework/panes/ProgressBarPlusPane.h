#pragma once
// A progress bar in a dialog item that is itself the progress receiver and abort tester
// of a long operation started from the dialog: the operation's reports draw the bar, its
// current text centred and, from five seconds after the start on, the remaining time at
// the right (RemainingTimeText); Escape while the item has the keys asks the operation to
// stop, which it learns from the next TestAbort. The preview group with a progress bar
// (PreviewGroup3) makes it over its progress item.
//
// Of the progress receiver: SetProgressText shows a text, ShowProgress shows the item and
// starts (Reset), HideProgress hides it and stops the redraw timer (Stop), SetProgress and
// UpdateProgress show values. While started an item timer redraws the item every half
// second, so the estimate moves on between reports.
//
// Host thread only, as every pane.

#include "framework/panes/ItemADMPane.h"
#include "framework/panes/ProgressUI.h"

#include <cstdint>
#include <string>

class wxTimer;

class ProgressBarPlusPane : public ItemADMPane, public ProgressUI
{
public:
    // Not made the current receiver or tester; whoever runs the operation pushes it.
    ProgressBarPlusPane(wxControl* item, void* userData);
    ~ProgressBarPlusPane() override;

    // A new bar over a copy of the item, with nothing copied.
    ItemPane* Clone() override;
    // Frame, bar, the estimate and the text; nothing while the item is hidden. A host
    // clock that cannot be read leaves the estimate out.
    void Draw(NDrawer* drawer) override;
    // Escape asks for the stop; other trackers get the default tracking.
    bool Track(jovADMTracker* tracker) override;
    virtual void SetProgressValues(int32_t value, int32_t total);

    void ShowProgress() override;
    void HideProgress() override;

    // Values and start tick to zero; the redraw timer starts unless it runs.
    void Reset() override;
    // The redraw timer stops.
    void Stop() override;
    void SetMessageText(const char* text) override;
    // The bar has one text only: nothing.
    void SetDetailText(const char* text) override;
    // Values already shown change nothing; others are stored and redrawn.
    void UpdateProgress(double done, double total) override;
    void Refresh() override;

    // Once per Escape.
    bool TestAbort() override;

    // The width of a bar of current / total in an inner width: the whole width when total
    // is 0, rounded half away from zero.
    static int32_t BarWidth(int32_t current, int32_t total, int32_t innerWidth);

    double GetCurrent() const { return m_current; }
    double GetTotal() const { return m_total; }
    const char* GetMessageText() const { return m_messageText; }
    bool IsRunning() const { return m_refreshTimer != nullptr; }
    // The estimate the last drawing showed, empty when it showed none.
    const std::string& GetShownEstimate() const { return m_shownEstimate; }
    // How often the pane asked for its item to be redrawn.
    int32_t GetRedrawRequests() const { return m_redrawRequests; }

private:
    static int TimerProc(wxControl* item, wxTimer* timer);
    void RedrawSoon();

    double m_current = 0;
    double m_total = 0;
    uint8_t m_abortRequested = 0;
    char m_messageText[256] = {};
    uint32_t m_startTick = 0; // 0: not taken since the start
    wxTimer* m_refreshTimer = nullptr;
    int32_t m_timeTextWidth = 0;
    std::string m_shownEstimate;
    int32_t m_redrawRequests = 0;
};
