/*
 * Drives the shared profile lists through scoped CStProfileList users and the free lookup
 * functions. The first live user builds the lists and the last one frees them, so a test needs a
 * user in scope before it looks anything up. Expected checksums and bytes come from opening the
 * same profiles directly with the library, which keeps them independent of the lists under test.
 * Where the cost of a lookup matters, a CallCounter swaps entries in the shared call table and
 * counts opens and folder scans. Tests that write profiles into the ICC folder remove them again,
 * since a later scan would pick them up.
 */
#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CStProfileList.h"

#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Calls the library directly instead of going through the CMMLibrary table, so an expected value
// computed while a CallCounter is alive does not disturb its counts. The handle is closed before
// the number is returned.
uint32_t ChecksumOf(const char* alias)
{
    jovCMMProfile p = jovCMM_LoadProfileFromFile(alias);
    const uint32_t checksum = jovCMM_ChecksumProfile(p);
    jovCMM_CloseProfile(&p);
    return checksum;
}

// Gives the expected checksum for bytes that a test wrote to a file or handed over as a buffer, so
// a listed entry can be matched to its source without reading the file back.
uint32_t ChecksumOfBytes(const std::vector<unsigned char>& bytes)
{
    jovCMMProfile p = jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const uint32_t checksum = jovCMM_ChecksumProfile(p);
    jovCMM_CloseProfile(&p);
    return checksum;
}

// Counts the library calls that open profiles and walk folders.
struct CallCounter
{
    // Static because the replacement functions below capture nothing and so have no object to
    // count in. Two counters alive at once would share these numbers.
    static inline int s_opens = 0;
    static inline int s_scans = 0;
    // The member initialiser copies the whole table before the constructor body replaces its
    // entries, so this copy still holds the calls that were there before.
    CMMLibrary m_saved = CMMLibrary::Calls();
    CallCounter()
    {
        // The counts outlive the object, so a new counter has to clear what an earlier test left
        // in them.
        s_opens = s_scans = 0;
        CMMLibrary& c = CMMLibrary::Calls();
        // Each replacement forwards to the library function itself. Going through the table entry
        // instead would call the replacement again without end.
        c.m_loadProfileFromFile = [](const char* p) {
            ++s_opens;
            return jovCMM_LoadProfileFromFile(p);
        };
        c.m_loadProfileFromName = [](const char* n, uint32_t s) {
            ++s_opens;
            return jovCMM_LoadProfileFromName(n, s);
        };
        c.m_loadProfileFromFileName = [](const char* n, uint32_t s) {
            ++s_opens;
            return jovCMM_LoadProfileFromFileName(n, s);
        };
        // Counted apart from the opens, because a test may allow a profile to be opened and still
        // forbid a walk over the folders.
        c.m_enumerateProfiles = [](const char* f, uint32_t filter, jovCMMEnumerateProc proc, void* data) {
            ++s_scans;
            return jovCMM_EnumerateProfiles(f, filter, proc, data);
        };
    }
    // Puts back the whole table, also when a failed ASSERT returns from the test early, so later
    // tests do not run with counting calls.
    ~CallCounter() { CMMLibrary::Calls() = m_saved; }
};

// Keeps the list's own order and its duplicates, so comparing the result with a literal vector
// checks order and count as well as the names.
std::vector<std::string> Names(int32_t list)
{
    std::vector<std::string> names;
    for (const auto& e : CStProfileList::GetList(list))
        names.push_back(e.m_name);
    return names;
}

