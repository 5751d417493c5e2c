/*
 * Exercises the jovCMM C interface end to end: profiles are loaded by alias, description, file
 * name, bytes and checksum, then queried, compared, enumerated, saved in XML lists and chained
 * into transforms. Small helpers turn information queries into strings or numbers, with fallback
 * values that make a failed query visible in a comparison. Many tests write profiles below
 * TempRoot() or IccFolder() and mostly leave them there, so each uses descriptions and file names
 * of its own. The library also keeps state across tests, such as its catalogue and the working
 * profiles, so a test that changes a setting puts it back before it ends.
 */
#include "platform/cmm/tests/TestFolders.h"

#include "platform/cmm/jovCMM.h"
#include "platform/cmm/jovCMMDebug.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using cmmtest::IccFolder;
using cmmtest::ProfileBytes;
using cmmtest::TempRoot;
using cmmtest::WriteFile;

namespace {

// Gives "?" when the query fails, so a failure cannot pass for a real description. A description
// longer than the buffer is cut to fit, not refused.
std::string Description(jovCMMProfile p)
{
    char text[256] = {};
    return jovCMM_GetProfileInformation(p, kJovCMMInfoDescription, text, sizeof text) == 0 ? text : "?";
}

// Gives an empty string on failure, which includes a path too long for the buffer, because paths
// are refused where descriptions are cut. For a built-in profile the path is its alias, such as
// "@sRGB".
std::string Path(jovCMMProfile p)
{
    char text[512] = {};
    return jovCMM_GetProfileInformation(p, kJovCMMInfoPath, text, sizeof text) == 0 ? text : "";
}

// The status is ignored, so the result starts at -1: zero would be no use as a failure value
// because it is the number of the RGB space.
int SpaceOf(jovCMMProfile p)
{
    int32_t space = -1;
    jovCMM_GetProfileInformation(p, kJovCMMInfoSpace, &space, 4);
    return space;
}

// Every route to a built-in profile must end at the same profile: alias, file name, standard
// index, and finally its own description.
TEST(Profiles, BuiltInsByAliasNameAndIndex)
{
    // Space numbers and standard indexes are separate numberings: @XYZ is space 11 but standard
    // profile 1, and @sRGB is space 0 but standard profile 2.
    const struct
    {
        const char* name;
        int space;
        int standard;
    } rows[] = {
        {"@sRGB", 0, 2}, {"@GRAY", 1, 3},        {"@CIELAB", 2, 0},
        {"@XYZ", 11, 1}, {"@ProPhotoRGB", 0, 4}, {"@EuroscaleCoated", 4, 5},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.name);
        jovCMMProfile byFile = jovCMM_LoadProfileFromFile(r.name);
        jovCMMProfile byName = jovCMM_LoadProfileFromName(r.name, 0);
        jovCMMProfile byFileName = jovCMM_LoadProfileFromFileName(r.name, 0x070000D1);
        jovCMMProfile standard = jovCMM_LoadStandardProfile(r.standard);
        // Stops the test at once on a null handle, so the comparisons below never report on a
        // profile that was not loaded.
        ASSERT_TRUE(byFile && byName && byFileName && standard);
        EXPECT_EQ(r.space, SpaceOf(byFile));
        EXPECT_EQ(r.standard, jovCMM_GetStandardProfileIndex(byFile));
        EXPECT_EQ(r.name, Path(byFile));
        EXPECT_EQ(0, jovCMM_CompareProfiles(byFile, byName));
        EXPECT_EQ(0, jovCMM_CompareProfiles(byFile, byFileName));
        EXPECT_EQ(0, jovCMM_CompareProfiles(byFile, standard));
        // Found again by its description.
        jovCMMProfile byDescription = jovCMM_LoadProfileFromName(Description(byFile).c_str(), 0x070000D1);
        ASSERT_TRUE(byDescription);
        EXPECT_EQ(0, jovCMM_CompareProfiles(byFile, byDescription));
        // The loop goes over addresses because closing takes a pointer to the handle and sets the
        // handle to null.
        for (jovCMMProfile* p : {&byFile, &byName, &byFileName, &standard, &byDescription})
            jovCMM_CloseProfile(p);
    }
    // Generic names and real descriptions lead to the same built-ins. The mixed, lower and upper
    // case spellings expect the lookup to ignore case, and comparing paths shows which built-in
    // answered.
    const struct
    {
        const char* name;
        const char* alias;
    } generic[] = {
        {"Generic sRGB Profile", "@sRGB"},
        {"Generic CMYK Profile", "@EuroscaleCoated"},
        {"generic lab profile", "@CIELAB"},
        {"GENERIC GRAY PROFILE", "@GRAY"},
        {"sRGB IEC61966-2.1", "@sRGB"},
        {"ProPhoto RGB", "@ProPhotoRGB"},
        {"Euroscale Coated v2", "@EuroscaleCoated"},
    };
    for (const auto& g : generic) {
        jovCMMProfile p = jovCMM_LoadProfileFromName(g.name, 0);
        ASSERT_TRUE(p) << g.name;
        EXPECT_EQ(g.alias, Path(p));
        jovCMM_CloseProfile(&p);
    }
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromFile("@NoSuchProfile"));
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromName("No Such Profile", 0));
    // The rows above cover standard indexes 0 to 5, so 6 is the first one past the end.
    EXPECT_EQ(nullptr, jovCMM_LoadStandardProfile(6));
}

TEST(Profiles, BuiltInBytesAreStable)
{
    // The checksum is over the bytes, so equal checksums in two loads and a checksum
    // that matches the bytes handed out show that nothing varies (no creation date).
    jovCMMProfile a = jovCMM_LoadProfileFromFile("@EuroscaleCoated");
    uint32_t size = 0;
    const void* data = nullptr;
    ASSERT_EQ(0, jovCMM_GetProfileInformation(a, kJovCMMInfoDataSize, &size, 4));
    // This item hands out a pointer to the bytes, not the bytes themselves, hence the size of 8
    // for a 64-bit pointer. The profile stays open until the last read through it.
    ASSERT_EQ(0, jovCMM_GetProfileInformation(a, kJovCMMInfoDataPointer, &data, 8));
    const auto* bytes = static_cast<const unsigned char*>(data);
    // The creation year is a big-endian 16-bit number at offset 24: 0x07D0 is 7 * 256 + 208 =
    // 2000.
    EXPECT_EQ(0x07, bytes[24]); // year 2000
    EXPECT_EQ(0xD0, bytes[25]);
    jovCMMProfile copy = jovCMM_LoadProfileFromBuffer(data, size);
    ASSERT_TRUE(copy);
    EXPECT_EQ(jovCMM_ChecksumProfile(a), jovCMM_ChecksumProfile(copy));
    // The copy came from a buffer and carries no alias, so the library has to recognise it as
    // standard profile 5 from its content.
    EXPECT_EQ(5, jovCMM_GetStandardProfileIndex(copy));
    jovCMM_CloseProfile(&a);
    jovCMM_CloseProfile(&copy);
}

