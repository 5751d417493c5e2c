/*
 * Builds the objects the trapping commands share when the plug-in loads and takes them down again
 * at unload. Start first loads the colour-profile list, or writes one if the file is missing, then
 * makes the controller whose raw pointer the drawer, the pixel services and the extensions
 * receive. Stop deletes those users before the controller and finally saves the profile list. Both
 * find the list through ProfileListPath, so they work on the same file.
 */
#include "plugins/saltrix/SaltrixServices.h"

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStRipSettings.h"
#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NFile.h"
#include "platform/cmm/jovCMM.h"

#include <filesystem>
#include <new>

namespace {

constexpr const char* kProfileListFileName = "TvrkProfiles_8.5.xml";
constexpr const char* kPreferencesFileName = "Cv Saltrix.xprf";

std::string Plain(std::string text)
{
    // Searching backwards from position 0 can match only at the start, so this tests for a leading
    // UTF-8 byte order mark. Left in, the mark would become part of the folder name and lead to a
    // different folder.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

std::string MakerFolderName()
{
    NString maker;
    GetMakerNameText(maker);
    return Plain(maker.GetStdString());
}

// A service that cannot be made stays empty.
template <class T, class... Args> std::unique_ptr<T> Allocate(Args&&... args)
{
    // The nothrow form covers only the memory for T itself; whatever T's constructor throws needs
    // the catch.
    try {
        return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
    } catch (...) {
        return nullptr;
    }
}

DisplayPixelsProc DisplayProcOfHost()
{
    const void* suite = nullptr;
    if (!sSPBasic || sSPBasic->AcquireSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion, &suite) != 0 || !suite)
        return nullptr;
    // The procedure is copied out while the suite is still held, because the suite pointer must
    // not be read after the release.
    const DisplayPixelsProc proc = static_cast<const PSUIHooksSuite1*>(suite)->DisplayPixels;
    sSPBasic->ReleaseSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion);
    return proc;
}

// Turns a throw into null so that Start can go on to the remaining services.
const PSChannelPortsSuite3* PortsOrNone()
{
    try {
        return ShellChannelPortsSuite();
    } catch (...) {
        return nullptr;
    }
}

void SaveProfileList(const std::string& path)
{
    // With an error code the call reports failure instead of throwing; the save is then tried
    // regardless.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    jovCMM_SaveProfileListToFile(path.c_str());
}

} // namespace

SaltrixServices::SaltrixServices() = default;

SaltrixServices::~SaltrixServices()
{
    Stop();
}

std::string SaltrixServices::ProfileListPath()
{
    return (std::filesystem::path(NPath::GetAppDataFolder().GetStdString()) / MakerFolderName() /
            kProfileListFileName)
        .string();
}

void SaltrixServices::Start()
{
    const std::string profiles = ProfileListPath();
    if (NFile(NPath(profiles)).Exists())
        jovCMM_LoadProfileListFromFile(profiles.c_str());
    else
        SaveProfileList(profiles);
    m_controller = Allocate<CNewDataController>();
    m_drawer = Allocate<CPSCMMDraw>(DisplayProcOfHost(), m_controller.get(), nullptr, true);
    m_converter = Allocate<CPSCMMConvertColor>(sPSColorSpace);
    m_colorSettings = Allocate<CStPrefColorSettings>();
    m_profiles = Allocate<CStProfileList>(true);
    // The test of the controller comes first, so the extensions start only when there is one. The
    // flag records a result of 0 and decides whether Stop has extensions to stop.
    m_extensionsStarted = m_controller && tvrk::extensions::StartExtensions(PortsOrNone(), m_controller.get(),
                                                                            GetHostDocumentSizeLimit()) == 0;
    m_layerProcs = Allocate<CPSLayerProcs>(m_controller.get());
    m_channelProcs = Allocate<CPSChannelProcs>(m_controller.get());
    m_ripSettings = Allocate<CStRipSettings>();
    m_preferences = Allocate<CStPrefFileXML>(NString(kPreferencesFileName), NString(MakerFolderName()));
    m_started = true;
}

void SaltrixServices::Stop()
{
    if (!m_started)
        return;
    // Cleared before the deletions, so the destructor's call after an explicit Stop returns at
    // once.
    m_started = false;
    m_preferences.reset();
    m_ripSettings.reset();
    m_layerProcs.reset();
    m_channelProcs.reset();
    m_converter.reset();
    m_drawer.reset();
    m_colorSettings.reset();
    m_profiles.reset();
    if (m_extensionsStarted)
        tvrk::extensions::StopExtensions();
    m_extensionsStarted = false;
    m_controller.reset();
    // Where "Reload" read it, so a list changed while loaded is read back next time.
    SaveProfileList(ProfileListPath());
}
