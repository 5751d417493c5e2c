#pragma once
// Where a run's colorations and working files live on Linux, decided once per run:
//
//   system information file   <app data>/Tavorin Software/TvrkIDataSys.prf     (not made)
//   shared maker folder       <public documents>/Tavorin Software/              (made)
//   auto-save folder          <documents>/Corvana/Autosave/, else the plug-in's folder
//   local colorations         <documents>/Corvana/Rodovarerov/<base name>/     (parents made)
//   remote colorations        <public documents>/Tavorin Software/Rodovarerov/<base name>/
//   shared colour libraries   <documents>/Corvana/SharedColorLibraries/         (made)
//   coloration settings       <public documents>/Tavorin Software/TvrkColorationSettings/
//   forced, default settings  <public documents>/Tavorin Software/TvrkColorationForced.xml,
//                             .../TvrkColorationDefault.xml                     (not made)
//   RIP settings              <public documents>/Tavorin Software/TvrkRipSettings/
//
// <app data> is $XDG_CONFIG_HOME, <documents> and <public documents> the XDG documents and
// public-share folders. Every folder path ends with "/"; a folder that cannot be made gives
// an empty path. The base name is the document title without its extension, reduced to one
// file-name component; a title whose base name is "", "." or ".." has no local or remote
// folder, so a title never leads outside them.
//
// The server actions "$LocalColoration" and "$RemoteColoration" may name other locations
// ("URL", "timeout", "create"): a folder (made with its parents when "create" is set, its
// base-name level made), or for the remote location a web address of the studio's web
// service (first four characters "http" in any case) with the addresses derived from it.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class CRipSettings;

struct ColorationFolders
{
    std::string systemInfoFile;
    std::string sharedMakerFolder;
    std::string autoSaveFolder;
    std::string localFolder;
    std::string remoteFolder;
    std::string sharedLibrariesFolder;
    std::string settingsFolder;
    std::string forcedDefaultsFile;
    std::string defaultSettingsFile;
    std::string ripSettingsFolder;
};

// A location a server action names.
struct CustomLocation
{
    std::string url;
    int32_t timeout = 0;
    bool create = false;
};

// The server action of a name, when there is one.
using CustomLocationLookup = std::function<std::optional<CustomLocation>(const std::string& name)>;
// A batch-log line (only called when the host settings ask for the colorations files log).
using ColorationsLogLine = std::function<void(const std::string& line)>;

inline constexpr char kLocalColorationAction[] = "$LocalColoration";
inline constexpr char kRemoteColorationAction[] = "$RemoteColoration";

// The texts of the locations that could not be reached.
inline constexpr int32_t kLocalFolderUnreachableText = 16933;
inline constexpr int32_t kRemoteFolderUnreachableText = 16938;
inline constexpr int32_t kSharedLibrariesUnreachableText = 16923;
// The texts over the list of files that did not load.
inline constexpr int32_t kLocalFilesFailedText = 16939;
inline constexpr int32_t kRemoteFilesFailedText = 16940;

// A text to show the user: the string of the number followed by the suffix.
struct LocationMessage
{
    int32_t text = 0;
    std::string suffix;
    bool operator==(const LocationMessage&) const = default;
};

struct ColorationLocations
{
    ColorationFolders folders;
    // Bit 0: the local folder is usable; bit 1: the remote location is.
    int32_t flags = 0;
    // The remote location as a web address, with its time-out and derived addresses.
    bool remoteIsWeb = false;
    int32_t remoteTimeout = 0;
    std::string remoteAddress;
    std::string hashAddress;
    std::string downloadAddress;
    std::string infoAddress;
    // What the run tells the user, in order.
    std::vector<LocationMessage> messages;
};

inline constexpr int32_t kLocalLocationUsable = 1;
inline constexpr int32_t kRemoteLocationUsable = 2;

// The custom location of a server action among the working paths of the host settings
// ("URL", "timeout", "create"); none without host settings or without that action.
std::optional<CustomLocation> FindCustomLocation(const CRipSettings* hostSettings, const std::string& name);

// The title without its extension as one file-name component; "" for a title that
// reduces to "", "." or "..".
std::string DocumentBaseName(const std::string& title);

// The folders of the table for a document title; pluginFolder takes the auto-saves when
// the documents folder cannot.
ColorationFolders BuildColorationFolders(const std::string& documentTitle, const std::string& pluginFolder);

// The whole decision: the folders, then the custom local and remote locations of the
// server actions (lookup may be empty: none configured); log, when set, hears the custom
// locations taken.
ColorationLocations DecideColorationLocations(const std::string& documentTitle,
                                              const std::string& pluginFolder,
                                              const CustomLocationLookup& lookup,
                                              const ColorationsLogLine& log);
