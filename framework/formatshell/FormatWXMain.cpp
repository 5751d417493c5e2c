/*
 * PluginMain takes a host call, checks its arguments and publishes the host's basic suite and
 * plug-in reference for the length of that call. With a display it also enters a toolkit scope
 * around the module's own application object, which is made once and kept. DispatchFormatSelector
 * then acquires the suites, lets RunHandler lock the globals and call the handler from the
 * module's table, turns exceptions into result codes and releases the suites. Without a display
 * the same path runs, and alerts go to stderr.
 */
#include "framework/formatshell/FormatWXMain.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/PluginResourceHandlers.h"
#include "framework/host/module/ShellToolkitScope.h"
#include "framework/host/module/jovFileTranslationsLoader.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/base/ScopeGuard.h"
#include "platform/psapi/ModuleResources.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSEntry.h"
#include "platform/psapi/PSSuites.h"

#include <gdk/gdk.h>
#include <wx/app.h>
#include <wx/filesys.h>
#include <wx/fs_mem.h>
#include <wx/intl.h>
#include <wx/log.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include <clocale>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <utility>
#include <vector>

namespace {

// The suites the shell needs; a missing one ends the call.
const void* g_colorSpace = nullptr;
const void* g_buffer = nullptr;
const void* g_plugins = nullptr;
SuiteTableEntry g_shellSuites[] = {
    {kPSColorSpaceSuite, kPSColorSpaceSuiteVersion, &g_colorSpace},
    {kPSBufferSuite, kPSBufferSuiteVersion, &g_buffer},
    {kSPPluginsSuite, kSPPluginsSuiteVersion, &g_plugins},
    {nullptr, 0, nullptr},
};
// The framework's further suites; their absence is not checked.
const void* g_fileList = nullptr;
const void* g_zstring = nullptr;
SuiteTableEntry g_frameworkSuites[] = {
    {kPSGetFileListSuite, kPSGetFileListSuiteVersion, &g_fileList},
    {kASZStringSuite, kASZStringSuiteVersion, &g_zstring},
    {nullptr, 0, nullptr},
};

// Set by PluginMain and null again when it returns, so it can be used only from within a host
// call.
SPPlugin* g_plugin = nullptr;

bool HasDisplay()
{
    // Both are needed: an application object must already exist in the process, and GDK must have
    // an open display.
    return wxTheApp != nullptr && gdk_display_get_default() != nullptr;
}

class FormatWXApp : public wxApp
{
public:
    FormatWXApp() : m_resources(std::make_unique<wxXmlResource>(wxXRC_USE_LOCALE | wxXRC_USE_ENVVARS)) {}
    bool OnInit() override
    {
        InstallPluginResourceHandlers(m_resources.get());
        return true;
    }
    wxXmlResource* Resources() const { return m_resources.get(); }
    wxTranslations* Translations() const { return m_translations.get(); }

