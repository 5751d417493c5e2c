/*
 * Tests the path from a plug-in's strings file to a looked-up string. The first group feeds single
 * lines to the parser, the second loads whole files from a temporary folder, and the third asks
 * the suite for strings by number. The suite keeps its records in static functions keyed by
 * plug-in pointer, so the last group cleans up after each test.
 */
#include "libs/adm/tests/ADMTestSupport.h"

#include "libs/adm/ADMPluginFiles.h"
#include "libs/adm/jovADMBasicSuite4.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// One row of the parser table. The key and text are compared only when stored is true; otherwise
// the table must stay empty.
struct LineCase
{
    const char* what;
    std::string line;
    bool stored;
    std::string key;
    std::string text;
};

TEST(ModuleStringsLine, ParsesAsATable)
{
    const LineCase cases[] = {
        {"plain entry", "\"1001\" = \"Hello\"\n", true, "1001", "Hello"},
        {"inner quotes kept", "\"7\"=\"say \"hi\" now\"\n", true, "7", "say \"hi\" now"},
        {"one quote runs to the end of the line", "\"8\"=\"open end\n", true, "8", "open end\n"},
        {"one quote in the key part", "\"9=\"x\"", true, "9", "x"},
        {"no quotes in the text part", "\"10\"=plain\n", false, "", ""},
        {"empty text ignored", "\"11\"=\"\"\n", false, "", ""},
        {"empty key ignored", "\"\"=\"text\"\n", false, "", ""},
        {"no '=' is a comment", "# \"12\" \"text\"\n", false, "", ""},
        {"split at the first '='", "\"13\"=\"a=b\"\n", true, "13", "a=b"},
        {"backslashes taken as they are", "\"14\"=\"C:\\\\x\\n\"", true, "14", "C:\\\\x\\n"},
        {"nothing trimmed", "  \" 15 \"  =  \" padded \"  \n", true, " 15 ", " padded "},
    };
    for (const LineCase& c : cases) {
        // A fresh table for each case, so exactly one entry can be expected after a stored line.
        ADMStringTable table;
        EXPECT_EQ(ParseModuleStringsLine(c.line, table), c.stored) << c.what;
        if (c.stored) {
            ASSERT_EQ(table.size(), 1u) << c.what;
            EXPECT_EQ(table.begin()->first, c.key) << c.what;
            EXPECT_EQ(table.begin()->second, c.text) << c.what;
        } else {
            EXPECT_TRUE(table.empty()) << c.what;
        }
    }
}

TEST(ModuleStringsLine, LaterKeyWins)
{
    ADMStringTable table;
    ParseModuleStringsLine("\"1\"=\"first\"", table);
    // The second line overwrites the entry of the first.
    ParseModuleStringsLine("\"1\"=\"second\"", table);
    EXPECT_EQ(table["1"], "second");
}

// A plug-in file in a temporary folder, with its package folder beside it.
class PluginFolder
{
public:
    explicit PluginFolder(const std::string& fileName)
    {
        char pattern[] = "/tmp/admstringsXXXXXX";
        // mkdtemp replaces the X characters in place, so the pattern must be a writable array.
        root = mkdtemp(pattern);
        plugin = root / fileName;
        std::memset(&spec, 0, sizeof(spec));
        // One byte less than the field is copied into zeroed memory, so the path stays terminated
        // even if it is cut.
        std::strncpy(spec.path, plugin.c_str(), sizeof(spec.path) - 1);
    }
    ~PluginFolder() { fs::remove_all(root); }
    void WriteStrings(const std::string& content)
    {
        const fs::path path = BuildModuleStringsPath(spec);
        fs::create_directories(path.parent_path());
        // Binary mode keeps the bytes as given. The temporary stream closes at the end of the
        // statement, so the file is complete before it is loaded.
        std::ofstream(path, std::ios::binary) << content;
    }
    fs::path root;
    fs::path plugin;
    SPPlatformFileSpecification spec;
};

TEST(ModuleStringsFile, LongLineIsParsedInPieces)
{
    PluginFolder folder("Tool.8li");
    // 2047 bytes reach the parser first: the second piece starts with a
    // complete entry of its own.
    std::string first = "\"1\"=\"" + std::string(2047 - 5, 'x');
    // The opening \"1\"=\" takes 5 bytes and the filler 2042. The cut must fall exactly before the
    // second entry, or the expected values below no longer hold.
    ASSERT_EQ(first.size(), 2047u);
    folder.WriteStrings(first + "\"2\"=\"tail\"\n\"3\"=\"next\"\n");
    ADMStringTable table;
    EXPECT_EQ(LoadModuleStrings(folder.spec, table), 0);
    EXPECT_EQ(table["1"], std::string(2047 - 5, 'x')); // one quote: up to the piece's end
    EXPECT_EQ(table["2"], "tail");
    EXPECT_EQ(table["3"], "next");
}

