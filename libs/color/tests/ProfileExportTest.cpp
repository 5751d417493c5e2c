// The write side of profile records: embedded data, profile lists without repeats,
// file names that stay inside their folder, export and installation.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "libs/color/NProfile.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NDataContainerArray.h"

using colortest::CapturingHandler;
using colortest::CMMBalanced;
using colortest::Parse;
using colortest::PathOf;
using colortest::Text;

namespace fs = std::filesystem;

namespace {

// Gives each test its own folder with a custom profile in it, both as bytes and as a file. The
// bytes are what exported and installed copies are compared with.
class ProfileExport : public CMMBalanced
{
protected:
    void SetUp() override
    {
        CMMBalanced::SetUp();
        // The test's name is part of the path, so tests do not find each other's files.
        folder = colortest::TempRoot() + "/export-" +
                 testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::create_directories(folder);
        custom = colortest::CustomProfileBytes("Tvrk Test Custom");
        customFile = folder + "/custom-source.icc";
        colortest::WriteFile(customFile, custom);
        Warm(customFile);
    }
    void TearDown() override
    {
        // The base class finishes first, while the profile files still exist. The removal
        // afterwards reports trouble through an error code and does not throw.
        CMMBalanced::TearDown();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    std::vector<std::string> FolderNames(const std::string& where) const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(where))
            names.push_back(entry.path().filename().string());
        // A directory iterator gives its entries in no fixed order, so they are sorted before
        // being compared with a list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string folder;
    std::vector<unsigned char> custom;
    std::string customFile;
};

// Reads in binary mode so that the bytes compare exactly. A file that cannot be opened gives an
// empty vector, which then fails against the expected bytes.
std::vector<unsigned char> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

std::string FileNameOf(NProfile& record)
{
    NPath path;
    record.GetFileName(path);
    return path.GetStdString();
}

} // namespace

TEST_F(ProfileExport, EmbeddedDataTravelsInCDATA)
{
    NProfile record(NPath(customFile), 0, nullptr);
    const std::string plain = record.CreateXML(0).ToString(0);
    EXPECT_EQ(plain.find("<![CDATA["), std::string::npos);
    // Both flags must embed the data: the first asks for it outright, and the second does so
    // because this profile is not installed in the system folder.
    for (int flags : {NProfile::kProfileEmbedData, NProfile::kProfileSkipInstalled}) {
        const NXML xml = record.CreateXML(flags);
        const std::string text = xml.ToString(0);
        EXPECT_NE(text.find("<![CDATA["), std::string::npos) << flags;
        EXPECT_NE(text.find("Checksum=\"" + UIntToString(record.GetChecksum()) + "\""), std::string::npos);
        // Read back where the file is gone: the data opens it.
        NProfile back(xml, 0, nullptr);
        ProfileHandle h = back.GetHandle(false);
        ASSERT_NE(h, nullptr);
        // An equal checksum shows that the profile opened from the XML has the same content as the
        // source record's.
        EXPECT_EQ(jovCMM_ChecksumProfile(h), record.GetChecksum());
    }
}