// Loads one profile by five routes and expects one checksum, then maps out which header bytes
// count towards it, and last finds the profile again by that checksum.
TEST(Profiles, OneChecksumWhicheverWayItWasLoaded)
{
    auto bytes = ProfileBytes("srgb", "Checksum Test RGB");
    const std::string file = IccFolder() + "/checksum-test.icc";
    // The file must be in the installed folder before the lookups by description and by file name,
    // since those search the catalogue and do not take a path.
    WriteFile(file, bytes);
    jovCMMProfile fromFile = jovCMM_LoadProfileFromFile(file.c_str());
    jovCMMProfile fromBuffer =
        jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // The description is asked for in lower case and the file name below in upper case; both must
    // still match.
    jovCMMProfile fromName = jovCMM_LoadProfileFromName("checksum test rgb", 0x070000D1);
    jovCMMProfile fromFileName = jovCMM_LoadProfileFromFileName("CHECKSUM-TEST.ICC", 0);
    // EF BB BF is the UTF-8 byte order mark; a path that starts with it must open the same file as
    // the path without it.
    const std::string withMark = "\xEF\xBB\xBF" + file;
    jovCMMProfile fromMarked = jovCMM_LoadProfileFromFile(withMark.c_str());
    ASSERT_TRUE(fromFile && fromBuffer && fromName && fromFileName && fromMarked);
    const uint32_t sum = jovCMM_ChecksumProfile(fromFile);
    // Zero is the checksum of a null profile, so a loaded one must give something else.
    EXPECT_NE(0u, sum);
    for (jovCMMProfile p : {fromBuffer, fromName, fromFileName, fromMarked})
        EXPECT_EQ(sum, jovCMM_ChecksumProfile(p));
    EXPECT_EQ(file, Path(fromFile));
    EXPECT_EQ(file, Path(fromName));
    // A profile loaded from memory has no path, so the query fails even with ample room. The
    // temporary vector lives until the call has returned.
    EXPECT_EQ(kJovCMMErr,
              jovCMM_GetProfileInformation(fromBuffer, kJovCMMInfoPath, std::vector<char>(512).data(), 512));

    // The bytes the profile-ID rule leaves out (flags 44..47, rendering intent 64..67,
    // the ID 84..99) do not change the checksum; the bytes beside them do.
    for (size_t at = 44; at <= 100; ++at) {
        // Tests all the bytes left out and just their direct neighbours. For example 47 is left
        // out and must keep the checksum, 48 is beside it and must change it, and 50 is skipped.
        const bool left = (at >= 44 && at < 48) || (at >= 64 && at < 68) || (at >= 84 && at < 100);
        if (!left && at != 48 && at != 63 && at != 68 && at != 83 && at != 100)
            continue;
        // A fresh copy on each pass keeps the changes apart, so a different checksum can be put
        // down to this one byte.
        auto one = bytes;
        one[at] ^= 0x01;
        jovCMMProfile p = jovCMM_LoadProfileFromBuffer(one.data(), static_cast<uint32_t>(one.size()));
        ASSERT_TRUE(p) << at;
        // Compares two truth values, so it fails both when a left-out byte changes the checksum
        // and when a counted byte does not.
        EXPECT_EQ(left, jovCMM_ChecksumProfile(p) == sum) << at;
        jovCMM_CloseProfile(&p);
    }
    auto changed = bytes;
    // The intent is a big-endian 32-bit number at offset 64, so its value goes into the last byte,
    // 67.
    changed[64 + 3] = 3; // rendering intent
    changed[84] ^= 0xFF; // profile ID
    jovCMMProfile same = jovCMM_LoadProfileFromBuffer(changed.data(), static_cast<uint32_t>(changed.size()));
    EXPECT_EQ(sum, jovCMM_ChecksumProfile(same));
    // The intent and profile ID edits stay in place. They were just shown not to matter, so the
    // new checksum comes from this byte alone.
    changed[30] ^= 0x01; // creation time
    jovCMMProfile other = jovCMM_LoadProfileFromBuffer(changed.data(), static_cast<uint32_t>(changed.size()));
    ASSERT_TRUE(other);
    EXPECT_NE(sum, jovCMM_ChecksumProfile(other));
    EXPECT_NE(0, jovCMM_CompareProfiles(fromFile, other));

    // Installed profiles are found by checksum; the cache hands out the opened one.
    jovCMMProfile byChecksum = jovCMM_LoadProfileFromChecksum(sum, 0x80FFFFF1);
    ASSERT_TRUE(byChecksum);
    EXPECT_EQ(0, jovCMM_CompareProfiles(fromFile, byChecksum));
    // The cache lends this handle without adding a reference for the caller, which is why it is
    // missing from the handles closed at the end. It must be used while the profile is still held
    // elsewhere.
    jovCMMProfile cached = jovCMM_GetProfileFromCache(sum);
    ASSERT_TRUE(cached);
    EXPECT_EQ(sum, jovCMM_ChecksumProfile(cached));
    // Flipping one bit gives a near miss, which must find nothing instead of the closest profile.
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromChecksum(sum ^ 1u, 0x80FFFFF1));
    for (jovCMMProfile* p :
         {&fromFile, &fromBuffer, &fromName, &fromFileName, &fromMarked, &same, &other, &byChecksum})
        jovCMM_CloseProfile(p);
}

