#include "plugins/kalidor/KalidorServices.h"

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStRipSettingsList.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NFile.h"
#include "platform/cmm/jovCMM.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"

#include <new>

namespace {

// The text of an identity string without its byte-order mark.
std::string Plain(std::string text)
{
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
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// A failing allocation leaves the service empty rather than ending the start-up.
template <class T, class... Args> std::unique_ptr<T> Make(Args&&... args)
{
    try {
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

} // namespace

KalidorServices::KalidorServices() = default;

KalidorServices::~KalidorServices()
{
    Stop();
}

std::string KalidorServices::ProfileListPath()
{
    return Join(Join(NPath::GetAppDataFolder().GetStdString(), MakerName()), kProfileListFileName);
}

std::unique_ptr<CStPrefFileXML> KalidorServices::OpenPreferences()
{
    std::string product;
    KalidorAutoPlugin::GetProductNameText(product);
    std::string legacy;
    KalidorAutoPlugin::GetFullProductNameText(legacy);
    const NString folder(MakerName());
    const NString fileName(Plain(product) + kPreferencesExtension);
    NPath path;
    if (CStPrefFileXML::MakePrefFilePath(fileName, folder, path) == 0 && !NFile(path).Exists()) {
        NPath legacyPath;
        if (CStPrefFileXML::MakePrefFilePath(NString(Plain(legacy) + kPreferencesExtension), folder,
                                             legacyPath) == 0 &&
            NFile(legacyPath).Exists()) {
            try {
                NPath parent(path);
                NFile(parent.MakeParent()).CreateDirectories();
                NFile(legacyPath).CopyTo(NString(path.GetStdString()));
            } catch (...) {
                // Without the copy the preferences start empty: every key reads as absent.
            }
        }
    }
    return Make<CStPrefFileXML>(fileName, folder);
}

void KalidorServices::Start()
{
    const std::string profiles = ProfileListPath();
    if (NFile(NPath(profiles)).Exists())
        jovCMM_LoadProfileListFromFile(profiles.c_str());
    else {
        try {
            NFile(NPath(Join(NPath::GetAppDataFolder().GetStdString(), MakerName()))).CreateDirectories();
        } catch (...) {
        }
        jovCMM_SaveProfileListToFile(profiles.c_str());
    }

    m_log = Make<CLogMessages>();
    CurrentLogMessages() = m_log.get();
    m_controller = Make<CNewDataController>();
    m_drawer = Make<CPSCMMDraw>(HostDisplayProc(), m_controller.get(), nullptr, true);
    m_converter = Make<CPSCMMConvertColor>(sPSColorSpace);
    m_layerProcs = Make<CPSLayerProcs>(m_controller.get());
    m_channelProcs = Make<CPSChannelProcs>(m_controller.get());
    m_profiles = Make<CStProfileList>(true);
    m_printSchemes = Make<CStRipSettingsList>();
    m_preferences.reset();
    m_preferences = OpenPreferences();
}

void KalidorServices::Stop()
{
    const bool started = m_controller || m_log || m_preferences;
    m_preferences.reset();
    m_layerProcs.reset();
    m_channelProcs.reset();
    m_converter.reset();
    m_drawer.reset();
    m_profiles.reset();
    m_printSchemes.reset();
    m_controller.reset();
    if (CurrentLogMessages() == m_log.get())
        CurrentLogMessages() = nullptr;
    if (m_log)
        m_log->Close(nullptr);
    m_log.reset();
    if (!started)
        return;
    const std::string profiles = ProfileListPath();
    try {
        NFile(NPath(profiles).MakeParent()).CreateDirectories();
    } catch (...) {
    }
    jovCMM_SaveProfileListToFile(profiles.c_str());
}
