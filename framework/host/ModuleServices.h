#pragma once
// The services an automation plug-in's commands share, made at "Reload" in this order and
// deleted at "Unload" in reverse: the message log (the framework's current one), the
// data controller, the drawer on the host's display procedure and the colour converter on
// the host's colour-space suite (each the framework's current one), the layer and channel
// pixel services and the plug-in's preferences file. A service whose allocation fails
// stays empty; the commands that need it then fail on their own.
//
// Files, below the user's configuration folder ($XDG_CONFIG_HOME):
//   "Tavorin Software/TvrkProfiles_8.5.xml"  the colour-profile list, read at Start
//       (written there when missing) and saved to the same file at Stop, so a list
//       changed while the plug-in is loaded is read back next time;
//   "Tavorin Software/<product>.xprf"        the preferences.

#include "platform/psapi/PSRecords.h"

#include <memory>
#include <string>

class CLogMessages;
class CNewDataController;
class CPSCMMConvertColor;
class CPSCMMDraw;
class CPSChannelProcs;
class CPSLayerProcs;
class CStPrefFileXML;

class ModuleServices
{
public:
    static constexpr const char* kProfileListFileName = "TvrkProfiles_8.5.xml";
    static constexpr const char* kPreferencesExtension = ".xprf";

    // product: the display name the preferences file is named after ("Cv Inkovar").
    explicit ModuleServices(std::string product);
    ~ModuleServices();
    ModuleServices(const ModuleServices&) = delete;
    ModuleServices& operator=(const ModuleServices&) = delete;

    void Start();
    void Stop();
    bool Started() const { return m_started; }
    CNewDataController* DataController() const { return m_controller.get(); }
    CStPrefFileXML* Preferences() const { return m_preferences.get(); }

    // The maker's folder name without its byte-order mark ("Tavorin Software").
    static std::string MakerFolderName();
    // <config>/Tavorin Software/TvrkProfiles_8.5.xml.
    static std::string ProfileListPath();
    // The host's display procedure from its UI hooks suite, or null without a host.
    static DisplayPixelsProc HostDisplayProc();

private:
    std::string m_product;
    bool m_started = false;
    std::unique_ptr<CLogMessages> m_log;
    std::unique_ptr<CNewDataController> m_controller;
    std::unique_ptr<CPSCMMDraw> m_drawer;
    std::unique_ptr<CPSCMMConvertColor> m_converter;
    std::unique_ptr<CPSLayerProcs> m_layerProcs;
    std::unique_ptr<CPSChannelProcs> m_channelProcs;
    std::unique_ptr<CStPrefFileXML> m_preferences;
};