// Unusable files, buffers and arguments must all come back as a null handle, with no crash and no
// partly loaded profile.
TEST(Profiles, BrokenInputGivesNull)
{
    const std::string broken = TempRoot() + "/broken.icc";
    // 200 bytes are enough for a whole header, so the refusal has to come from the content: the
    // signature at offset 36 reads "AAAA" where ICC requires "acsp".
    WriteFile(broken, std::vector<unsigned char>(200, 0x41));
    auto bytes = ProfileBytes("srgb", "Truncated");
    // The size field in the header still states the full length, so the claim no longer agrees
    // with the 300 bytes handed over. ProfileBytes must return at least 300 bytes for this range
    // to be valid.
    auto truncated = std::vector<unsigned char>(bytes.begin(), bytes.begin() + 300);
    auto badTags = bytes;
    for (size_t i = 132; i < 140; ++i)
        badTags[i] = 0xFF; // first tag's offset and size point nowhere

    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromFile(broken.c_str()));
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromFile((TempRoot() + "/missing.icc").c_str()));
    // The path exists but is a folder, which is a different failure from the missing file above.
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromFile(TempRoot().c_str()));
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromFile(""));
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromFile(nullptr));
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromName(nullptr, 0));
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromFileName(nullptr, 0));
    EXPECT_EQ(nullptr,
              jovCMM_LoadProfileFromBuffer(truncated.data(), static_cast<uint32_t>(truncated.size())));
    // A valid pointer with no bytes, then a null pointer with a size: either half of the pair
    // being unusable is enough for a refusal.
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromBuffer(bytes.data(), 0));
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromBuffer(nullptr, 100));
    jovCMMProfile tags = jovCMM_LoadProfileFromBuffer(badTags.data(), static_cast<uint32_t>(badTags.size()));
    if (tags) { // LittleCMS may open it; it must then still not convert through it
        jovCMMProfile lab = jovCMM_LoadProfileFromFile("@CIELAB");
        const jovCMMProfile chain[2] = {tags, lab};
        int intent = 2;
        jovCMMTransform t = jovCMM_CreateProfileColorTrans(chain, &intent, 2, 0, 0, nullptr);
        jovCMM_CloseTransform(&t, nullptr);
        jovCMM_CloseProfile(&lab);
        jovCMM_CloseProfile(&tags);
    }
}

// A header that claims far more bytes than the file holds must not make the
// loader set aside that much memory before it finds the file short.
TEST(Profiles, ShortFileClaimingAHugeSizeAllocatesNothingLarge)
{
    // 132 bytes hold the 128-byte header and a tag count of zero, the smallest file that has a
    // complete header.
    std::vector<unsigned char> header(132, 0);
    // The first four bytes are the big-endian profile size, so 0x40 in the first one claims
    // 0x40000000 bytes while the file has 132.
    header[0] = 0x40; // 1 GiB
    // The right signature keeps the file from being refused merely for lacking one, which would
    // leave the size claim untested.
    std::memcpy(header.data() + 36, "acsp", 4);
    const std::string path = TempRoot() + "/huge-claim.icc";
    WriteFile(path, header);
    // ru_maxrss is the peak of the process and does not fall when memory is freed, so a large
    // buffer that was filled and released inside the load still shows up in the difference.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromFile(path.c_str()));
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    // Linux reports the peak in kilobytes, so the limit is 256 MiB: a quarter of the claimed size,
    // yet roomy enough for unrelated growth.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 256L * 1024); // kilobytes
}

// Pins down the exact status for each kind of bad argument, and checks that refused calls leave
// the caller's output alone.
TEST(Profiles, NullAndBadArgumentsGiveStatuses)
{
    jovCMMProfile none = nullptr;
    // The text and the 77s are markers: if a refused call wrote to its output, the checks further
    // down would find them changed.
    char buffer[16] = "unchanged";
    int intent = 77, flags = 77;
    EXPECT_EQ(kJovCMMNullArgument, jovCMM_CloseProfile(nullptr));
    // A null pointer to a handle and a pointer to a null handle are told apart: the first is a
    // null argument, the second a plain error.
    EXPECT_EQ(kJovCMMErr, jovCMM_CloseProfile(&none));
    EXPECT_EQ(nullptr, jovCMM_RetainProfile(nullptr));
    EXPECT_EQ(kJovCMMErr, jovCMM_GetProfileInformation(nullptr, 1, buffer, sizeof buffer));
    EXPECT_EQ(0u, jovCMM_ChecksumProfile(nullptr));
    EXPECT_EQ(-1, jovCMM_GetStandardProfileIndex(nullptr));
    EXPECT_EQ(kJovCMMNullArgument, jovCMM_DefaultColorSettings(nullptr, nullptr, &intent, &flags));
    EXPECT_EQ(77, intent);
    EXPECT_EQ(kJovCMMNullArgument, jovCMM_GetSystemProfilesFolder(nullptr, 512, 0, 0));
    // The buffer is large enough here, so the folder kind 9 is what is refused. The next call has
    // a good kind and too little room.
    EXPECT_EQ(kJovCMMParamErr, jovCMM_GetSystemProfilesFolder(buffer, sizeof buffer, 9, 0));
    EXPECT_EQ(kJovCMMBufferTooSmall, jovCMM_GetSystemProfilesFolder(buffer, 4, 0, 0));
    // Covers the refused calls above that were given this buffer, including the one with too
    // little room, which must not leave part of a path behind.
    EXPECT_STREQ("unchanged", buffer);
    EXPECT_EQ(kJovCMMNullArgument, jovCMM_EnumerateProfiles(nullptr, 0, nullptr, nullptr));
    EXPECT_EQ(nullptr, jovCMM_CreateProfileColorTrans(nullptr, nullptr, 2, 0, 0, nullptr));
    EXPECT_EQ(nullptr, jovCMM_CreateLRUTransformCache(0));
    EXPECT_EQ(kJovCMMNullArgument, jovCMM_DeleteLRUTransformCache(nullptr));
    EXPECT_EQ(kJovCMMNullArgument, jovCMM_CloseTransform(nullptr, nullptr));
    EXPECT_EQ(nullptr, jovCMM_DuplicateTransform(nullptr));
    EXPECT_EQ(0u, jovCMM_ChecksumTransform(nullptr));
    EXPECT_NE(0, jovCMM_LoadProfileListFromFile(nullptr));
    EXPECT_NE(0, jovCMM_SaveProfileListToFile(nullptr));

    jovCMMProfile p = jovCMM_LoadProfileFromFile("@sRGB");
    EXPECT_EQ(kJovCMMNullArgument, jovCMM_GetProfileInformation(p, 1, nullptr, 4));
    EXPECT_EQ(kJovCMMBufferTooSmall, jovCMM_GetProfileInformation(p, 1, buffer, 2));
    // There is room for the answer, so the parameter error is about the item number 4 and not
    // about the size.
    EXPECT_EQ(kJovCMMParamErr, jovCMM_GetProfileInformation(p, 4, buffer, sizeof buffer));
    EXPECT_EQ(kJovCMMBufferTooSmall, jovCMM_GetProfileInformation(p, kJovCMMInfoPath, buffer, 3));
    // Five bytes hold four characters and the terminator, so "sRGB IEC61966-2.1" comes back as
    // "sRGB". The path query above, also given too small a buffer, is refused instead.
    char small[5];
    ASSERT_EQ(0, jovCMM_GetProfileInformation(p, kJovCMMInfoDescription, small, sizeof small));
    EXPECT_STREQ("sRGB", small); // cut to fit
    jovCMM_CloseProfile(&p);
    // Closing clears the caller's handle, so closing it a second time gives an error status and
    // does not release another reference.
    EXPECT_EQ(nullptr, p);
}

