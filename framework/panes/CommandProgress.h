#pragma once
// The progress windows of one long command, for as long as the object lives: with a
// display and the plug-in's resource holding them, the progress window (dialog 19102, shown) and the logo
// window on the secondary monitor (19150, shown); with or without one, a relay to the window and the host's
// own progress display that is the current progress receiver and abort tester (the ones before it come back
// when the object goes). A short command asks for the window alone, at its design size in the middle of
// the workspace. A command that shows its progress only once its work starts has the windows made hidden:
// the progress window appears when the work asks the receiver for it (ShowProgress).

#include "framework/panes/HostProgressRelay.h"
#include "framework/panes/ProgressDialog.h"

#include <memory>

struct SPPlugin;

class CommandProgress
{
public:
    enum class Windows { kOverWorkspaceWithLogo, kWindowOnly };
    enum class Showing { kAtOnce, kWhenAsked };
    explicit CommandProgress(SPPlugin* plugin, Windows windows = Windows::kOverWorkspaceWithLogo,
                             Showing showing = Showing::kAtOnce);
    ~CommandProgress();
    CommandProgress(const CommandProgress&) = delete;
    CommandProgress& operator=(const CommandProgress&) = delete;

    // Null without a display (or when the resource cannot be made).
    ProgressDialog* Window() const { return m_window.get(); }
    ProgressDisplay2Dialog* LogoWindow() const { return m_logo.get(); }
    ProgressUI& Receiver() { return *m_relay; }

private:
    std::unique_ptr<ProgressDialog> m_window;
    std::unique_ptr<ProgressDisplay2Dialog> m_logo;
    std::unique_ptr<HostProgressRelay> m_relay;
};
