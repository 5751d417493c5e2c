#pragma once
// The panel event center (Cv_Pevanta.8li): a hidden, persistent automation plug-in that
// turns the 'Stop' and 'Strt' every plug-in of the suite plays around its dialog into
// events of the host's extension framework, which the host's panels receive. It starts no
// toolkit of its own; its only window is a small information dialog.

#include "plugins/repeatfamily/AutomationPlugin.h"
#include "plugins/repeatfamily/PlugPlugLibrary.h"

#include <cstdint>
#include <string>

class PevantaPlugin : public AutomationPlugin
{
public:
    static constexpr int32_t kDefaultHostVersion = 0x80000;
    static constexpr const char* kStopType = "cvEvent_PanelStopListening";
    static constexpr const char* kStartType = "cvEvent_PanelStartListening";
    static constexpr const char* kStopData = "Panel stop listening plugin message.";
    static constexpr const char* kStartData = "Panel start listening plugin message.";
    static constexpr const char* kApplication = "Message";

    explicit PevantaPlugin(SPPlugin* plugin) : AutomationPlugin(plugin) { m_library.Clear(); }
    ~PevantaPlugin() override;

    SPErr DoIt(PSActionsPlugInMessage* message) override { return RunCommand(message); }
    SPErr Startup(PSActionsPlugInMessage* message) override;
    SPErr Shutdown(PSActionsPlugInMessage* message) override;

    void InitData() override { m_dialogMode = 1; }
    // Relays the descriptor's 'Cmd ' and takes the play option as the dialog mode.
    SPErr ReadScriptParameters(PIActionParameters* parameters) override;
    // With the dialog, the information dialog and -128 (nothing recorded); else the status.
    SPErr RunMain() override;

    int32_t HostVersion() const { return m_hostVersion; }
    const PlugPlugLibrary& Library() const { return m_library; }

protected:
    const char* AboutDescription() const override;

private:
    void Relay(uint32_t command) const;

    int32_t m_dialogMode = 1;
    int32_t m_hostVersion = kDefaultHostVersion;
    PlugPlugLibrary m_library;
};

// The information dialog (title "Cv Pvna", the description and the button) in the
// system's language, modal over parent: 1 when "Ok" ended it, 2 when it was closed
// otherwise; 0 at once without a display, so that no run waits on it.
int32_t ShowPevantaInformation(void* parent);

// The texts of the information dialog for a toolkit language: entry 1 the button, 2 the
// description; Spanish and Italian have their own, every other language the English.
std::string PevantaText(int entry, int32_t language);
