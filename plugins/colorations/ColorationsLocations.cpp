// The storage locations of a run: deciding the folders, loading the local and remote
// colorations, and the shared colour libraries of the web service.
#include "plugins/colorations/ColorationsPlugin.h"

#include "framework/cms/CStRipSettings.h"
#include "framework/cms/CStRipSettingsList.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/PaneText.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "plugins/colorations/ColorationsNames.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/core/NColorationsLoadFromFolder.h"
#include "plugins/colorations/core/SharedLibrarySync.h"
#include "plugins/colorations/dialogs/ColorationsListAlert.h"
#include "plugins/colorations/web/WebService.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr int32_t kServerUnreachableText = 16922;

// Keeps the trailing slash, so /a/b/c gives /a/b/ and a file name can be appended directly. A path
// without a slash gives an empty string.
std::string FolderOfPlugin()
{
    const std::string& path = ColorationsPlugin::PluginPath();
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Replaces the address only on success. After a failure it still holds the original text, which
// LoadStorageFolders then passes on with the error.
int32_t Expand(std::string& address)
{
    NString text(address, NString::kEncodingUTF8);
    const int32_t status = ExpandUrlFields(text, nullptr);
    if (status == 0)
        address = text.GetUtf8();
    return status;
}

} // namespace

// Settles the run's folders and flags from the document title, the plug-in's folder and the custom
// locations, then creates the settings object from them. The loading methods below read the result
// in m_run.locations, so this comes before them.
void ColorationsPlugin::DecideLocations(const CustomLocationLookup& lookup)
{
    // The log switch is asked again for each line, so a change takes effect at once.
    const ColorationsLogLine log = [](const std::string& line) {
        if (IsLogColoFiles())
            LogLine(NString(line, NString::kEncodingUTF8));
    };
    m_run.locations = DecideColorationLocations(m_run.documentTitle, FolderOfPlugin(), lookup, log);
    m_run.locationFlags = m_run.locations.flags;
    for (const LocationMessage& message : m_run.locations.messages)
        ShowColorationsMessage(ColorationsText(message.text, PluginRef()) + message.suffix);
    // The forced defaults, when the studio put them there, rule every coloration of the
    // run; else the user's own defaults are where new colorations start.
    const ColorationFolders& f = m_run.locations.folders;
    std::error_code error;
    // With the error_code argument a path that cannot be examined gives false instead of an
    // exception, and the user's own defaults are used.
    const bool forced = !f.forcedDefaultsFile.empty() && fs::is_regular_file(f.forcedDefaultsFile, error);
    m_run.settings = std::make_unique<NColorationSettingsFolder>(
        NPath(NString(f.settingsFolder, NString::kEncodingUTF8)),
        NPath(NString(forced ? f.forcedDefaultsFile : f.defaultSettingsFile, NString::kEncodingUTF8)),
        &m_run.current);
}

void ColorationsPlugin::ReadHostSettings()
{
    // The folders are built afresh here instead of being read from m_run.locations, so this method
    // does not need DecideLocations to have run.
    const std::string folder =
        BuildColorationFolders(m_run.documentTitle, FolderOfPlugin()).ripSettingsFolder;
    // An unreadable host settings file costs the run its custom locations, nothing more.
    if (folder.empty())
        return;
    LoadLocalHostSettings(NString(folder, NString::kEncodingUTF8), true);
    // The same file's schemes are the RIP settings the card and sheet dialogs offer; the
    // folder's print schemes are the ink settings colorations name.
    if (CStRipSettings::GetInstanceCount() > 0) {
        CStRipSettings::LoadLocalHostSchemes(NString(folder, NString::kEncodingUTF8));
        CStRipSettings::SetSchemeFolder(NString(folder, NString::kEncodingUTF8));
    }
}

std::optional<CustomLocation> HostSettingsLocation(const std::string& name)
{
    return FindCustomLocation(GetHostSetting(0), name);
}

// Compares the path chosen in DecideLocations and does not look at the disk again. The answer
// therefore stays the same for the run even if the forced file appears or disappears later.
bool HasForcedSettings(const ColorationsRunState& run)
{
    const std::string& forced = run.locations.folders.forcedDefaultsFile;
    return run.settings && !forced.empty() && run.settings->GetDefaultPath().GetStdString() == forced;
}

