#pragma once
// What the family's automation plug-ins share at "Reload" and "Unload": the allocation
// of a service that may fail, the host's display procedure for the drawer, and the
// files, all below the user's configuration folder ($XDG_CONFIG_HOME):
//   "Tavorin Software/TvrkProfiles_8.5.xml"  the colour-profile list: read at "Reload"
//       when it exists (else the current list is written there) and saved to the same
//       file at "Unload", so a list changed while a plug-in is loaded is read back by the
//       next start;
//   "Tavorin Software/<product>.xprf"        a plug-in's preferences; on the first start
//       the legacy "<legacy product>.xprf" of the same folder is copied to it when only
//       the legacy one exists (the legacy file stays).
// The product texts may carry the UTF-8 mark EF BB BF, the text class's encoding
// marker; it never becomes part of a file or folder name.

#include "libs/utilities/Boundary.h"
#include "platform/psapi/PSSuites.h"

#include <memory>
#include <new>
#include <string>
#include <utility>

class CStPrefFileXML;

// A service whose allocation or construction fails stays empty rather than ending the
// start-up; the commands that need it then fail on their own.
template <class T, class... Args> std::unique_ptr<T> MakeServiceOrNull(Args&&... args)
{
    try {
        return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
    } catch (...) {
        tvrk::LogBoundaryReason(tvrk::ReasonOf(std::current_exception(), "MakeServiceOrNull"));
        return nullptr;
    }
}

// The display procedure of the host's UI hooks (null without them). The procedure
// stays valid while the host runs; the suite is not kept.
DisplayPixelsProc HostDisplayPixelsProc();

// The text without a leading EF BB BF.
std::string WithoutEncodingMark(std::string text);
// Whether a regular file stands at the UTF-8 path (a mark allowed); false for an empty path.
// The plug-ins' stored file choices (a curves file) are switched off when this fails.
bool IsExistingFile(const std::string& path);
// "Tavorin Software", without its mark.
std::string MakerFolderName();
// <config>/Tavorin Software/TvrkProfiles_8.5.xml.
std::string PluginProfileListPath();
// Loads the profile list from its file, or writes the current list there (making the
// folder) when the file is missing. A file that cannot be read is not an error.
void LoadPluginProfileList();
// Saves the profile list to the file LoadPluginProfileList reads, making its folder.
void SavePluginProfileList();
// The preferences file name of a product text: the text without its mark and ".xprf".
std::string PluginPreferencesFileName(const std::string& product);
// Opens the product's preferences file as the process-wide preferences, copying the
// legacy file to it first when only the legacy exists (an empty legacy: no copy); null
// when it cannot be made.
std::unique_ptr<CStPrefFileXML> OpenPluginPreferences(const std::string& product, const std::string& legacy);