TEST_F(ProfileExport, ListsHoldEachProfileOnce)
{
    NDataContainerArray list;
    // The two records reach the same profile in different ways, one by alias and one by name. The
    // list must recognise it in both, so three calls leave one entry.
    NProfile byAlias(NString("@sRGB"), 0, nullptr);
    NProfile byName(Parse("<ProfileInfo ProfileName=\"sRGB IEC61966-2.1\"/>"), 0, nullptr);
    byAlias.AppendToProfileList(list, 0);
    byAlias.AppendToProfileList(list, 0);
    byName.AppendToProfileList(list, 0);
    EXPECT_EQ(list.GetCount(), 1u);
    // Standard profiles are left out with 0x20, installed ones with 0x10.
    NDataContainerArray filtered;
    byAlias.AppendToProfileList(filtered, NProfile::kProfileSkipStandard);
    byAlias.AppendToProfileList(filtered, NProfile::kProfileSkipInstalled);
    EXPECT_EQ(filtered.GetCount(), 0u);
    // A profile that is not installed is listed with its data.
    NProfile mine(NPath(customFile), 0, nullptr);
    // The two skip flags can be combined. This profile is neither standard nor installed, so it
    // passes both filters.
    mine.AppendToProfileList(filtered, NProfile::kProfileSkipInstalled | NProfile::kProfileSkipStandard);
    ASSERT_EQ(filtered.GetCount(), 1u);
    EXPECT_NE(filtered.GetAt(0)->ToString(0).find("<![CDATA["), std::string::npos);
    EXPECT_NE(filtered.GetAt(0)->GetRootValue(), "");
    // A record with neither name nor alias is not listed.
    CapturingHandler handler;
    NProfile nameless(Parse("<ProfileInfo ProfileName=\"\" Alias=\"\" Space=\"HSB\"/>"), 0, nullptr);
    nameless.AppendToProfileList(filtered, 0);
    EXPECT_EQ(filtered.GetCount(), 1u);
}

TEST_F(ProfileExport, FileNames)
{
    CapturingHandler handler;
    struct Case
    {
        const char* xml;
        const char* name;
    };
    // The last part of the alias is tried first, then the profile name, and "0.icc" is used when
    // neither gives a usable name. An ICC or ICM ending is kept in its own case, and others are
    // replaced or added. For example, "../../etc/passwd" gives "passwd" and then "passwd.icc",
    // while the alias ".." gives nothing and falls back to "Nope.icc".
    const Case cases[] = {
        {"<ProfileInfo ProfileName=\"\" Alias=\"\" Space=\"HSB\"/>", "0.icc"},
        {"<ProfileInfo ProfileName=\"Nope\" Alias=\"/x/Mine.ICM\"/>", "Mine.ICM"},
        {"<ProfileInfo ProfileName=\"Nope\" Alias=\"notes.txt\"/>", "notes.icc"},
        {"<ProfileInfo ProfileName=\"Nope\" Alias=\"plain\"/>", "plain.icc"},
        {"<ProfileInfo ProfileName=\"Nope\" Alias=\"../../etc/passwd\"/>", "passwd.icc"},
        {"<ProfileInfo ProfileName=\"Nope\" Alias=\"..\"/>", "Nope.icc"},
        {"<ProfileInfo ProfileName=\"../..\" Alias=\"a/..\"/>", "0.icc"},
    };
    for (const Case& c : cases) {
        NProfile record(Parse(c.xml), 0, nullptr);
        EXPECT_EQ(FileNameOf(record), c.name) << c.xml;
    }
}

TEST_F(ProfileExport, ExportWritesTheBytesAndNothingElse)
{
    NProfile record(NPath(customFile), 0, nullptr);
    const std::string out = folder + "/out";
    fs::create_directories(out);
    const NString name("given.icc");
    EXPECT_EQ(record.ExportTo(NString(out), &name), 0);
    EXPECT_EQ(ReadAll(out + "/given.icc"), custom);
    // Without a given name the file takes the record's own, here that of the source file, so the
    // folder then holds both copies.
    EXPECT_EQ(record.ExportTo(NString(out), nullptr), 0);
    EXPECT_EQ(FolderNames(out), (std::vector<std::string>{"custom-source.icc", "given.icc"}));
    // A folder that cannot take the file: an error and no file anywhere.
    EXPECT_EQ(record.ExportTo(NString(out + "/missing"), nullptr), -1);
    // The count is still two, so the failed export has not dropped its file into the parent folder
    // either.
    EXPECT_EQ(FolderNames(out).size(), 2u);
    // No profile: -38.
    CapturingHandler handler;
    NProfile missing(Parse("<ProfileInfo ProfileName=\"Nope\"/>"), 0, nullptr);
    // A missing profile has its own code, different from the -1 for a file that could not be
    // written, so callers can tell the two apart.
    EXPECT_EQ(missing.ExportTo(NString(out), nullptr), -38);
}

