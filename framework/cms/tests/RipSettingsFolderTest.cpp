// The print-scheme folder over tests/data/schemes, the shared list with its built-in
// schemes and host settings, and the record-based lists.
#include "framework/cms/CRipSettingsFolder.h"
#include "framework/cms/CStRipSettings.h"
#include "framework/cms/CStRipSettingsList.h"

#include "framework/cms/tests/SchemeTestSupport.h"
#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

namespace {

using schemetest::Folder;
using schemetest::Name;

namespace fs = std::filesystem;

// Loading host settings writes a file beside the scheme folder, so the tests that do so work on a
// copy of this folder under the temporary root.
const std::string kSchemes = std::string(TVRK_TEST_DATA) + "/schemes";

// A set makes the comparison independent of the order in which the folder lists its files. It also
// merges equal names, so a scheme loaded twice would not show here. The host settings test checks
// the list's size for that.
std::set<std::string> Names(const CRipSettingsFolder& folder)
{
    std::set<std::string> names;
    for (const auto& scheme : folder.GetList())
        names.insert(Name(*scheme));
    return names;
}

std::string RecordName(const NInkScheme& scheme)
{
    NString name;
    scheme.GetString("Name", name);
    return name.GetStdString();
}

} // namespace

TEST(RipSettingsFolderTest, LoadsTheSchemeFilesThatReadAndOpen)
{
    // The built-in schemes exist while at least one list is alive. Without this object the lookups
    // of the built-ins below would compare against null.
    CStRipSettingsList list;
    CRipSettingsFolder folder{NString(kSchemes)};
    // Capital and small "xml" at any depth; not the text file, the refused scheme or the
    // scheme whose output profile does not open.
    EXPECT_EQ(Names(folder), (std::set<std::string>{"Capital", "Deep", "Generic RGB Inkset"}));
    EXPECT_EQ(folder.GetFolderPath().GetStdString(), kSchemes);
    for (const auto& scheme : folder.GetList())
        EXPECT_EQ(scheme->GetOwner(), &folder);
    // Lookup ignores case, so "CAPITAL" finds "Capital". With false as second argument the
    // built-ins are left out of the search.
    CRipSettings* capital = folder.FindScheme(NString("CAPITAL"), false);
    ASSERT_NE(capital, nullptr);
    EXPECT_NE(capital->GetOutputProfile(), nullptr);

    // Built-ins first when asked for, whatever the folder holds.
    EXPECT_EQ(folder.FindScheme(NString("generic rgb inkset"), true), GetBuiltInRipSettings(kBuiltInRGB));
    // The folder has a file scheme with the same name as the RGB built-in, so the flag decides
    // which of the two is returned. No file scheme carries the CMYK name, so the same lookup with
    // false gives null there.
    CRipSettings* own = folder.FindScheme(NString("generic rgb inkset"), false);
    ASSERT_NE(own, nullptr);
    EXPECT_NE(own, GetBuiltInRipSettings(kBuiltInRGB));
    EXPECT_EQ(folder.FindScheme(NString("Generic CMYK Inkset"), true), GetBuiltInRipSettings(kBuiltInCMYK));
    EXPECT_EQ(folder.FindScheme(NString("Generic CMYK Inkset"), false), nullptr);

    // An empty path is a valid way to clear the folder: both the schemes and the remembered path
    // go.
    folder.SetFolder(NString(""), nullptr);
    EXPECT_TRUE(folder.GetList().empty());
    EXPECT_TRUE(folder.GetFolderPath().IsEmpty());
    folder.SetFolder(NString(kSchemes + "/no-such-folder"), nullptr);
    EXPECT_TRUE(folder.GetList().empty());
}

TEST(RipSettingsFolderTest, SchemesStartFromTheTemplate)
{
    // The folder keeps the address of the template and not a copy, as the GetTemplate check shows.
    // The template is therefore declared before the folder, so that it is destroyed after it.
    CRipSettings templateScheme(NString("Template"), nullptr);
    templateScheme.AddWorkingPath(NString("$Template"), NString("/t"), 10, true);
    templateScheme.SetOutputFormat("png");
    CRipSettingsFolder folder{NString("")};
    folder.SetFolder(NString(kSchemes), &templateScheme);
    EXPECT_EQ(folder.GetTemplate(), &templateScheme);
    CRipSettings* deep = folder.FindScheme(NString("Deep"), false);
    ASSERT_NE(deep, nullptr);
    NString variable;
    // GetWorkingPath answers 1 when the index exists. Null may be passed for a part that is not
    // wanted, here the location.
    ASSERT_EQ(deep->GetWorkingPath(0, &variable, nullptr), 1);
    EXPECT_EQ(variable.GetStdString(), "$Template"); // the template's paths come first
    ASSERT_EQ(deep->GetWorkingPath(1, &variable, nullptr), 1);
    EXPECT_EQ(variable.GetStdString(), "$Own");
    char format[16];
    // A scheme starts out with "tif", so "png" can only have come from the template. The file for
    // "Deep" does not set a format over it.
    deep->GetOutputFormat(format, sizeof format);
    EXPECT_STREQ(format, "png");
}

