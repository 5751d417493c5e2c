/*
 * Changes the colour fields of a library (space, depth, colour or gradient) and keeps its profile
 * and ink set recorded. The recorded settings live twice, in the CVDBColorManagementInfo attached
 * to the database and in the database's own properties, and the helpers write both together. Field
 * work goes through a LibraryFieldKit. The field walks carry on past a failing field and return
 * the first failure; a conversion records its new settings only when no field failed. A profile
 * that carries its own data can also be installed in the system folder.
 */
#include "plugins/colorations/library/LibraryColorManagement.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/color/NProfile.h"
#include "libs/utilities/NPath.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBOrdering.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace {

// Tells callers that no ink set of the given name was found.
constexpr int16_t kInkSetMissing = -1;
// Sets a target name already in use apart from other failed renames, which give -1.
constexpr int kInstallNameTaken = -48;
constexpr int16_t kTypeInkLevels = 92;

std::string Utf8(const NString& text)
{
    return text.GetStdString(NString::kEncodingUTF8);
}

std::string InkSetName(const CVDBColorManagementInfo& record)
{
    // The name may be null, from which a std::string must not be built.
    const char* name = record.GetRipSettingsName();
    return name ? std::string(name) : std::string();
}

bool UsesInkSet(const CVDBColorManagementInfo& record)
{
    // The switch alone is not enough: an enabled record with an empty name counts as having no ink
    // set.
    return record.GetRipSettingsEnable() != 0 && !InkSetName(record).empty();
}

// The profile part of step "profile" of a conversion or an assignment: an empty name
// is the default profile of the space and the working profile; a name is that profile.
void SetLibraryProfile(const VDBDatabaseRef& database, CVDBColorManagementInfo& record, int16_t space,
                       const std::string& name)
{
    TProfileEntry entry;
    if (name.empty()) {
        const int32_t mask = ProfileListOfColorType(space);
        NString working;
        GetWorkingProfileName(space, working);
        // A space without a profile list has mask 0 and skips the lookup. The record then keeps
        // its old entry, but the library is still marked as using the working profile.
        if (mask != 0 && FindProfileInfo(working, entry, false, mask)) {
            record.SetProfileEntry(entry);
            VDBSetProfileName(database, entry.m_name.c_str());
        }
        VDBSetIsWorkingProfile(database, 1);
        // Mode 1 says in the record what the flag above says in the database.
        // LibraryCurrentProfileName answers with an empty name for it.
        record.SetMode(1);
        return;
    }
    if (FindProfileInfo(NString(name, NString::kEncodingUTF8), entry, true, kProfileListAll))
        record.SetProfileEntry(entry);
    else
        record.GetProfileInfo()->SetName(NString(name, NString::kEncodingUTF8));
    VDBSetProfileName(database, name.c_str());
    VDBSetIsWorkingProfile(database, 0);
    record.SetMode(0);
}

void SetInkSet(const VDBDatabaseRef& database, CVDBColorManagementInfo& record, const std::string& name)
{
    record.SetRipSettingsName(name.c_str());
    record.SetRipSettingsEnable(1);
    // Kept with the library too, so that it opens again with its ink set.
    VDBSetRipSettingsName(database, name.c_str());
    VDBSetRipSettingsEnable(database, 1);
}

// Clears the record and the database alike; with only the record cleared, the library would open
// again with its old ink set.
void ClearInkSet(const VDBDatabaseRef& database, CVDBColorManagementInfo& record)
{
    record.ClearRipSettingsName();
    record.SetRipSettingsEnable(0);
    VDBSetRipSettingsName(database, "");
    VDBSetRipSettingsEnable(database, 0);
}

// A file that cannot be opened gives an empty vector, which never equals a profile that has bytes.
std::vector<unsigned char> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Renames without ever replacing a file already at the target.
int MoveAside(const std::string& from, const std::string& to)
{
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno == EEXIST)
        return kInstallNameTaken;
    // These two errors mean that the no-replace flag is not supported here; any other error is
    // final.
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A file system without the no-replace rename: a hard link fails on an existing name.
    if (::link(from.c_str(), to.c_str()) != 0)
        return errno == EEXIST ? kInstallNameTaken : -1;
    // If the old name cannot be removed, the file stays under both names and the move counts as
    // failed.
    return ::unlink(from.c_str()) == 0 ? 0 : -1;
}

} // namespace

// Gives 0 for a space that has no profile list, such as 1; SetLibraryProfile takes that as a sign
// to skip its lookup.
int32_t ProfileListOfColorType(int32_t type)
{
    switch (type) {
    case 0:
        return kProfileListRGB;
    case 2:
        return kProfileListCMYK;
    case 3:
        return kProfileListLab;
    default:
        return 0;
    }
}