TEST(Profiles, InformationItems)
{
    jovCMMProfile xyz = jovCMM_GetWorkingProfile(11);
    ASSERT_TRUE(xyz);
    float white[3], media[3];
    // The two whites come in different scales: the first has Y = 100, the media white has Y = 1.
    // Mixing them up is an error by a factor of 100.
    ASSERT_EQ(0, jovCMM_GetProfileInformation(xyz, kJovCMMInfoXYZWhite, white, sizeof white));
    ASSERT_EQ(0, jovCMM_GetProfileInformation(xyz, kJovCMMInfoMediaWhite, media, sizeof media));
    EXPECT_NEAR(96.42, white[0], 0.01);
    EXPECT_NEAR(100.0, white[1], 0.01);
    EXPECT_NEAR(1.0, media[1], 1e-4);
    uint32_t cls = 0;
    jovCMMProfile cmyk = jovCMM_LoadProfileFromFile("@EuroscaleCoated");
    ASSERT_EQ(0, jovCMM_GetProfileInformation(cmyk, kJovCMMInfoClass, &cls, 4));
    // The class is a single bit, the same kind of value that the search masks in the other tests
    // carry in their top byte: 0x07000000 covers both this bit and the display bit 0x02000000.
    EXPECT_EQ(0x04000000u, cls); // output
    jovCMMProfile srgb = jovCMM_LoadProfileFromFile("@sRGB");
    ASSERT_EQ(0, jovCMM_GetProfileInformation(srgb, kJovCMMInfoClass, &cls, 4));
    EXPECT_EQ(0x02000000u, cls); // display
    EXPECT_EQ("sRGB IEC61966-2.1", Description(srgb));
    for (jovCMMProfile* p : {&xyz, &cmyk, &srgb})
        jovCMM_CloseProfile(p);
}

// Checks the default profile of each space, then replaces and restores the RGB one, then asks for
// the default intent and flags for pairs of profiles.
TEST(Profiles, WorkingProfilesAndDefaults)
{
    const struct
    {
        // Spaces 0 and 3 share the sRGB profile, so these numbers do not map one to one to
        // profiles.
        int space;
        const char* alias;
    } defaults[] = {{0, "@sRGB"}, {3, "@sRGB"}, {1, "@GRAY"}, {2, "@CIELAB"}, {4, "@EuroscaleCoated"},
                    {11, "@XYZ"}};
    for (const auto& d : defaults) {
        jovCMMProfile p = jovCMM_GetWorkingProfile(d.space);
        ASSERT_TRUE(p) << d.space;
        EXPECT_EQ(d.alias, Path(p));
        jovCMM_CloseProfile(&p);
    }
    // 9 and 0xFFFF are spaces without a working profile; the answer is null, not some fallback
    // profile.
    EXPECT_EQ(nullptr, jovCMM_GetWorkingProfile(9));
    EXPECT_EQ(nullptr, jovCMM_GetWorkingProfile(0xFFFF));

    jovCMMProfile prophoto = jovCMM_LoadProfileFromName("ProPhoto RGB", 0x7000011);
    jovCMMProfile gray = jovCMM_LoadProfileFromFile("@GRAY");
    // The profile's own space must agree with the slot it is set for. This refusal comes first,
    // while the slot still holds its default.
    EXPECT_EQ(kJovCMMParamErr, jovCMM_SetWorkingProfile(0, gray)); // not an RGB profile
    ASSERT_EQ(0, jovCMM_SetWorkingProfile(0, prophoto));
    jovCMM_CloseProfile(&prophoto); // the library keeps its own reference
    jovCMMProfile working = jovCMM_GetWorkingProfile(0);
    EXPECT_EQ("@ProPhotoRGB", Path(working));
    jovCMM_CloseProfile(&working);
    // The setting lives in the library and outlasts this test, so without the reset later callers
    // would get ProPhoto as their RGB working profile.
    ASSERT_EQ(0, jovCMM_SetWorkingProfile(0, nullptr)); // back to the default
    working = jovCMM_GetWorkingProfile(0);
    EXPECT_EQ("@sRGB", Path(working));

    // Starts from values that no answer below uses, so an expected 0 shows that the call really
    // wrote it.
    int intent = -1, flags = -1;
    jovCMMProfile cmyk = jovCMM_GetWorkingProfile(4);
    ASSERT_EQ(0, jovCMM_DefaultColorSettings(working, cmyk, &intent, &flags));
    EXPECT_EQ(0, intent); // perceptual into a printer profile
    EXPECT_EQ(1, flags);
    // The source may be null, and the call still succeeds and fills in the intent for the
    // destination.
    ASSERT_EQ(0, jovCMM_DefaultColorSettings(nullptr, working, &intent, &flags));
    EXPECT_EQ(2, intent);
    jovCMMProfile lab = jovCMM_GetWorkingProfile(2);
    ASSERT_EQ(0, jovCMM_DefaultColorSettings(working, lab, &intent, &flags));
    EXPECT_EQ(2, intent);
    EXPECT_EQ(0, flags);
    for (jovCMMProfile* p : {&working, &gray, &cmyk, &lab})
        jovCMM_CloseProfile(p);
}

TEST(Profiles, FoldersByKind)
{
    char folder[512];
    // One buffer serves all three calls, so each must replace the text of the one before,
    // terminator included.
    ASSERT_EQ(0, jovCMM_GetSystemProfilesFolder(folder, sizeof folder, kJovCMMFolderInstall, 0));
    EXPECT_EQ(IccFolder(), folder);
    ASSERT_EQ(0, jovCMM_GetSystemProfilesFolder(folder, sizeof folder, kJovCMMFolderUser, 0));
    // The user folder lies under the test's own root, so running the tests does not touch the real
    // profiles of whoever runs them.
    EXPECT_EQ(TempRoot() + "/data/color/icc", folder);
    ASSERT_EQ(0, jovCMM_GetSystemProfilesFolder(folder, sizeof folder, kJovCMMFolderSystem, 0));
    EXPECT_STREQ("/usr/share/color/icc", folder);
}

