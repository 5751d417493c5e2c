/*
 * Works out which folders and addresses a run uses. DecideColorationLocations starts from the
 * standard folders, sets a flag or queues a message for the local and the remote one, and then
 * lets locations from the lookup take their place. The helpers that make folders report failure as
 * an empty string, so testing for empty is how the later steps recognise an unusable location.
 * Deciding also creates directories on disk, so a call has effects beyond its result.
 */
#include "plugins/colorations/core/ColorationLocations.h"

#include "framework/cms/CRipSettings.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/core/ColorationFolderSave.h"
#include "plugins/colorations/core/WebAddresses.h"

#include <filesystem>
#include <system_error>

namespace {

namespace fs = std::filesystem;

constexpr const char* kMakerFolder = "Tavorin Software";
constexpr const char* kFamilyFolder = "Corvana";
constexpr const char* kColorationsFolder = "Rodovarerov";

std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsFolder(const std::string& path)
{
    // The error_code overload keeps an unreadable path from throwing; it simply counts as no
    // folder.
    std::error_code ec;
    return !path.empty() && fs::is_directory(path, ec);
}

// The folder with its parents made; empty when it cannot be.
std::string Made(const std::string& folder)
{
    if (folder.empty())
        return {};
    std::error_code ec;
    fs::create_directories(folder, ec);
    // Success is judged by looking at the folder afterwards, not by ec, so one that already
    // existed passes as well.
    return IsFolder(folder) ? WithSeparator(folder) : std::string();
}

// The folder's last level not made, its parents made; empty when they cannot be.
std::string ParentsMade(const std::string& parent, const std::string& name)
{
    if (name.empty() || Made(parent).empty())
        return {};
    // Parent "/d/Rodovarerov" and name "Job" give "/d/Rodovarerov/Job/", with "/d/Rodovarerov"
    // made and "Job" left for whoever writes there.
    return WithSeparator(WithSeparator(parent) + name);
}

// A folder a server action names, with the document's level below it; empty when it is
// not there after the making.
std::string CustomFolder(const CustomLocation& location, const std::string& baseName, std::string& shown)
{
    std::error_code ec;
    std::string folder = location.url;
    if (!folder.empty() && !IsFolder(folder) && location.create)
        fs::create_directories(folder, ec);
    folder = WithSeparator(folder) + baseName;
    // Set before the refusals below, so the caller's message can show the path even when the
    // result is empty.
    shown = WithSeparator(folder);
    // With an empty url the path would be just the base name, and a folder of that name would be
    // made in the process's current directory.
    if (baseName.empty() || location.url.empty())
        return {};
    // create_directory makes a single level, so when the named folder is absent and create is not
    // set, this fails and the result is empty.
    if (!IsFolder(folder))
        fs::create_directory(folder, ec);
    return IsFolder(folder) ? WithSeparator(folder) : std::string();
}

} // namespace

std::string DocumentBaseName(const std::string& title)
{
    std::string base = title;
    const size_t slash = base.rfind('/');
    const size_t dot = base.rfind('.');
    // "a.b.tif" becomes "a.b". A dot that starts the name, as in ".x" or "dir/.x", is no
    // extension, nor is one before the last slash, as in "v1.2/file".
    if (dot != std::string::npos && dot > 0 && (slash == std::string::npos || dot > slash + 1))
        base.erase(dot);
    return ColorationFileStem(base);
}

