/*
 * Checks the profiles a coloration names against the profile lists, and brings the profiles a
 * coloration set carries into those lists and, on request, into the install folder. Installing
 * takes one profile at a time: look up its checksum, open a handle, add its entry to the lists,
 * then check the file name, move a file of that name aside and write. The write starts only once
 * the name has been accepted and the move has succeeded.
 */
#include "framework/colorfilters/ColorationProfiles.h"

#include "framework/cms/CStProfileList.h"
#include "framework/colorfilters/ColorationItemColors.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NPath.h"
#include "platform/cmm/jovCMM.h"

#include <filesystem>
#include <system_error>

namespace {

constexpr int kRefused = -1;

bool KnownProfile(const std::string& name)
{
    TProfileEntry entry;
    return FindProfileInfo(NString(name, NString::kEncodingUTF8), entry, true, kProfileListAll);
}

// Resets a record that names a profile the lists do not know; false when it did.
bool KeepKnownProfile(NProfile& record)
{
    NString name;
    record.GetProfileName(name);
    // An empty name counts as kept: the record names no profile, so there is nothing to reset.
    if (name.GetStdString().empty() || KnownProfile(name.GetStdString()))
        return true;
    record.Load(NString(), NPath());
    return false;
}

// A plain file name of a folder: no separator, no NUL, not "." or "..", not empty.
bool IsPlainFileName(const std::string& name)
{
    // The explicit length 3 puts the NUL in the search set; built from the bare literal, the
    // string would end before it.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string("/\\\0", 3)) == std::string::npos;
}

// The name the record would take its file name from (alias, else profile name) is
// refused when it is not a plain name; the file name itself as well.
bool SafeFileName(NProfile& record, std::string& out)
{
    NString alias;
    record.GetAlias(alias);
    std::string source = alias.GetStdString();
    if (source.empty()) {
        NString name;
        record.GetProfileName(name);
        source = name.GetStdString();
    }
    // An empty source is let through here, since the file name that GetFileName gives is checked
    // on its own below.
    if (!source.empty() && !IsPlainFileName(source))
        return false;
    NPath file;
    record.GetFileName(file);
    out = file.GetStdString();
    return IsPlainFileName(out);
}

// Moves an existing file of that name aside inside the folder: 0, or -1 when its new
// name is taken or the rename fails.
int MoveAside(const std::filesystem::path& folder, const std::string& fileName, uint32_t checksum)
{
    const std::filesystem::path target = folder / fileName;
    std::error_code error;
    // symlink_status looks at the link itself, so a dangling link also counts as a taken name.
    if (!std::filesystem::exists(std::filesystem::symlink_status(target, error)))
        return 0;
    const std::filesystem::path name(fileName);
    // The number is the checksum of the profile being installed: "a.icc" with 123 becomes "a
    // (123).icc".
    const std::string renamed =
        name.stem().string() + " (" + std::to_string(checksum) + ")" + name.extension().string();
    const std::filesystem::path aside = folder / renamed;
    // A rename can replace an existing file, so a taken name is refused beforehand.
    if (std::filesystem::exists(std::filesystem::symlink_status(aside, error)))
        return kRefused;
    std::filesystem::rename(target, aside, error);
    return error ? kRefused : 0;
}

} // namespace

void GetColorationProfileMode(NColoration& coloration, int16_t& mode, std::string& profileName)
{
    NProfile& profile = coloration.GetProfile();
    mode = static_cast<int16_t>(SpaceToColorMode(profile.GetSpace()));
    NString name;
    profile.GetProfileName(name);
    profileName = name.GetStdString();
}

bool IsColorationProfileMissing(NColoration& coloration)
{
    return !coloration.GetInkSetting().HasName() && !coloration.GetProfile().IsAvailable();
}

bool DropMissingColorationProfiles(NColoration& coloration)
{
    bool result = KeepKnownProfile(coloration.GetProfile());
    // The call stands left of &&, so the proofing record is handled even when the first one was
    // reset.
    result = KeepKnownProfile(coloration.GetProofing()) && result;
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it) {
        NGradient& gradient = (*it)->GetGradient();
        const std::string name = GradientProfileName(gradient);
        if (!name.empty() && !KnownProfile(name)) {
            gradient.SetProfile(nullptr);
            result = false;
        }
    }
    return result;
}

int InstallColorationsProfiles(NColorations& colorations, bool install)
{
    int status = 0;
    std::string folder;
    if (install) {
        char buffer[1024] = {};
        status = jovCMM_GetSystemProfilesFolder(buffer, sizeof buffer, kJovCMMFolderInstall, 0);
        buffer[sizeof buffer - 1] = '\0';
        folder = buffer;
        // A folder query that succeeds with an empty path turns installing off too, and the status
        // stays 0.
        if (status != 0 || folder.empty())
            install = false;
    }
    for (const auto& listed : colorations.GetListedProfiles()) {
        TProfileEntry known;
        // A known checksum skips the profile wholly, so it is not written to the folder even with
        // install.
        if (FindProfileInfoByChecksum(listed->GetChecksum(), known, true, kProfileListAll))
            continue;
        jovCMMProfile handle = listed->GetHandle(true);
        if (handle == nullptr)
            continue;
        TProfileEntry entry;
        if (GetProfileInfoFromHandle(handle, entry, true))
            AddProfileToList(entry, false);
        if (install) {
            NProfile record(handle, 0, nullptr);
            std::string fileName;
            int result = kRefused;
            if (SafeFileName(record, fileName)) {
                result = MoveAside(std::filesystem::path(folder), fileName, record.GetChecksum());
                if (result == 0)
                    result = record.InstallInSystemFolder(NString(fileName, NString::kEncodingUTF8),
                                                          kJovCMMFolderInstall);
            }
            if (result != 0 && status == 0)
                status = result;
        }
        // The record's scope ends with the block above, before the handle it was made from is
        // closed.
        jovCMM_CloseProfile(&handle);
    }
    return status;
}
