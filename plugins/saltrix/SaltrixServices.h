#pragma once
// The services every command of the trapping plug-in shares, made at "Reload" in this
// order and deleted at "Unload": the data controller, the drawer and colour converter on
// the host's suites, the colour settings, the profile list, the framework extensions
// (their memory, display, event and resource suites, the shared list of image files and
// the cache of rendered rectangles), the layer and channel pixel services, the print
// settings, the plug-in's preferences file and the document properties. A service whose
// allocation fails stays empty; the commands that need it then fail on their own.
//
// Files, all below the user's configuration folder ($XDG_CONFIG_HOME):
//   "Tavorin Software/TvrkProfiles_8.5.xml"  the colour-profile list, read at "Reload"
//       (created there when missing) and saved to the same file at "Unload";
//   "Tavorin Software/Cv Saltrix.xprf"       the preferences.

#include <memory>
#include <string>

class CNewDataController;
class CPSCMMConvertColor;
class CPSCMMDraw;
class CPSChannelProcs;
class CPSLayerProcs;
class CStPrefColorSettings;
class CStPrefFileXML;
class CStProfileList;
class CStRipSettings;

class SaltrixServices
{
public:
    SaltrixServices();
    ~SaltrixServices();
    SaltrixServices(const SaltrixServices&) = delete;
    SaltrixServices& operator=(const SaltrixServices&) = delete;

    void Start();
    // Deletes the services (the preferences first, so they are saved), then saves the
    // profile list to the file Start read.
    void Stop();

    static std::string ProfileListPath();
    bool Started() const { return m_started; }
    CNewDataController* DataController() const { return m_controller.get(); }

private:
    bool m_started = false;
    std::unique_ptr<CNewDataController> m_controller;
    std::unique_ptr<CPSCMMDraw> m_drawer;
    std::unique_ptr<CPSCMMConvertColor> m_converter;
    std::unique_ptr<CStPrefColorSettings> m_colorSettings;
    std::unique_ptr<CStProfileList> m_profiles;
    bool m_extensionsStarted = false;
    std::unique_ptr<CPSLayerProcs> m_layerProcs;
    std::unique_ptr<CPSChannelProcs> m_channelProcs;
    std::unique_ptr<CStRipSettings> m_ripSettings;
    std::unique_ptr<CStPrefFileXML> m_preferences;
};
