/*
 * Turns the maker and product texts into file paths and uses them to load and save the
 * colour-profile list and to open the preferences. Encoding marks are stripped before a text
 * becomes part of a path. Load and save both take the path from PluginProfileListPath, which keeps
 * them on the same file. Folders are made just before something is written into them, and a
 * failure there does not stop the start-up.
 */
#include "framework/host/PluginStartup.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "platform/base/Utf.h"
#include "platform/cmm/jovCMM.h"

#include <filesystem>

namespace {

constexpr const char* kProfileListFileName = "TvrkProfiles_8.5.xml";
constexpr const char* kPreferencesExtension = ".xprf";

// "/cfg" and "a" give "/cfg/a", and "/cfg/" gives the same without a doubled slash. An empty
// folder gives "a" alone, a relative path rather than one at the root.
std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

std::string MakerFolderPath()
{
    return Join(NPath::GetAppDataFolder().GetStdString(), MakerFolderName());
}

void MakeFolder(const std::string& path)
{
    try {
        NFile(NPath(path)).CreateDirectories();
    } catch (...) { // The save that follows fails on its own and is not an error either.
    }
}

} // namespace

DisplayPixelsProc HostDisplayPixelsProc()
{
    if (!sSPBasic)
        return nullptr;
    const void* suite = nullptr;
    if (sSPBasic->AcquireSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion, &suite) != 0 || !suite)
        return nullptr;
    // The procedure pointer is copied out first because the suite's table is not to be read once
    // the suite is released.
    const DisplayPixelsProc proc = static_cast<const PSUIHooksSuite1*>(suite)->DisplayPixels;
    sSPBasic->ReleaseSuite(kPSUIHooksSuite, kPSUIHooksSuiteVersion);
    return proc;
}

std::string WithoutEncodingMark(std::string text)
{
    return std::string(tvrk::base::Utf::Unmarked(text));
}

bool IsExistingFile(const std::string& path)
{
    std::error_code error;
    // With the error_code overload a failed lookup, such as a missing folder, answers false
    // instead of throwing.
    return !path.empty() &&
           std::filesystem::is_regular_file(std::filesystem::u8path(WithoutEncodingMark(path)), error);
}

std::string MakerFolderName()
{
    NString maker;
    GetMakerNameText(maker);
    return WithoutEncodingMark(maker.GetStdString());
}

std::string PluginProfileListPath()
{
    return Join(MakerFolderPath(), kProfileListFileName);
}

void LoadPluginProfileList()
{
    const std::string profiles = PluginProfileListPath();
    if (NFile(NPath(profiles)).Exists()) {
        jovCMM_LoadProfileListFromFile(profiles.c_str());
        // An existing file ends the function whatever the load gave, so an unreadable list is not
        // overwritten here; the next SavePluginProfileList does replace it.
        return;
    }
    MakeFolder(MakerFolderPath());
    jovCMM_SaveProfileListToFile(profiles.c_str());
}

void SavePluginProfileList()
{
    MakeFolder(MakerFolderPath());
    jovCMM_SaveProfileListToFile(PluginProfileListPath().c_str());
}

std::string PluginPreferencesFileName(const std::string& product)
{
    return WithoutEncodingMark(product) + kPreferencesExtension;
}

std::unique_ptr<CStPrefFileXML> OpenPluginPreferences(const std::string& product, const std::string& legacy)
{
    const NString folder(MakerFolderName());
    const NString fileName(PluginPreferencesFileName(product));
    NPath path;
    // The legacy file is considered only when nothing stands at the new path, so settings already
    // saved under the current product name are not replaced by older ones.
    if (!legacy.empty() && CStPrefFileXML::MakePrefFilePath(fileName, folder, path) == 0 &&
        !NFile(path).Exists()) {
        NPath legacyPath;
        if (CStPrefFileXML::MakePrefFilePath(NString(PluginPreferencesFileName(legacy)), folder,
                                             legacyPath) == 0 &&
            NFile(legacyPath).Exists()) {
            try {
                // The parent is taken from a copy because path is still needed whole as the target
                // of CopyTo.
                NPath parent(path);
                NFile(parent.MakeParent()).CreateDirectories();
                NFile(legacyPath).CopyTo(NString(path.GetStdString()));
            } catch (...) {
                tvrk::TellCurrentFailure("OpenPluginPreferences");
                // Without the copy the preferences start empty: every key reads as absent.
            }
        }
    }
    // The object is made after the copy so that it can find the old settings under the new name.
    // It is also made when the copy failed.
    return MakeServiceOrNull<CStPrefFileXML>(fileName, folder);
}
