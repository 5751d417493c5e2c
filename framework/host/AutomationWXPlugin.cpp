/*
 * Turns the host's caller and selector strings into calls of one plug-in's handlers, and owns the
 * toolkit objects those handlers use. The entry point makes the object, installs its resource
 * loader and translations, runs OnInit to choose the language and start the locale, and from then
 * on sends each call through Dispatch. "Reload" acquires the suites and connects the message
 * catalogue; a command that shows a dialog runs between a stop and a start notice to the panels.
 * LoadXrcResource moves the module's dialogs into the process-wide memory file system, and the
 * object remembers the name it took so that it can remove exactly that file later.
 */
#include "framework/host/AutomationWXPlugin.h"

#include "framework/host/PanelEventCenter.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSDescriptorUtilities.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/PluginResourceHandlers.h"
#include "framework/host/module/SampleUtilities.h"
#include "framework/host/module/StoredLanguages.h"
#include "framework/host/module/jovFileTranslationsLoader.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "platform/base/ScopeGuard.h"
#include "platform/psapi/ModuleResources.h"
#include "platform/psapi/PSCodes.h"

#include <wx/datetime.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/tooltip.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include <clocale>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr const char* kFamilyPreferences = "com.Tavorin.Corvana.xml";
constexpr const char* kLanguageKey = "General.Languaje";
constexpr const char* kAssertionLog = "com.Tavorin.Corvana_wxassert.log";
constexpr uint64_t kAssertionLogLimit = 1048576;

} // namespace

// The panel event center pauses the document panels while a dialog runs. Without it
// the command still works; the user is told once in the process, as a titled warning.
void TellPanels(DescriptorEnumID command)
{
    static bool s_told = false;
    tvrk::AtBoundary("TellPanels", 0, [&] {
        const int32_t status =
            TvrkPvnaCaller::CallPevanta(command, nullptr, -1, nullptr, nullptr, nullptr, HelperAlert::Never);
        // A busy host counts as an answer here, so it neither warns nor uses up the single
        // warning.
        if (status == 0 || status == psapi::kPSBusyErr || s_told)
            return;
        // Set before the warning is shown, so an alert that fails halfway is not tried again at
        // the next command.
        s_told = true;
        static const char* const kTitle = "Panel event center";
        const char* text = "The panel event center (Pevanta) is not installed or did not answer: the "
                           "document panels keep listening while this command's dialog is open.";
        if (HasToolkitDisplay()) {
            sADMBasic.SetAlertTitle(kTitle);
            sADMBasic.MessageAlert(text, nullptr);
            sADMBasic.SetAlertTitle("");
        } else {
            std::fprintf(stderr, "warning: %s: %s\n", kTitle, text);
        }
    });
}

namespace {

std::string UserFile(const char* name)
{
    NPath path = NPath::GetAppDataFolder();
    path.Append(NString(name));
    return path.GetUtf8();
}

// Asks by opening the file: the memory file system hands back an object when the name is taken and
// null when it is free. The caller owns that object, hence the unique_ptr.
bool MemoryFileExists(const std::string& file)
{
    wxFileSystem files;
    const std::unique_ptr<wxFSFile> found(files.OpenFile("memory:" + wxString::FromUTF8(file)));
    return found != nullptr;
}

} // namespace

// The loader and the translations are made here and not in OnInit, because the entry point
// installs both before it runs OnInit. The locale has to wait for OnInit, which first finds out
// the language.
AutomationWXPlugin::AutomationWXPlugin(SPPlugin* plugin)
    : m_plugin(plugin), m_resources(std::make_unique<wxXmlResource>(wxXRC_USE_LOCALE | wxXRC_USE_ENVVARS)),
      m_translations(std::make_unique<wxTranslations>())
{
}

// Destroying the locale changes the C runtime locale, which is why the entry's tear-down saves the
// caller's locale before the delete and sets it again after. The memory file has to be removed by
// hand: it belongs to the process and would otherwise outlive this object and keep its name taken.
AutomationWXPlugin::~AutomationWXPlugin()
{
    ReleasePluginSuites();
    ReleaseShellSuites();
    m_locale.reset();
    m_dialogResourcePath.clear();
    if (!m_memoryFile.empty())
        wxMemoryFSHandler::RemoveFile(m_memoryFile);
}