ColorationFolders BuildColorationFolders(const std::string& documentTitle, const std::string& pluginFolder)
{
    const std::string appData = WithSeparator(NPath::GetAppDataFolder().GetStdString());
    const std::string documents = WithSeparator(NPath::GetDocumentsFolder().GetStdString());
    const std::string shared = WithSeparator(NPath::GetSharedDocumentsFolder().GetStdString());
    const std::string baseName = DocumentBaseName(documentTitle);

    ColorationFolders f;
    f.systemInfoFile = appData + kMakerFolder + "/TvrkIDataSys.prf";
    f.sharedMakerFolder = Made(shared + kMakerFolder);
    f.autoSaveFolder = Made(documents + kFamilyFolder + "/Autosave");
    // The plug-in's folder is taken as given, neither made nor checked.
    if (f.autoSaveFolder.empty())
        f.autoSaveFolder = WithSeparator(pluginFolder);
    f.localFolder = ParentsMade(documents + kFamilyFolder + "/" + kColorationsFolder, baseName);
    f.remoteFolder = ParentsMade(shared + kMakerFolder + "/" + kColorationsFolder, baseName);
    f.sharedLibrariesFolder = Made(documents + kFamilyFolder + "/SharedColorLibraries");
    // The path is spelled out even when the maker folder could not be made, because the two
    // settings files below need a full name in either case.
    const std::string maker = f.sharedMakerFolder.empty() ? shared + kMakerFolder + "/" : f.sharedMakerFolder;
    f.settingsFolder = Made(maker + "TvrkColorationSettings");
    f.forcedDefaultsFile = maker + "TvrkColorationForced.xml";
    f.defaultSettingsFile = maker + "TvrkColorationDefault.xml";
    f.ripSettingsFolder = Made(maker + "TvrkRipSettings");
    return f;
}

std::optional<CustomLocation> FindCustomLocation(const CRipSettings* hostSettings, const std::string& name)
{
    if (hostSettings == nullptr)
        return std::nullopt;
    NString url;
    CustomLocation found;
    if (!hostSettings->FindWorkingPath(NString(name, NString::kEncodingUTF8), &url, &found.timeout,
                                       &found.create))
        return std::nullopt;
    found.url = url.GetUtf8();
    return found;
}

ColorationLocations DecideColorationLocations(const std::string& documentTitle,
                                              const std::string& pluginFolder,
                                              const CustomLocationLookup& lookup,
                                              const ColorationsLogLine& log)
{
    ColorationLocations l;
    l.folders = BuildColorationFolders(documentTitle, pluginFolder);
    if (l.folders.localFolder.empty())
        l.messages.push_back({kLocalFolderUnreachableText, {}});
    else
        l.flags |= kLocalLocationUsable;
    if (l.folders.remoteFolder.empty())
        l.messages.push_back({kRemoteFolderUnreachableText, {}});
    else
        l.flags |= kRemoteLocationUsable;
    if (l.folders.sharedLibrariesFolder.empty())
        l.messages.push_back({kSharedLibrariesUnreachableText, {}});
    if (!lookup)
        return l;

    // The same base name as in the standard folders, so custom locations get the same document
    // level.
    const std::string baseName = DocumentBaseName(documentTitle);
    if (const std::optional<CustomLocation> local = lookup(kLocalColorationAction)) {
        std::string shown;
        const std::string folder = CustomFolder(*local, baseName, shown);
        if (!folder.empty()) {
            l.folders.localFolder = folder;
            l.flags |= kLocalLocationUsable;
            if (log)
                log("Custom local folder: " + folder);
        } else {
            // The standard local folder and its flag stay in force; the message adds the custom
            // path that could not be used.
            l.messages.push_back({kLocalFolderUnreachableText, " '" + shown + "'"});
        }
    }
    if (const std::optional<CustomLocation> remote = lookup(kRemoteColorationAction)) {
        if (IsWebAddress(remote->url)) {
            // The address is only noted here, not contacted. remoteFolder and the flags stay as
            // the standard folder left them, and remoteIsWeb tells the caller to look at the
            // address fields.
            l.remoteIsWeb = true;
            l.remoteTimeout = remote->timeout;
            l.remoteAddress = remote->url;
            DeriveWebAddresses(remote->url, &l.hashAddress, &l.downloadAddress, &l.infoAddress);
            if (log)
                log("Custom remote http: " + remote->url);
        } else {
            std::string shown;
            const std::string folder = CustomFolder(*remote, baseName, shown);
            if (!folder.empty()) {
                l.folders.remoteFolder = folder;
                l.flags |= kRemoteLocationUsable;
                if (log)
                    log("Custom remote folder: " + folder);
            } else {
                l.messages.push_back({kRemoteFolderUnreachableText, " '" + shown + "'"});
            }
        }
    }
    return l;
}
