#pragma once
// The one wxWidgets/GTK runtime of a host process. The host starts it once, before any
// plug-in runs, with an application object of its own; plug-ins never start or stop it.
// Each wx plug-in call swaps in the plug-in's own application object, XML-resource
// loader, translations (always installed non-owned) and locale, and restores the
// caller's on return (PluginToolkitScope.h), so plug-ins nest.
//
// Without dialogs the host installs a modal-dialog hook: every modal dialog (the dialog
// manager's alerts and questions among them) answers with its cancel or "No" button at
// once and writes its text to the given stream.

#include <ostream>

namespace tvrk::host {

class HostToolkit
{
public:
    // Starts the toolkit when it is not running (false when there is no display). With
    // dialogs off the modal-dialog hook is installed; it writes to log (null: stderr).
    static bool Start(bool dialogs, std::ostream* log = nullptr);
    // Removes the hook and, when Start started the toolkit, cleans it up.
    static void Stop();
    static bool IsRunning();
};

} // namespace tvrk::host
