/*
 * Opens a color library database into a record and closes it again, with everything the open
 * leaves on disk. OpenColorLibrary runs OpenInto and turns exceptions into result codes; a failed
 * open goes through CloseColorLibraryRecord, the same path as a normal close. An existing library
 * passes a version check, a conversion copy if it is old, and a lock file beside it. Without write
 * access or the lock, a private temporary copy is opened instead. The record carries the lock path
 * and the temporary folder from one function to the other, so both must be set before a step that
 * can fail.
 */
#include "plugins/colorations/browser/CColorLibraryViewData.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/PaneText.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/PrivateTemp.h"
#include "plugins/colorations/cards/CLayoutFillFromVDB.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryColorManagement.h"
#include "plugins/colorations/library/LibraryPassword.h"
#include "plugins/colorations/library/LibraryTransfer.h"
#include "plugins/colorations/library/VDBColors.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <pwd.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The identifier is cut to this length before it is written, and the lock is read back into a
// buffer of the same size, so the two can be compared whole.
constexpr size_t kMaxUserIdentifier = 63;
// An existing library below 600 is refused, 600 to 623 is copied under a new name first, and 624
// or above is opened as it is.
constexpr int32_t kOldestVersion = 600, kCurrentVersion = 624;

// The clock in 100-nanosecond units since 15 October 1582, the numbers of the temporary
// names.
uint64_t TimeNumber()
{
    const auto since1970 = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    // One microsecond is ten units of 100 nanoseconds; the constant is the span from 1582 to 1970
    // in those units.
    return uint64_t(since1970.count()) * 10 + 122192928000000000ull;
}

std::string WithoutMark(const char* text)
{
    // The comparison stops at the terminator, so a text shorter than three bytes is not read past
    // its end. A text holding just the mark comes out empty, which callers take as no name.
    return std::strncmp(text, "\xEF\xBB\xBF", 3) == 0 ? std::string(text + 3) : std::string(text);
}

// Replaces the last extension or adds one: "/a/Inks.vdb" with ".usr" gives "/a/Inks.usr", the lock
// beside its library.
std::string WithExtension(const std::string& path, const char* extension)
{
    fs::path p(path);
    p.replace_extension(extension);
    return p.string();
}

// Whether a file can be made in the folder: a probe created exclusively (never through a
// link, the next number when the name is taken) and removed again.
bool FolderWritable(const std::string& folder)
{
    uint64_t number = TimeNumber();
    for (int attempt = 0; attempt < 100; ++attempt, ++number) {
        const std::string probe = (fs::path(folder) / std::to_string(number)).string();
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            ::unlink(probe.c_str());
            return true;
        }
        // Another number helps only when the name is taken; other errors, such as missing rights
        // or a read-only file system, are the answer for the folder.
        if (errno != EEXIST)
            return false;
    }
    return false;
}

// kOurs lets the library be opened in place; the other two lead to a temporary copy, kOther with
// an alert and a log line, kFailed silently.
enum class LockState { kOurs, kOther, kFailed };