int16_t LibraryFieldKit::ConvertField(const VDBTableRef& table, uint16_t index, int32_t targetType,
                                      const char* sourceProfile, const char* targetProfile, int16_t intent,
                                      int8_t blackPoint)
{
    VDBArraySetRef sorted;
    // The kit works with field positions, but this call wants the field itself, so it is looked up
    // anew each time.
    return VDBConvertColorField(sorted, table, VDBGetFieldAt(table, index), targetType, sourceProfile,
                                targetProfile, intent, blackPoint);
}

int16_t LibraryFieldKit::ToggleField(const VDBTableRef& table, uint16_t index)
{
    return VDBToggleColorGradientField(table, index);
}

int16_t LibraryFieldKit::ChangeDepth(const VDBTableRef& table, uint16_t index, int32_t depth)
{
    return VDBChangeFieldDepth(table, index, depth);
}

LibraryFieldKit& LibraryFieldKit::Database()
{
    static LibraryFieldKit kit;
    return kit;
}

// Returns the record attached to the database, creating it on first need. Once attached it belongs
// with the database, and callers must not delete it.
CVDBColorManagementInfo* EnsureColorManagementInfo(const VDBDatabaseRef& database)
{
    if (CVDBColorManagementInfo* record = VDBGetForeignPluginObject(database))
        return record;
    auto* record = new CVDBColorManagementInfo(nullptr, nullptr, 0);
    VDBSetForeignPluginObject(database, record);
    // Reading the pointer back is how a refusal shows: if the database did not take the new
    // record, it is deleted here and the caller gets null.
    if (VDBGetForeignPluginObject(database) != record) {
        delete record;
        return nullptr;
    }
    return record;
}

// False means that the ink set does not exist, and profile is then left alone. An ink set that
// names no profile still gives true, with an empty name.
bool InkSetProfileName(const std::string& inkSet, std::string& profile)
{
    NInkScheme* scheme = NInkSchemeFolder::FindGlobal(NString(inkSet, NString::kEncodingUTF8));
    if (scheme == nullptr)
        return false;
    NString name;
    // The name in the ink set's profile settings comes first; the entry on the ink set itself is
    // used when that one is missing or empty.
    if (!scheme->GetProfile().GetString("ProfileName", name) || Utf8(name).empty())
        scheme->GetString("ProfileName", name);
    profile = Utf8(name);
    return true;
}