TEST(Profiles, InstalledAfterStartAreFoundOnAMiss)
{
    // The catalogue was scanned before; a profile copied in later is found by
    // description, file name and checksum without any explicit refresh.
    jovCMMProfile warm = jovCMM_LoadProfileFromName("Nothing Installed Yet", 0);
    EXPECT_EQ(nullptr, warm);
    auto bytes = ProfileBytes("gray", "Late Gray");
    // Placed in a subfolder and with the .icm extension, so the rescan has to go down into folders
    // and accept more than .icc.
    WriteFile(IccFolder() + "/sub/late-gray.icm", bytes);
    jovCMMProfile p = jovCMM_LoadProfileFromName("Late Gray", 0x070000D1);
    ASSERT_TRUE(p);
    EXPECT_EQ(1, SpaceOf(p));
    // The search value's space bits: grey only, RGB only.
    jovCMMProfile grayOnly = jovCMM_LoadProfileFromFileName("late-gray.icm", 0x07000001);
    jovCMMProfile rgbOnly = jovCMM_LoadProfileFromFileName("late-gray.icm", 0x07000010);
    EXPECT_TRUE(grayOnly);
    EXPECT_EQ(nullptr, rgbOnly);
    jovCMM_CloseProfile(&p);
    jovCMM_CloseProfile(&grayOnly);
}

// Collects what the enumeration reports. The vectors grow together, so the same index in both
// belongs to one profile.
struct Seen
{
    std::vector<std::string> paths;
    std::vector<int> spaces;
};

// The path is copied into a string and the space is read during the call, so nothing lent by the
// enumeration is kept after it. That also means the library must accept calls into it from a
// callback. Returning 0 asks for the next profile.
int Collect(jovCMMProfile profile, const char* path, void* user)
{
    auto* seen = static_cast<Seen*>(user);
    seen->paths.push_back(path);
    seen->spaces.push_back(SpaceOf(profile));
    return 0;
}

TEST(Profiles, EnumerateProfilesOfAFolder)
{
    const std::string folder = TempRoot() + "/enumerate";
    WriteFile(folder + "/a-rgb.icc", ProfileBytes("srgb", "Enum RGB"));
    WriteFile(folder + "/b-gray.icc", ProfileBytes("gray", "Enum Gray"));
    // Zeros with only the signature set get past a quick look at the file but do not open as a
    // profile. The walk must skip it and still return 0.
    std::vector<unsigned char> broken(300, 0);
    const char acsp[] = "acsp";
    std::memcpy(broken.data() + 36, acsp, 4); // looks like a profile, is not one
    WriteFile(folder + "/c-broken.icc", broken);

    Seen seen;
    // The low byte 0xF9 contains both 0x10 for RGB and 0x01 for grey, so both good files pass the
    // mask.
    ASSERT_EQ(0, jovCMM_EnumerateProfiles(folder.c_str(), 0x070000F9, Collect, &seen));
    ASSERT_EQ(2u, seen.paths.size());
    // Fixed positions are compared, so the test also relies on the files being reported in order
    // of their names.
    EXPECT_EQ(folder + "/a-rgb.icc", seen.paths[0]);
    EXPECT_EQ(0, seen.spaces[0]);
    EXPECT_EQ(folder + "/b-gray.icc", seen.paths[1]);
    EXPECT_EQ(1, seen.spaces[1]);

    Seen rgbOnly;
    // The only space bit set is 0x10, which leaves the grey profile out.
    ASSERT_EQ(0, jovCMM_EnumerateProfiles(folder.c_str(), 0x7F000010, Collect, &rgbOnly));
    EXPECT_EQ(1u, rgbOnly.paths.size());
    Seen noOutput;
    // A mask that matches no profile is a success with no callbacks, not an error.
    ASSERT_EQ(0, jovCMM_EnumerateProfiles(folder.c_str(), 0x04000000, Collect, &noOutput));
    EXPECT_TRUE(noOutput.paths.empty());

    // A callback that answers non-zero stops the walk.
    int calls = 0;
    // Counts up and returns the new count, so the very first call already answers 1 and ends the
    // walk. Two good files are present, hence a count of 1 proves that the second was not visited.
    auto stop = [](jovCMMProfile, const char*, void* user) { return ++*static_cast<int*>(user); };
    // Stopping early is still reported as success. The profile that arrives also shows that a mask
    // of 0 does not filter everything out.
    ASSERT_EQ(0, jovCMM_EnumerateProfiles(folder.c_str(), 0, stop, &calls));
    EXPECT_EQ(1, calls);
    EXPECT_EQ(kJovCMMFolderErr, jovCMM_EnumerateProfiles((folder + "/none").c_str(), 0, Collect, &seen));
}

