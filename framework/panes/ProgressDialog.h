#pragma once
// The modeless progress window of a long command (dialog 19102): two lines of text,
// a bar, the estimated remaining time and the logo. The command that opens it makes
// it the current progress receiver and abort tester, so engine code reports to it and
// polls it for Escape without knowing it.

#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/ProgressUI.h"

#include <cstdint>
#include <string>

class ProgressBarPane;

constexpr int32_t kProgressDialogID = 19102;
constexpr int32_t kProgressDisplay2DialogID = 19150;
constexpr int32_t kProgressLogoPictureID = 19100;

// The remaining-time text of done / total after elapsed ticks (1/60 s): hours
// (modulo 24), minutes and seconds followed by a line feed.
std::string RemainingTimeText(double done, double total, uint32_t elapsedTicks);

class ProgressDialog : public BaseADMDialog, public ProgressUI
{
public:
    ProgressDialog() = default;
    ~ProgressDialog() override;

    int32_t Init() override;
    int32_t Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    void ShowProgress() override;
    void HideProgress() override;

    void Reset() override;
    void Stop() override;
    void SetMessageText(const char* text) override;
    void SetDetailText(const char* text) override;
    void UpdateProgress(double done, double total) override;
    void Refresh() override;

    // A cancel request is reported once.
    bool TestAbort() override;

    ProgressBarPane* GetBar() const { return m_bar; }

    uint8_t m_fillWorkspace = 1;

private:
    void SetItemTextNow(int32_t itemID, const char* text);

    uint8_t m_abort = 0;
    ProgressBarPane* m_bar = nullptr;
    uint32_t m_startTick = 0;
};

// The logo full-size on the secondary monitor while a command runs (dialog 19150);
// out of sight at (30000, 30000) when there is only one monitor.
class ProgressDisplay2Dialog : public BaseADMDialog
{
public:
    ProgressDisplay2Dialog() = default;
    ~ProgressDisplay2Dialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    uint8_t m_fillMonitor = 1;
};
