#include "platform/host/toolkit/HostToolkit.h"

#include "platform/host/toolkit/HeadlessDialogHook.h"

#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/init.h>
#include <wx/log.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>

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
        const char* debug = std::getenv("TVRK_DEBUG");
        wxLog::SetLogLevel(debug && *debug && std::strcmp(debug, "0") != 0 ? wxLOG_Debug : wxLOG_Info);
        wxTheApp->CallOnInit();
        g_startedHere = true;
    }
    if ((!dialogs || !answers.empty()) && !g_hook) {
        g_hook = std::make_unique<HeadlessDialogHook>(log ? *log : std::cerr, !dialogs);
        g_hook->Register();
    } else if (g_hook && !dialogs) {
        g_hook->SetAnswerAll(true);
    }
    if (g_hook)
        g_hook->AddAnswers(answers);
    return true;
}

void HostToolkit::Stop()
{
    if (g_hook) {
        g_hook->Unregister();
        g_hook.reset();
    }
    if (g_startedHere) {
        wxTheApp->OnExit();
        wxEntryCleanup();
        g_startedHere = false;
    }
}

bool HostToolkit::IsRunning()
{
    return wxTheApp != nullptr;
}

} // namespace tvrk::host