// Returns -50 without a database or table, kInkSetMissing for an unknown target ink set, -108 when
// no record can be attached, or else the first field failure. After a field failure the recorded
// profile and ink set stay as they were.
int16_t ConvertLibraryColors(const VDBDatabaseRef& database, const VDBTableRef& table, int16_t targetSpace,
                             const std::string& sourceProfile, const std::string& target, int32_t intent,
                             int32_t blackPoint, LibraryFieldKit& kit)
{
    if (!database || !table)
        return -50;
    CVDBColorManagementInfo* existing = VDBGetForeignPluginObject(database);
    std::string source = sourceProfile;
    // An attached record overrules the caller's sourceProfile: the source becomes the profile of
    // the ink set in use, or else empty.
    if (existing != nullptr) {
        source.clear(); // the field conversion reads the library's own profile
        if (UsesInkSet(*existing) && !InkSetProfileName(InkSetName(*existing), source))
            source.clear();
    }
    // The ink set flag is a bit within the space code. With it set, target names an ink set and
    // the fields are converted to that ink set's profile; the bare space is split off below.
    const bool inkSetTarget = (targetSpace & kLibraryInksetFlag) != 0;
    std::string targetProfile = target;
    if (inkSetTarget && !InkSetProfileName(target, targetProfile))
        return kInkSetMissing;
    const int16_t space = static_cast<int16_t>(targetSpace & ~kLibraryInksetFlag);
    // A negative value leaves the choice to the preferences, 0 is off and anything above is on.
    const bool blackPointOn = blackPoint >= 0 ? blackPoint != 0 : GetBlackPointCompensation();

    int16_t failure = 0;
    const uint16_t count = static_cast<uint16_t>(table->get_FieldCount());
    for (uint16_t index = 1; index <= count; ++index) {
        const int32_t type = VDBGetFieldType(table, index);
        const int32_t from = VDBFieldSpaceIndex(type);
        if (from < 0)
            continue;
        // Spaces 1 and above 3 are not conversion targets. A field already in the target space is
        // skipped only if the profile names match too: an RGB field (0) with an empty source is
        // skipped for target 0 with an empty name, but converted for target 0 with a named
        // profile.
        if (space > 3 || space == 1 || (from == space && targetProfile == source))
            continue;
        const int32_t depth = ColorFieldTypeBitDepth(type);
        // Only the space changes: a gradient stays a gradient, and the depth is kept.
        const int32_t newType =
            GradientTypeSpaceIndex(type) >= 0 ? GradientTypeCode(space, depth) : ColorTypeCode(space, depth);
        int32_t fieldIntent = intent;
        // The default intent is worked out for each field, since it depends on the field's own
        // space.
        if (fieldIntent < 0)
            fieldIntent =
                GetDefaultRenderingIntent(NString(source, NString::kEncodingUTF8), static_cast<int16_t>(from),
                                          NString(targetProfile, NString::kEncodingUTF8), space);
        const int16_t status =
            kit.ConvertField(table, index, newType, source.c_str(), targetProfile.c_str(),
                             static_cast<int16_t>(fieldIntent), static_cast<int8_t>(blackPointOn ? 1 : 0));
        if (status != 0 && failure == 0)
            failure = status;
    }
    if (failure != 0)
        return failure;

    // From here on the new settings are stored, which must wait until every field has gone
    // through.
    CVDBColorManagementInfo* record = EnsureColorManagementInfo(database);
    if (record == nullptr)
        return -108;
    if (inkSetTarget) {
        SetInkSet(database, *record, target);
        // Field numbers start at 1, so 0 means not found. The test keeps a repeated conversion
        // from adding a second ink field.
        if (VDBFindFieldByName(table, "InkLevels", false) == 0)
            VDBAddField(table, "InkLevels", nullptr, kTypeInkLevels, 0, 0);
    } else {
        ClearInkSet(database, *record);
    }
    // For an ink set the profile found through it is recorded, not the ink set's name; otherwise
    // an empty target selects the working profile.
    SetLibraryProfile(database, *record, space, inkSetTarget ? targetProfile : target);
    return 0;
}

int16_t ToggleLibraryFields(const VDBTableRef& table, bool toGradients, LibraryFieldKit& kit)
{
    if (!table)
        return -50;
    int16_t failure = 0;
    uint16_t index = 1;
    // Each field is looked at once: a converted field lands at the end with the other
    // kind, so the walk never reaches it again as one to convert; a failed one stays.
    uint16_t remaining = static_cast<uint16_t>(table->get_FieldCount());
    // Suppose colours A and B and gradient C go to gradients. A moves to the end (B, C, A), then B
    // does (C, A, B), both from position 1; C is the third look and is passed over, and remaining
    // reaches 0 before A comes round again.
    while (remaining > 0 && index <= table->get_FieldCount()) {
        --remaining;
        const int32_t type = VDBGetFieldType(table, index);
        const bool colour = ColorTypeSpaceIndex(type) >= 0;
        const bool gradient = GradientTypeSpaceIndex(type) >= 0;
        if ((toGradients && colour) || (!toGradients && gradient)) {
            const int16_t status = kit.ToggleField(table, index);
            if (status == 0)
                continue; // the next field now stands at this position
            if (failure == 0)
                failure = status;
        }
        ++index;
    }
    return failure;
}

// changed may be null. It is set as soon as the library's depth differs from bits, before any
// field is tried, so it can be true although a field failed.
int16_t ChangeLibraryBitDepth(const VDBTableRef& table, int32_t bits, bool* changed, LibraryFieldKit& kit)
{
    if (changed)
        *changed = false;
    if (!table)
        return -50;
    // The depth of the library as a whole decides here; single fields are not compared until the
    // walk.
    if (VDBLibraryBitDepth(table) == bits)
        return 0;
    if (changed)
        *changed = true;
    int16_t failure = 0;
    uint16_t index = 1;
    uint16_t remaining = static_cast<uint16_t>(table->get_FieldCount());
    while (remaining > 0 && index <= table->get_FieldCount()) {
        --remaining;
        const int32_t type = VDBGetFieldType(table, index);
        // Fields without a colour space are left alone, as are those already at the wanted depth.
        if (VDBFieldSpaceIndex(type) >= 0 && ColorFieldTypeBitDepth(type) != bits) {
            const int16_t status = kit.ChangeDepth(table, index, bits);
            // As in ToggleLibraryFields, success keeps index in place: the walk counts on the
            // changed field having left this position to the next one.
            if (status == 0)
                continue;
            if (failure == 0)
                failure = status;
        }
        ++index;
    }
    return failure;
}