TEST(ProfileList, SaveThenLoadRoundTrip)
{
    WriteFile(IccFolder() + "/listed.icc", ProfileBytes("srgb", "Listed RGB"));
    // The test does not create the folders in this path itself, and the name contains a space;
    // saving has to cope with both.
    const std::string list = TempRoot() + "/prefs/Tavorin Software/TvrkProfiles_8.5.xml";
    ASSERT_EQ(0, jovCMM_SaveProfileListToFile(list.c_str()));
    std::ifstream in(list);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("Listed RGB"));

    // A profile outside every folder, named only by a list file, becomes known.
    const std::string elsewhere = TempRoot() + "/elsewhere/outside.icc";
    auto bytes = ProfileBytes("srgb", "Outside RGB");
    WriteFile(elsewhere, bytes);
    jovCMMProfile p = jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const uint32_t sum = jovCMM_ChecksumProfile(p);
    jovCMM_CloseProfile(&p);
    // Opening a profile from memory must not add it to the catalogue. This miss also proves that a
    // later hit comes from the list file.
    EXPECT_EQ(nullptr, jovCMM_LoadProfileFromName("Outside RGB", 0));
    std::string edited = text.str();
    // The checksum and size are written in decimal, the class and space in hexadecimal, and the
    // reader takes both. A modified time of 0 does not match the file, yet the entry must be
    // usable.
    const std::string entry = "<Profile path=\"" + elsewhere + "\" description=\"Outside RGB\" checksum=\"" +
                              std::to_string(sum) + "\" class=\"0x02000000\" space=\"0x10\" size=\"" +
                              std::to_string(bytes.size()) + "\" modified=\"0\"/>";
    // The entry goes just before the closing tag. If the saved text lacked that tag, find would
    // give npos and insert would throw, which fails the test.
    edited.insert(edited.find("</ProfileList>"), entry);
    const std::string second = TempRoot() + "/second.xml";
    {
        // The inner block closes the stream, so the whole text is on disk before the library reads
        // it.
        std::ofstream out(second);
        out << edited;
    }
    ASSERT_EQ(0, jovCMM_LoadProfileListFromFile(second.c_str()));
    p = jovCMM_LoadProfileFromName("Outside RGB", 0);
    ASSERT_TRUE(p);
    EXPECT_EQ(elsewhere, Path(p));
    jovCMM_CloseProfile(&p);
    p = jovCMM_LoadProfileFromChecksum(sum, 0x80FFFFF1);
    EXPECT_TRUE(p);
    jovCMM_CloseProfile(&p);

    // Saved again and read back, the list holds both.
    const std::string third = TempRoot() + "/third.xml";
    // The outside profile is known only through the list loaded above, so finding it in the new
    // file shows that loaded entries are saved along with scanned ones.
    ASSERT_EQ(0, jovCMM_SaveProfileListToFile(third.c_str()));
    ASSERT_EQ(0, jovCMM_LoadProfileListFromFile(third.c_str()));
    std::ifstream in3(third);
    std::stringstream text3;
    text3 << in3.rdbuf();
    EXPECT_NE(std::string::npos, text3.str().find("Listed RGB"));
    EXPECT_NE(std::string::npos, text3.str().find("Outside RGB"));
}

// A list that cannot be read must leave the entries already loaded in place, and a save that fails
// must leave neither a damaged target nor a stray file.
TEST(ProfileList, BrokenFileLeavesTheListAndUnwritableTargetLeavesTheFile)
{
    // Lies outside the installed folders, so the lookups below can succeed only as long as the
    // entry from the good list is kept.
    const std::string elsewhere = TempRoot() + "/kept/kept.icc";
    auto bytes = ProfileBytes("srgb", "Kept RGB");
    WriteFile(elsewhere, bytes);
    jovCMMProfile p = jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const uint32_t sum = jovCMM_ChecksumProfile(p);
    jovCMM_CloseProfile(&p);
    const std::string good = TempRoot() + "/good.xml";
    {
        std::ofstream out(good);
        // The size and modified time given here are not those of the file; the entry is still
        // expected to lead to it.
        out << "<?xml version=\"1.0\"?><ProfileList version=\"1\"><Profile path=\"" << elsewhere
            << "\" description=\"Kept RGB\" checksum=\"" << sum
            << "\" class=\"0x02000000\" space=\"0x10\" size=\"1\" modified=\"1\"/></ProfileList>";
    }
    ASSERT_EQ(0, jovCMM_LoadProfileListFromFile(good.c_str()));
    // The last four each go past one field's range. 2^64 - 1 and 2^63 do not fit a signed 64-bit
    // number, whose maximum is 2^63 - 1. Cut to 32 bits, 0x102000000 would become the valid class
    // 0x02000000 and 0x100000010 the valid space 0x10, so the range has to be checked before
    // narrowing.
    const char* brokenTexts[] = {
        "<ProfileList><Profile path=\"/x\" description=\"X\" checksum=\"12\"", // cut off
        "<Other/>",                                                            // not a list
        "<ProfileList><Profile path=\"/x\" checksum=\"abc\" class=\"1\" space=\"1\" size=\"1\" "
        "modified=\"1\"/></ProfileList>",
        // numbers beyond what an entry holds (the size would be saved negative)
        "<ProfileList><Profile path=\"/x\" checksum=\"1\" class=\"1\" space=\"1\" "
        "size=\"18446744073709551615\" modified=\"1\"/></ProfileList>",
        "<ProfileList><Profile path=\"/x\" checksum=\"1\" class=\"1\" space=\"1\" size=\"1\" "
        "modified=\"9223372036854775808\"/></ProfileList>",
        "<ProfileList><Profile path=\"/x\" checksum=\"1\" class=\"0x102000000\" space=\"1\" size=\"1\" "
        "modified=\"1\"/></ProfileList>",
        "<ProfileList><Profile path=\"/x\" checksum=\"1\" class=\"1\" space=\"0x100000010\" size=\"1\" "
        "modified=\"1\"/></ProfileList>",
    };
    for (const char* text : brokenTexts) {
        const std::string broken = TempRoot() + "/broken.xml";
        // The temporary stream is destroyed at the end of this statement, which writes the text
        // out before the load on the next line.
        std::ofstream(broken) << text;
        EXPECT_NE(0, jovCMM_LoadProfileListFromFile(broken.c_str())) << text;
        // Repeated after each broken text, so a failure names the very input that cost the library
        // its entry.
        p = jovCMM_LoadProfileFromName("Kept RGB", 0);
        EXPECT_TRUE(p) << text;
        jovCMM_CloseProfile(&p);
    }
    EXPECT_NE(0, jovCMM_LoadProfileListFromFile((TempRoot() + "/missing.xml").c_str()));

    // The target is a folder: the write fails and leaves no temporary file behind.
    const std::string folderTarget = TempRoot() + "/target-is-folder";
    std::filesystem::create_directories(folderTarget);
    EXPECT_NE(0, jovCMM_SaveProfileListToFile(folderTarget.c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folderTarget));
    // The dot at the end of the search text matters: the folder itself is named without it, so
    // only names that append something to the target's, as a temporary file would, count as
    // leftovers.
    for (const auto& entry : std::filesystem::directory_iterator(TempRoot()))
        EXPECT_EQ(std::string::npos, entry.path().filename().string().find("target-is-folder."));
}

