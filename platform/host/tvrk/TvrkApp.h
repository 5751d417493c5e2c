#pragma once
// tvrk: runs plug-in commands and host events on documents from the command line. The
// program's whole work is RunTvrk, so tests run it in-process with their own streams.
//
// Exit status: 0 when the command answered 0; 1 when it answered another code (printed
// as a four-character code or number) or a script's expectation failed; 2 for usage
// errors, unreadable or unsupported documents and missing plug-ins. A failing command
// never overwrites a document: saves happen only after success, through a temporary
// file that replaces the target when complete.

#include <ostream>
#include <string>
#include <vector>

namespace tvrk::host::cli {

// With startToolkit (the program, not the in-process tests) and a display, the host's
// wxWidgets runtime is started for wx plug-ins; without dialogs its modal-dialog hook
// answers their alerts and questions with cancel or "No" and writes them to err.
int RunTvrk(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
            bool startToolkit = false);

} // namespace tvrk::host::cli