// Without a scan the lists hold just the built-in profiles, which makes exact comparison possible
// on any machine.
TEST(ProfileLists, BuiltinsTakeTheLibrarysChecksums)
{
    CStProfileList lists(false);
    EXPECT_EQ(Names(kProfileListRGB),
              (std::vector<std::string>{"Generic sRGB Profile", "sRGB IEC61966-2.1", "ProPhoto RGB"}));
    EXPECT_EQ(Names(kProfileListCMYK),
              (std::vector<std::string>{"Generic CMYK Profile", "Euroscale Coated v2"}));
    EXPECT_EQ(Names(kProfileListGray), (std::vector<std::string>{"Generic Gray Profile"}));
    EXPECT_EQ(Names(kProfileListLab), (std::vector<std::string>{"Generic Lab Profile"}));
    EXPECT_TRUE(Names(kProfileListOutput).empty());
    for (int32_t list : {kProfileListRGB, kProfileListCMYK, kProfileListGray, kProfileListLab})
        for (const auto& e : CStProfileList::GetList(list)) {
            // The path of a built-in is an alias such as "@GRAY", which the library opens like a
            // file name. Reopening it proves that the stored checksum belongs to that path.
            EXPECT_EQ(e.m_checksum, ChecksumOf(e.m_path.c_str())) << e.m_name;
            EXPECT_FALSE(e.CarriesData());
        }
    const auto gray = CStProfileList::GetList(kProfileListGray)[0];
    EXPECT_EQ(gray.m_path, "@GRAY");
    EXPECT_EQ(gray.m_space, 4);
    EXPECT_EQ(gray.m_class, 1);
    // The second user asks for a scan, but the lists already exist. The user count goes from 1 to
    // 2 and the scan request has no effect.
    CStProfileList second(true);
    EXPECT_EQ(CStProfileList::GetUserCount(), 2);
    EXPECT_FALSE(CStProfileList::WasScanned()) << "only the first user builds the lists";
}

TEST(ProfileLists, AliasesAreFoundWithoutOpeningAFile)
{
    CStProfileList lists(false);
    // Installed after the lists are built, so that profiles opened while building them are not
    // charged to the lookups.
    CallCounter counter;
    TProfileEntry e;
    // The aliases are written in their exact case, while the last two rows give profile names in
    // another case, which still match.
    const struct
    {
        const char* alias;
        const char* name;
    } cases[] = {{"@sRGB", "Generic sRGB Profile"},
                 {"@EuroscaleCoated", "Generic CMYK Profile"},
                 {"@GRAY", "Generic Gray Profile"},
                 {"generic gray profile", "Generic Gray Profile"},
                 {"PROPHOTO RGB", "ProPhoto RGB"}};
    for (const auto& c : cases) {
        // Rescanning is permitted here, so the zero scans checked after the loop mean that the
        // lists alone gave the answer.
        ASSERT_TRUE(FindProfileInfo(NString(c.alias), e, true, kProfileListAll)) << c.alias;
        EXPECT_EQ(e.m_name, c.name);
    }
    EXPECT_EQ(CallCounter::s_opens, 0);
    EXPECT_EQ(CallCounter::s_scans, 0);
    // "@GRAY" sits in the gray list, which the RGB mask excludes. The lookup still succeeds
    // because the library is asked to open the text.
    ASSERT_TRUE(FindProfileInfo(NString("@GRAY"), e, false, kProfileListRGB));
    EXPECT_GT(CallCounter::s_opens, 0) << "outside the lists of the mask only the library finds it";
    // Cleared so that the next check sees the opens of the lower-case lookup and not those of the
    // one above.
    CallCounter::s_opens = 0;

    // The alias in lower case is no alias: only the library can still know the text.
    const bool found = FindProfileInfo(NString("@srgb"), e, false, kProfileListAll);
    EXPECT_GT(CallCounter::s_opens, 0);
    // Either outcome is accepted, since an installed profile might answer to this text. What must
    // not happen is that the built-in entry is returned for it.
    if (found) {
        EXPECT_NE(e.m_name, "Generic sRGB Profile");
    }
}