TEST(RipSettingsFolderTest, SaveNamesTheFileAfterTheSchemeInsideTheFolder)
{
    const std::string target = Folder("save-folder");
    CRipSettingsFolder folder{NString(target)};
    // The file name is the scheme name up to its last dot plus ".xml", so "Night.v2" becomes
    // "Night.xml". Names that are empty, are "." or "..", or contain a slash, a backslash or a
    // line break are refused with -36.
    const struct
    {
        const char* name;
        int16_t status;
        const char* file; // written, or null
    } cases[] = {
        {"Night.v2", 0, "Night.xml"}, {"Plain", 0, "Plain.xml"},    {"caf\xC3\xA9", 0, "caf\xC3\xA9.xml"},
        {"../escape", -36, nullptr},  {"sub/escape", -36, nullptr}, {"back\\slash", -36, nullptr},
        {"..", -36, nullptr},         {".", -36, nullptr},          {"", -36, nullptr},
        {"line\nbreak", -36, nullptr}};
    for (const auto& c : cases) {
        // The encoding is given because "caf\xC3\xA9" holds a two-byte character. The same two
        // bytes must come out in the file name.
        const CRipSettings scheme(NString(std::string(c.name), NString::kEncodingUTF8), nullptr);
        EXPECT_EQ(folder.Save(scheme), c.status) << c.name;
        if (c.file != nullptr) {
            EXPECT_TRUE(fs::exists(target + "/" + c.file)) << c.file;
        }
    }
    // The search covers the whole temporary root because "../escape" would land beside the target
    // folder and not in it.
    size_t files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(cmmtest::TempRoot()))
        if (entry.path().filename().string().find("escape") != std::string::npos)
            ++files;
    EXPECT_EQ(files, 0u);
    // Three of the ten names are accepted, so three entries must be present. This also catches a
    // stray "sub" folder or a file made for the backslash name, which the search for "escape"
    // would miss.
    EXPECT_EQ(std::distance(fs::directory_iterator(target), fs::directory_iterator()), 3);
}

TEST(RipSettingsFolderTest, ListsShareOneFolderAndOnePairOfBuiltIns)
{
    // The shared objects are counted per process. A list left alive by another test would make the
    // null checks here meaningless, so the test stops at once.
    ASSERT_EQ(CStRipSettingsList::GetInstanceCount(), 0);
    EXPECT_EQ(GetRipSettingsFolder(), nullptr);
    auto first = std::make_unique<CStRipSettingsList>();
    CRipSettingsFolder* folder = GetRipSettingsFolder();
    CRipSettings* rgb = GetBuiltInRipSettings(kBuiltInRGB);
    ASSERT_NE(folder, nullptr);
    ASSERT_NE(rgb, nullptr);
    auto second = std::make_unique<CStRipSettingsList>();
    EXPECT_EQ(GetRipSettingsFolder(), folder);
    EXPECT_EQ(GetBuiltInRipSettings(kBuiltInRGB), rgb);
    // The list that created the shared objects goes first. They must outlive it, because the
    // second list still uses them, and disappear when the count falls from 1 to 0.
    first.reset();
    EXPECT_EQ(GetRipSettingsFolder(), folder);
    EXPECT_EQ(GetBuiltInRipSettings(kBuiltInRGB), rgb);
    second.reset();
    EXPECT_EQ(GetRipSettingsFolder(), nullptr);
    EXPECT_EQ(GetBuiltInRipSettings(kBuiltInRGB), nullptr);
}

