#pragma once
// The rule a wx plug-in follows around each host call (its entry point makes one on the
// stack): its own application object and XML-resource loader are installed for the
// call, and the caller's (the host's, or the plug-in that played this one) are put back
// when the call returns, also when it throws. A plug-in's tear-down destroys its own
// objects only: it never stops the toolkit.
//
// Translations are not swapped: wxWidgets 3.2 offers only wxTranslations::Set, which
// deletes the object it replaces, so a swap would destroy the caller's. The host installs
// one wxTranslations; each plug-in adds its catalogue under its own domain and looks its
// texts up in that domain (wxGetTranslation(text, domain)).
//
// Header-only, so that the plug-in shell compiles it into each module.

#include <wx/app.h>
#include <wx/xrc/xmlres.h>

namespace tvrk::host {

class PluginToolkitScope
{
public:
    PluginToolkitScope(wxAppConsole* app, wxXmlResource* resources)
        : m_app(wxApp::GetInstance()), m_resources(wxXmlResource::Set(resources))
    {
        wxApp::SetInstance(app);
    }
    ~PluginToolkitScope()
    {
        wxApp::SetInstance(m_app);
        wxXmlResource::Set(m_resources);
    }
    PluginToolkitScope(const PluginToolkitScope&) = delete;
    PluginToolkitScope& operator=(const PluginToolkitScope&) = delete;

private:
    wxAppConsole* m_app;
    wxXmlResource* m_resources;
};

} // namespace tvrk::host
