/*
 * Keeps the process-wide state behind the dialog-manager tests: a resource loader that is set up
 * once, and the list of assertions raised so far. LoadResourceText first makes sure the handlers
 * exist, then loads the given text from memory. The fixture installs CollectAssertion for the
 * length of a test, and TearDown puts the former handler back and turns each report not taken by
 * then into a failure.
 */
#include "libs/adm/tests/ADMTestSupport.h"

#include "libs/adm/jovCustomCtrlXmlHandler.h"
#include "libs/adm/jovPopupCtrlXmlHandler.h"
#include "libs/adm/jovTabCtrlXmlHandler.h"
#include "libs/adm/jovTransparentTextXmlHandler.h"

#include <set>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/xrc/xmlres.h>

namespace admtest {

namespace {
// Global, because the toolkit's assert handler is a plain function without a context argument.
std::vector<wxString> g_assertions;

void CollectAssertion(const wxString& file, int line, const wxString& func, const wxString& cond,
                      const wxString& msg)
{
    g_assertions.push_back(cond + wxS(" | ") + msg + wxS(" | ") + func +
                           wxString::Format(" %s:%d", file, line));
}
} // namespace

void RegisterResourceHandlers()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    wxFileSystem::AddHandler(new wxMemoryFSHandler);
    wxXmlResource* loader = wxXmlResource::Get();
    loader->AddHandler(new jovPopupCtrlXmlHandler);
    loader->AddHandler(new jovCustomCtrlXmlHandler);
    loader->AddHandler(new jovTabCtrlXmlHandler);
    loader->AddHandler(new jovTransparentTextXmlHandler);
    loader->InitAllHandlers();
}

bool LoadResourceText(const std::string& name, const std::string& xrc)
{
    static std::set<std::string> loaded;
    RegisterResourceHandlers();
    if (loaded.count(name))
        return true;
    wxMemoryFSHandler::AddFile(wxString::FromUTF8(name + ".xrc"), xrc.data(), xrc.size());
    const bool ok = wxXmlResource::Get()->Load(wxString::FromUTF8("memory:" + name + ".xrc"));
    // A failed name is not remembered, so it can be tried again.
    if (ok)
        loaded.insert(name);
    return ok;
}

void AssertionFixture::SetUp()
{
    g_assertions.clear();
    m_previous = wxSetAssertHandler(CollectAssertion);
}

void AssertionFixture::TearDown()
{
    wxSetAssertHandler(m_previous);
    for (const wxString& report : g_assertions)
        ADD_FAILURE() << "unexpected toolkit assertion: " << report.utf8_string();
    g_assertions.clear();
}

std::vector<wxString> AssertionFixture::TakeAssertions()
{
    std::vector<wxString> taken;
    // Swapping empties the shared list, so reports taken here no longer fail the test in TearDown.
    taken.swap(g_assertions);
    return taken;
}

} // namespace admtest