bool AutomationWXPlugin::OnInit()
{
    if (HasToolkitDisplay())
        wxToolTip::SetDelay(2000);
    InstallPluginResourceHandlers(m_resources.get());

    m_interfaceLanguage = LoadInterfaceLanguage(wxLocale::GetSystemLanguage());
    m_locale = std::make_unique<wxLocale>();
    if (m_interfaceLanguage == wxLANGUAGE_UNKNOWN || !wxLocale::IsAvailable(m_interfaceLanguage)) {
        {
            // The silence covers Init alone; the block ends before the message below, which would
            // be swallowed too.
            wxLogNull quiet;
            m_locale->Init(wxLANGUAGE_ENGLISH, wxLOCALE_LOAD_DEFAULT);
        }
        wxLogVerbose("Locale language %d. This language is not supported by the system.",
                     m_interfaceLanguage);
    } else {
        bool ok = false;
        {
            wxLogNull quiet;
            ok = m_locale->Init(m_interfaceLanguage, 0);
        }
        if (!ok)
            wxLogError("Language init error");
    }
    // Init has set the numeric category along with the others; putting it back to "C" keeps '.' as
    // the decimal point when numbers are formatted or parsed. It must come before the query below,
    // so that the saved string includes it.
    std::setlocale(LC_NUMERIC, "C");
    const char* all = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale call may overwrite the returned text. The entry
    // point passes this string to the toolkit scope of each later call.
    m_cLocale = all ? all : "";
    const char* numeric = std::setlocale(LC_NUMERIC, nullptr);
    wxLogDebug("Locale wxlang=%d\nLC_ALL=%s\nLC_NUM=%s\n\n", m_interfaceLanguage, m_cLocale,
               numeric ? numeric : "");
    return true;
}

int AutomationWXPlugin::OnExit()
{
    // Image handlers belong to every plug-in of the process and stay; the plug-in's own
    // loader drops its handlers.
    m_resources->ClearHandlers();
    return 0;
}

// Records the assertion in the user's application data folder and returns, so no assertion dialog
// interrupts the host. Null texts become empty strings.
void AutomationWXPlugin::OnAssertFailure(const wxChar* file, int line, const wxChar* func, const wxChar* cond,
                                         const wxChar* msg)
{
    auto text = [](const wxChar* t) { return t ? wxString(t).utf8_string() : std::string(); };
    AppendAssertionRecord(UserFile(kAssertionLog), text(file), line, text(func), text(cond), text(msg));
}

int AutomationWXPlugin::FilterEvent(wxEvent&)
{
    // -1 tells the toolkit to process the event as usual.
    return -1;
}

SPErr AutomationWXPlugin::DoIt(PSActionsPlugInMessage*)
{
    return psapi::kNoErr;
}

SPErr AutomationWXPlugin::Startup(PSActionsPlugInMessage*)
{
    return psapi::kNoErr;
}

SPErr AutomationWXPlugin::Shutdown(PSActionsPlugInMessage*)
{
    return psapi::kNoErr;
}

// Gives back the suites while the object still exists; the entry point deletes it afterwards, even
// if an override returns an error here. The destructor releases the suites again, so both release
// functions must bear a second call.
SPErr AutomationWXPlugin::Unload(PSActionsPlugInMessage*)
{
    ReleasePluginSuites();
    ReleaseShellSuites();
    return psapi::kNoErr;
}

SPErr AutomationWXPlugin::InitLocale(PSActionsPlugInMessage*)
{
    SPPlatformFileSpecification spec;
    if (const SPErr err = QueryPluginFile(m_plugin, spec))
        return err;
    jovADMBasicSuite4::SetPluginFileSpec(m_plugin, spec);
    const wxString folder = wxString::FromUTF8(PluginCatalogFolder(spec.path));
    wxFileTranslationsLoader::AddCatalogLookupPathPrefix(folder);
    // The translations object takes ownership of the loader. The loader must be in place before
    // AddCatalog, which looks the catalogue up through the currently installed translations, so
    // this has to run inside a dispatched call.
    m_translations->SetLoader(new jovFileTranslationsLoader(folder));
    // A missing catalogue is only logged: the call still succeeds and texts appear untranslated.
    if (!m_locale || !m_locale->AddCatalog("locale"))
        wxLogVerbose(_("Couldn't find/load the 'locale' catalog for language %d."), m_interfaceLanguage);
    return psapi::kNoErr;
}

SPErr AutomationWXPlugin::CleanUpDialogManager()
{
    jovADMBasicSuite4::CleanUpPlugin(m_plugin);
    return psapi::kNoErr;
}

