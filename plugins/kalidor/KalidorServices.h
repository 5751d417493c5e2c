#pragma once
// The services every command of the plug-in shares, made at "Reload" in this order and
// deleted at "Unload": the message log (the framework's current one), the data
// controller, the drawer on the host's display procedure and the colour converter on
// the host's colour-space suite (each the framework's current one), the layer and
// channel pixel services, the profile lists, the print-scheme list and the plug-in's
// preferences file. A service whose allocation fails stays empty.
//
// Files, all below the user's configuration folder ($XDG_CONFIG_HOME):
//   "Tavorin Software/TvrkProfiles_8.5.xml"  the colour-profile list, read at "Reload"
//       when it exists (else the current list is written there) and saved there again at
//       "Unload", so a list changed while the plug-in is loaded is read back next time;
//   "Tavorin Software/Cv Kalidor.xprf"       the preferences; on the first start the
//       legacy "jov KalidorPro.xprf" of the same folder is copied to it when it exists.

#include "libs/utilities/NPath.h"

#include <memory>
#include <string>

class CLogMessages;
class CNewDataController;
class CPSCMMConvertColor;
class CPSCMMDraw;
class CPSChannelProcs;
class CPSLayerProcs;
class CStPrefFileXML;
class CStProfileList;
class CStRipSettingsList;

class KalidorServices
{
public:
    static constexpr const char* kProfileListFileName = "TvrkProfiles_8.5.xml";
    static constexpr const char* kPreferencesExtension = ".xprf";

    KalidorServices();
    ~KalidorServices();
    KalidorServices(const KalidorServices&) = delete;
    KalidorServices& operator=(const KalidorServices&) = delete;

    // Loads the profile list from its file, or writes the current list there when the
    // file is missing; then makes the services and opens the preferences file.
    void Start();
    // Deletes the services (the preferences file first, so it is saved), then saves the
    // profile list to the file Start reads, making its folder when missing.
    void Stop();

    // The profile list file: <config>/Tavorin Software/TvrkProfiles_8.5.xml.
    static std::string ProfileListPath();
    // Opens "Cv Kalidor.xprf" in "Tavorin Software" as the process-wide preferences,
    // copying the legacy "jov KalidorPro.xprf" to it first when only the legacy exists.
    static std::unique_ptr<CStPrefFileXML> OpenPreferences();

    CNewDataController* DataController() const { return m_controller.get(); }
    CStPrefFileXML* Preferences() const { return m_preferences.get(); }

private:
    std::unique_ptr<CLogMessages> m_log;
    std::unique_ptr<CNewDataController> m_controller;
    std::unique_ptr<CPSCMMDraw> m_drawer;
    std::unique_ptr<CPSCMMConvertColor> m_converter;
    std::unique_ptr<CPSLayerProcs> m_layerProcs;
    std::unique_ptr<CPSChannelProcs> m_channelProcs;
    std::unique_ptr<CStProfileList> m_profiles;
    std::unique_ptr<CStRipSettingsList> m_printSchemes;
    std::unique_ptr<CStPrefFileXML> m_preferences;
};
