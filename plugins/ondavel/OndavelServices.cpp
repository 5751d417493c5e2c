/*
 * Builds, checks and takes down the colour, drawing, layer, channel and preference services of a
 * run, and loads and saves the profile list file around them. A service that cannot be made is a
 * null pointer: Start carries on, and AbsentServices names the gaps afterwards. The data
 * controller is made before the services that receive its raw pointer and released after them.
 * Stop acts only after a completed Start, so the destructor can call it again without effect.
 */
#include "plugins/ondavel/OndavelServices.h"

#include "framework/cms/CPSCMMConvertColor.h"
#include "framework/cms/CPSCMMDraw.h"
#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStRipSettings.h"
#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NFile.h"
#include "platform/cmm/jovCMM.h"

#include <new>
#include <utility>

namespace {

// An empty folder gives the name alone, with no leading slash that would make the path absolute.
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// A failed allocation gives null through nothrow and a throwing constructor gives null through the
// catch, so callers test the pointer instead of handling exceptions.
template <class T, class... Args> std::unique_ptr<T> Make(Args&&... args)
{
    try {
        return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
    } catch (...) {
        return nullptr;
    }
}

DisplayPixelsProc HostDisplayProc()
{
    if (!sSPBasic)
        return nullptr;
    const void* suite = nullptr;
    if (sSPBasic->AcquireSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion, &suite) != 0 || !suite)
        return nullptr;
    const DisplayPixelsProc proc = static_cast<const PSUIHooksSuite1*>(suite)->DisplayPixels;
    sSPBasic->ReleaseSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion);
    return proc;
}

// The host's channel-ports suite, or null without a host (the shared lists then read
// no document layer, which a run without a host never asks for).
const PSChannelPortsSuite3* ChannelPortsSuite()
{
    try {
        return ShellChannelPortsSuite();
    } catch (...) {
        return nullptr;
    }
}

void MakeFolder(const std::string& folder)
{
    try {
        NFile(NPath(folder)).CreateDirectories();
    } catch (...) {
        // The save that follows then fails on its own and the list stays as it was.
    }
}

} // namespace

OndavelServices::OndavelServices() = default;

OndavelServices::~OndavelServices()
{
    Stop();
}

std::string OndavelServices::MakerFolder()
{
    NString maker;
    GetMakerNameText(maker);
    std::string name = maker.GetStdString();
    // The test matches at position 0 alone; a UTF-8 mark left in would become part of the folder
    // name.
    if (name.rfind("\xEF\xBB\xBF", 0) == 0)
        name.erase(0, 3);
    return name;
}

std::string OndavelServices::ProfileListPath()
{
    return Join(Join(NPath::GetAppDataFolder().GetStdString(), MakerFolder()), kProfileListFileName);
}

std::vector<std::string> OndavelServices::AbsentServices() const
{
    // The extension parts share one flag, so a failed StartExtensions lists seven names at once;
    // the file list and the cache must also be present after a successful start.
    const std::pair<bool, const char*> services[] = {
        {bool(m_controller), "CNewDataController"},
        {bool(m_drawer), "CPSCMMDraw"},
        {bool(m_converter), "CPSCMMConvertColor"},
        {bool(m_colorSettings), "CStPrefColorSettings"},
        {bool(m_profiles), "CStProfileList"},
        {m_extensionsStarted, "CMemCTRLHandleSuite"},
        {m_extensionsStarted, "CMemCTRLBufferSuite"},
        {m_extensionsStarted, "CStDisplayPixelsSuite"},
        {m_extensionsStarted, "CStProcessEventSuite"},
        {m_extensionsStarted, "CRsrcCTRLResourcesSuite"},
        {bool(m_layerProcs), "CPSLayerProcs"},
        {bool(m_channelProcs), "CPSChannelProcs"},
        {m_extensionsStarted && tvrk::extensions::ExtensionsFileList(), "CPIVipsFileSharedList"},
        {m_extensionsStarted && tvrk::extensions::ExtensionsRenderingCache(), "CPIImageRectSharedList"},
        {bool(m_ripSettings), "CStRipSettings"},
        {bool(m_preferences), "CStPrefFileXML"},
    };
    std::vector<std::string> absent;
    for (const auto& [running, name] : services)
        if (!running)
            absent.push_back(name);
    return absent;
}

