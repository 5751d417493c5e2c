#pragma once
// The services every command of the repeat plug-in shares, made at "Reload" in this
// order and deleted at "Unload" in reverse: the data controller, the drawer and colour
// converter on the host's suites, the colour settings, the profile list, the framework
// extensions (their memory, display, event and resource suites, the shared list of image
// files and the cache of rendered rectangles, all started by StartExtensions), the layer
// and channel pixel services, the print settings and the plug-in's preferences file. A
// service whose allocation fails stays empty and "Reload" goes on (AbsentServices names
// it); the commands that need it then fail on their own.
//
// Files, all below the user's configuration folder ($XDG_CONFIG_HOME):
//   "Tavorin Software/TvrkProfiles_8.5.xml"  the colour-profile list, read at "Reload"
//       (created there when missing) and saved to the same file at "Unload";
//   "Tavorin Software/Cv Ondavel.xprf"       the preferences; on the first start the
//       former "jov OndavelPro.xprf" of the same folder is copied to it (and kept);
//   "Tavorin Software/Cv Tesmaro.xprf"       the rapport plug-in's preferences, only read:
//       "Listener.Active" (true when the file or the key is missing).

#include <memory>
#include <string>
#include <vector>

class CNewDataController;
class CPSCMMConvertColor;
class CPSCMMDraw;
class CPSChannelProcs;
class CPSLayerProcs;
class CStPrefFileXML;
class CStPrefColorSettings;
class CStProfileList;
class CStRipSettings;

class OndavelServices
{
public:
    static constexpr const char* kProductName = "Cv Ondavel";
    static constexpr const char* kFormerProductName = "jov OndavelPro";
    static constexpr const char* kRapportProductName = "Cv Tesmaro";
    static constexpr const char* kProfileListFileName = "TvrkProfiles_8.5.xml";
    static constexpr const char* kPreferencesExtension = ".xprf";

    OndavelServices();
    ~OndavelServices();
    OndavelServices(const OndavelServices&) = delete;
    OndavelServices& operator=(const OndavelServices&) = delete;

    void Start();
    // Deletes the services (the preferences first, so they are saved), then saves the
    // profile list to the file Start read.
    void Stop();

    // "Listener.Active" of the rapport plug-in's preferences; true when missing.
    static bool ReadAutoRapportEnabled();
    static std::string MakerFolder();
    static std::string ProfileListPath();
    // Opens "Cv Ondavel.xprf" as the process-wide preferences, copying the former file
    // to it first when only that one exists.
    static std::unique_ptr<CStPrefFileXML> OpenPreferences();
    // The services of the list that are not running (none while started and complete).
    std::vector<std::string> AbsentServices() const;

    bool Started() const { return m_started; }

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