// Copies the resource out of the module's binary, registers it as a memory file and loads it from
// there. The result is -2 both when the resource can't be found and when the toolkit can't load
// it.
SPErr AutomationWXPlugin::LoadXrcResource(const char* name, const char* type, int32_t id)
{
    SPPlatformFileSpecification spec;
    if (const SPErr err = QueryPluginFile(m_plugin, spec))
        return err;
    m_dialogResourcePath.clear();
    // The earlier file goes before a new name is sought, so loading the same resource again gets
    // its old name back instead of a numbered one.
    if (!m_memoryFile.empty()) {
        m_resources->Unload("memory:" + m_memoryFile);
        wxMemoryFSHandler::RemoveFile(m_memoryFile);
        m_memoryFile.clear();
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (name && type && psapi::CopyLoadedModuleResource(spec.path, type, id, bytes, error)) {
        // The memory file system is the whole process's: a name another plug-in took
        // gets a number, so neither replaces nor removes the other's dialogs.
        std::string file = std::string(name) + "." + type;
        // With name "Dialogs" and type "XRC" the tries are "Dialogs.XRC", "Dialogs-2.XRC",
        // "Dialogs-3.XRC" and so on.
        for (int n = 2; MemoryFileExists(file); ++n)
            file = std::string(name) + "-" + std::to_string(n) + "." + type;
        // The memory file system keeps its own copy, so the local buffer may go away.
        wxMemoryFSHandler::AddFile(wxString::FromUTF8(file), bytes.data(), bytes.size());
        m_memoryFile = file;
        m_dialogResourcePath = "memory:" + file;
    }
    if (m_dialogResourcePath.empty())
        return -2;
    wxLogNull quiet;
    // After a failed load the file stays registered and remembered; the next load or the
    // destructor removes it.
    return m_resources->Load(wxString::FromUTF8(m_dialogResourcePath)) ? psapi::kNoErr : -2;
}

SPErr AutomationWXPlugin::About(PSActionsPlugInMessage* message)
{
    ShowGenericAbout(message ? message->d.self : m_plugin);
    return psapi::kNoErr;
}

// A known caller with an unknown selector falls out of its branch and ends, like an unknown
// caller, in kErrBadMessage.
SPErr AutomationWXPlugin::Dispatch(const char* caller, const char* selector, PSActionsPlugInMessage* message)
{
    auto is = [](const char* a, const char* b) {
        return sSPBasic ? sSPBasic->IsEqual(a, b) != 0 : std::string_view(a) == b;
    };
    if (is(caller, kSPAccessCaller)) {
        if (is(selector, kSPAccessUnloadSelector))
            return Unload(message);
        if (is(selector, kSPAccessReloadSelector)) {
            // A suite the host lacks is not fatal here: its holder stays empty, and the
            // command that needs it reports that.
            AcquirePluginSuites();
            return InitLocale(message);
        }
    } else if (is(caller, kSPInterfaceCaller)) {
        if (is(selector, kSPInterfaceAboutSelector))
            return About(message);
        if (is(selector, kSPInterfaceStartupSelector))
            return Startup(message);
        if (is(selector, kSPInterfaceShutdownSelector))
            return Shutdown(message);
    } else if (is(caller, kPSPhotoshopCaller)) {
        if (is(selector, kPSDoIt)) {
            // A missing message or missing action parameters count as no dialog, and the panels
            // are then left alone.
            const bool withDialog = message && message->actionParameters &&
                                    message->actionParameters->playInfo == psapi::kDialogDisplay;
            if (!withDialog)
                return DoIt(message);
            TellPanels(TvrkPvnaCaller::kStop);
            // A guard and not a plain call after DoIt, because handlers report errors by throwing
            // and the panels must be restarted then too.
            const tvrk::base::ScopeGuard restart([] { TellPanels(TvrkPvnaCaller::kStart); });
            return DoIt(message);
        }
    }
    return psapi::kErrBadMessage;
}

int32_t AutomationWXPlugin::StoredLanguageToWx(int32_t stored)
{
    // The leading :: selects the free function; without it the member would call itself.
    return ::StoredLanguageToWx(stored);
}

int32_t AutomationWXPlugin::WxLanguageToStored(int32_t language)
{
    return ::WxLanguageToStored(language);
}

// The system language is the answer whenever the preferences give no usable one: no file, no
// entry, or a stored number that maps to no toolkit language. If the file is missing and the
// system language has a stored number other than 0, that number is written for the next start.
int32_t AutomationWXPlugin::LoadInterfaceLanguage(int32_t systemLanguage)
{
    const NPath path(UserFile(kFamilyPreferences));
    const bool exists = NFile(path).Exists();
    const int32_t stored = WxLanguageToStored(systemLanguage);
    // Opening writes the file back when it closes: a missing file is opened only to
    // store a language worth keeping.
    if (!exists && stored == 0)
        return systemLanguage;
    CStPrefFileXML preferences(path);
    if (!exists) {
        PrefSetULong(kLanguageKey, static_cast<uint32_t>(stored));
        return systemLanguage;
    }
    int32_t value = 0;
    if (!PrefGetLong(kLanguageKey, &value))
        return systemLanguage;
    const int32_t language = StoredLanguageToWx(value);
    return language == wxLANGUAGE_UNKNOWN ? systemLanguage : language;
}

void AutomationWXPlugin::AppendAssertionRecord(const std::string& logPath, const std::string& file, int line,
                                               const std::string& func, const std::string& cond,
                                               const std::string& msg)
{
    const NFile log{NPath(logPath)};
    // A log of exactly 1048576 bytes is still appended to; from 1048577 on it is emptied first.
    // The size is checked before writing, so the file can exceed the limit by one record.
    const bool restart = log.Exists() && log.GetSize() > kAssertionLogLimit;
    FILE* out = std::fopen(logPath.c_str(), restart ? "wb" : "ab");
    if (!out)
        return;
    const std::string when = wxDateTime::Now().FormatISOCombined('T').utf8_string();
    std::fprintf(out, "%s\nFile: %s\nLine: %d\nFunc: %s\nCond: %s\nMsg: %s\n---------------\n", when.c_str(),
                 file.c_str(), line, func.c_str(), cond.c_str(), msg.c_str());
    std::fclose(out);
}