TEST(ProfileLists, ScanningTheInstalledProfiles)
{
    // Two copies of one sRGB profile, one gray profile, one broken file, and a Lab
    // abstract profile that the scan's filter leaves out.
    const std::string folder = cmmtest::IccFolder() + "/scan";
    // The folder lies inside the ICC folder that the scan walks, so finding these files also shows
    // that subfolders are visited.
    fs::create_directories(folder);
    const auto srgb = cmmtest::ProfileBytes("srgb", "Scan sRGB");
    cmmtest::WriteFile(folder + "/copy1.icc", srgb);
    // Same bytes under another file name and with an upper-case extension: the checksum is equal,
    // so the scan must not list the profile twice.
    cmmtest::WriteFile(folder + "/Copy2.ICC", srgb);
    const auto gray = cmmtest::ProfileBytes("gray", "Scan Gray");
    cmmtest::WriteFile(folder + "/gray.icc", gray);
    // 200 equal bytes do not form a profile. The scan has to step over the file and carry on with
    // the others.
    cmmtest::WriteFile(folder + "/broken.icc", std::vector<unsigned char>(200, 0x41));
    cmmtest::WriteFile(folder + "/lab.icc", cmmtest::ProfileBytes("lab", "Scan Lab"));

    // The scan runs inside this constructor, so the files have to be on disk before this line.
    CStProfileList lists(true);
    EXPECT_TRUE(CStProfileList::WasScanned());
    const auto rgb = Names(kProfileListRGB);
    // Counts one name instead of comparing the whole list, because other profiles installed on the
    // machine may be listed too.
    EXPECT_EQ(std::count(rgb.begin(), rgb.end(), "Scan sRGB"), 1) << "one checksum, one entry";
    const auto grays = Names(kProfileListGray);
    EXPECT_EQ(std::count(grays.begin(), grays.end(), "Scan Gray"), 1);
    EXPECT_EQ(Names(kProfileListLab), (std::vector<std::string>{"Generic Lab Profile"}))
        << "abstract profiles do not pass the scan's filter";

    TProfileEntry e;
    ASSERT_TRUE(FindProfileInfo(NString("scan gray"), e, false, kProfileListAll));
    EXPECT_EQ(e.m_path, folder + "/gray.icc");
    EXPECT_EQ(e.m_space, 4);
    EXPECT_EQ(e.m_checksum, ChecksumOfBytes(gray));
    // The file-name lookup ignores case: "GRAY.ICC" finds the entry whose path ends in "gray.icc".
    ASSERT_TRUE(FindProfileInfoByFileName(NString("GRAY.ICC"), e, false, kProfileListAll));
    EXPECT_EQ(e.m_name, "Scan Gray");
    // Two files share this checksum, so the test checks the name, which is the same for both, and
    // not which of the two paths was kept.
    ASSERT_TRUE(FindProfileInfoByChecksum(ChecksumOfBytes(srgb), e, false, kProfileListAll));
    EXPECT_EQ(e.m_name, "Scan sRGB");
    // The mask limits a checksum lookup as well: the profile is listed under RGB and stays hidden
    // when gray alone is asked for.
    EXPECT_FALSE(FindProfileInfoByChecksum(ChecksumOfBytes(srgb), e, false, kProfileListGray));
    // The relative file name is joined to the folder passed beside it, which gives the path stored
    // by the scan.
    ASSERT_TRUE(FindProfileInfoByPath(NString("gray.icc"), NPath(folder), e, false, kProfileListAll));
    EXPECT_EQ(e.m_name, "Scan Gray");
    // Paths compare as the file system does; the library may still know the file by its name.
    if (FindProfileInfoByPath(NString("GRAY.icc"), NPath(folder), e, false, kProfileListAll)) {
        // On a file system that tells case apart, the lookup may fail and this is skipped. If it
        // succeeds, it must return the stored path and not the spelling asked for.
        EXPECT_EQ(e.m_path, folder + "/gray.icc");
    }
    EXPECT_FALSE(FindProfileInfoByPath(NString("broken.icc"), NPath(folder), e, false, kProfileListAll));
    fs::remove_all(folder);
}