// The setting counts as on unless the file says otherwise: no path, no file or no readable key all
// give true.
bool OndavelServices::ReadAutoRapportEnabled()
{
    NPath path;
    const NString fileName(std::string(kRapportProductName) + kPreferencesExtension);
    if (CStPrefFileXML::MakePrefFilePath(fileName, NString(MakerFolder()), path) != 0 ||
        !NFile(path).Exists())
        return true;
    bool active = true;
    {
        // The object lives for this block alone, and PrefGetBool, which is given no file object,
        // is called within that lifetime.
        CStPrefFileXML rapport(path);
        if (!PrefGetBool("Listener.Active", &active))
            active = true;
    }
    return active;
}

std::unique_ptr<CStPrefFileXML> OndavelServices::OpenPreferences()
{
    const NString folder(MakerFolder());
    const NString fileName(std::string(kProductName) + kPreferencesExtension);
    NPath path;
    // Settings kept under the former product name are carried over by a copy made only while the
    // current file is absent, so an existing file is not overwritten, and the former file stays
    // where it is.
    if (CStPrefFileXML::MakePrefFilePath(fileName, folder, path) == 0 && !NFile(path).Exists()) {
        NPath former;
        if (CStPrefFileXML::MakePrefFilePath(NString(std::string(kFormerProductName) + kPreferencesExtension),
                                             folder, former) == 0 &&
            NFile(former).Exists()) {
            try {
                NPath parent(path);
                NFile(parent.MakeParent()).CreateDirectories();
                NFile(former).CopyTo(NString(path.GetStdString()));
            } catch (...) {
                // Without the copy the preferences start empty: every key reads as absent.
            }
        }
    }
    return Make<CStPrefFileXML>(fileName, folder);
}

void OndavelServices::Start()
{
    const std::string profiles = ProfileListPath();
    // An existing list is loaded; otherwise the folder is made and the list in memory is written
    // out as the first file.
    if (NFile(NPath(profiles)).Exists())
        jovCMM_LoadProfileListFromFile(profiles.c_str());
    else {
        MakeFolder(Join(NPath::GetAppDataFolder().GetStdString(), MakerFolder()));
        jovCMM_SaveProfileListToFile(profiles.c_str());
    }
    m_controller = Make<CNewDataController>();
    m_drawer = Make<CPSCMMDraw>(HostDisplayProc(), m_controller.get(), nullptr, true);
    m_converter = Make<CPSCMMConvertColor>(sPSColorSpace);
    m_colorSettings = Make<CStPrefColorSettings>();
    m_profiles = Make<CStProfileList>(false);
    // The extensions' suite wrappers, shared file list and rendering cache are one
    // counted set per module; without a data controller they cannot start.
    m_extensionsStarted =
        m_controller && tvrk::extensions::StartExtensions(ChannelPortsSuite(), m_controller.get(),
                                                          GetHostDocumentSizeLimit()) == 0;
    m_layerProcs = Make<CPSLayerProcs>(m_controller.get());
    m_channelProcs = Make<CPSChannelProcs>(m_controller.get());
    m_ripSettings = Make<CStRipSettings>();
    // The old object goes before the file is looked for and opened; assignment alone would destroy
    // it only after the new one had been built.
    m_preferences.reset();
    m_preferences = OpenPreferences();
    m_started = true;
}

void OndavelServices::Stop()
{
    if (!m_started)
        return;
    m_started = false;
    m_layerProcs.reset();
    m_channelProcs.reset();
    m_converter.reset();
    m_drawer.reset();
    m_ripSettings.reset();
    m_preferences.reset();
    m_colorSettings.reset();
    m_profiles.reset();
    // The extensions are a counted set, so only a start that succeeded is matched by a stop; they
    // were given the controller too and must end before it goes.
    if (m_extensionsStarted)
        tvrk::extensions::StopExtensions();
    m_extensionsStarted = false;
    m_controller.reset();
    // Saving at each completed stop leaves the list for the next Start to load; the folder is made
    // again in case it has gone.
    const std::string profiles = ProfileListPath();
    MakeFolder(NPath(profiles).MakeParent().GetStdString());
    jovCMM_SaveProfileListToFile(profiles.c_str());
}