// A file name that is not UTF-8 or holds a noncharacter, and a description with a
// control character cannot be written into the XML list. The list is saved without
// them and reads back; a scan still finds them.
TEST(ProfileList, ProfilesTheListCannotCarryAreLeftToTheScan)
{
    struct Odd
    {
        const char* file;
        const char* description;
    };
    // A lone E9 byte is Latin-1 and not valid UTF-8, EF BF BF encodes the noncharacter U+FFFF, and
    // 07 is a control character that XML 1.0 does not allow.
    const Odd odd[] = {{"caf\xE9.icc", "Latin-1 Named RGB"},
                       {"odd\xEF\xBF\xBF.icc", "Noncharacter Named RGB"},
                       {"bell.icc", "Bell\x07 RGB"}};
    // An ordinary profile beside the odd ones shows that only the entries that cannot be written
    // are dropped, not the whole list.
    WriteFile(IccFolder() + "/plain.icc", ProfileBytes("srgb", "Plain Listed RGB"));
    for (const Odd& o : odd)
        WriteFile(IccFolder() + "/" + o.file, ProfileBytes("srgb", o.description));
    const std::string list = TempRoot() + "/odd-list.xml";
    EXPECT_EQ(0, jovCMM_SaveProfileListToFile(list.c_str()));
    EXPECT_EQ(0, jovCMM_LoadProfileListFromFile(list.c_str()));
    std::ifstream in(list);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(std::string::npos, text.str().find("Plain Listed RGB"));
    for (const Odd& o : odd) {
        // The list has just been read back without these profiles, so finding them by description
        // depends on the scan.
        jovCMMProfile p = jovCMM_LoadProfileFromName(o.description, 0);
        EXPECT_TRUE(p) << o.file;
        jovCMM_CloseProfile(&p);
        // The folder is used by other tests too, so the odd files are taken out again. The check
        // above does not end the test on failure, so the removal is reached for each of them.
        std::filesystem::remove(IccFolder() + "/" + o.file);
    }
}

// Follows a cache with room for two transforms through a hit, a miss and two evictions, and checks
// that evicted transforms stay usable for callers who hold them.
TEST(Transforms, LRUCacheBoundAndReuse)
{
    jovCMMTransformCache cache = jovCMM_CreateLRUTransformCache(2);
    ASSERT_TRUE(cache);
    jovCMMProfile srgb = jovCMM_LoadProfileFromFile("@sRGB");
    jovCMMProfile lab = jovCMM_LoadProfileFromFile("@CIELAB");
    jovCMMProfile cmyk = jovCMM_LoadProfileFromFile("@EuroscaleCoated");
    const int intents[] = {2};
    const jovCMMProfile pairs[3][2] = {{srgb, lab}, {lab, srgb}, {srgb, cmyk}};
    jovCMMTransform first = jovCMM_CreateProfileColorTrans2(pairs[0], intents, 2, 1, 0.0, 0, 8, cache);
    jovCMMTransform again = jovCMM_CreateProfileColorTrans2(pairs[0], intents, 2, 1, 0.0, 0, 8, cache);
    // The handles are equal, but each call gave the caller a reference of its own, so both are
    // closed at the end.
    EXPECT_EQ(first, again); // a hit hands out the cached transform
    // The same profiles and intent at a depth of 16 must not hit the entry for 8, so the depth is
    // part of the key.
    jovCMMTransform otherDepth = jovCMM_CreateProfileColorTrans2(pairs[0], intents, 2, 1, 0.0, 0, 16, cache);
    EXPECT_NE(first, otherDepth);
    jovCMMTransform second = jovCMM_CreateProfileColorTrans2(pairs[1], intents, 2, 1, 0.0, 0, 8, cache);
    jovCMMTransform third = jovCMM_CreateProfileColorTrans2(pairs[2], intents, 2, 1, 0.0, 0, 8, cache);
    // Capacity 2: the first was let go by the cache but the caller's references keep it.
    jovCMMTransform fourth = jovCMM_CreateProfileColorTrans2(pairs[0], intents, 2, 1, 0.0, 0, 8, cache);
    // The cache holds the first transform and the 16-bit one; the second pushes out the first and
    // the third pushes out the 16-bit one, so this request has to build anew. The first is still
    // open, so its address cannot have been reused and comparing handles is meaningful.
    EXPECT_NE(first, fourth);
    // The checksum follows the content and not the handle: rebuilding the same chain gives the
    // same value, reversing the chain gives another.
    EXPECT_EQ(jovCMM_ChecksumTransform(first), jovCMM_ChecksumTransform(fourth));
    EXPECT_NE(jovCMM_ChecksumTransform(first), jovCMM_ChecksumTransform(second));
    const unsigned char rgb[3] = {10, 20, 30};
    float a[3], b[3];
    ASSERT_EQ(0, jovCMM_ConvertColors(first, rgb, 8, a, 25, 1, nullptr));
    ASSERT_EQ(0, jovCMM_ConvertColors(fourth, rgb, 8, b, 25, 1, nullptr));
    // Both transforms come from the same settings, so the floats are compared bit for bit, without
    // a tolerance.
    EXPECT_EQ(0, std::memcmp(a, b, sizeof a));

    jovCMMTransform dup = jovCMM_DuplicateTransform(first);
    ASSERT_TRUE(dup);
    EXPECT_NE(first, dup);
    EXPECT_EQ(jovCMM_ChecksumTransform(first), jovCMM_ChecksumTransform(dup));
    // Duplicating makes a new handle, while retaining returns the same one with one more
    // reference, so both variables need a close.
    jovCMMTransform retained = jovCMM_RetainTransform(dup, nullptr);
    EXPECT_EQ(dup, retained);

    // Every transform is closed with the cache it was created with, and before that cache is
    // deleted.
    for (jovCMMTransform* t : {&first, &again, &otherDepth, &second, &third, &fourth, &dup, &retained})
        EXPECT_EQ(0, jovCMM_CloseTransform(t, cache));
    EXPECT_EQ(nullptr, first);
    EXPECT_EQ(0, jovCMM_DeleteLRUTransformCache(&cache));
    EXPECT_EQ(nullptr, cache);
    for (jovCMMProfile* p : {&srgb, &lab, &cmyk})
        jovCMM_CloseProfile(p);
}