TEST(ModuleStringsFile, Results)
{
    PluginFolder folder("Tool.8li");
    ADMStringTable table;
    // Strictly below -1, because -1 itself means a file that was read but held no entry, as
    // checked next.
    EXPECT_LT(LoadModuleStrings(folder.spec, table), -1); // missing: negative system error
    folder.WriteStrings("no entries here\n");
    EXPECT_EQ(LoadModuleStrings(folder.spec, table), -1);
    folder.WriteStrings("\"5\"=\"five\"\n");
    EXPECT_EQ(LoadModuleStrings(folder.spec, table), 0);
}

TEST(ModuleStringsFile, DotInFolderNameDecidesThePackage)
{
    PluginFolder folder("plug.ins/Tool");
    // The package folder is "<root>/plug.pkg": the replacement happens at the folder's '.'.
    EXPECT_EQ(fs::path(BuildModuleStringsPath(folder.spec)), folder.root / "plug.pkg" / "module.strings");
}

class IndexStringTest : public admtest::AssertionFixture
{
protected:
    void TearDown() override
    {
        // Every test of this fixture uses the same pointer, so strings left in the table would
        // reach the next test.
        jovADMBasicSuite4::CleanUpPlugin(plugin);
        AssertionFixture::TearDown();
    }
    // Points to no object; the code under test may use it only as a key, never follow it.
    SPPlugin* plugin = reinterpret_cast<SPPlugin*>(0x1234);
    jovADMBasicSuite4 suite;
};

TEST_F(IndexStringTest, LooksUpNumbersOfTheRecordedPlugin)
{
    PluginFolder folder("Tool.8li");
    // The file is written before its specification is recorded, so it exists whenever the suite
    // reads it. The first text holds two-byte UTF-8 characters that must come back unchanged.
    folder.WriteStrings("\"1001\"=\"Gr\xC3\xBC\xC3\x9F\"\n\"-5\"=\"negative\"\n\"007\"=\"padded\"\n");
    jovADMBasicSuite4::SetPluginFileSpec(plugin, folder.spec);
    EXPECT_STREQ(jovADMBasicSuite4::GetPluginFileSpec(plugin).path, folder.plugin.c_str());

    char buffer[32];
    EXPECT_EQ(suite.GetIndexString(plugin, 1001, 99, buffer, sizeof(buffer)), 0);
    // Results start with the three-byte UTF-8 signature EF BB BF, followed by the text.
    EXPECT_STREQ(buffer, "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F");
    suite.GetIndexString(plugin, -5, 0, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "\xEF\xBB\xBFnegative");
    suite.GetIndexString(plugin, 7, 0, buffer, sizeof(buffer)); // key "7", not "007"
    EXPECT_STREQ(buffer, "\xEF\xBB\xBF");

    jovADMBasicSuite4::CleanUpPlugin(plugin);
    // The file is still on disk, yet the lookup finds nothing after the clean-up.
    suite.GetIndexString(plugin, 1001, 0, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "\xEF\xBB\xBF");
    // The plug-in file stays recorded after the clean-up.
    EXPECT_STREQ(jovADMBasicSuite4::GetPluginFileSpec(plugin).path, folder.plugin.c_str());
}

TEST_F(IndexStringTest, AbsentKeyGivesSignatureOnlyInFourBytes)
{
    char buffer[8];
    // The 0x55 filler shows which bytes the call wrote.
    std::memset(buffer, 0x55, sizeof(buffer));
    EXPECT_EQ(suite.GetIndexString(plugin, 424242, 0, buffer, 4), 0);
    // Four bytes just hold the signature and its terminator. The explicit length makes the
    // comparison include the zero byte.
    EXPECT_EQ(std::string(buffer, 4), std::string("\xEF\xBB\xBF\0", 4));
    EXPECT_EQ(buffer[4], 0x55);
    std::memset(buffer, 0x55, sizeof(buffer));
    // Three bytes cannot hold both, so the result is an empty string and only the first byte is
    // written.
    suite.GetIndexString(plugin, 424242, 0, buffer, 3);
    EXPECT_EQ(buffer[0], '\0');
    EXPECT_EQ(buffer[1], 0x55);
}

TEST_F(IndexStringTest, UnknownPluginHasZeroSpecification)
{
    // No test records this pointer, so the whole path must be zero, not just its first byte.
    const SPPlatformFileSpecification none =
        jovADMBasicSuite4::GetPluginFileSpec(reinterpret_cast<SPPlugin*>(0x99));
    for (char byte : none.path)
        ASSERT_EQ(byte, '\0');
}

TEST_F(IndexStringTest, MissingStringsFileLeavesTableEmpty)
{
    PluginFolder folder("Other.8li");
    // The folder exists but WriteStrings was never called, so the lookup must give the signature
    // alone, just as for an absent key.
    jovADMBasicSuite4::SetPluginFileSpec(plugin, folder.spec);
    char buffer[16];
    suite.GetIndexString(plugin, 1, 0, buffer, sizeof(buffer));
    EXPECT_STREQ(buffer, "\xEF\xBB\xBF");
}

} // namespace
