#pragma once
// The services every command of the 3D preview shares, made at "Reload" in the order
// the command relies on and deleted at "Unload" in reverse: the debug log, the data
// controller, the colour-managed drawer and converter, the colour settings, the profile
// list, the layer and channel pixel services and the preferences file
// "Tavorin Software/Cv Drapescope.xprf". The colour-profile list
// "Tavorin Software/TvrkProfiles_8.5.xml" is loaded at "Reload" (written there when
// missing) and saved to the same file at "Unload".

#include <memory>
#include <string>

class CLogMessages;
class CNewDataController;
class CPSCMMConvertColor;
class CPSCMMDraw;
class CPSChannelProcs;
class CPSLayerProcs;
class CStPrefColorSettings;
class CStPrefFileXML;
class CStProfileList;

class DrapescopeServices
{
public:
    static constexpr const char* kProfileListFileName = "TvrkProfiles_8.5.xml";
    static constexpr const char* kPreferencesExtension = ".xprf";

    DrapescopeServices();
    ~DrapescopeServices();
    DrapescopeServices(const DrapescopeServices&) = delete;
    DrapescopeServices& operator=(const DrapescopeServices&) = delete;

    void Start();
    void Stop();
    bool Started() const { return m_started; }
    CNewDataController* DataController() const { return m_controller.get(); }
    // The plug-in's own preferences file, open while the services run.
    CStPrefFileXML* Preferences() const { return m_preferences.get(); }
    static std::string ProfileListPath();

private:
    bool m_started = false;
    bool m_extensionsStarted = false;
    std::unique_ptr<CLogMessages> m_log;
    std::unique_ptr<CNewDataController> m_controller;
    std::unique_ptr<CPSCMMDraw> m_drawer;
    std::unique_ptr<CPSCMMConvertColor> m_converter;
    std::unique_ptr<CStPrefColorSettings> m_colorSettings;
    std::unique_ptr<CStProfileList> m_profiles;
    std::unique_ptr<CPSLayerProcs> m_layerProcs;
    std::unique_ptr<CPSChannelProcs> m_channelProcs;
    std::unique_ptr<CStPrefFileXML> m_preferences;
};