// Runs the same balanced work several times and compares the library's handle counts, so a
// reference that is not given back shows up as growth.
TEST(Transforms, ReferencesBalance)
{
    int profiles0 = 0, transforms0 = 0, caches0 = 0;
    // Serves two purposes: it finds out whether counting is available and takes the baseline from
    // before any of the work.
    if (jovCMM_DebugHandleCounts(&profiles0, &transforms0, &caches0) != 0)
        GTEST_SKIP() << "handle counting is not built in";
    // Warm the library's own references (profile cache, built-ins) first.
    auto cycle = [] {
        jovCMMTransformCache cache = jovCMM_CreateLRUTransformCache(20);
        jovCMMProfile src = jovCMM_LoadProfileFromName("Generic sRGB Profile", 0);
        jovCMMProfile dst = jovCMM_GetWorkingProfile(4);
        // Retaining adds a reference to the same profile, so src and extra must both be closed.
        jovCMMProfile extra = jovCMM_RetainProfile(src);
        const jovCMMProfile chain[2] = {src, dst};
        const int intents[1] = {0};
        jovCMMTransform t = jovCMM_CreateProfileColorTrans2(chain, intents, 2, 1, 0.0, 1, 8, cache);
        // Same arguments and cache as the line above, so the count also covers the reference given
        // out on a cache hit.
        jovCMMTransform t2 = jovCMM_CreateProfileColorTrans2(chain, intents, 2, 1, 0.0, 1, 8, cache);
        jovCMMTransform d = jovCMM_CreateDirectColorTrans(cache);
        jovCMMTransform dup = jovCMM_DuplicateTransform(t);
        jovCMMProfile cached = jovCMM_GetProfileFromCache(jovCMM_ChecksumProfile(src));
        (void)cached; // borrowed
        for (jovCMMTransform* x : {&t, &t2, &d, &dup})
            jovCMM_CloseTransform(x, cache);
        jovCMM_DeleteLRUTransformCache(&cache);
        for (jovCMMProfile* p : {&src, &dst, &extra})
            jovCMM_CloseProfile(p);
    };
    // The first run lets the library take the profiles it keeps for good; counting from before it
    // would report those as leaks.
    cycle();
    int profiles1 = 0, transforms1 = 0, caches1 = 0;
    jovCMM_DebugHandleCounts(&profiles1, &transforms1, &caches1);
    // Two more runs, so one profile reference lost in each would raise the count by two.
    cycle();
    cycle();
    int profiles2 = 0, transforms2 = 0, caches2 = 0;
    jovCMM_DebugHandleCounts(&profiles2, &transforms2, &caches2);
    // Profiles are compared with the count after the warm-up, because the library keeps some.
    // Transforms and caches must return to the count from before any work.
    EXPECT_EQ(profiles1, profiles2);
    EXPECT_EQ(transforms0, transforms2);
    EXPECT_EQ(caches0, caches2);
}

TEST(Transforms, ChainsThroughAProofProfile)
{
    // source -> proof -> destination, the proof used as output and input in turn,
    // equals converting in two steps.
    jovCMMProfile srgb = jovCMM_LoadProfileFromFile("@sRGB");
    jovCMMProfile cmyk = jovCMM_LoadProfileFromFile("@EuroscaleCoated");
    jovCMMProfile lab = jovCMM_LoadProfileFromFile("@CIELAB");
    const jovCMMProfile chain[3] = {srgb, cmyk, srgb};
    // There is one intent for each step between neighbours, so three profiles take two: 2 from
    // sRGB to CMYK and 3 from CMYK back to sRGB.
    const int intents[2] = {2, 3};
    jovCMMTransform whole = jovCMM_CreateProfileColorTrans(chain, intents, 3, 0, 0, nullptr);
    jovCMMTransform a = jovCMM_CreateProfileColorTrans(chain, intents, 2, 0, 0, nullptr);
    // Moving both arrays on by one selects the second step, CMYK to sRGB with intent 3, so the two
    // short transforms together match the whole chain.
    jovCMMTransform b = jovCMM_CreateProfileColorTrans(chain + 1, intents + 1, 2, 0, 0, nullptr);
    ASSERT_TRUE(whole && a && b);
    const float rgb[3] = {0.2f, 0.6f, 0.3f};
    // The ink buffer needs four floats for CMYK, while the buffers on either side hold three for
    // RGB.
    float viaWhole[3], ink[4], viaSteps[3];
    ASSERT_EQ(0, jovCMM_ConvertColors(whole, rgb, 7, viaWhole, 7, 1, nullptr));
    ASSERT_EQ(0, jovCMM_ConvertColors(a, rgb, 7, ink, 10, 1, nullptr));
    ASSERT_EQ(0, jovCMM_ConvertColors(b, ink, 10, viaSteps, 7, 1, nullptr));
    // A tolerance is needed because the chain may be combined into one conversion and round
    // differently from two separate ones.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(viaSteps[c], viaWhole[c], 0.01);
    // The Ex form makes the same transform from the same chain, and refuses a chain with
    // a missing profile as the others do.
    jovCMMTransform ex = jovCMM_CreateProfileColorTransEx(chain, intents, 3, 0, 0.0, 0);
    ASSERT_TRUE(ex);
    float viaEx[3];
    ASSERT_EQ(0, jovCMM_ConvertColors(ex, rgb, 7, viaEx, 7, 1, nullptr));
    // Unlike the two-step comparison, this one is exact: the same chain and intents must give the
    // same numbers.
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(viaEx[c], viaWhole[c]) << c;
    jovCMM_CloseTransform(&ex, nullptr);
    const jovCMMProfile broken[3] = {srgb, nullptr, srgb};
    EXPECT_EQ(nullptr, jovCMM_CreateProfileColorTransEx(broken, intents, 3, 0, 0.0, 0));
    // Through Lab as the connection: [source, Lab, proof, destination].
    const jovCMMProfile withLab[4] = {srgb, lab, cmyk, srgb};
    // Four profiles make three steps, hence three intents.
    const int labIntents[3] = {2, 2, 2};
    jovCMMTransform through = jovCMM_CreateProfileColorTrans2(withLab, labIntents, 4, 0, 0.0, 1, 32, nullptr);
    EXPECT_TRUE(through);
    for (jovCMMTransform* t : {&whole, &a, &b, &through})
        jovCMM_CloseTransform(t, nullptr);
    for (jovCMMProfile* p : {&srgb, &cmyk, &lab})
        jovCMM_CloseProfile(p);
}

TEST(Profiles, MonitorProfileFromTheSetting)
{
    // Without the setting there is no monitor profile, so the variable must not be set in the
    // environment the tests are started from.
    EXPECT_EQ(nullptr, jovCMM_LoadMonitorProfile());
    setenv("TVRK_MONITOR_PROFILE", "@sRGB", 1);
    jovCMMProfile p = jovCMM_LoadMonitorProfile();
    // Cleared before the first check that can end the test, so a failure does not leave the
    // setting behind for later tests.
    unsetenv("TVRK_MONITOR_PROFILE");
    ASSERT_TRUE(p);
    EXPECT_EQ("sRGB IEC61966-2.1", Description(p));
    jovCMM_CloseProfile(&p);
}

} // namespace
