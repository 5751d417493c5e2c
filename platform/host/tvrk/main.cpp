// tvrk: the suite's host on the command line.
#include "platform/base/AtomicFile.h"
#include "platform/host/tvrk/TvrkApp.h"

#include <csignal>
#include <iostream>

// In sanitizer builds, the toolkit's libraries keep caches for the life of the process
// (fontconfig's font sets and patterns, the accessibility bridge's bus connection and the
// names it g_strdup's), which LeakSanitizer would report at exit and turn a run that saved
// its documents into exit 1. The quick unwinder stops inside GLib, so the bridge's strings
// show only GLib's allocator: GLib's own allocations are silenced with the others. A leak
// of the suite's own code still fails the run. The image and file-system handlers a
// plug-in registers are the process's, added once; when no host toolkit was started (no
// display), nothing unregisters them at exit.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n"
           "leak:libdbus-1.so\n"
           "leak:libatk-bridge-2.0.so\n"
           "leak:libglib-2.0.so\n"
           "leak:wxInitAllImageHandlers\n"
           "leak:InstallPluginResourceHandlers\n";
}

// The list of silenced leaks is not the run's output: its reports stay clean.
extern "C" const char* __lsan_default_options()
{
    return "print_suppressions=0";
}

namespace {

// A save stopped from outside (Ctrl-C, a closed terminal, kill) takes its temporary file
// with it; the program then ends as the signal says, as it would have without the
// handler (the action is the default again: SA_RESETHAND).
void EndOnSignal(int signal)
{
    tvrk::base::AtomicFile::RemovePendingTemporaries();
    ::raise(signal);
}

void RemoveTemporariesOnSignals()
{
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        struct sigaction old = {};
        // A signal ignored from the start (nohup, a background job) stays ignored.
        if (::sigaction(signal, nullptr, &old) != 0 || old.sa_handler == SIG_IGN)
            continue;
        struct sigaction action = {};
        action.sa_handler = EndOnSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESETHAND;
        ::sigaction(signal, &action, nullptr);
    }
}

} // namespace

int main(int argc, char** argv)
{
    RemoveTemporariesOnSignals();
    std::vector<std::string> args(argv + 1, argv + argc);
    return tvrk::host::cli::RunTvrk(args, std::cout, std::cerr, true);
}
