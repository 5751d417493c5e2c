/*
 * Keeps process-wide lists of colour profiles and answers searches for them by name, file name,
 * path or checksum. The first CStProfileList object fills the lists with the built-in profiles,
 * and the last one to go empties them. A search walks the lists first; searches by name, file name
 * or path then ask the colour library and list what it finds. If that fails too, the caller may
 * allow a scan of the installed profiles, after which the search runs once more. Library profiles
 * are turned into entries by FillProfileEntry, and every handle opened here must be closed again
 * or handed to the caller.
 */
#include "framework/cms/CStProfileList.h"

#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CMMSpaces.h"
#include "framework/cms/ColorType.h"

#include <array>
#include <cstdio>
#include <functional>

namespace {

constexpr uint32_t kScanFilter = 0x070000F9;
constexpr size_t kListCount = 5;

// m_exist is kept apart from m_users because the lists must accept entries while the first user is
// still being constructed and not yet counted. SearchLists takes list i as mask bit 1 << i, so the
// order of m_lists, ListIndexOfBit and the kProfileList constants have to agree.
struct Lists
{
    bool m_exist = false;
    std::array<std::vector<TProfileEntry>, kListCount> m_lists; // RGB, CMYK, gray, Lab, output
    int32_t m_users = 0;
    bool m_scanned = false;
};

Lists& L()
{
    static Lists lists;
    return lists;
}

// Takes exactly one list bit; a combination of bits gives -1.
int ListIndexOfBit(int32_t bit)
{
    switch (bit) {
    case kProfileListRGB:
        return 0;
    case kProfileListCMYK:
        return 1;
    case kProfileListGray:
        return 2;
    case kProfileListLab:
        return 3;
    case kProfileListOutput:
        return 4;
    default:
        return -1;
    }
}

// Colour type codes are not list indexes: gray is type 4 but list 2, CMYK is type 2 but list 1.
// The output list has no colour type and is reached by its bit or by the flag of AddProfileToList.
int ListIndexOfSpace(int16_t space)
{
    switch (space) {
    case 0:
        return 0;
    case 2:
        return 1;
    case 4:
        return 2;
    case 3:
        return 3;
    default:
        return -1;
    }
}

// The framework colour type of a library space code, -1 outside RGB, gray, Lab, CMYK.
int16_t TypeOfSpace(int32_t space)
{
    const int16_t type = ColorTypeFromCMMSpace(space);
    return type == kColorRGB || type == kColorCMYK || type == kColorLab || type == kColorGray ? type : -1;
}

// The class code of a library class bit, -2 outside the table.
int32_t ClassOfBit(uint32_t bit)
{
    // -1 is a valid class code here, which is why an unknown bit gives -2; callers must compare
    // with -2 and not test for a negative value.
    switch (bit) {
    case 0x01000000:
        return 0;
    case 0x02000000:
        return 1;
    case 0x04000000:
        return 2;
    case 0x08000000:
        return 3;
    case 0x10000000:
        return 5;
    case 0x20000000:
        return 4;
    case 0x40000000:
        return 6;
    case 0x7F000000:
        return -1;
    default:
        return -2;
    }
}

std::string UpperUtf8(const NString& text)
{
    NString upper(text.GetUtf8(), NString::kEncodingUTF8);
    upper.MakeUpper();
    return upper.GetStdString();
}

std::string UpperUtf8(const std::string& text)
{
    return UpperUtf8(NString(text, NString::kEncodingUTF8));
}

// "/icc/a.icc" gives "a.icc"; a text without a slash, such as the alias "@sRGB", is returned
// whole.
std::string FileNamePart(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

enum class Mode { kName, kFileName, kPath };

// The ICC bytes of an open profile into data; false (data untouched) when the library
// does not hand them out.
bool CopyProfileBytes(jovCMMProfile profile, std::vector<unsigned char>& data)
{
    CMMLibrary& cmm = CMMLibrary::Calls();
    uint32_t size = 0;
    const void* bytes = nullptr;
    if (cmm.m_getProfileInformation(profile, kJovCMMInfoDataSize, &size, sizeof size) != 0 ||
        cmm.m_getProfileInformation(profile, kJovCMMInfoDataPointer, &bytes, sizeof bytes) != 0 || !bytes ||
        size == 0)
        return false;
    // The bytes are copied because the pointer comes from the open profile, which callers such as
    // LoadEntryData close right afterwards.
    data.assign(static_cast<const unsigned char*>(bytes), static_cast<const unsigned char*>(bytes) + size);
    return true;
}

// Makes a listed entry carry its ICC bytes, read from its path (or built-in alias) when
// it carries none yet; false when they cannot be read.
bool LoadEntryData(TProfileEntry& e)
{
    if (e.CarriesData())
        return true;
    CMMLibrary& cmm = CMMLibrary::Calls();
    jovCMMProfile profile = e.m_path.empty() ? nullptr : cmm.m_loadProfileFromFile(e.m_path.c_str());
    if (!profile)
        return false;
    // The bytes go into the listed entry itself, so later searches find them there and need not
    // open the profile again.
    const bool copied = CopyProfileBytes(profile, e.m_data);
    cmm.m_closeProfile(&profile);
    return copied;
}

// An alias that cannot be loaded gets checksum 0; its entry is listed all the same.
uint32_t BuiltinChecksum(const char* alias)
{
    CMMLibrary& cmm = CMMLibrary::Calls();
    jovCMMProfile p = cmm.m_loadProfileFromFile(alias);
    const uint32_t checksum = p ? cmm.m_checksumProfile(p) : 0;
    cmm.m_closeProfile(&p);
    return checksum;
}

void AddBuiltins()
{
    struct Builtin
    {
        int32_t m_list;
        const char* m_name;
        const char* m_alias;
        int16_t m_space;
        int32_t m_class;
    };
    static const Builtin kBuiltins[] = {
        {kProfileListRGB, "Generic sRGB Profile", "@sRGB", 0, 1},
        {kProfileListRGB, "sRGB IEC61966-2.1", "@sRGB", 0, 1},
        {kProfileListRGB, "ProPhoto RGB", "@ProPhotoRGB", 0, 1},
        {kProfileListCMYK, "Generic CMYK Profile", "@EuroscaleCoated", 2, 4},
        {kProfileListCMYK, "Euroscale Coated v2", "@EuroscaleCoated", 2, 4},
        {kProfileListGray, "Generic Gray Profile", "@GRAY", 4, 1},
        {kProfileListLab, "Generic Lab Profile", "@CIELAB", 3, 4},
    };
    for (const Builtin& b : kBuiltins) {
        TProfileEntry e;
        e.m_name = b.m_name;
        e.m_path = b.m_alias;
        e.m_space = b.m_space;
        e.m_class = b.m_class;
        e.m_checksum = BuiltinChecksum(b.m_alias);
        // Appended without the duplicate check of AddProfileToList: "Generic sRGB Profile" and
        // "sRGB IEC61966-2.1" share one alias and so one checksum, and the check would drop the
        // second name.
        AppendProfileEntry(e, b.m_list);
        if (b.m_alias == std::string("@ProPhotoRGB")) {
            // The monitor profile follows ProPhoto RGB, when the library names both.
            CMMLibrary& cmm = CMMLibrary::Calls();
            jovCMMProfile monitor = cmm.m_loadMonitorProfile();
            char description[256] = {};
            char path[512] = {};
            if (monitor &&
                cmm.m_getProfileInformation(monitor, kJovCMMInfoDescription, description,
                                            sizeof description) == 0 &&
                cmm.m_getProfileInformation(monitor, kJovCMMInfoPath, path, sizeof path) == 0) {
                TProfileEntry m;
                m.m_name = description;
                m.m_path = path;
                m.m_space = 0;
                m.m_class = 1;
                m.m_checksum = cmm.m_checksumProfile(monitor);
                AppendProfileEntry(m, kProfileListRGB);
            }
            cmm.m_closeProfile(&monitor);
        }
    }
}

// For names and file names the key must already be upper case, as Search and
// FindProfileInfoWithData prepare it; paths are compared exactly, with regard to case.
bool Matches(Mode mode, const TProfileEntry& e, const std::string& key)
{
    switch (mode) {
    case Mode::kName:
        return UpperUtf8(e.m_name) == key;
    case Mode::kFileName:
        return UpperUtf8(FileNamePart(e.m_path)) == key;
    case Mode::kPath:
        return e.m_path == key;
    }
    return false;
}

// The first entry of the lists of the mask that match accepts; match may complete the
// listed entry before it is copied out.
bool SearchLists(int32_t listMask, const std::function<bool(TProfileEntry&)>& match, TProfileEntry& out)
{
    if (!L().m_exist)
        return false;
    // Lists are visited in index order, so an entry in the RGB list wins over an equally good
    // match in a later one. A mask of 5 (binary 101) visits lists 0 and 2.
    for (size_t i = 0; i < kListCount; ++i) {
        if ((listMask & (1 << i)) == 0)
            continue;
        for (TProfileEntry& e : L().m_lists[i])
            if (match(e)) {
                out = e;
                return true;
            }
    }
    return false;
}

// A search by name, file name or path; on a miss the library may still know the text.
bool Search(Mode mode, const NString& text, TProfileEntry& out, int32_t listMask)
{
    const std::string key = mode == Mode::kPath ? text.GetUtf8() : UpperUtf8(text);
    if (SearchLists(
            listMask, [&](TProfileEntry& e) { return Matches(mode, e, key); }, out))
        return true;
    // The library gets the text as the caller wrote it, not the upper-cased key. The mask limits
    // the walk through the lists, not this step.
    jovCMMProfile profile = OpenProfileByAnyName(text);
    if (!profile)
        return false;
    // Filled in a local entry so that out stays unchanged when the profile cannot be described.
    TProfileEntry found;
    const bool filled = FillProfileEntry(profile, "", found, false) == 0;
    CMMLibrary::Calls().m_closeProfile(&profile);
    if (!filled)
        return false;
    // The answer is not needed: if the profile is already listed or no lists exist, the entry
    // found is still the result.
    AddProfileToList(found, false);
    out = found;
    return true;
}

// The scan runs at most once while the lists exist, so repeated misses do not enumerate the
// folders again. With rescan false, or without lists, the first answer is final.
template <class Find> bool WithRescan(bool rescan, Find find)
{
    if (find())
        return true;
    if (rescan && L().m_exist && !L().m_scanned) {
        ScanInstalledProfiles();
        return find();
    }
    return false;
}

// A profile that cannot be described is skipped, and 0 is returned for it as for the others.
int ScanOne(jovCMMProfile profile, const char* path, void*)
{
    TProfileEntry e;
    if (FillProfileEntry(profile, path, e, false) == 0)
        AddProfileToList(e, false);
    return 0;
}

} // namespace

CStProfileList::CStProfileList(bool scan)
{
    Lists& l = L();
    if (l.m_users == 0 && !l.m_exist) {
        // Must be set before AddBuiltins, because AppendProfileEntry drops entries while the lists
        // do not exist.
        l.m_exist = true;
        AddBuiltins();
        // The scan flag counts for the object that creates the lists; a later CStProfileList(true)
        // does not scan, though a search with rescan still can.
        if (scan)
            ScanInstalledProfiles();
    }
    ++l.m_users;
}

CStProfileList::~CStProfileList()
{
    Lists& l = L();
    if (--l.m_users == 0) {
        for (auto& list : l.m_lists)
            list.clear();
        l.m_exist = false;
        // Without this reset the next first user would get fresh lists that ScanInstalledProfiles
        // refuses to fill.
        l.m_scanned = false;
    }
}

bool CStProfileList::GetMonitorProfileName(NString& name)
{
    CMMLibrary& cmm = CMMLibrary::Calls();
    jovCMMProfile monitor = cmm.m_loadMonitorProfile();
    // Starts as an error so that a missing monitor profile is reported the same way as a failed
    // query.
    int status = kJovCMMErr;
    char description[256] = {};
    if (monitor)
        status =
            cmm.m_getProfileInformation(monitor, kJovCMMInfoDescription, description, sizeof description);
    cmm.m_closeProfile(&monitor);
    if (status != 0) {
        std::fprintf(stderr, "CStProfileList::GetMonitorProfileName error: %d\n", status);
        return false;
    }
    name = NString(std::string(description), NString::kEncodingUTF8);
    return true;
}

bool CStProfileList::GetMonitorProfilePath(NString&)
{
    std::fprintf(stderr, "CStProfileList::GetMonitorProfilePath error: %d\n", 1);
    return false;
}

int32_t CStProfileList::GetUserCount()
{
    return L().m_users;
}

bool CStProfileList::WasScanned()
{
    return L().m_scanned;
}

// Hands out a copy: changing it does not touch the lists, and it stays usable after the last user
// has gone. Empty for an unknown bit or when no lists exist.
std::vector<TProfileEntry> CStProfileList::GetList(int32_t listBit)
{
    const int index = ListIndexOfBit(listBit);
    if (index < 0 || !L().m_exist)
        return {};
    return L().m_lists[static_cast<size_t>(index)];
}

// Returns 0, the library's own status, or -1 for a colour space or class outside the tables. The
// entry is reset first and filled step by step, so after a failure it may hold some of the fields
// and must not be used.
int32_t FillProfileEntry(jovCMMProfile profile, const char* path, TProfileEntry& entry, bool copyData)
{
    CMMLibrary& cmm = CMMLibrary::Calls();
    entry.Reset();
    int32_t space = -1;
    int status = cmm.m_getProfileInformation(profile, kJovCMMInfoSpace, &space, sizeof space);
    if (status != 0)
        return status;
    const int16_t type = TypeOfSpace(space);
    if (type < 0)
        return -1;
    entry.m_space = type;

    char description[256] = {};
    status = cmm.m_getProfileInformation(profile, kJovCMMInfoDescription, description, sizeof description);
    if (status != 0)
        return status;
    entry.m_name = description;

    // The caller's path wins over the one the library reports. Having neither is no error, but
    // LoadEntryData cannot read the bytes of an entry with an empty path later.
    if (path && *path) {
        entry.m_path = path;
    } else {
        char libraryPath[512] = {};
        if (cmm.m_getProfileInformation(profile, kJovCMMInfoPath, libraryPath, sizeof libraryPath) == 0)
            entry.m_path = libraryPath;
    }

    uint32_t classBit = 0;
    status = cmm.m_getProfileInformation(profile, kJovCMMInfoClass, &classBit, sizeof classBit);
    if (status != 0)
        return status;
    const int32_t profileClass = ClassOfBit(classBit);
    if (profileClass == -2)
        return -1;
    entry.m_class = profileClass;
    entry.m_checksum = cmm.m_checksumProfile(profile);

    // A failed copy does not change the result; callers that need the bytes must ask the entry
    // whether it carries data.
    if (copyData)
        CopyProfileBytes(profile, entry.m_data);
    return 0;
}

bool AddProfileToList(const TProfileEntry& entry, bool outputList)
{
    if (!L().m_exist)
        return false;
    const int index = outputList ? 4 : ListIndexOfSpace(entry.m_space);
    if (index < 0)
        return false;
    auto& list = L().m_lists[static_cast<size_t>(index)];
    // Duplicates are judged by checksum alone and the earlier entry stays: an installed file with
    // the checksum of the built-in sRGB is not listed under its own name. False therefore means
    // already listed, no list for the type, or no lists at all.
    for (const TProfileEntry& e : list)
        if (e.m_checksum == entry.m_checksum)
            return false;
    list.push_back(entry);
    return true;
}

void AppendProfileEntry(const TProfileEntry& entry, int32_t listBit)
{
    const int index = ListIndexOfBit(listBit);
    if (index >= 0 && L().m_exist)
        L().m_lists[static_cast<size_t>(index)].push_back(entry);
}

void ResetProfileEntry(TProfileEntry& entry)
{
    entry.Reset();
}

void ScanInstalledProfiles()
{
    if (!L().m_exist || L().m_scanned)
        return;
    // Set before the enumeration, whose result is not looked at, so a scan that adds nothing is
    // not repeated until the lists are built anew.
    L().m_scanned = true;
    // Every profile folder of the library: $TVRK_ICC_PATH, the user's and the system's.
    CMMLibrary::Calls().m_enumerateProfiles(nullptr, kScanFilter, &ScanOne, nullptr);
}

bool FindProfileInfo(const NString& name, TProfileEntry& entry, bool rescan, int32_t listMask)
{
    NString key = name;
    const std::string& text = name.GetStdString();
    // The built-in entries hold the alias as their path and the generic name as their name, so an
    // alias has to be translated before a search by name can find them in the lists.
    if (text == "@sRGB")
        key = "Generic sRGB Profile";
    else if (text == "@EuroscaleCoated")
        key = "Generic CMYK Profile";
    else if (text == "@GRAY")
        key = "Generic Gray Profile";
    return WithRescan(rescan, [&] { return Search(Mode::kName, key, entry, listMask); });
}

bool FindProfileInfoByFileName(const NString& fileName, TProfileEntry& entry, bool rescan, int32_t listMask)
{
    return WithRescan(rescan, [&] { return Search(Mode::kFileName, fileName, entry, listMask); });
}

bool FindProfileInfoByPath(const NString& path, const NPath& baseFolder, TProfileEntry& entry, bool rescan,
                           int32_t listMask)
{
    NPath full(path);
    // A relative path is joined to the base folder, since listed paths are compared as whole
    // texts; without a base folder it is searched as it stands.
    if (full.IsRelative() && !baseFolder.IsEmpty())
        full = NPath(baseFolder, path.GetUtf8());
    if (WithRescan(rescan, [&] { return Search(Mode::kPath, full, entry, listMask); }))
        return true;
    // Here the entry receives the full path asked for, whereas the library step in Search takes
    // the path the library reports.
    if (!GetProfileInfoFromFile(full, entry))
        return false;
    AddProfileToList(entry, false);
    return true;
}

bool FindProfileInfoWithData(const NString& name, TProfileEntry& entry, bool rescan, int32_t listMask)
{
    const std::string key = UpperUtf8(name);
    return WithRescan(rescan, [&] {
        // Searches the lists alone, without asking the library by name. LoadEntryData runs just
        // for entries whose name matches; if the bytes of one cannot be read, the search goes on
        // to the next entry of that name.
        return SearchLists(
            listMask, [&](TProfileEntry& e) { return Matches(Mode::kName, e, key) && LoadEntryData(e); },
            entry);
    });
}

bool FindProfileInfoByChecksum(uint32_t checksum, TProfileEntry& entry, bool rescan, int32_t listMask)
{
    return WithRescan(rescan, [&] {
        return SearchLists(
            listMask, [&](TProfileEntry& e) { return e.m_checksum == checksum; }, entry);
    });
}

bool GetProfileInfoFromFile(const NString& path, TProfileEntry& entry)
{
    CMMLibrary& cmm = CMMLibrary::Calls();
    const std::string utf8 = path.GetUtf8();
    jovCMMProfile profile = cmm.m_loadProfileFromFile(utf8.c_str());
    if (!profile)
        return false;
    // Written straight into the caller's entry, so its old content is lost even when the result is
    // false.
    const bool ok = FillProfileEntry(profile, utf8.c_str(), entry, false) == 0;
    cmm.m_closeProfile(&profile);
    return ok;
}

bool GetProfileInfoFromFile(const NString& path, const NPath& baseFolder, TProfileEntry& entry)
{
    NPath full(path);
    if (full.IsRelative() && !baseFolder.IsEmpty())
        full = NPath(baseFolder, path.GetUtf8());
    return GetProfileInfoFromFile(full, entry);
}

// The handle stays with the caller and is not closed here, whatever the result.
bool GetProfileInfoFromHandle(jovCMMProfile profile, TProfileEntry& entry, bool copyData)
{
    return profile && FillProfileEntry(profile, "", entry, copyData) == 0;
}

bool GetProfileInfoFromBuffer(const void* data, uint32_t size, TProfileEntry& entry, jovCMMProfile* out)
{
    if (!data || size == 0)
        return false;
    CMMLibrary& cmm = CMMLibrary::Calls();
    jovCMMProfile profile = cmm.m_loadProfileFromBuffer(data, size);
    if (!profile)
        return false;
    const bool ok = FillProfileEntry(profile, "", entry, false) == 0;
    // The bytes come from the caller's buffer, not from the library, so the entry carries them
    // however the library stores the profile.
    if (ok)
        entry.m_data.assign(static_cast<const unsigned char*>(data),
                            static_cast<const unsigned char*>(data) + size);
    // On success with out given, the caller takes over the open profile and must close it.
    // Otherwise it is closed here and *out is left alone.
    if (ok && out)
        *out = profile;
    else
        cmm.m_closeProfile(&profile);
    return ok;
}

// Tries the text as a profile name, then as a file name, then as a path; the first hit wins. The
// caller closes the profile. An empty text gives null without asking the library.
jovCMMProfile OpenProfileByAnyName(const NString& text)
{
    CMMLibrary& cmm = CMMLibrary::Calls();
    const std::string utf8 = text.GetUtf8();
    if (utf8.empty())
        return nullptr;
    jovCMMProfile profile = cmm.m_loadProfileFromName(utf8.c_str(), 0);
    if (!profile)
        profile = cmm.m_loadProfileFromFileName(utf8.c_str(), 0);
    if (!profile)
        profile = cmm.m_loadProfileFromFile(utf8.c_str());
    return profile;
}
