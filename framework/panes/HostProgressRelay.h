#pragma once
// A long command's progress passed on to its progress window, when it has one, and to
// the host's own progress display, when the host offers one: a run without a display,
// or on a display nobody looks at, still shows its user how far it is. Installed as the
// current receiver and abort tester in the window's place; a cancel request comes from
// the window alone.

#include "framework/panes/ProgressUI.h"

class HostProgressRelay : public ProgressUI
{
public:
    // window may be null; it outlives the relay.
    explicit HostProgressRelay(ProgressUI* window);
    // Ends the host's display when it was told anything.
    ~HostProgressRelay() override;

    void SetProgressText(const uint8_t* text) override;
    void SetProgressSubText(const uint8_t* text) override;
    void ShowProgress() override;
    void HideProgress() override;
    void SetProgress(double done, double total) override;

    void Reset() override;
    void Stop() override;
    void SetMessageText(const char* text) override;
    void SetDetailText(const char* text) override;
    void UpdateProgress(double done, double total) override;
    void Refresh() override;

    bool TestAbort() override;

private:
    void HostStep(const char* text);
    void HostAmount(double done, double total);
    void HostEnd();

    ProgressUI* m_window;
    bool m_told = false;
};
