#include "framework/host/ModuleServices.h"

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "platform/cmm/jovCMM.h"

#include <filesystem>
#include <new>

namespace {

// A service that cannot be made stays empty rather than ending the start-up.
template <class T, class... Args> std::unique_ptr<T> Allocate(Args&&... args)
{
    try {
        return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
    } catch (...) {
        return nullptr;
    }
}

void SaveProfileList(const std::string& path)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    jovCMM_SaveProfileListToFile(path.c_str());
}

} // namespace

ModuleServices::ModuleServices(std::string product) : m_product(std::move(product)) {}

ModuleServices::~ModuleServices()
{
    Stop();
}

std::string ModuleServices::MakerFolderName()
{
    NString maker;
    GetMakerNameText(maker);
    std::string text = maker.GetStdString();
    if (text.rfind("\xEF\xBB\xBF", 0) == 0)
        text.erase(0, 3);
    return text;
}

std::string ModuleServices::ProfileListPath()
{
    return (std::filesystem::path(NPath::GetAppDataFolder().GetStdString()) / MakerFolderName() /
            kProfileListFileName)
        .string();
}

DisplayPixelsProc ModuleServices::HostDisplayProc()
{
    const void* suite = nullptr;
    if (!sSPBasic || sSPBasic->AcquireSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion, &suite) != 0 || !suite)
        return nullptr;
    // The host's procedure stays valid while the host runs; the suite is not kept.
    const DisplayPixelsProc proc = static_cast<const PSUIHooksSuite1*>(suite)->DisplayPixels;
    sSPBasic->ReleaseSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion);
    return proc;
}

void ModuleServices::Start()
{
    if (m_started)
        return;
    const std::string profiles = ProfileListPath();
    if (NFile(NPath(profiles)).Exists())
        jovCMM_LoadProfileListFromFile(profiles.c_str());
    else
        SaveProfileList(profiles);
    m_log = Allocate<CLogMessages>();
    CurrentLogMessages() = m_log.get();
    m_controller = Allocate<CNewDataController>();
    m_drawer = Allocate<CPSCMMDraw>(HostDisplayProc(), m_controller.get(), nullptr, true);
    m_converter = Allocate<CPSCMMConvertColor>(sPSColorSpace);
    m_layerProcs = Allocate<CPSLayerProcs>(m_controller.get());
    m_channelProcs = Allocate<CPSChannelProcs>(m_controller.get());
    m_preferences =
        Allocate<CStPrefFileXML>(NString(m_product + kPreferencesExtension), NString(MakerFolderName()));
    m_started = true;
}

void ModuleServices::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    // The preferences first, so they are saved while everything else still stands.
    m_preferences.reset();
    m_channelProcs.reset();
    m_layerProcs.reset();
    m_converter.reset();
    m_drawer.reset();
    m_controller.reset();
    if (CurrentLogMessages() == m_log.get())
        CurrentLogMessages() = nullptr;
    if (m_log)
        m_log->Close(nullptr);
    m_log.reset();
    SaveProfileList(ProfileListPath());
}
