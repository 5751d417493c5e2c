#pragma once
// The application object of an automation plug-in: lives from the first host call to
// "Unload" (AutoPluginMain.h), starts the plug-in's share of the toolkit (OnInit), does
// the "Reload" work (InitLocale), loads the plug-in's XML dialogs (LoadXrcResource) and
// routes each host call to its handler (Dispatch). A plug-in derives from it, overrides
// DoIt (and usually Unload, InitLocale and About) and provides CreatePluginObject.
//
// The toolkit is shared by every plug-in of the process, so the object owns its own
// XML-resource loader, translations and locale; each call installs them and puts the
// caller's back on return (ShellToolkitScope.h).

#include "framework/host/helpers/TvrkPvnaCaller.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSTypes.h"

#include <wx/app.h>

#include <cstdint>
#include <memory>
#include <string>

class wxLocale;
class wxTranslations;
class wxXmlResource;

class AutomationWXPlugin : public wxApp, public TvrkPvnaCaller
{
public:
    explicit AutomationWXPlugin(SPPlugin* plugin);
    ~AutomationWXPlugin() override;
    AutomationWXPlugin(const AutomationWXPlugin&) = delete;
    AutomationWXPlugin& operator=(const AutomationWXPlugin&) = delete;

    // Toolkit hooks.
    bool OnInit() override;
    int OnExit() override;
    void OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                         const wxChar* msg) override;
    int FilterEvent(wxEvent& event) override;

    // The shell's handlers: 0 or a 32-bit host result code.
    virtual SPErr DoIt(PSActionsPlugInMessage* message);
    virtual SPErr Startup(PSActionsPlugInMessage* message);
    virtual SPErr Shutdown(PSActionsPlugInMessage* message);
    virtual SPErr Unload(PSActionsPlugInMessage* message);
    virtual SPErr InitLocale(PSActionsPlugInMessage* message);
    virtual SPErr CleanUpDialogManager();
    // 0 when the module's resource loads into the plug-in's XML-resource loader, -2 when
    // it does not (the dialog-resource path stays empty), or the host's code.
    virtual SPErr LoadXrcResource(const char* name, const char* type, int32_t id);
    virtual SPErr About(PSActionsPlugInMessage* message);
    // '!MSG' for a caller or selector the shell does not handle. A "Do It" played with
    // its dialog (option 1) is wrapped in the panel event center's 'Stop' and 'Strt', so
    // the panels do not listen while the plug-in's dialog runs.
    virtual SPErr Dispatch(const char* caller, const char* selector, PSActionsPlugInMessage* message);

    // The interface language (a toolkit language): "General.Languaje" of the family
    // preferences file when the file exists and holds a stored number the table knows
    // (the system language otherwise); without a file, the system language, stored in a
    // new file when it has a stored number.
    static int32_t LoadInterfaceLanguage(int32_t systemLanguage);
    // The preferences file keeps the older toolkit's language numbers (44 Catalan, 58-73
    // English, 80-85 French, 89-94 German, 110-111 Italian, 152-153 Portuguese, 178-198
    // Spanish), which other programs of the family read too: the toolkit's own numbers
    // differ and are never stored. Unknown numbers give wxLANGUAGE_UNKNOWN and 0.
    static int32_t StoredLanguageToWx(int32_t stored);
    static int32_t WxLanguageToStored(int32_t language);
    // Appends one record to the assertion log, starting it afresh when it is larger than
    // 1 MiB; nothing happens when it cannot be opened.
    static void AppendAssertionRecord(const std::string& logPath, const std::string& file, int line,
                                      const std::string& func, const std::string& cond,
                                      const std::string& msg);

    SPPlugin* PluginRef() const { return m_plugin; }
    SPErr LastError() const { return m_lastError; }
    // A command stores a host code here before it raises the object itself.
    void SetLastError(SPErr error) { m_lastError = error; }
    const std::string& DialogResourcePath() const { return m_dialogResourcePath; }
    int32_t InterfaceLanguage() const { return m_interfaceLanguage; }

    // The plug-in's own toolkit objects, installed for each call.
    wxXmlResource* Resources() const { return m_resources.get(); }
    wxTranslations* Translations() const { return m_translations.get(); }
    const std::string& CLocale() const { return m_cLocale; }

private:
    SPPlugin* m_plugin;
    SPErr m_lastError = 0;
    std::string m_dialogResourcePath;
    int32_t m_interfaceLanguage = 0;
    std::unique_ptr<wxLocale> m_locale;
    std::unique_ptr<wxXmlResource> m_resources;
    std::unique_ptr<wxTranslations> m_translations;
    std::string m_cLocale;    // the C runtime locale OnInit left
    std::string m_memoryFile; // the dialog resource's name in the memory file system
};