// Takes the lock file, or reads who holds it. It is created only when it is not there
// (two workstations never both take it); one that is there is read (at most 63 bytes)
// and is ours when it is empty or holds our identifier, else somebody else's, also when
// it cannot be read.
LockState TakeLock(const std::string& path, const std::string& identifier, std::string& holder)
{
    // Mode 0644, unlike the probe's 0600, lets other users read who holds the library, as far as
    // the umask permits.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) {
        size_t done = 0;
        bool ok = true;
        // A write may take only part of the bytes, so the loop goes on from the count done. An
        // interrupted write is repeated; a result of zero counts as failure and ends the loop.
        while (ok && done < identifier.size()) {
            const ssize_t n = ::write(fd, identifier.data() + done, identifier.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            done += ok ? size_t(n) : 0;
        }
        // The calls stand before "&& ok" so that they run even after a failed write; the other way
        // round, the descriptor would stay open.
        ok = ::fsync(fd) == 0 && ok;
        ok = ::close(fd) == 0 && ok;
        // A lock left with half an identifier would later read as somebody else's, and an empty
        // one as anybody's, so it is removed.
        if (!ok) {
            ::unlink(path.c_str());
            return LockState::kFailed;
        }
        return LockState::kOurs;
    }
    if (errno != EEXIST)
        return LockState::kFailed;
    // O_NONBLOCK keeps the open from waiting on a named pipe, which the S_ISREG test then turns
    // away; a symbolic link fails here and counts as somebody else's lock.
    fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return LockState::kOther;
    struct stat info = {};
    char bytes[kMaxUserIdentifier] = {};
    // Stays -1 when the file is not a regular one or cannot be examined, so that case ends as
    // kOther with no holder named.
    ssize_t got = -1;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode))
        got = ::read(fd, bytes, sizeof bytes);
    ::close(fd);
    if (got < 0)
        return LockState::kOther;
    holder.assign(bytes, size_t(got));
    // Accepting our own identifier lets a user back in after a run that ended without removing its
    // lock.
    return holder.empty() || holder == identifier ? LockState::kOurs : LockState::kOther;
}

// A new folder "cdb<number>" in this user's private temporary folder.
std::string MakeCopyFolder()
{
    const std::string base = tvrk::base::PrivateTemp::Folder();
    uint64_t number = TimeNumber();
    for (int attempt = 0;; ++attempt, ++number) {
        try {
            return tvrk::base::PrivateTemp::MakeFolder(base, "cdb" + std::to_string(number));
        } catch (const std::system_error& e) {
            // Only a taken name is tried again, with the next number; the 101st failure, or a
            // failure of another kind, goes up to OpenColorLibrary.
            if (e.code().value() != EEXIST || attempt >= 100)
                throw;
        }
    }
}

// Like the three helpers after it, this prefers the callback in the services and otherwise uses
// the program's own function.
void Alert(const ColorLibraryOpenServices& services, int32_t stringID, const std::string& path)
{
    if (services.alert) {
        services.alert(stringID, path);
        return;
    }
    // The text comes from the plug-in's strings, so with neither callback nor plug-in the alert is
    // dropped.
    if (!services.plugin)
        return;
    const std::string text = ReplaceFirstPlaceholder(GetPluginString(services.plugin, stringID, 1024), path);
    ShowMessageAlert(text.c_str(), services.window);
}

void Log(const ColorLibraryOpenServices& services, const std::string& line)
{
    if (services.log)
        services.log(line);
    else
        LogLine(NString(line, NString::kEncodingUTF8));
}

bool FindProfile(const ColorLibraryOpenServices& services, const std::string& name, int32_t mask,
                 TProfileEntry& entry)
{
    if (services.findProfile)
        return services.findProfile(name, mask, entry);
    return FindProfileInfo(NString(name, NString::kEncodingUTF8), entry, false, mask);
}

std::string WorkingProfileName(const ColorLibraryOpenServices& services, int16_t type)
{
    if (services.workingProfileName)
        return services.workingProfileName(type);
    NString name;
    GetWorkingProfileName(type, name);
    return name.GetUtf8();
}