    // The module's strings, catalogues and dialog resource, once per module.
    void LoadModuleFiles(SPPlugin* plugin, const char* resourceName)
    {
        // The flag is set before the work starts, so a failed load is not repeated, nor its alert
        // shown again, on later calls.
        if (m_loaded)
            return;
        m_loaded = true;
        SPPlatformFileSpecification spec;
        if (QueryPluginFile(plugin, spec) != 0)
            return;
        jovADMBasicSuite4::SetPluginFileSpec(plugin, spec);
        const wxString folder = wxString::FromUTF8(FormatCatalogFolder(spec.path));
        m_translations = std::make_unique<wxTranslations>();
        // wxTranslations takes ownership of the loader. Loader and language must be set before
        // AddCatalog, which uses both to find the catalogue.
        m_translations->SetLoader(new jovFileTranslationsLoader(folder));
        m_translations->SetLanguage(wxLANGUAGE_DEFAULT);
        // On the first call the scope in PluginMain was entered while Translations() was still
        // null, so the new object has to be installed here. Later calls hand it to the scope.
        ShellToolkitScope::InstallTranslations(m_translations.get());
        if (!m_translations->AddCatalog("locale"))
            wxLogVerbose("Couldn't find/load the 'locale' catalog for language %s.",
                         m_translations->GetBestTranslation("locale"));
        std::vector<uint8_t> bytes;
        std::string error;
        bool loaded = false;
        if (psapi::CopyLoadedModuleResource(spec.path, "XRC", 16000, bytes, error)) {
            // The memory file system is the process's: a name another module took gets
            // a number.
            std::string file = std::string(resourceName) + ".xrc";
            wxFileSystem files;
            // A successful open means the name is taken, so the search goes from "Name.xrc" to
            // "Name-2.xrc", "Name-3.xrc" and so on. The unique_ptr deletes each file object opened
            // for the test.
            for (int n = 2; std::unique_ptr<wxFSFile>(files.OpenFile("memory:" + wxString::FromUTF8(file)));
                 ++n)
                file = std::string(resourceName) + "-" + std::to_string(n) + ".xrc";
            wxMemoryFSHandler::AddFile(wxString::FromUTF8(file), bytes.data(), bytes.size());
            // Silences the toolkit's own messages during the load, so that a failure shows only
            // the alert below.
            wxLogNull quiet;
            loaded = m_resources->Load("memory:" + wxString::FromUTF8(file));
        }
        if (!loaded)
            ShowFormatAlert("Unable to load resource");
    }

private:
    std::unique_ptr<wxXmlResource> m_resources;
    std::unique_ptr<wxTranslations> m_translations;
    bool m_loaded = false;
};

// Kept for the life of the process: modules are never unloaded, and the toolkit's own
// tear-down at exit must not meet an application object of a module.
FormatWXApp* g_app = nullptr;

// Returns the module's application, making it on the first call that finds a display. While there
// is none it returns null and tries again on the next call.
FormatWXApp* ModuleApp()
{
    if (g_app == nullptr && HasDisplay()) {
        wxAppConsole* caller = wxApp::GetInstance();
        auto* app = new FormatWXApp;
        // The wxApp constructor makes the new object the current application, so the caller's is
        // put back at once.
        wxApp::SetInstance(caller);
        {
            ShellToolkitScope scope(app, app->Resources(), nullptr, "");
            app->CallOnInit();
        }
        wxApp::SetInstance(caller);
        g_app = app;
    }
    return g_app;
}

int16_t LowBits(uint32_t code)
{
    // Keeps the low half of a wider code: 0xFFFFFF80 gives -128, and 0x5041524D gives 0x524D,
    // which is 21069.
    return int16_t(code & 0xFFFF);
}

void RunHandler(int16_t selector, FormatRecord* record, intptr_t* data, int16_t* result)
{
    const FormatPluginTable& table = GetFormatPluginTable();
    FormatShellGlobals* g =
        AllocGlobals(result, record, record->handleProcs, table.globalsSize, data, table.initGlobals);
    // AllocGlobals returns null for missing handle procedures as well as for a failed allocation
    // or lock; all of these are reported as a lack of memory.
    if (g == nullptr) {
        *result = int16_t(psapi::kPSMemFullErr);
        return;
    }
    // The guard unlocks the globals on every way out, also when the handler or the loading of
    // module files throws.
    const tvrk::base::ScopeGuard unlock([procs = record->handleProcs, data] { UnlockGlobals(procs, data); });
    if (FormatWXApp* app = g_app)
        app->LoadModuleFiles(g_plugin, table.dialogResourceName);
    if (selector >= 1 && selector <= 17) {
        // An empty table slot is not an error: the selector is known, there is nothing to do and
        // the result stays as it was.
        if (auto handler = table.handlers[selector])
            handler(g);
    } else {
        *result = kFormatUnknownSelector;
    }
}

} // namespace