TEST_F(ProfileExport, HostileAliasStaysInTheFolder)
{
    // A document names its embedded profile with a path that climbs out.
    NProfile source(NPath(customFile), 0, nullptr);
    // The data has to be embedded, because the alias set on the next line no longer leads to the
    // source file and the handle must come from the XML.
    NXML xml = source.CreateXML(NProfile::kProfileEmbedData);
    xml.SetAttribute("ProfileInfo", "Alias", "../../escape.icc");
    NProfile record(xml, 0, nullptr);
    ASSERT_NE(record.GetHandle(false), nullptr);
    NString alias;
    record.GetAlias(alias);
    // The record keeps the alias exactly as given. It is cut to a file name only when the profile
    // is exported.
    EXPECT_EQ(alias.GetStdString(), "../../escape.icc");
    const std::string out = folder + "/a/b";
    fs::create_directories(out);
    EXPECT_EQ(record.ExportTo(NString(out), nullptr), 0);
    EXPECT_EQ(FolderNames(out), std::vector<std::string>{"escape.icc"});
    // This is where the alias would lead if it were followed: two steps up from a/b is the test's
    // own folder.
    EXPECT_FALSE(fs::exists(folder + "/escape.icc"));
    const NString climbing("../up.icc");
    // A name given by the caller is reduced in the same way as an alias, so "../up.icc" is written
    // as "up.icc" inside the target folder.
    EXPECT_EQ(record.ExportTo(NString(out), &climbing), 0);
    EXPECT_FALSE(fs::exists(folder + "/a/up.icc"));
    EXPECT_TRUE(fs::exists(out + "/up.icc"));
    record.SetCString("Alias", "..");
}

TEST_F(ProfileExport, InstallAndAvailability)
{
    {
        NProfile record(NPath(customFile), 0, nullptr);
        EXPECT_FALSE(record.IsAvailable());
        // Absolute paths, paths that leave the folder at any point, and paths that name no file
        // are all refused with -1. In "a/../../x.icc" the climb only shows after the first step
        // down.
        for (const char* refused : {"/abs/x.icc", "../x.icc", "a/../../x.icc", "a/..", ""})
            EXPECT_EQ(record.InstallInSystemFolder(NString(refused), 0), -1) << refused;
        EXPECT_FALSE(NProfile::ExistsInSystemFolder(NString("sub/test.icc"), 0, 0));
        EXPECT_EQ(record.InstallInSystemFolder(NString("sub/test.icc"), 0), 0);
        EXPECT_EQ(ReadAll(colortest::IccFolder() + "/sub/test.icc"), custom);
        EXPECT_TRUE(NProfile::ExistsInSystemFolder(NString("sub/test.icc"), 0, 0));
        // The same record reported false above. Its answer follows what is installed now and is
        // not fixed when the record is made.
        EXPECT_TRUE(record.IsAvailable());
        NString path;
        EXPECT_EQ(NProfile::GetSystemProfilePath(NString("sub/test.icc"), path, 0, 0), 0);
        EXPECT_EQ(path.GetStdString(), colortest::IccFolder() + "/sub/test.icc");
        // An existing target counts as installed, whatever it holds.
        NProfile other(NString("@GRAY"), 0, nullptr);
        // A return of 0 does not mean that this record's bytes were written. The existing file is
        // left as it was, which the next line confirms.
        EXPECT_EQ(other.InstallInSystemFolder(NString("sub/test.icc"), 0), 0);
        EXPECT_EQ(ReadAll(colortest::IccFolder() + "/sub/test.icc"), custom);
        // Kind 1 without its folder setting would fail; the install kind passes through.
        EXPECT_NE(NProfile::GetSystemProfilePath(NString("x"), path, 99, 0), 0);
    }
    // Leave the catalogue without the test profile for the next tests of this process.
    fs::remove_all(colortest::IccFolder() + "/sub");
}