// Loads the local folder first, then the remote colorations from either a folder or the web
// service. FetchServerInfo can switch remoteIsWeb off, so it has to come before this for its
// fallback to count.
void ColorationsPlugin::LoadStorageFolders()
{
    // Shows failed files in one list when the run has a dialog and logs them otherwise, so a run
    // without a window does not stop at an alert. An empty list says nothing.
    const auto tell = [this](int32_t text, const std::vector<std::string>& failed) {
        if (failed.empty())
            return;
        const std::string message = ColorationsText(text, PluginRef());
        if (m_dialogMode == kPlayWithDialog) {
            ShowColorationsListAlert(PluginRef(), message, failed);
            return;
        }
        // No window in this run: the files go to the log.
        LogLine(NString(message, NString::kEncodingUTF8));
        for (const std::string& path : failed)
            LogLine(NString(path, NString::kEncodingUTF8));
    };
    const ColorationLocations& l = m_run.locations;
    NColorationsLoadFromFolder local(m_run.local, NColoration::kLocationLocal, false, "");
    local.Load(l.folders.localFolder);
    tell(kLocalFilesFailedText, local.Failed());
    if (!l.remoteIsWeb) {
        NColorationsLoadFromFolder remote(m_run.remote, NColoration::kLocationRemote, true,
                                          ColorationsPrefs::ReadText(ColorationsKeys::kRemoteLockPassword));
        remote.Load(l.folders.remoteFolder);
        tell(kRemoteFilesFailedText, remote.Failed());
        return;
    }
    // Expands a copy, so the run keeps the address with its fields unfilled.
    std::string address = l.remoteAddress;
    int32_t status = Expand(address);
    NString message;
    // If the expansion fails no request is sent, and its status goes to the error call below in
    // place of the service's.
    if (status == 0) {
        WebReplyTargets targets;
        targets.colorations = &m_run.remote;
        status = GetFromWebService(NString(kWebRequestLabel), NString(address, NString::kEncodingUTF8),
                                   targets, message, nullptr, l.remoteTimeout);
    }
    // Reached after success too, with status 0 and whatever message the request left.
    ShowWebServiceError(status, message.GetUtf8(), address, nullptr);
}

// Fills the process-wide server values from the web service. A failure switches this run to the
// remote folder and returns the service's status; a run without a web location returns 0 with the
// values empty.
int32_t ColorationsPlugin::FetchServerInfo(wxWindow* parent)
{
    // Emptied before the location is tested, so values from an earlier run do not survive into one
    // without a web service.
    NDictionary<NString>& info = ColorationsProcessSettings::Module().ServerInfo();
    info.Clear();
    ColorationLocations& l = m_run.locations;
    if (!l.remoteIsWeb)
        return 0;
    WebReplyTargets targets;
    targets.values = &info;
    NString message;
    const int32_t status =
        GetFromWebService(NString(kWebRequestLabel), NString(l.infoAddress, NString::kEncodingUTF8), targets,
                          message, m_run.progress ? &m_run.progress->Receiver() : nullptr, l.remoteTimeout);
    if (status == 0)
        return 0;
    // The service cannot be reached: this run takes the remote folder instead.
    info.Clear();
    // This one flag sends LoadStorageFolders to its folder branch and makes
    // SyncSharedColorLibraries return early.
    l.remoteIsWeb = false;
    // Passes 0 and a text of its own, so the message tells of the switch to the folder; the real
    // status goes back to the caller.
    ShowWebServiceError(0, ColorationsText(kServerUnreachableText, PluginRef()), "", parent);
    return status;
}

void ColorationsPlugin::SyncSharedColorLibraries(bool checkHash, wxWindow* parent,
                                                 SharedLibraryService* service)
{
    // Cleared before the early return, so a run that does not synchronise has no data path left
    // from before.
    m_run.sharedLibrariesDataPath.clear();
    const ColorationLocations& l = m_run.locations;
    // Without the colorations request in the remote address nothing is synchronised.
    if (!l.remoteIsWeb || l.downloadAddress.empty())
        return;
    SharedLibrarySyncSettings settings;
    settings.folder = l.folders.sharedLibrariesFolder;
    settings.hashAddress = l.hashAddress;
    settings.downloadAddress = l.downloadAddress;
    settings.timeout = l.remoteTimeout;
    settings.progress = m_run.progress ? &m_run.progress->Receiver() : nullptr;
    // Handed over unexpanded together with the function, so filling in the address fields is left
    // to the synchronisation.
    settings.expand = Expand;
    settings.report = [parent](int32_t code, const std::string& message, const std::string& address) {
        ShowWebServiceError(code, message, address, parent);
    };
    WebSharedLibraryService web;
    // The leading colons are needed: inside this method the plain name means the member itself,
    // which hides the free function. The cast gives both branches the same base type, so the
    // choice yields a reference to the object and not a copy. The local web service lives until
    // the call has returned.
    m_run.sharedLibrariesDataPath = ::SyncSharedColorLibraries(
        settings, service ? *service : static_cast<SharedLibraryService&>(web), checkHash);
}
