/*
 * Start builds the services a plug-in's commands share and Stop takes them down, with m_started
 * turning a repeated call of either into a no-op. The data controller comes before the drawer and
 * the two pixel services because they receive its raw pointer, so Stop has to reset those three
 * before it. The destructor calls Stop, so a started object still saves its profile list when it
 * is simply destroyed.
 */
#include "framework/host/ModuleServices.h"

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/CNewDataController.h"

ModuleServices::ModuleServices(std::string product) : m_product(std::move(product)) {}

ModuleServices::~ModuleServices()
{
    Stop();
}

std::string ModuleServices::MakerFolderName()
{
    return ::MakerFolderName();
}

std::string ModuleServices::ProfileListPath()
{
    return PluginProfileListPath();
}

DisplayPixelsProc ModuleServices::HostDisplayProc()
{
    return HostDisplayPixelsProc();
}

void ModuleServices::Start()
{
    if (m_started)
        return;
    LoadPluginProfileList();
    m_log = MakeServiceOrNull<CLogMessages>();
    // This is a borrowed pointer: m_log keeps ownership, and Stop has to clear it before the log
    // is deleted.
    CurrentLogMessages() = m_log.get();
    m_controller = MakeServiceOrNull<CNewDataController>();
    m_drawer = MakeServiceOrNull<CPSCMMDraw>(HostDisplayProc(), m_controller.get(), nullptr, true);
    m_converter = MakeServiceOrNull<CPSCMMConvertColor>(sPSColorSpace);
    m_layerProcs = MakeServiceOrNull<CPSLayerProcs>(m_controller.get());
    m_channelProcs = MakeServiceOrNull<CPSChannelProcs>(m_controller.get());
    m_preferences = OpenPluginPreferences(m_product, std::string());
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
    // The current log is cleared only while it is still this object's, so a log installed by
    // someone else in the meantime stays current.
    if (CurrentLogMessages() == m_log.get())
        CurrentLogMessages() = nullptr;
    if (m_log)
        m_log->Close(nullptr);
    m_log.reset();
    SavePluginProfileList();
}
