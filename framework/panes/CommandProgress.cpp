#include "framework/panes/CommandProgress.h"

#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/SampleUtilities.h"

#include <wx/xrc/xmlres.h>

#include <string>

namespace {

// Whether the plug-in's dialog resource holds the dialog: a window that cannot be made is
// left out without the toolkit's error box, which would wait for a click when the
// program ends.
bool HasDialogResource(int32_t id)
{
    wxXmlResource* resources = wxXmlResource::Get();
    return resources && resources->GetResourceNode(wxString(std::to_string(id))) != nullptr;
}

} // namespace

CommandProgress::CommandProgress(SPPlugin* plugin, Windows windows, Showing showing)
{
    const bool withLogo = windows == Windows::kOverWorkspaceWithLogo;
    const bool atOnce = showing == Showing::kAtOnce;
    if (HasToolkitDisplay() && HasDialogResource(kProgressDialogID)) {
        m_window = std::make_unique<ProgressDialog>();
        m_window->m_fillWorkspace = withLogo ? 1 : 0;
        if (!m_window->Create(plugin, nullptr, kProgressDialogID, 0, 0, nullptr))
            m_window.reset();
        else if (atOnce)
            m_window->ShowProgress();
    }
    if (withLogo && m_window && HasDialogResource(kProgressDisplay2DialogID)) {
        m_logo = std::make_unique<ProgressDisplay2Dialog>();
        if (!m_logo->Create(plugin, nullptr, kProgressDisplay2DialogID, 0, 0, nullptr))
            m_logo.reset();
        else if (atOnce)
            sADMDialog.Show(m_logo->GetDialog(), 1);
    }
    m_relay = std::make_unique<HostProgressRelay>(m_window.get());
    PushProgress(m_relay.get());
    PushTestAbort(m_relay.get());
}

CommandProgress::~CommandProgress()
{
    PopTestAbort();
    PopProgress();
    m_relay.reset();
    m_logo.reset();
    m_window.reset();
}