TEST(RipSettingsFolderTest, BuiltInSchemesAreBuiltInCode)
{
    CStRipSettingsList list;
    const struct
    {
        int which;
        const char* name;
        int16_t code;
        const char* description;
        // Each row is one ink. With code 0 the first three bytes are red, green and blue, so cyan
        // is 0, 181, 255 and the fourth byte stays 0. With code 2 each byte is the amount of one
        // of the four inks, so cyan is 255, 0, 0, 0.
        uint8_t colors[4][4];
    } cases[] = {
        {kBuiltInRGB,
         "Generic RGB Inkset",
         0,
         "@sRGB",
         {{0, 181, 255, 0}, {255, 0, 255, 0}, {255, 255, 0, 0}, {0, 0, 0, 0}}},
        {kBuiltInCMYK,
         "Generic CMYK Inkset",
         2,
         "@EuroscaleCoated",
         {{255, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 255, 0}, {0, 0, 0, 255}}},
    };
    const char* names[4][2] = {{"C", "Cyan"}, {"M", "Magenta"}, {"Y", "Yellow"}, {"K", "Black"}};
    for (const auto& c : cases) {
        const CRipSettings* scheme = GetBuiltInRipSettings(c.which);
        ASSERT_NE(scheme, nullptr);
        EXPECT_EQ(Name(*scheme), c.name);
        InkTable table;
        scheme->GetInkSet(table);
        EXPECT_EQ(table.kind, c.code);
        ASSERT_EQ(table.count, 4);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(table.ids[i], i);
            EXPECT_EQ(table.positions[i], i);
            EXPECT_STREQ(table.shortNames[i], names[i][0]);
            EXPECT_STREQ(table.longNames[i], names[i][1]);
            EXPECT_EQ(std::memcmp(table.colors[i], c.colors[i], 4), 0) << c.name << " ink " << i;
        }
        NString text;
        scheme->GetProfileDescription(text);
        EXPECT_EQ(text.GetStdString(), c.description);
        // The built-ins name their profile through the description alone. The same text object
        // still holds that description, so the getter has to clear it when there is no file.
        scheme->GetProfileFile(text);
        EXPECT_TRUE(text.IsEmpty());
        // Both built-ins use this configuration, the RGB one included.
        scheme->GetBaseConfig(text);
        EXPECT_EQ(text.GetStdString(), "HUE_PARAM_CMYK");
        // A built-in belongs to no folder, while a scheme loaded from a folder reports that folder
        // as its owner.
        EXPECT_EQ(scheme->GetOwner(), nullptr);
    }
}

TEST(RipSettingsFolderTest, LocalHostSettingsBesideTheFolder)
{
    const std::string root = Folder("host-settings");
    const std::string schemes = root + "/schemes";
    // The settings file is written next to the scheme folder. Working on a copy puts it in this
    // test's own root and leaves the test data unchanged.
    fs::copy(kSchemes, schemes, fs::copy_options::recursive);
    const std::string file = root + "/TvrkLocalHostRipSetting.xml";
    {
        // Without reload and without a list: one "Local settings", no file written.
        CStRipSettingsList list;
        EXPECT_EQ(LoadLocalHostSettings(NString(schemes), false), 0);
        ASSERT_EQ(GetHostSettingsCount(), 1);
        EXPECT_EQ(Name(*GetHostSetting(0)), "Local settings");
        EXPECT_FALSE(fs::exists(file));
        EXPECT_EQ(GetRipSettingsFolder()->GetTemplate(), GetHostSetting(0));
    }
    // The inner list has ended, and with it the shared folder, so the reloads below start with a
    // new one.
    CStRipSettingsList list;
    // The first reload makes the file, the second reads both schemes back from it.
    EXPECT_EQ(LoadLocalHostSettings(NString(schemes), true), 0);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(LoadLocalHostSettings(NString(schemes), true), 0);
    // Two reloads still give two settings: each load replaces the earlier ones and does not append
    // to them.
    ASSERT_EQ(GetHostSettingsCount(), 2);
    EXPECT_EQ(Name(*GetHostSetting(0)), "Local settings");
    EXPECT_EQ(Name(*GetHostSetting(1)), "Presvia settings");
    // Equality does not look at the name, which is why the name is checked on its own above. This
    // line shows that the remaining settings survive the trip through the file.
    EXPECT_TRUE(GetHostSetting(1)->IsEqual(CRipSettings(CRipSettings::kKindPresvia, nullptr)));
    EXPECT_EQ(GetHostSetting(2), nullptr);
    // The folder was loaded again on top of the new first host setting.
    EXPECT_EQ(GetRipSettingsFolder()->GetTemplate(), GetHostSetting(0));
    EXPECT_EQ(GetRipSettingsFolder()->GetList().size(), 3u);

    // An empty name finds nothing in this list. The record-based FindHostScheme differs: after
    // loading, it answers an empty name with its first scheme.
    EXPECT_EQ(FindHostSetting(NString("")), nullptr);
    EXPECT_EQ(FindHostSetting(NString("PRESVIA SETTINGS")), GetHostSetting(1));
    EXPECT_EQ(FindHostSetting(NString("other")), nullptr);
}