// The library's profile or ink scheme into its colour-management info.
void ApplyColorManagement(const ColorLibraryOpenServices& services, CColorLibraryViewData& record,
                          const std::string& path)
{
    // The record's database, markedSets and colorManagement must exist before this call; OpenInto
    // makes them first.
    CVDBColorManagementInfo& info = *record.colorManagement;
    char text[257] = {};
    int32_t length = 0;
    // The enable flag is taken over only together with a scheme name that is not empty, and only
    // when there is a global scheme folder.
    if (VDBGetRipSettingsName(record.database, text, &length) && NInkSchemeFolder::GetGlobal()) {
        const std::string scheme = WithoutMark(text);
        if (!scheme.empty()) {
            info.SetRipSettingsName(scheme.c_str());
            info.SetRipSettingsEnable(VDBGetRipSettingsEnable(record.database));
        }
    }
    // The buffer still holds the scheme's name, which must not pass for a profile name.
    std::memset(text, 0, sizeof text);
    const bool hasName = VDBGetProfileName(record.database, text, &length);
    const std::string stored = hasName ? WithoutMark(text) : std::string();
    // A library that follows the working profile, or names none, gets the working profile for the
    // kind of its color table. If that kind has no profile list or the profile is not found, the
    // info is left as it was, without an alert.
    if (VDBGetIsWorkingProfile(record.database) != 0 || stored.empty()) {
        const int16_t kind = VDBTableSpaceIndex(record.markedSets->GetColorTable());
        const int32_t mask = ProfileListOfColorType(kind);
        TProfileEntry entry;
        if (mask != 0 && FindProfile(services, WorkingProfileName(services, kind), mask, entry)) {
            info.SetProfileEntry(entry);
            // The name found is also stored in the database, so the library names the profile now
            // in use.
            VDBSetProfileName(record.database, entry.m_name.c_str());
        }
        return;
    }
    // A profile named by the library is looked up in all lists. When it is missing the user is
    // told, but the open still succeeds.
    TProfileEntry entry;
    if (FindProfile(services, stored, kProfileListAll, entry))
        info.SetProfileEntry(entry);
    else
        Alert(services, kLibraryProfileMissingText, path);
}