// Follows one scan budget through three lookups: a miss without leave scans 0 times, a hit with
// leave brings the count to 1, and a further miss with leave keeps it at 1.
TEST(ProfileLists, OneLazyScanAtMost)
{
    const std::string folder = cmmtest::IccFolder() + "/lazy";
    fs::create_directories(folder);
    const auto bytes = cmmtest::ProfileBytes("gray", "Lazy Gray");
    cmmtest::WriteFile(folder + "/lazy.icc", bytes);

    // Built without a scan, so the new file is unknown until a lookup is allowed to search for it.
    CStProfileList lists(false);
    CallCounter counter;
    TProfileEntry e;
    // The value 1 stands for a checksum that no profile has, which forces a miss.
    EXPECT_FALSE(FindProfileInfoByChecksum(1, e, false, kProfileListAll));
    EXPECT_EQ(CallCounter::s_scans, 0) << "no rescan without leave";
    EXPECT_TRUE(FindProfileInfoByChecksum(ChecksumOfBytes(bytes), e, true, kProfileListAll));
    EXPECT_EQ(CallCounter::s_scans, 1);
    EXPECT_FALSE(FindProfileInfoByChecksum(1, e, true, kProfileListAll));
    EXPECT_EQ(CallCounter::s_scans, 1) << "a second miss does not scan again";
    fs::remove_all(folder);
}

TEST(ProfileLists, EntriesFromHandlesBuffersAndFiles)
{
    CStProfileList lists(false);
    const auto bytes = cmmtest::ProfileBytes("srgb", "Buffer sRGB");
    TProfileEntry e;
    jovCMMProfile handle = nullptr;
    // The open handle is passed out through the last argument and then belongs to the caller, who
    // closes it below. Passing null there, as the later calls do, asks for no handle.
    ASSERT_TRUE(GetProfileInfoFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), e, &handle));
    EXPECT_NE(handle, nullptr);
    EXPECT_TRUE(e.CarriesData());
    // The entry holds the complete buffer, byte for byte. It is added to a list below after the
    // handle is closed, so it must not depend on that handle.
    EXPECT_EQ(std::vector<unsigned char>(e.Data(), e.Data() + e.Size()), bytes);
    EXPECT_EQ(e.m_name, "Buffer sRGB");
    EXPECT_EQ(e.m_class, 1);
    jovCMM_CloseProfile(&handle);
    // A null buffer, a zero size and a null handle are each refused with false. The entry still
    // holds the profile from above, as the add that follows relies on it.
    EXPECT_FALSE(GetProfileInfoFromBuffer(nullptr, 10, e, nullptr));
    EXPECT_FALSE(GetProfileInfoFromBuffer(bytes.data(), 0, e, nullptr));
    EXPECT_FALSE(GetProfileInfoFromHandle(nullptr, e, true));

    // An entry that carries its bytes is added once and opened from them.
    EXPECT_TRUE(AddProfileToList(e, true));
    EXPECT_FALSE(AddProfileToList(e, true));
    // The refused second add left no duplicate behind, and the entry landed in the output list,
    // which starts out empty.
    EXPECT_EQ(Names(kProfileListOutput), (std::vector<std::string>{"Buffer sRGB"}));
    TProfileEntry other;
    // Passes if the blank entry is refused, and also if it is accepted while its colour space is
    // 0. It fails just when an accepted entry has gained a space.
    EXPECT_FALSE(AddProfileToList(other, false) && other.m_space != 0);
    // Reset drops the name and the carried bytes and sets the class to -1, so an unset class
    // differs from the 1 read from the buffer.
    ResetProfileEntry(e);
    EXPECT_TRUE(e.m_name.empty());
    EXPECT_FALSE(e.CarriesData());
    EXPECT_EQ(e.m_class, -1);

    jovCMMProfile hsbless = jovCMM_LoadStandardProfile(1); // XYZ: outside the framework's spaces
    // A profile in a space the framework does not handle is reported by the return value -1.
    EXPECT_EQ(FillProfileEntry(hsbless, "", e, false), -1);
    jovCMM_CloseProfile(&hsbless);
    EXPECT_EQ(OpenProfileByAnyName(NString("")), nullptr);
}

// Copies the data while the profile is open, because the pointer obtained belongs to the library
// and may not be used after the close. The result is empty when either query returns non-zero or
// the pointer is null, which callers must check.
std::vector<unsigned char> BytesOf(const char* alias)
{
    jovCMMProfile p = jovCMM_LoadProfileFromFile(alias);
    uint32_t size = 0;
    const void* data = nullptr;
    std::vector<unsigned char> bytes;
    if (jovCMM_GetProfileInformation(p, kJovCMMInfoDataSize, &size, sizeof size) == 0 &&
        jovCMM_GetProfileInformation(p, kJovCMMInfoDataPointer, &data, sizeof data) == 0 && data)
        bytes.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    jovCMM_CloseProfile(&p);
    return bytes;
}

