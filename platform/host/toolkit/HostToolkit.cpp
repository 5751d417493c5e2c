#include "platform/host/toolkit/HostToolkit.h"

#include "platform/host/toolkit/HeadlessDialogHook.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>

namespace tvrk::host {

namespace {

// The host's own application object: the one installed between plug-in calls.
class HostApp : public wxApp
{
public:
    bool OnInit() override { return true; }
};

bool g_startedHere = false;
std::unique_ptr<HeadlessDialogHook> g_hook;
int32_t g_answerWaitMs = 0;
std::string g_folderAnswer;
std::atomic<bool> g_verbose{true};

// Every GLib message (GTK's included) passes here once installed: a fatal error is always
// written, the rest only when verbose.
GLogWriterOutput QuietWriter(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data)
{
    if (g_verbose.load() || (level & G_LOG_LEVEL_ERROR) != 0)
        return g_log_writer_default(level, fields, count, data);
    return G_LOG_WRITER_HANDLED;
}

// The toolkit's log messages as lines of the host's stream, written at once. The toolkit's
// own target collects them into a message box shown when the application is next idle:
// at the end of a run, a box that waits for a user who may not be there.
class StreamLog : public wxLog
{
public:
    explicit StreamLog(std::ostream& out) : m_out(out) {}

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo&) override
    {
        const char* kind = level <= wxLOG_Error ? "error: " : level == wxLOG_Warning ? "warning: " : "";
        m_out << "tvrk: toolkit: " << kind << message.utf8_string() << "\n";
        m_out.flush();
    }

private:
    std::ostream& m_out;
};

// The level the wx log keeps, from the wish for debug details and the verbosity.
void ApplyLogLevel()
{
    const char* debug = std::getenv("TVRK_DEBUG");
    const bool details = debug && *debug && std::strcmp(debug, "0") != 0;
    wxLog::SetLogLevel(details ? wxLOG_Debug : g_verbose.load() ? wxLOG_Info : wxLOG_Error);
    wxLog::SetVerbose(g_verbose.load());
}

} // namespace

bool HostToolkit::Start(bool dialogs, std::ostream* log, const std::vector<DialogAnswer>& answers)
{
    if (!IsRunning()) {
        int argc = 0;
        char* argv0 = nullptr;
        char** argv = &argv0;
        // A display that refuses GTK leaves the host without a toolkit, not aborted.
        if (!gtk_init_check(&argc, &argv))
            return false;
        wxApp::SetInstance(new HostApp());
        int wxArgc = 0;
        if (!wxEntryStart(wxArgc, static_cast<wxChar**>(nullptr))) {
            return false;
        }
        // Plug-ins log their set-up details at debug level; a user of the host sees them
        // only when asking for them (TVRK_DEBUG=1).
        ApplyLogLevel();
        delete wxLog::SetActiveTarget(new StreamLog(log ? *log : std::cerr));
        wxTheApp->CallOnInit();
        g_startedHere = true;
    }
    if ((!dialogs || !answers.empty() || !g_folderAnswer.empty()) && !g_hook) {
        g_hook = std::make_unique<HeadlessDialogHook>(log ? *log : std::cerr, !dialogs);
        g_hook->SetAnswerWait(g_answerWaitMs);
        g_hook->SetFolderAnswer(g_folderAnswer);
        g_hook->Register();
    } else if (g_hook && !dialogs) {
        g_hook->SetAnswerAll(true);
    }
    if (g_hook)
        g_hook->AddAnswers(answers);
    return true;
}

void HostToolkit::SetAnswerWait(int32_t milliseconds)
{
    g_answerWaitMs = milliseconds > 0 ? milliseconds : 0;
    if (g_hook)
        g_hook->SetAnswerWait(g_answerWaitMs);
}

void HostToolkit::SetFolderAnswer(const std::string& folder)
{
    g_folderAnswer = folder;
    if (g_hook)
        g_hook->SetFolderAnswer(g_folderAnswer);
}

void HostToolkit::Stop()
{
    g_folderAnswer.clear();
    if (g_hook) {
        g_hook->Unregister();
        g_hook.reset();
    }
    if (g_startedHere) {
        wxTheApp->OnExit();
        // The stream goes with the caller: nothing written after this reaches it.
        delete wxLog::SetActiveTarget(nullptr);
        wxLog::DontCreateOnDemand();
        wxEntryCleanup();
        g_startedHere = false;
    }
}

void HostToolkit::SetVerbose(bool verbose)
{
    static std::once_flag installed;
    g_verbose = verbose;
    // The writer can be set once in a process, before GLib writes anything.
    std::call_once(installed, [] { g_log_set_writer_func(QuietWriter, nullptr, nullptr); });
    ApplyLogLevel();
}

bool HostToolkit::IsRunning()
{
    return wxTheApp != nullptr;
}

} // namespace tvrk::host