int16_t OpenInto(const ColorLibraryOpenServices& services, CColorLibraryViewData& record, std::string path,
                 bool create)
{
    // "path" is the library the user sees, "working" the file really opened; they differ only when
    // a temporary copy is used.
    std::string working = path;
    std::string lock;
    std::string copyFolder;
    if (!create) {
        const int32_t version = services.version
                                    ? services.version(path)
                                    : VDBGetDatabaseVersionAt(NString(path, NString::kEncodingUTF8));
        if (version < kOldestVersion) {
            Alert(services, kLibraryTooOldText, path);
            return -128;
        }
        if (version < kCurrentVersion) {
            std::string chosen;
            const std::string proposed = ProposeConvertedLibraryName(fs::path(path).stem().string());
            int16_t answer = -128;
            if (services.saveDialog) {
                answer = services.saveDialog(proposed, chosen);
            } else {
                FileDialogFilter filter{};
                std::strcpy(filter.extension, "vdb");
                chosen = (fs::path(path).parent_path() / proposed).string();
                answer = RunSaveFileDialog(services.window, nullptr, chosen, &filter, 1, 1, nullptr) == 0
                             ? 0
                             : -128;
            }
            // A cancelled dialog ends the open with -128 before a file is written or a lock taken.
            if (answer != 0 || chosen.empty())
                return -128;
            chosen = WithExtension(chosen, ".vdb");
            const std::string from = path;
            // The copy takes the chosen name only once it is whole.
            tvrk::base::AtomicFile::WriteWith(chosen, [&](const std::string& temporary) {
                fs::copy_file(from, temporary, fs::copy_options::overwrite_existing);
            });
            // From here the lock, the library's name and its ID all belong to the converted copy,
            // not to the file first asked for.
            path = working = chosen;
        }
        bool writable = false;
        try {
            // Both rights are needed: the lock file is created in the folder, and the database
            // itself is written.
            writable =
                FolderWritable(fs::path(path).parent_path().string()) && ::access(path.c_str(), W_OK) == 0;
        } catch (...) { // a place whose rights cannot be read is opened read-only, which is the answer
            writable = false;
        }
        if (writable) {
            // An identifier given by the caller may be longer than the lock reader's buffer;
            // uncut, it would not match itself when read back.
            const std::string identifier = colorlib::CutUtf8(
                services.userIdentifier.empty() ? UserIdentifier() : services.userIdentifier,
                kMaxUserIdentifier);
            const std::string lockFile = WithExtension(path, ".usr");
            std::string holder;
            switch (TakeLock(lockFile, identifier, holder)) {
            case LockState::kOurs:
                // Recorded only when the lock is ours, because the close deletes whatever lockPath
                // names.
                lock = lockFile;
                break;
            case LockState::kOther:
                Alert(services, kLibraryInUseText, path);
                Log(services, "OpenLibrary as read only '" + path + "' used by ID: " + holder);
                writable = false;
                break;
            case LockState::kFailed:
                writable = false;
                break;
            }
        }
        // The lock and the copy's folder are the record's from here, so that a failure
        // below cleans them up.
        record.lockPath = lock;
        if (!writable) {
            copyFolder = MakeCopyFolder();
            record.temporaryFolder = copyFolder;
            // The copy keeps the library's base name: "/lib/Inks.vdb" is opened as "Inks.vdb" in
            // the new folder.
            working = (fs::path(copyFolder) / (fs::path(path).stem().string() + ".vdb")).string();
            fs::copy_file(path, working);
        }
        record.database = VDBOpenDatabaseAt(NString(working, NString::kEncodingUTF8));
    } else {
        record.database = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
    }
    record.workingPath = working;
    record.libraryPath = path;
    if (!record.database)
        return -108;
    // The close writes the profile and scheme back only for a record marked open.
    record.open = true;
    record.markedSets = std::make_unique<CVDBMarked>(record.database);
    // The filler gets a bare pointer to markedSets, so it has to be released first.
    record.layoutFiller = std::make_unique<CLayoutFillFromVDB>(record.markedSets.get());
    // ID and name come from the library's own path, so they are the same whether it or a temporary
    // copy is open.
    record.libraryID = ColorLibraryID(path);
    record.libraryName = fs::path(path).filename().string();
    record.presentation = std::make_unique<CLayout>(GetGlobalDataController(), nullptr);
    record.colorManagement = new CVDBColorManagementInfo(services.panel, services.panel, 0);
    // The database now refers to an object that the record deletes; the close detaches it
    // beforehand.
    VDBSetForeignPluginObject(record.database, record.colorManagement);
    if (!create)
        ApplyColorManagement(services, record, path);
    // True only for a temporary copy, which gets a password; if that cannot be set, the open fails
    // and the copy is removed.
    if (record.workingPath != record.libraryPath) {
        const std::string password = services.temporaryCopyPassword.empty()
                                         ? ColorationsProcessSettings::Module().GetTemporaryLockPassword()
                                         : services.temporaryCopyPassword;
        if (!VDBSetPassword(record.database, HashLibraryPassword(password).c_str()))
            return -108;
    }
    return 0;
}

} // namespace

CColorLibraryViewData::CColorLibraryViewData() = default;

// Releases the objects that use the database before the database itself. The lock file, the
// temporary folder and colorManagement are not handled here, so CloseColorLibraryRecord must have
// run.
CColorLibraryViewData::~CColorLibraryViewData()
{
    layoutFiller.reset();
    markedSets.reset();
    database.reset();
}

void ResetProfileInfo(TProfileEntry& entry)
{
    entry.Reset();
}

// A CRC-32 over the bytes of the path: it depends on the spelling, not on the file's content.
uint32_t ColorLibraryID(std::string_view utf8Path)
{
    NChecksum crc(NChecksum::kCRC32);
    crc.Update(std::string(utf8Path));
    return crc.GetValue();
}

// "Inks_v3" becomes "Inks_v5" and "Inks" becomes "Inks_v5"; with several marks only the last
// changes, "a_v3_b_v3" to "a_v3_b_v5".
std::string ProposeConvertedLibraryName(std::string_view baseName)
{
    std::string name(baseName);
    const size_t at = name.rfind("_v3");
    if (at == std::string::npos)
        return name + "_v5";
    name.replace(at, 3, "_v5");
    return name;
}

