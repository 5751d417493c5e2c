/*
 * Starts and stops the set of objects that the commands share, and keeps the colour-profile list
 * on disk in step with them. Start loads or creates the profile list, then builds the log, the
 * controller and the services that are given the controller's raw pointer; a service that cannot
 * be made is left null and the rest go on. Stop runs only after a Start, releases the controller
 * after those users, and writes the profile list again at the end.
 */
#include "plugins/drapescope/DrapescopeServices.h"

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NFile.h"
#include "platform/cmm/jovCMM.h"
#include "plugins/drapescope/DrapescopePlugin.h"

#include <new>

namespace {

std::string Plain(std::string text)
{
    // rfind with position 0 compares only at the start, so this is a prefix test for the UTF-8
    // byte order mark. Left in, the three bytes would become part of the folder name.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

std::string MakerName()
{
    NString maker;
    GetMakerNameText(maker);
    return Plain(maker.GetStdString());
}

std::string Join(const std::string& folder, const std::string& name)
{
    // Both "a" and "a/" joined with "b" give "a/b"; an empty folder gives just "b".
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// A failing allocation leaves the service empty rather than ending the start-up.
template <class T, class... Args> std::unique_ptr<T> Make(Args&&... args)
{
    try {
        // The nothrow form turns a failed allocation of the object itself into null, and the catch
        // does the same for anything its constructor throws.
        return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
    } catch (...) {
        return nullptr;
    }
}

DisplayPixelsProc HostDisplayProc()
{
    if (!sSPBasic)
        return nullptr;
    const void* suite = nullptr;
    if (sSPBasic->AcquireSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion, &suite) != 0 || !suite)
        return nullptr;
    // The host's procedure stays valid while the host runs; the suite is not kept.
    const DisplayPixelsProc proc = static_cast<const PSUIHooksSuite1*>(suite)->DisplayPixels;
    sSPBasic->ReleaseSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion);
    return proc;
}

void SaveProfileList()
{
    const std::string profiles = DrapescopeServices::ProfileListPath();
    try {
        // A failure to create the folder is swallowed and the save is still tried.
        NFile(NPath(profiles).MakeParent()).CreateDirectories();
    } catch (...) {
    }
    jovCMM_SaveProfileListToFile(profiles.c_str());
}

} // namespace

DrapescopeServices::DrapescopeServices() = default;

DrapescopeServices::~DrapescopeServices()
{
    // Stop returns at once when it has already run, so an explicit Stop before destruction is
    // fine.
    Stop();
}

std::string DrapescopeServices::ProfileListPath()
{
    return Join(Join(NPath::GetAppDataFolder().GetStdString(), MakerName()), kProfileListFileName);
}

namespace {

// The host's channel-ports suite, or null without a host.
const PSChannelPortsSuite3* ChannelPortsOrNone()
{
    try {
        return ShellChannelPortsSuite();
    } catch (...) {
        return nullptr;
    }
}

} // namespace

void DrapescopeServices::Start()
{
    const std::string profiles = ProfileListPath();
    if (NFile(NPath(profiles)).Exists())
        jovCMM_LoadProfileListFromFile(profiles.c_str());
    else
        SaveProfileList();

    m_log = Make<CLogMessages>();
    // Published before the other services are built, so the log is already current during their
    // construction.
    CurrentLogMessages() = m_log.get();
    // Has to come before the drawer, the layer and channel services and the extensions, which all
    // receive this pointer.
    m_controller = Make<CNewDataController>();
    m_drawer = Make<CPSCMMDraw>(HostDisplayProc(), m_controller.get(), nullptr, true);
    m_converter = Make<CPSCMMConvertColor>(sPSColorSpace);
    m_colorSettings = Make<CStPrefColorSettings>();
    m_profiles = Make<CStProfileList>(true);
    m_layerProcs = Make<CPSLayerProcs>(m_controller.get());
    m_channelProcs = Make<CPSChannelProcs>(m_controller.get());
    // The image world and the shared list of texture files; without them textured panels
    // are left undrawn.
    m_extensionsStarted =
        m_controller && tvrk::extensions::StartExtensions(ChannelPortsOrNone(), m_controller.get(),
                                                          GetHostDocumentSizeLimit()) == 0;
    m_preferences = Make<CStPrefFileXML>(
        NString(std::string(DrapescopePlugin::kProductName) + kPreferencesExtension), NString(MakerName()));
    m_started = true;
}

void DrapescopeServices::Stop()
{
    if (!m_started)
        return;
    // Cleared before the teardown, so a second call finds nothing to do.
    m_started = false;
    m_preferences.reset();
    // StopExtensions is paired only with a start that succeeded, and runs while the controller
    // passed to that start still exists.
    if (m_extensionsStarted)
        tvrk::extensions::StopExtensions();
    m_extensionsStarted = false;
    m_layerProcs.reset();
    m_channelProcs.reset();
    m_colorSettings.reset();
    m_profiles.reset();
    m_converter.reset();
    m_drawer.reset();
    m_controller.reset();
    // Only this object's own log is withdrawn; if another has been made current since, it stays.
    // The global is cleared before the log is closed and deleted, so it never points at a deleted
    // log.
    if (CurrentLogMessages() == m_log.get())
        CurrentLogMessages() = nullptr;
    if (m_log)
        m_log->Close(nullptr);
    m_log.reset();
    SaveProfileList();
}
