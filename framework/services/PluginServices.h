#pragma once
// The services every command of an automation plug-in shares, made at "Reload" and
// deleted at "Unload". Which of them a plug-in runs is its PluginServiceSet; those it
// runs are made in this order and deleted in reverse (the preferences first, so they are
// saved): the message log (installed as the framework's current one), the data
// controller, the drawer on the host's display procedure and the colour converter on the
// host's colour-space suite, the colour settings, the profile list service, the framework
// extensions (their memory, display, event and resource suites, the shared list of image
// files and the cache of rendered rectangles), the layer and channel pixel services, the
// print settings, the print-scheme list and the plug-in's preferences file. A service
// whose allocation fails stays empty and "Reload" goes on (AbsentServices names it); the
// commands that need it then fail on their own.
//
// The files are framework/host's PluginStartup: the colour-profile list
// "Tavorin Software/TvrkProfiles_8.5.xml", loaded (made when missing) at "Reload" and
// saved to the same file at "Unload", and the preferences "<product>.xprf" of the same
// folder, copied once from the former product's file.

#include <memory>
#include <string>
#include <utility>
#include <vector>

class CLogMessages;
class CNewDataController;
class CPSCMMConvertColor;
class CPSCMMDraw;
class CPSChannelProcs;
class CPSLayerProcs;
class CStPrefColorSettings;
class CStPrefFileXML;
class CStProfileList;
class CStRipSettings;
class CStRipSettingsList;

struct PluginServiceSet
{
    std::string product{};       // the preferences file is "<product>.xprf"
    std::string formerProduct{}; // its former name, copied once; empty: none
    bool messageLog = false;
    bool colorSettings = true;
    bool profileList = true;   // the profile list service
    bool scanProfiles = false; // the profile list scans the profile folders when made
    bool extensions = true;
    bool ripSettings = true;
    bool printSchemes = false;
};

// The set of a plug-in that needs the message log, the data controller, the drawer, the
// colour converter, the pixel services and its preferences "<product>.xprf", and nothing
// more.
inline PluginServiceSet LeanServiceSet(std::string product)
{
    return {.product = std::move(product),
            .messageLog = true,
            .colorSettings = false,
            .profileList = false,
            .extensions = false,
            .ripSettings = false};
}

class PluginServices
{
public:
    explicit PluginServices(PluginServiceSet set);
    ~PluginServices();
    PluginServices(const PluginServices&) = delete;
    PluginServices& operator=(const PluginServices&) = delete;

    // Loads the profile list from its file, or writes the current list there when the
    // file is missing; then makes the services and opens the preferences file. A second
    // start without a stop does nothing.
    void Start();
    // Deletes the services, then saves the profile list to the file Start read, making
    // its folder when missing. Does nothing when not started.
    void Stop();
    bool Started() const { return m_started; }

    CNewDataController* DataController() const { return m_controller.get(); }
    CStPrefFileXML* Preferences() const { return m_preferences.get(); }
    // The services of the set that are not running (none while started and complete).
    std::vector<std::string> AbsentServices() const;

    // A Y/N key of another plug-in's preferences ("<product>.xprf"), fallback when the file
    // or the key is missing; a missing file is not made. Opens that file as the
    // process-wide preferences for the read: call it while no file of one's own is open.
    static bool ReadOtherPreferenceBool(const std::string& product, const char* key, bool fallback);

private:
    PluginServiceSet m_set;
    bool m_started = false;
    std::unique_ptr<CLogMessages> m_log;
    std::unique_ptr<CNewDataController> m_controller;
    std::unique_ptr<CPSCMMDraw> m_drawer;
    std::unique_ptr<CPSCMMConvertColor> m_converter;
    std::unique_ptr<CStPrefColorSettings> m_colorSettings;
    std::unique_ptr<CStProfileList> m_profiles;
    bool m_extensionsStarted = false;
    std::unique_ptr<CPSLayerProcs> m_layerProcs;
    std::unique_ptr<CPSChannelProcs> m_channelProcs;
    std::unique_ptr<CStRipSettings> m_ripSettings;
    std::unique_ptr<CStRipSettingsList> m_printSchemes;
    std::unique_ptr<CStPrefFileXML> m_preferences;
};
