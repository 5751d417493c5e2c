/*
 * Owns the services the plug-in's commands share, from Start to Stop. Start reads the profile list
 * first, then builds the log, the controller and the objects that take the controller as a raw
 * pointer, and opens the preferences last. Stop takes them down with those users gone before the
 * controller, and the destructor runs it too.
 */
#include "plugins/kalidor/KalidorServices.h"

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStRipSettingsList.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"

KalidorServices::KalidorServices() = default;

KalidorServices::~KalidorServices()
{
    Stop();
}

std::string KalidorServices::ProfileListPath()
{
    return PluginProfileListPath();
}

std::unique_ptr<CStPrefFileXML> KalidorServices::OpenPreferences()
{
    std::string product;
    KalidorAutoPlugin::GetProductNameText(product);
    std::string legacy;
    KalidorAutoPlugin::GetFullProductNameText(legacy);
    return OpenPluginPreferences(product, legacy);
}

void KalidorServices::Start()
{
    LoadPluginProfileList();

    m_log = MakeServiceOrNull<CLogMessages>();
    CurrentLogMessages() = m_log.get();
    m_controller = MakeServiceOrNull<CNewDataController>();
    // The drawer keeps no ownership of the controller it is handed, so the controller has to be
    // made above and reset after it in Stop.
    m_drawer = MakeServiceOrNull<CPSCMMDraw>(HostDisplayPixelsProc(), m_controller.get(), nullptr, true);
    m_converter = MakeServiceOrNull<CPSCMMConvertColor>(sPSColorSpace);
    m_layerProcs = MakeServiceOrNull<CPSLayerProcs>(m_controller.get());
    m_channelProcs = MakeServiceOrNull<CPSChannelProcs>(m_controller.get());
    m_profiles = MakeServiceOrNull<CStProfileList>(true);
    m_printSchemes = MakeServiceOrNull<CStRipSettingsList>();
    // Emptied first so that the old preferences object is destroyed before the file is opened
    // again; assignment alone would open the new one while the old still lived.
    m_preferences.reset();
    m_preferences = OpenPreferences();
}

void KalidorServices::Stop()
{
    // Read before the resets empty these members. A second Stop, such as the destructor's after an
    // explicit one, finds them empty and does not save the profile list again.
    const bool started = m_controller || m_log || m_preferences;
    m_preferences.reset();
    m_layerProcs.reset();
    m_channelProcs.reset();
    m_converter.reset();
    m_drawer.reset();
    m_profiles.reset();
    m_printSchemes.reset();
    m_controller.reset();
    // The current log is cleared only while it is still this object's, and before the log is
    // deleted, so no dangling pointer stays behind.
    if (CurrentLogMessages() == m_log.get())
        CurrentLogMessages() = nullptr;
    if (m_log)
        m_log->Close(nullptr);
    m_log.reset();
    if (started)
        SavePluginProfileList();
}