// Replaces just the first "^0", so one inside the inserted value stays as it is; a text without it
// comes back unchanged.
std::string ReplaceFirstPlaceholder(std::string_view text, std::string_view value)
{
    std::string out(text);
    const size_t at = out.find("^0");
    if (at != std::string::npos)
        out.replace(at, 2, value);
    return out;
}

// Gives "user@host"; when the system knows no entry for the effective user, the part before the
// "@" is empty.
std::string UserIdentifier()
{
    std::string user;
    if (const passwd* entry = ::getpwuid(::geteuid()))
        user = entry->pw_name ? entry->pw_name : "";
    // The zeroed buffer and the length one short of its size keep the host name terminated even
    // when it is cut.
    char host[256] = {};
    ::gethostname(host, sizeof host - 1);
    return colorlib::CutUtf8(user + "@" + host, kMaxUserIdentifier);
}

// On 0 "out" holds the open record; on any other result it is null and nothing remains for the
// caller to close.
int16_t OpenColorLibrary(const ColorLibraryOpenServices& services,
                         std::unique_ptr<CColorLibraryViewData>& out, const std::string& path, bool create)
{
    out = std::make_unique<CColorLibraryViewData>();
    TProfileEntry profile;
    ResetProfileInfo(profile);
    int16_t result = -38;
    try {
        result = OpenInto(services, *out, path, create);
    } catch (const fbl::xException& e) {
        result = colorlib::KitErrorCode(e.get_ErrorCode(), -38);
    } catch (...) {
        tvrk::TellCurrentFailure("OpenColorLibrary");
        result = -38;
    }
    if (result != 0) {
        // Must come before the reset, while the record still knows its lock and temporary folder.
        CloseColorLibraryRecord(*out);
        out.reset();
    }
    return result;
}

// An error along the way is remembered in the result while the remaining steps still run, so a
// failed write of the settings does not leave the lock behind.
int16_t CloseColorLibraryRecord(CColorLibraryViewData& record)
{
    int16_t result = 0;
    try {
        record.layoutFiller.reset();
        record.markedSets.reset();
        // A record whose open failed early has no settings to write and goes straight to the
        // clean-up.
        if (record.open && record.database && record.database->get_IsOpen()) {
            if (CVDBColorManagementInfo* info = record.colorManagement) {
                const std::string profile = colorlib::CutUtf8(info->GetProfileEntry().m_name, 255);
                VDBSetProfileName(record.database, profile.c_str());
                VDBSetRipSettingsName(record.database, info->GetRipSettingsName());
                VDBSetRipSettingsEnable(record.database, info->GetRipSettingsEnable());
            }
        }
    } catch (const fbl::xException& e) {
        result = colorlib::KitErrorCode(e.get_ErrorCode(), -108);
    } catch (...) {
        tvrk::TellCurrentFailure("CloseColorLibraryRecord");
        result = -108;
    }
    if (record.database) {
        // Detached before the delete below, so the database never holds a pointer to a deleted
        // object.
        VDBSetForeignPluginObject(record.database, nullptr);
        VDBCloseDatabase(record.database);
    }
    delete record.colorManagement;
    record.colorManagement = nullptr;
    record.open = false;
    record.presentation.reset();
    // Only the folder this record made goes, never a path read from elsewhere.
    if (!record.temporaryFolder.empty()) {
        try {
            tvrk::base::PrivateTemp::RemoveTree(record.temporaryFolder);
        } catch (const std::system_error&) {
            // An earlier error is kept; -36 is reported only when removing the folder is the first
            // thing to fail.
            result = result != 0 ? result : int16_t(-36);
        }
        record.temporaryFolder.clear();
    }
    // The lock goes after the database is closed, so that nobody else can take the library while
    // it is still being written.
    if (!record.lockPath.empty())
        ::unlink(record.lockPath.c_str());
    // With the paths emptied, a second close cannot delete a lock that somebody else has taken
    // since.
    record.workingPath.clear();
    record.libraryPath.clear();
    record.lockPath.clear();
    record.libraryID = 0;
    return result;
}
