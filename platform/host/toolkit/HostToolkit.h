#pragma once
// The one wxWidgets/GTK runtime of a host process. The host starts it once, before any
// plug-in runs, with an application object of its own; plug-ins never start or stop it.
// Each wx plug-in call swaps in the plug-in's own application object, XML-resource
// loader, translations (always installed non-owned) and locale, and restores the
// caller's on return (PluginToolkitScope.h), so plug-ins nest.
//
// Without dialogs the host installs a modal-dialog hook: every modal dialog (the dialog
// manager's alerts and questions among them) answers with its cancel or "No" button at
// once and writes its text to the given stream. Answers given in advance go through the
// same hook, with or without dialogs: the next dialog made from the answer's resource
// ends with its item once it is shown; one that stays open takes the next answer of its
// resource.

#include "platform/host/toolkit/DialogAnswer.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace tvrk::host {

class HostToolkit
{
public:
    // Starts the toolkit when it is not running (false when there is no display). With
    // dialogs off or answers given the modal-dialog hook is installed; it writes to log
    // (null: stderr). A toolkit started here writes its log messages to the same stream,
    // one line each ("tvrk: toolkit: ..."), never in a message box; the stream must
    // outlive Stop.
    static bool Start(bool dialogs, std::ostream* log = nullptr,
                      const std::vector<DialogAnswer>& answers = {});
    // How long a dialog answered in advance runs after a press it does not end on before
    // its next answer is pressed (milliseconds, 0 by default); for the hook installed
    // now and any installed later.
    static void SetAnswerWait(int32_t milliseconds);
    // The folder that folder choosers shown during the run return at once (empty: none);
    // given before Start, it installs the hook also with dialogs on. Stop forgets it.
    static void SetFolderAnswer(const std::string& folder);
    // Removes the hook and, when Start started the toolkit, cleans it up.
    static void Stop();
    static bool IsRunning();
    // What the toolkit says on its own: with verbose its messages (GLib and GTK
    // warnings on stderr, the plug-ins' set-up details on the log stream of Start) are
    // written as the toolkit gives them; otherwise only errors are written, so that a
    // command's output stands alone.
    // May be called before Start and again to change it.
    static void SetVerbose(bool verbose);
};

} // namespace tvrk::host