TEST(ProfileLists, ByNameWithDataReadsTheBytesOnce)
{
    const std::string folder = cmmtest::IccFolder() + "/withdata";
    fs::create_directories(folder);
    const auto second = cmmtest::ProfileBytes("gray", "Twice");
    const auto loaded = cmmtest::ProfileBytes("srgb", "Loaded");
    cmmtest::WriteFile(folder + "/twice.icc", second);
    cmmtest::WriteFile(folder + "/loaded.icc", loaded);
    cmmtest::WriteFile(folder + "/broken.icc", std::vector<unsigned char>(200, 0x41));
    // Four bytes that are not a profile. Getting them back unchanged shows that carried data is
    // returned without being parsed.
    const std::vector<unsigned char> carried = {1, 2, 3, 4};
    // Read before the counter exists, and checked for being non-empty so that the later comparison
    // means something.
    const auto gray = BytesOf("@GRAY");
    ASSERT_FALSE(gray.empty());

    CStProfileList lists(false);
    // Appends directly to the output list without a duplicate check, so both "Twice" entries stay.
    // The invented checksums 1 to 6 serve as labels that tell which entry answered a lookup.
    const auto append = [](const char* name, const std::string& path, std::vector<unsigned char> data,
                           uint32_t checksum) {
        TProfileEntry e;
        e.m_name = name;
        e.m_path = path;
        e.m_data = std::move(data);
        e.m_checksum = checksum;
        AppendProfileEntry(e, kProfileListOutput);
    };
    append("Carried", "", carried, 1);
    append("Twice", folder + "/missing.icc", {}, 2); // same name, its path does not open
    append("Twice", folder + "/twice.icc", {}, 3);
    append("Loaded", folder + "/loaded.icc", {}, 4);
    append("Broken", folder + "/broken.icc", {}, 5);
    append("Unread", folder + "/loaded.icc", {}, 6); // same bytes as "Loaded", other name

    CallCounter counter;
    // The rows depend on their order. "loaded" opens the file once and stores its bytes in the
    // list, which is why "LOADED" right after it needs no open.
    const struct
    {
        const char* name;
        int32_t mask;
        const std::vector<unsigned char>* bytes; // null: not found
        uint32_t checksum;
        int opens; // profiles the lookup opens
    } cases[] = {
        {"Carried", kProfileListOutput, &carried, 1, 0},        // carried bytes as they are
        {"loaded", kProfileListOutput, &loaded, 4, 1},          // read from its path
        {"LOADED", kProfileListOutput, &loaded, 4, 0},          // the listed entry carries them now
        {"Twice", kProfileListOutput, &second, 3, 2},           // the first candidate is passed over
        {"Broken", kProfileListOutput, nullptr, 0, 1},          // no bytes, and no other lookup
        {"Nobody", kProfileListOutput, nullptr, 0, 0},          // a miss does not ask the library
        {"Carried", kProfileListGray, nullptr, 0, 0},           // outside the mask
        {"generic gray profile", kProfileListAll, &gray, 0, 1}, // a built-in, from its alias
    };
    for (const auto& c : cases) {
        // Reset for each row, so the expected number is the cost of that single lookup.
        CallCounter::s_opens = 0;
        TProfileEntry e;
        const bool found = FindProfileInfoWithData(NString(c.name), e, false, c.mask);
        EXPECT_EQ(found, c.bytes != nullptr) << c.name;
        EXPECT_EQ(CallCounter::s_opens, c.opens) << c.name;
        // Without this, a row that wrongly finds or misses something would go on to read bytes
        // that are not there.
        if (!found || !c.bytes)
            continue;
        EXPECT_EQ(std::vector<unsigned char>(e.Data(), e.Data() + e.Size()), *c.bytes) << c.name;
        // A 0 in the table means that the checksum is not compared. The built-in row uses it
        // because its real checksum is not one of the labels.
        if (c.checksum != 0) {
            EXPECT_EQ(e.m_checksum, c.checksum) << c.name;
        }
    }
    const auto output = CStProfileList::GetList(kProfileListOutput);
    // Six entries went in and six must remain. The indexes below follow the order of appending, so
    // the test stops here if the count is off.
    ASSERT_EQ(output.size(), 6u);
    EXPECT_FALSE(output[1].CarriesData()) << "a path that does not open leaves the entry as it was";
    EXPECT_TRUE(output[2].CarriesData());
    EXPECT_FALSE(output[4].CarriesData());
    EXPECT_FALSE(output[5].CarriesData()) << "only the entry found takes its bytes";
    // Caching is not limited to the output list: the built-in gray entry keeps the bytes read
    // through its alias as well.
    EXPECT_TRUE(CStProfileList::GetList(kProfileListGray)[0].CarriesData());
    EXPECT_EQ(CallCounter::s_scans, 0);
    fs::remove_all(folder);
    TProfileEntry e;
    // The name stays unknown after the scan, so the result is false while the count rises from 0
    // to 1.
    EXPECT_FALSE(FindProfileInfoWithData(NString("Nobody"), e, true, kProfileListOutput));
    EXPECT_EQ(CallCounter::s_scans, 1) << "a miss with leave to rescan scans once";
}