std::string FormatCatalogFolder(const std::string& modulePath)
{
    // "/mods/Foo.so" becomes "/mods/Foo.pkg/locale". A path with no extension is taken as a
    // folder, so "/mods/Foo" becomes "/mods/Foo/locale".
    std::filesystem::path p(modulePath);
    if (p.has_extension())
        p.replace_extension(".pkg");
    return (p / "locale").string();
}

bool FormatDialogsAvailable()
{
    return g_app != nullptr && HasDisplay();
}

SPPlugin* FormatPluginRef()
{
    return g_plugin;
}

void ShowFormatAlert(const std::string& text)
{
    // Without the module's application or a display no dialog can be shown, so the text goes to
    // stderr.
    if (FormatDialogsAvailable())
        sADMBasic.MessageAlert(text.c_str(), nullptr);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

std::string FormatMessageText(int32_t number)
{
    char buffer[1024] = {};
    // Outside a host call there is no plug-in reference to look the text up with. That case and a
    // failed lookup both give an empty string.
    if (g_plugin == nullptr ||
        sADMBasic.GetIndexString(g_plugin, number, 1, buffer, int32_t(sizeof buffer)) != 0)
        return {};
    return buffer;
}

void DispatchFormatSelector(int16_t selector, FormatRecord* record, intptr_t* data, int16_t* result)
{
    if (const SPErr err = AcquireSuiteTable(g_shellSuites)) {
        // Suites acquired before the one that failed are given back before the call ends.
        ReleaseSuiteTable(g_shellSuites);
        *result = LowBits(uint32_t(err));
        return;
    }
    AcquireSuiteTable(g_frameworkSuites);
    // No exception may reach the host, so each kind ends as a 16-bit result. Thrown integers are
    // matched by exact type, which is why int32_t and int16_t have separate handlers.
    try {
        if (selector != kFormatSelectorAbout)
            RunHandler(selector, record, data, result);
    } catch (const tvrk::HostStatusError& e) {
        tvrk::TellCurrentFailure("format plug-in");
        *result = LowBits(uint32_t(e.GetCode()));
    } catch (int32_t code) {
        *result = LowBits(uint32_t(code));
    } catch (int16_t code) {
        *result = code;
    } catch (...) {
        // A status that fits in 16 bits is passed on, such as -128. One that does not, such as
        // 70000, is replaced by kFormatUnexpectedError instead of being cut to an unrelated code.
        const int32_t status =
            tvrk::StatusOfFailure(std::current_exception(), "format plug-in", kFormatUnexpectedError);
        *result = std::in_range<int16_t>(status) ? int16_t(status) : kFormatUnexpectedError;
    }
    // Also after a failure: no suite acquired by the call stays held after it.
    ReleaseSuiteTable(g_frameworkSuites);
    ReleaseSuiteTable(g_shellSuites);
    ReleaseShellSuites();
}

TVRK_PLUGIN_EXPORT void PluginMain(int16_t selector, void* block, intptr_t* data, int16_t* result)
{
    // With no place to report an outcome, nothing is done at all.
    if (result == nullptr)
        return;
    *result = 0;
    if (selector == kFormatSelectorAbout)
        return; // the about box of a format module shows nothing
    auto* record = static_cast<FormatRecord*>(block);
    if (record == nullptr || data == nullptr) {
        *result = int16_t(psapi::kPSParamErr);
        return;
    }
    // These must be set before the dispatch, since the code below it reaches the host through
    // them. They are cleared at the end because they belong to this call.
    sSPBasic = record->sSPBasic;
    g_plugin = static_cast<SPPlugin*>(record->plugInRef);
    if (FormatWXApp* app = ModuleApp()) {
        // The scope is closed before the two host pointers are cleared below.
        ShellToolkitScope scope(app, app->Resources(), app->Translations(), "");
        DispatchFormatSelector(selector, record, data, result);
    } else {
        DispatchFormatSelector(selector, record, data, result);
    }
    sSPBasic = nullptr;
    g_plugin = nullptr;
}
