// A plug-in's dialog resources are bytes in its module that the dialog manager hands to
// the resource loader with its own controls' handlers: any bytes must load or be
// refused, and every dialog they name must be made and destroyed without a fault, the
// dialog manager's controls in it with whatever attributes the resource gives them.
// The dialogs are real windows, so this needs a display: the replay runs on an X server
// of its own, as the toolkit tests do.
#include "libs/adm/jovCustomCtrlXmlHandler.h"
#include "libs/adm/jovPopupCtrlXmlHandler.h"
#include "libs/adm/jovTabCtrlXmlHandler.h"
#include "libs/adm/jovTransparentTextXmlHandler.h"

#include <wx/dialog.h>
#include <wx/fs_mem.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/wx.h>
#include <wx/xml/xml.h>
#include <wx/xrc/xmlres.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

// GTK and fontconfig keep allocations for the life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

namespace {

constexpr size_t kMaxResource = 1u << 16;

void StartToolkit()
{
    static const bool started = [] {
        static char name[] = "DialogResourceFuzz";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        wxApp::SetInstance(new wxApp());
        if (!wxEntryStart(argc, argv))
            return false;
        wxTheApp->CallOnInit();
        // The toolkit's own checks of what a resource asks are its business, not a
        // fault of the loader: they must not stop the run with a message box.
        wxSetAssertHandler(nullptr);
        wxLog::EnableLogging(false);
        wxFileSystem::AddHandler(new wxMemoryFSHandler);
        return true;
    }();
    if (!started) {
        std::fprintf(stderr, "DialogResourceFuzz: the toolkit does not start (no display?)\n");
        std::abort();
    }
}

// The names of the resource's top-level objects, which a plug-in asks for by name.
std::vector<wxString> TopLevelNames(const uint8_t* data, size_t size)
{
    std::vector<wxString> names;
    wxMemoryInputStream stream(data, size);
    wxXmlDocument document;
    if (!document.Load(stream) || !document.GetRoot())
        return names;
    for (const wxXmlNode* node = document.GetRoot()->GetChildren(); node; node = node->GetNext())
        if (node->GetType() == wxXML_ELEMENT_NODE && node->HasAttribute(wxS("name")))
            names.push_back(node->GetAttribute(wxS("name")));
    return names;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kMaxResource)
        return 0;
    StartToolkit();
    wxMemoryFSHandler::AddFile(wxS("fuzz.xrc"), data, size);
    {
        wxXmlResource resources(wxXRC_USE_LOCALE | wxXRC_USE_ENVVARS);
        resources.InitAllHandlers();
        resources.AddHandler(new jovPopupCtrlXmlHandler);
        resources.AddHandler(new jovCustomCtrlXmlHandler);
        resources.AddHandler(new jovTabCtrlXmlHandler);
        resources.AddHandler(new jovTransparentTextXmlHandler);
        if (resources.Load(wxS("memory:fuzz.xrc"))) {
            for (const wxString& name : TopLevelNames(data, size)) {
                wxDialog dialog;
                (void)resources.LoadDialog(&dialog, nullptr, name);
            }
        }
        resources.ClearHandlers();
    }
    wxMemoryFSHandler::RemoveFile(wxS("fuzz.xrc"));
    return 0;
}
