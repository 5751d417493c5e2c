/*
 * Builds and tears down the shared objects the colorations commands run on, and lends several of
 * them to framework globals and module settings as plain pointers. The class's smart pointers own
 * the objects, so Stop also has to withdraw what Start registered. The data controller is passed
 * to many later objects, which is why it is made near the beginning and released near the end. A
 * started flag pairs the two calls: a repeated Start or Stop returns at once, and the destructor
 * relies on this when Stop has already run.
 */
#include "plugins/colorations/ColorationsServices.h"

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStRipSettings.h"
#include "framework/cms/CStRipSettingsList.h"
#include "framework/cms/CStSpectrometer.h"
#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/PluginStartup.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/ColorationsLibraryPages.h"
#include "plugins/colorations/ColorationsNames.h"
#include "plugins/colorations/core/CVipsRWNOffscreenPtr.h"
#include "plugins/colorations/core/ColorationUndo.h"
#include "plugins/colorations/core/ColorationsMerge.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/web/CServerActions.h"
#include "plugins/colorations/web/CStServerActions.h"
#include "plugins/colorations/web/WebService.h"

namespace {

// Turns the exception for an absent suite into a null pointer, so the lookup can't cut Start
// short.
const PSChannelPortsSuite3* PortsOrNone()
{
    try {
        return ShellChannelPortsSuite();
    } catch (...) { // a host without the suite answers none; the commands that need it say so
        return nullptr;
    }
}

// The maker's shared settings folder, which holds the print schemes' folder and the
// server settings beside the host settings.
NPath ServerSettingsFolder()
{
    NString maker;
    GetMakerNameText(maker);
    // The schemes folder is asked for only to climb one level: a result of base/schemes gives
    // base. An empty result gives an empty path.
    const NString schemes = MakeSettingsFolderPath(maker, NString(kRipSettingsFolderName), 0);
    return schemes.IsEmpty() ? NPath() : NPath(NPath(schemes).GetParent());
}

} // namespace

ColorationsServices::ColorationsServices() = default;

ColorationsServices::~ColorationsServices()
{
    Stop();
}

void ColorationsServices::Start()
{
    if (m_started)
        return;
    // Set before anything is made, so if a later step throws, Stop still cleans up whatever exists
    // by then.
    m_started = true;
    LoadPluginProfileList();

    m_log = MakeServiceOrNull<CLogMessages>();
    CurrentLogMessages() = m_log.get();
    m_controller = MakeServiceOrNull<CNewDataController>();
    InstallLibraryPrintoutServices(m_controller.get());
    m_colorSettings = MakeServiceOrNull<CStPrefColorSettings>();
    m_profiles = MakeServiceOrNull<CStProfileList>(true);
    m_serverActions = MakeServiceOrNull<CStServerActions>();
    LoadServerActions(ServerSettingsFolder());
    SetWebServiceTextSource([](int32_t number) { return ColorationsText(number); });
    SetMergeTextSource([](int32_t number) { return ColorationsText(number); });
    m_ripSettings = MakeServiceOrNull<CStRipSettings>();
    // Each run makes its own instrument.
    CStSpectrometer::SetCurrent(nullptr);
    m_drawer = MakeServiceOrNull<CPSCMMDraw>(HostDisplayPixelsProc(), m_controller.get(), nullptr, true);
    m_converter = MakeServiceOrNull<CPSCMMConvertColor>(sPSColorSpace);
    // The controller test comes first, so without a controller the extensions are not started at
    // all. Only a result of 0 counts as started, and Stop reads this flag to decide whether there
    // is anything to shut down.
    m_extensionsStarted = m_controller && tvrk::extensions::StartExtensions(PortsOrNone(), m_controller.get(),
                                                                            GetHostDocumentSizeLimit()) == 0;
    m_pictureReader = MakeServiceOrNull<CVipsRWNOffscreenPtr>();
    // The marked coloration views record their edits in the run's histories.
    InstallColorationsUndo(tvrk::extensions::ExtensionsFileList());
    m_layerProcs = MakeServiceOrNull<CPSLayerProcs>(m_controller.get());
    m_channelProcs = MakeServiceOrNull<CPSChannelProcs>(m_controller.get());

    NString product;
    ProductNameText(product);
    NString legacy;
    LegacyProductNameText(legacy);
    m_preferences = OpenPluginPreferences(product.GetStdString(), legacy.GetStdString());
    // With no preferences object the result is -36; otherwise the file status stands, except that
    // -43 becomes 0 below. A status of -999 therefore reaches the run unchanged.
    m_preferencesResult = m_preferences ? PrefGetFileStatus() : -36;
    // A new file is no failure: the preferences start empty.
    if (m_preferencesResult == -43)
        m_preferencesResult = 0;

    m_properties = MakeServiceOrNull<CPSProperties>();
    if (m_properties)
        SetCurrentPSProperties(m_properties.get());
    m_documentData = MakeServiceOrNull<CDataContainer>(m_controller.get(), "");
    m_systemData = MakeServiceOrNull<CDataContainer>(m_controller.get(), "");
    // The module only borrows the two containers; Stop withdraws both pointers before it deletes
    // them.
    ColorationsProcessSettings::Module().SetPrimaryDataContainer(m_documentData.get());
    ColorationsProcessSettings::Module().SetSecondaryDataContainer(m_systemData.get());
}

void ColorationsServices::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    ColorationsProcessSettings::Module().SetPrimaryDataContainer(nullptr);
    ColorationsProcessSettings::Module().SetSecondaryDataContainer(nullptr);
    m_documentData.reset();
    m_systemData.reset();
    m_properties.reset();
    m_preferences.reset();
    // Both were given the controller's raw pointer in Start, as the drawer was, so they go while
    // the controller still exists.
    m_layerProcs.reset();
    m_channelProcs.reset();
    m_converter.reset();
    m_colorSettings.reset();
    m_profiles.reset();
    SetWebServiceTextSource(nullptr);
    SetMergeTextSource(nullptr);
    m_serverActions.reset();
    m_ripSettings.reset();
    m_drawer.reset();
    // No smart pointer here holds the instrument, so the current one is deleted through the
    // global. Deleting null does nothing, and the reset afterwards keeps a second Stop from
    // deleting the same instrument again.
    delete CStSpectrometer::GetCurrent();
    CStSpectrometer::SetCurrent(nullptr);
    // The undo was installed with the extensions' shared file list, so it is removed before the
    // extensions stop.
    RemoveColorationsUndo();
    if (m_extensionsStarted)
        tvrk::extensions::StopExtensions();
    m_extensionsStarted = false;
    m_pictureReader.reset();
    ColorLibraryPagSetupDialog::SetServices({});
    m_controller.reset();
    // Another log may have become current since Start; only this object's own log is withdrawn.
    if (CurrentLogMessages() == m_log.get())
        CurrentLogMessages() = nullptr;
    if (m_log)
        m_log->Close(nullptr);
    m_log.reset();
    // Where Start read it: the list changed while loaded is read back by the next start.
    SavePluginProfileList();
}
