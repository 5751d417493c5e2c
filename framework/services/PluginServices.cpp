/*
 * Builds the services that a plug-in's commands share, takes them down again and reports which of
 * them are not running. Start makes the data controller ahead of the drawer, the extensions and
 * the pixel services, because these receive its raw pointer; Stop goes the other way round, so the
 * controller outlives them. Loading and saving the profile list form the outer pair around both.
 * The flags in m_set decide which optional services are tried, and AbsentServices weighs the same
 * flags against what was really made.
 */
#include "framework/services/PluginServices.h"

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStRipSettings.h"
#include "framework/cms/CStRipSettingsList.h"
#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NFile.h"

#include <utility>

namespace {

// The host's channel-ports suite, or null without a host (the shared lists then read no
// document layer, which a run without a host never asks for).
const PSChannelPortsSuite3* ChannelPortsOrNone()
{
    try {
        return ShellChannelPortsSuite();
    } catch (...) { // a probe: a host without the suite answers no suite
        return nullptr;
    }
}

} // namespace

PluginServices::PluginServices(PluginServiceSet set) : m_set(std::move(set)) {}

PluginServices::~PluginServices()
{
    // Stop returns at once when the services are already down, so an explicit Stop followed by
    // destruction saves the profile list a single time.
    Stop();
}

bool PluginServices::ReadOtherPreferenceBool(const std::string& product, const char* key, bool fallback)
{
    NPath path;
    // Both checks come before the file object is built, so a path that cannot be formed or a
    // missing file gives the fallback with nothing opened.
    if (CStPrefFileXML::MakePrefFilePath(NString(PluginPreferencesFileName(product)),
                                         NString(MakerFolderName()), path) != 0 ||
        !NFile(path).Exists())
        return fallback;
    bool value = fallback;
    {
        // PrefGetBool takes no file argument: it reads the process-wide preferences, which this
        // object provides while it lives. The inner block ends that before the answer is returned.
        CStPrefFileXML other(path);
        if (!PrefGetBool(key, &value))
            value = fallback;
    }
    return value;
}

std::vector<std::string> PluginServices::AbsentServices() const
{
    // Each pair holds "nothing to report" and a name. An optional service that the set does not
    // ask for passes through its negated flag, so only wanted services can be listed. The five
    // suites share one flag because the extensions start as a whole, while the two shared lists
    // are also asked for directly. With LeanServiceSet before Start, seven names come back: the
    // log, the controller, the drawer, the converter, both pixel services and the preferences.
    const std::pair<bool, const char*> services[] = {
        {!m_set.messageLog || m_log, "CLogMessages"},
        {bool(m_controller), "CNewDataController"},
        {bool(m_drawer), "CPSCMMDraw"},
        {bool(m_converter), "CPSCMMConvertColor"},
        {!m_set.colorSettings || m_colorSettings, "CStPrefColorSettings"},
        {!m_set.profileList || m_profiles, "CStProfileList"},
        {!m_set.extensions || m_extensionsStarted, "CMemCTRLHandleSuite"},
        {!m_set.extensions || m_extensionsStarted, "CMemCTRLBufferSuite"},
        {!m_set.extensions || m_extensionsStarted, "CStDisplayPixelsSuite"},
        {!m_set.extensions || m_extensionsStarted, "CStProcessEventSuite"},
        {!m_set.extensions || m_extensionsStarted, "CRsrcCTRLResourcesSuite"},
        {bool(m_layerProcs), "CPSLayerProcs"},
        {bool(m_channelProcs), "CPSChannelProcs"},
        {!m_set.extensions || (m_extensionsStarted && tvrk::extensions::ExtensionsFileList()),
         "CPIVipsFileSharedList"},
        {!m_set.extensions || (m_extensionsStarted && tvrk::extensions::ExtensionsRenderingCache()),
         "CPIImageRectSharedList"},
        {!m_set.ripSettings || m_ripSettings, "CStRipSettings"},
        {!m_set.printSchemes || m_printSchemes, "CStRipSettingsList"},
        {bool(m_preferences), "CStPrefFileXML"},
    };
    std::vector<std::string> absent;
    for (const auto& [running, name] : services)
        if (!running)
            absent.push_back(name);
    return absent;
}

void PluginServices::Start()
{
    if (m_started)
        return;
    LoadPluginProfileList();

    if (m_set.messageLog) {
        m_log = MakeServiceOrNull<CLogMessages>();
        // The framework's current log is a plain pointer to what m_log owns, so Stop has to clear
        // it before m_log is deleted.
        CurrentLogMessages() = m_log.get();
    }
    m_controller = MakeServiceOrNull<CNewDataController>();
    // The drawer gets the controller's raw pointer, which is null if that allocation failed; the
    // controller must therefore be made before this line.
    m_drawer = MakeServiceOrNull<CPSCMMDraw>(HostDisplayPixelsProc(), m_controller.get(), nullptr, true);
    m_converter = MakeServiceOrNull<CPSCMMConvertColor>(sPSColorSpace);
    if (m_set.colorSettings)
        m_colorSettings = MakeServiceOrNull<CStPrefColorSettings>();
    if (m_set.profileList)
        m_profiles = MakeServiceOrNull<CStProfileList>(m_set.scanProfiles);
    // The extensions' suite wrappers, shared file list and rendering cache are one counted
    // set per module; without a data controller they cannot start.
    m_extensionsStarted = m_set.extensions && m_controller &&
                          tvrk::extensions::StartExtensions(ChannelPortsOrNone(), m_controller.get(),
                                                            GetHostDocumentSizeLimit()) == 0;
    // The pixel services take the controller too, but unlike the extensions they are attempted
    // even when it is null.
    m_layerProcs = MakeServiceOrNull<CPSLayerProcs>(m_controller.get());
    m_channelProcs = MakeServiceOrNull<CPSChannelProcs>(m_controller.get());
    if (m_set.ripSettings)
        m_ripSettings = MakeServiceOrNull<CStRipSettings>();
    if (m_set.printSchemes)
        m_printSchemes = MakeServiceOrNull<CStRipSettingsList>();
    m_preferences = OpenPluginPreferences(m_set.product, m_set.formerProduct);
    m_started = true;
}

void PluginServices::Stop()
{
    if (!m_started)
        return;
    // Cleared before the teardown, so a Stop reached again while the services go down returns at
    // once.
    m_started = false;
    m_preferences.reset();
    m_printSchemes.reset();
    m_ripSettings.reset();
    m_channelProcs.reset();
    m_layerProcs.reset();
    // The extensions are counted, so a stop is due only for a start that succeeded here. It has to
    // come before the controller is deleted, since StartExtensions was given its pointer.
    if (m_extensionsStarted)
        tvrk::extensions::StopExtensions();
    m_extensionsStarted = false;
    m_profiles.reset();
    m_colorSettings.reset();
    m_converter.reset();
    m_drawer.reset();
    m_controller.reset();
    // The current log is cleared only if it is still this object's; one installed by someone else
    // in the meantime stays in place.
    if (m_log && CurrentLogMessages() == m_log.get())
        CurrentLogMessages() = nullptr;
    if (m_log)
        m_log->Close(nullptr);
    m_log.reset();
    SavePluginProfileList();
}