// An empty result can mean no record, an unnamed ink set or the working profile. Asking never
// creates a record.
std::string LibraryCurrentProfileName(const VDBDatabaseRef& database, int16_t currentSpace)
{
    CVDBColorManagementInfo* record = database ? VDBGetForeignPluginObject(database) : nullptr;
    if (record == nullptr)
        return {};
    // Only the ink set's name is read here; whether it is enabled plays no part.
    if ((currentSpace & kLibraryInksetFlag) != 0)
        return InkSetName(*record);
    if (record->GetMode() != 0)
        return {};
    NString name;
    record->GetProfileInfo()->GetName(name);
    return Utf8(name);
}

// Records another profile without converting any colour values. With the ink set flag, chosen
// names an ink set and its profile is recorded along with it.
int16_t AssignLibraryProfile(const VDBDatabaseRef& database, int16_t currentSpace, const std::string& chosen)
{
    if (!database)
        return -50;
    CVDBColorManagementInfo* record = EnsureColorManagementInfo(database);
    if (record == nullptr)
        return -108;
    std::string profile = chosen;
    if ((currentSpace & kLibraryInksetFlag) != 0) {
        // An unknown ink set is refused before any name is stored. An empty choice is allowed: it
        // clears the ink set's name, which is enough for UsesInkSet to say no, and selects the
        // working profile.
        if (!chosen.empty() && !InkSetProfileName(chosen, profile))
            return kInkSetMissing;
        record->SetRipSettingsName(chosen.c_str());
        VDBSetRipSettingsName(database, chosen.c_str());
    }
    SetLibraryProfile(database, *record, static_cast<int16_t>(currentSpace & ~kLibraryInksetFlag), profile);
    return 0;
}

// Returns 0 when the profile is in place and also when there is nothing to install: an empty or
// unknown name, or an entry without data of its own. A different file already under the same name
// is renamed, not overwritten.
int InstallLibraryProfile(const std::string& name)
{
    TProfileEntry entry;
    if (name.empty() ||
        !FindProfileInfo(NString(name, NString::kEncodingUTF8), entry, true, kProfileListAll) ||
        !entry.CarriesData())
        return 0;
    jovCMMProfile handle = nullptr;
    TProfileEntry opened;
    // The carried bytes must open as a profile before anything on disk is touched.
    if (!GetProfileInfoFromBuffer(entry.Data(), entry.Size(), opened, &handle) || handle == nullptr)
        return -38;
    int status = 0;
    {
        // The block ends the life of profile, which is built on handle, before handle is closed at
        // the end of the function.
        NProfile profile(handle, 0, nullptr);
        NPath fileName;
        profile.GetFileName(fileName);
        const std::string file = fileName.GetStdString();
        // The name comes from the profile itself and must be a plain file name, as it is to become
        // a file directly in the install folder.
        if (file.empty() || file == "." || file == ".." || file.find('/') != std::string::npos) {
            status = -37;
        } else {
            NString target;
            status = NProfile::GetSystemProfilePath(NString(file), target, kJovCMMFolderInstall, 0);
            const std::string path = target.GetStdString();
            if (status == 0 && ::access(path.c_str(), F_OK) == 0) {
                const std::vector<unsigned char> bytes(entry.Data(), entry.Data() + entry.Size());
                // The same bytes are already installed, so the folder stays as it is.
                if (FileBytes(path) == bytes) {
                    ::jovCMM_CloseProfile(&handle);
                    return 0;
                }
                const NPath asPath(file);
                const std::string extension = asPath.GetExtension().GetStdString();
                // The dot is cut along with the extension: "Foo.icc" has 7 characters, less 3 and
                // 1 leaves "Foo", and a checksum of 1234 gives "Foo (1234).icc". Without an
                // extension nothing is cut.
                const std::string stem =
                    file.substr(0, file.size() - extension.size() - (extension.empty() ? 0 : 1));
                const std::string aside = stem + " (" + std::to_string(profile.GetChecksum()) + ")" +
                                          (extension.empty() ? std::string() : "." + extension);
                NString asideTarget;
                status = NProfile::GetSystemProfilePath(NString(aside), asideTarget, kJovCMMFolderInstall, 0);
                // If the present file cannot be moved, status stays non-zero and the installation
                // below is skipped, so that file is kept.
                if (status == 0)
                    status = MoveAside(path, asideTarget.GetStdString());
            }
            if (status == 0)
                status = profile.InstallInSystemFolder(NString(file), kJovCMMFolderInstall);
        }
    }
    ::jovCMM_CloseProfile(&handle);
    return status;
}
