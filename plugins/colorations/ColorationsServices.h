#pragma once
// The process-wide objects of the colorations plug-in, made at "Reload" and deleted at
// "Unload", which every run of the command uses; each becomes the process-wide
// instance of its class where the framework has one. Made in this order:
//   the message log (the framework's current one; it has no file, so its lines go to
//   the debug output only: "Rodovarerov.log" is never written), the data controller,
//   the colour settings, the profile list, the server actions (read from
//   "TvrkLocalHostServerSetting.xml" in the maker's shared settings folder, the parent of
//   the print schemes' folder), the RIP settings, no instrument (each run makes its own), the drawer on the
//   host's display procedure (also the default drawer), the colour converter on the host's colour-space
//   suite, the framework extensions (handle, buffer, display-pixels, process-event and resources suites, the
//   shared image files and the shared image rectangles), the pictures' file reader (and the run's coloration
//   histories behind the marked coloration views' undo, releasing textures through the shared files), the
//   layer and channel pixel services, the preferences file (see below), the document properties (answering
//   nothing outside a run), and the document and system information data.
// "Unload" deletes them in the opposite order of their dependencies: the information
// data, the properties and the preferences (saved) first, the data controller last.
//
// Files, all below the user's configuration folder ($XDG_CONFIG_HOME):
//   "Tavorin Software/TvrkProfiles_8.5.xml"  the colour-profile list, read at "Reload"
//       (written there when missing) and saved to the same file at "Unload";
//   "Tavorin Software/Cv Rodovarerov.xprf"   the preferences; on the first start the
//       older "jov Rodovarerov.xprf" of the same folder is copied to it when only the
//       older one exists (it stays).
// A service whose allocation fails stays empty; the commands that need it fail then.

#include "libs/utilities/NPath.h"

#include <memory>
#include <string>

class CDataContainer;
class CLogMessages;
class CNewDataController;
class CPSCMMConvertColor;
class CPSCMMDraw;
class CPSChannelProcs;
class CPSLayerProcs;
class CPSProperties;
class CStPrefColorSettings;
class CStPrefFileXML;
class CStProfileList;
class CStRipSettings;
class CStServerActions;
class CVipsRWNOffscreenPtr;

class ColorationsServices
{
public:
    ColorationsServices();
    ~ColorationsServices();
    ColorationsServices(const ColorationsServices&) = delete;
    ColorationsServices& operator=(const ColorationsServices&) = delete;

    // The profile list, the objects and the preferences file, in their order.
    void Start();
    // Deletes them (the preferences first, so they are saved), then saves the profile
    // list to the file Start read. Nothing when not started.
    void Stop();
    bool Started() const { return m_started; }

    // The preferences file's open result (0; -999 for a file that exists but cannot be
    // read), which the run reports.
    int32_t PreferencesOpenResult() const { return m_preferencesResult; }

    CLogMessages* Log() const { return m_log.get(); }
    CNewDataController* DataController() const { return m_controller.get(); }
    CStPrefColorSettings* ColorSettings() const { return m_colorSettings.get(); }
    CStProfileList* Profiles() const { return m_profiles.get(); }
    CStServerActions* ServerActions() const { return m_serverActions.get(); }
    CStRipSettings* RipSettings() const { return m_ripSettings.get(); }
    CPSCMMDraw* Drawer() const { return m_drawer.get(); }
    CPSCMMConvertColor* Converter() const { return m_converter.get(); }
    bool ExtensionsStarted() const { return m_extensionsStarted; }
    CVipsRWNOffscreenPtr* PictureReader() const { return m_pictureReader.get(); }
    CPSLayerProcs* LayerProcs() const { return m_layerProcs.get(); }
    CPSChannelProcs* ChannelProcs() const { return m_channelProcs.get(); }
    CStPrefFileXML* Preferences() const { return m_preferences.get(); }
    CPSProperties* Properties() const { return m_properties.get(); }
    CDataContainer* DocumentData() const { return m_documentData.get(); }
    CDataContainer* SystemData() const { return m_systemData.get(); }

private:
    bool m_started = false;
    int32_t m_preferencesResult = 0;
    std::unique_ptr<CLogMessages> m_log;
    std::unique_ptr<CNewDataController> m_controller;
    std::unique_ptr<CStPrefColorSettings> m_colorSettings;
    std::unique_ptr<CStProfileList> m_profiles;
    std::unique_ptr<CStServerActions> m_serverActions;
    std::unique_ptr<CStRipSettings> m_ripSettings;
    std::unique_ptr<CPSCMMDraw> m_drawer;
    std::unique_ptr<CPSCMMConvertColor> m_converter;
    bool m_extensionsStarted = false;
    std::unique_ptr<CVipsRWNOffscreenPtr> m_pictureReader;
    std::unique_ptr<CPSLayerProcs> m_layerProcs;
    std::unique_ptr<CPSChannelProcs> m_channelProcs;
    std::unique_ptr<CStPrefFileXML> m_preferences;
    std::unique_ptr<CPSProperties> m_properties;
    std::unique_ptr<CDataContainer> m_documentData;
    std::unique_ptr<CDataContainer> m_systemData;
};
