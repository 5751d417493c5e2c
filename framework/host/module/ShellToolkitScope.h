#pragma once
// One wxWidgets serves the whole process, so every call into a plug-in installs the
// plug-in's own toolkit objects for the call and puts the caller's back on return (also
// when the call throws): the application object and XML-resource loader (the host's
// PluginToolkitScope), the translations object and the C runtime's locale. Calls nest:
// a plug-in that plays another gets its objects back when the other returns.
//
// Translations are installed without handing them to the toolkit, so neither the
// caller's nor the plug-in's object is deleted by the swap. This relies on nobody in
// the process installing translations with wxTranslations::Set (which would hand them
// over): the host never does, and wxLocale installs its own without ownership too.

#include "platform/host/toolkit/PluginToolkitScope.h"

#include <string>

class wxTranslations;

class ShellToolkitScope
{
public:
    // cLocale: the C runtime locale to install ("" keeps the caller's).
    ShellToolkitScope(wxAppConsole* app, wxXmlResource* resources, wxTranslations* translations,
                      const std::string& cLocale);
    ~ShellToolkitScope();
    ShellToolkitScope(const ShellToolkitScope&) = delete;
    ShellToolkitScope& operator=(const ShellToolkitScope&) = delete;

    // Installs translations without the toolkit taking them over.
    static void InstallTranslations(wxTranslations* translations);

private:
    tvrk::host::PluginToolkitScope m_objects;
    wxTranslations* m_translations;
    std::string m_cLocale;
};