TEST(ProfileLists, TheMonitorProfile)
{
    // Cleared first, so that a setting in the caller's environment cannot decide the outcome.
    unsetenv("TVRK_MONITOR_PROFILE");
    NString name;
    ::testing::internal::CaptureStderr();
    // Both getters fail without a monitor profile, and each writes one line to the error stream.
    // The order of these two calls fixes the order of the captured text.
    EXPECT_FALSE(CStProfileList::GetMonitorProfileName(name));
    EXPECT_FALSE(CStProfileList::GetMonitorProfilePath(name));
    EXPECT_EQ(
        ::testing::internal::GetCapturedStderr(),
        "CStProfileList::GetMonitorProfileName error: -1\nCStProfileList::GetMonitorProfilePath error: 1\n");

    // Set before the user is created, because the monitor entry is added while the lists are
    // built.
    setenv("TVRK_MONITOR_PROFILE", "@ProPhotoRGB", 1);
    {
        CStProfileList lists(false);
        const auto rgb = CStProfileList::GetList(kProfileListRGB);
        // Three built-ins plus the monitor make four. The test stops on any other size, since
        // index 3 is used next.
        ASSERT_EQ(rgb.size(), 4u) << "the monitor follows ProPhoto RGB";
        EXPECT_EQ(rgb[3].m_path, "@ProPhotoRGB");
        EXPECT_EQ(rgb[3].m_checksum, ChecksumOf("@ProPhotoRGB"));
        EXPECT_TRUE(CStProfileList::GetMonitorProfileName(name));
        EXPECT_EQ(name.GetStdString(), rgb[3].m_name);
    }
    // Removed again because later tests expect three RGB entries, and a monitor left set would add
    // a fourth.
    unsetenv("TVRK_MONITOR_PROFILE");
}

TEST(ProfileLists, LastUserFreesTheLists)
{
    {
        CStProfileList lists(false);
        TProfileEntry e;
        e.m_name = "Extra";
        e.m_checksum = 42;
        EXPECT_TRUE(AddProfileToList(e, false));
    }
    // Leaving the inner scope destroys the only user. The static queries remain callable
    // afterwards and report zero users and an empty list.
    EXPECT_EQ(CStProfileList::GetUserCount(), 0);
    EXPECT_TRUE(CStProfileList::GetList(kProfileListRGB).empty());
    TProfileEntry e;
    EXPECT_FALSE(AddProfileToList(e, false)) << "no lists, nothing to add to";
    // A new first user builds the lists afresh, so freeing them does not prevent later use.
    CStProfileList again(false);
    EXPECT_EQ(Names(kProfileListRGB).size(), 3u);
}

} // namespace