TEST(RipSettingsFolderTest, RecordListsOfHostSchemes)
{
    const std::string root = Folder("host-schemes");
    const std::string schemes = root + "/schemes";
    fs::copy(kSchemes, schemes, fs::copy_options::recursive);
    const std::string file = root + "/TvrkLocalHostRipSetting.xml";
    // This record stays alive through the test. When the inner one ends, the count falls from 2 to
    // 1 and the class-wide folder remains.
    CStRipSettings first;
    {
        CStRipSettings second;
        EXPECT_EQ(CStRipSettings::GetInstanceCount(), 2);
    }
    ASSERT_NE(CStRipSettings::GetSchemeFolder(), nullptr);
    // The folder starts with a copy of each template.
    EXPECT_EQ(CStRipSettings::GetSchemeFolder()->GetCount(), 2);
    // Nothing has been loaded yet, so there is no first scheme to fall back on and the empty name
    // gives null.
    EXPECT_EQ(CStRipSettings::FindHostScheme(NString("")), nullptr);

    // The first load finds no file and writes it. The second one reads both schemes back from it.
    EXPECT_EQ(CStRipSettings::LoadLocalHostSchemes(NString(schemes)), 0);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(CStRipSettings::LoadLocalHostSchemes(NString(schemes)), 0);
    ASSERT_EQ(CStRipSettings::GetHostSchemeCount(), 2);
    EXPECT_EQ(RecordName(*CStRipSettings::GetHostScheme(1)), "Presvia settings");
    EXPECT_EQ(CStRipSettings::FindHostScheme(NString("")), CStRipSettings::GetHostScheme(0));
    EXPECT_EQ(CStRipSettings::FindHostScheme(NString("local SETTINGS")), CStRipSettings::GetHostScheme(0));
    EXPECT_EQ(CStRipSettings::GetHostScheme(2), nullptr);

    CStRipSettings::SetSchemeFolder(NString(schemes));
    // The pointer is fetched once and used to the end, so adding a scheme or setting another
    // folder must keep the same folder object.
    NInkSchemeFolder* folder = CStRipSettings::GetSchemeFolder();
    // Every print scheme of the folder (the record form checks no profile or engine),
    // then the two templates.
    ASSERT_EQ(folder->GetCount(), 7);
    // Five files come first: the three that the checked list accepts, the refused scheme and the
    // one whose profile does not open. The templates therefore sit at indexes 5 and 6. The two
    // templates from the start were replaced, otherwise the count would be 9.
    EXPECT_EQ(RecordName(*folder->GetAt(5)), "Generic RGB Inkset");
    EXPECT_EQ(RecordName(*folder->GetAt(6)), "Generic CMYK Inkset");
    CStRipSettings::AddToSchemeFolder(new NInkScheme());
    EXPECT_EQ(folder->GetCount(), 8);
    // CRipSettingsFolder::SetFolder behaves differently, as it leaves an empty list when the
    // folder is missing.
    CStRipSettings::SetSchemeFolder(NString(schemes + "/no-such-folder"));
    EXPECT_EQ(folder->GetCount(), 8); // a missing folder changes nothing
}

// The maker's settings folder under the process's $XDG_DATA_HOME: the byte-order mark of a
// maker text is not part of the folder, flag 1 makes it, and a name that would leave the
// maker's folder gives no path.
TEST(RipSettingsFolderTest, SettingsFolderOfTheMaker)
{
    const std::string data = cmmtest::TempRoot() + "/data";
    const std::string expected = data + "/Tavorin Software/TvrkRipSettings";
    // A folder left by earlier work would defeat the check that flag 0 creates nothing.
    fs::remove_all(data + "/Tavorin Software");

    EXPECT_EQ(
        MakeSettingsFolderPath(NString("\xEF\xBB\xBFTavorin Software"), NString(kRipSettingsFolderName), 0)
            .GetUtf8(),
        expected);
    EXPECT_FALSE(fs::exists(expected)) << "flag 0 makes nothing";
    EXPECT_EQ(
        MakeSettingsFolderPath(NString("Tavorin Software"), NString(kRipSettingsFolderName), 1).GetUtf8(),
        expected);
    EXPECT_TRUE(fs::is_directory(expected));

    // Both parts follow the same rule: not empty, not "." or "..", and without a separator. Flag 1
    // is used, so an accepted name would also create a folder on disk.
    const struct
    {
        const char* maker;
        const char* folder;
    } refused[] = {{"", "TvrkRipSettings"},      {"Tavorin Software", ""},   {"..", "TvrkRipSettings"},
                   {"Tavorin Software", "../x"}, {"a/b", "TvrkRipSettings"}, {"Tavorin Software", "."}};
    for (const auto& c : refused)
        EXPECT_TRUE(MakeSettingsFolderPath(NString(c.maker), NString(c.folder), 1).IsEmpty())
            << c.maker << " / " << c.folder;

    // A file where the folder should be: no path, even though the name is sound.
    fs::create_directories(data + "/Blocked");
    // The stream is a temporary that closes at the end of the statement, so the file is on disk
    // before the call below tries to make a folder of that name.
    std::ofstream(data + "/Blocked/TvrkRipSettings") << "x";
    EXPECT_TRUE(MakeSettingsFolderPath(NString("Blocked"), NString(kRipSettingsFolderName), 1).IsEmpty());
    fs::remove_all(data + "/Blocked");
    fs::remove_all(data + "/Tavorin Software");
}
