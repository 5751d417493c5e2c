// Library files, the descriptor table's properties, the colour-management object, the
// password form and the command-line tool.
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/LibraryPassword.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBLibraryInfo.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/NString.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// Drives the colour library code end to end on real files in a test folder, then reads the results
// back through the same functions or through the command-line tool. A test typically creates a
// database, gets its table, adds fields, fills the pending record and appends it, and then checks
// what comes back. Table handles are reset before their database is closed, and a closed library
// is reopened by path to prove what reached the file. The fixture supplies the folder paths and an
// in-process run of the tool; the password checks need neither and stand outside it.
class LibraryFileTest : public colorlibtest::FolderTest
{
protected:
    NString Path(const std::string& name) const
    {
        return NString(FolderTest::Path(name), NString::kEncodingUTF8);
    }
    // Runs one command in-process and checks its exit code. The arguments come by value because
    // argv holds writable pointers into those strings, which must live until the call returns. The
    // first argument is the subcommand itself, not a program name. Output and error text come back
    // joined, so a caller can search for a message without knowing which stream carried it.
    std::string Tool(std::vector<std::string> args, int expected)
    {
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        std::string out, err;
        EXPECT_EQ(RunColorLibCommand(static_cast<int>(argv.size()), argv.data(), out, err), expected) << err;
        return out + err;
    }
};

TEST_F(LibraryFileTest, CreateOpenDuplicateAndVersion)
{
    auto db = VDBCreateDatabaseAt(Path("lib.vdb"));
    ASSERT_TRUE(db);
    EXPECT_FALSE(VDBCreateDatabaseAt(Path("lib.vdb"))) << "a file is there";
    EXPECT_EQ(db->get_CreationOption(2), '/');
    auto table = VDBGetOrCreateColorLibTable(db);
    ASSERT_TRUE(table);
    VDBCreateField(table, "Color", 100, 0, 0);
    VDBCreateField(table, "Name", 19, 0, 64);
    ASSERT_TRUE(VDBEnsureSystemFields(table));
    // Each round resets the pending record to its defaults and then appends it, so the three
    // records are alike and only their number matters later.
    for (int i = 0; i < 3; ++i) {
        VDBSetRecordDefaults(table);
        table->AddRecord();
    }
    ASSERT_TRUE(VDBSetProfileName(db, "sRGB"));

    ASSERT_TRUE(VDBDuplicateDatabase(db, Path("empty.vdb"), false));
    ASSERT_TRUE(VDBDuplicateDatabase(db, Path("full.vdb"), true));
    EXPECT_FALSE(VDBDuplicateDatabase(db, Path("no/such/folder.vdb"), true));
    EXPECT_EQ(table->get_RecordCount(), 3u) << "the source keeps its records";
    table.reset();
    VDBCloseDatabase(db);
    EXPECT_FALSE(db);

    // The pair deduction turns both names into const char*, so the two literals of different
    // length still give one element type for the list.
    for (const auto& [name, records] : {std::pair{"empty.vdb", 0u}, std::pair{"full.vdb", 3u}}) {
        SCOPED_TRACE(name);
        auto copy = VDBOpenDatabaseAt(Path(name));
        ASSERT_TRUE(copy);
        auto copied = VDBGetOrCreateColorLibTable(copy);
        EXPECT_EQ(copied->get_RecordCount(), records);
        // Two fields made by hand plus two system fields give 4, in the copy without records too:
        // the flag decides about records, not about the table's layout.
        EXPECT_EQ(copied->get_FieldCount(), 4);
        EXPECT_TRUE(VDBHasProfileName(copy)) << "the properties stay";
        copied.reset();
        VDBCloseDatabase(copy);
    }
    EXPECT_EQ(VDBGetDatabaseVersionAt(Path("lib.vdb")), fbl::kFormatVersion);
    EXPECT_EQ(VDBGetDatabaseVersionAt(Path("missing.vdb")), 0);
    EXPECT_FALSE(VDBOpenDatabaseAt(Path("missing.vdb")));
}

TEST_F(LibraryFileTest, PropertiesOfALibraryWithoutADescriptorTable)
{
    auto db = VDBCreateDatabaseAt(Path("lib.vdb"));
    ASSERT_TRUE(db);
    char text[256];
    int32_t length = -1;
    NString password;
    // Without a stored value the getters report false or 0, yet asking is not free of effects: the
    // descriptor table exists afterwards.
    EXPECT_FALSE(VDBGetProfileName(db, text, &length));
    EXPECT_FALSE(VDBGetWorkingProfileName(db, 0, text, &length));
    EXPECT_FALSE(VDBGetPassword(db, password));
    EXPECT_EQ(VDBGetRipSettingsEnable(db), 0);
    EXPECT_FALSE(VDBHasPassword(db));
    EXPECT_TRUE(db->get_Table(fbl::String(kVDBDescriptorTableName))) << "the getters made the table";

    // The first setter makes the six fields and record 1.
    ASSERT_TRUE(VDBSetRipSettingsName(db, "Four Inks"));
    auto table = VDBGetOrCreateDescriptorTable(db);
    EXPECT_EQ(table->get_FieldCount(), 6);
    EXPECT_EQ(table->get_RecordCount(), 1u);
    ASSERT_TRUE(VDBGetRipSettingsName(db, text, &length));
    // The text comes back with a UTF-8 mark in front: 3 bytes of mark, 9 of name and the closing
    // NUL make the length of 13. The literal is split because F is a hex digit and would otherwise
    // be read as part of the \xBF escape.
    EXPECT_STREQ(text, "\xEF\xBB\xBF"
                       "Four Inks");
    EXPECT_EQ(length, 13);

    // Empty texts: length 0 for the profile name, 1 for a working-profile name.
    ASSERT_TRUE(VDBGetProfileName(db, text, &length));
    EXPECT_EQ(length, 0);
    EXPECT_STREQ(text, "");
    ASSERT_TRUE(VDBGetWorkingProfileName(db, 0, text, &length));
    EXPECT_EQ(length, 1);
    EXPECT_FALSE(VDBGetWorkingProfileName(db, 1, text, &length)) << "HSB has no working profile name";

    // A field made later comes on the fly; the others keep their values.
    ASSERT_TRUE(VDBSetIsWorkingProfile(db, 1));
    // Six fields from the first setter plus the one just added.
    EXPECT_EQ(table->get_FieldCount(), 7);
    EXPECT_EQ(VDBGetIsWorkingProfile(db), 1);
    EXPECT_TRUE(VDBHasRipSettingsName(db));
    ASSERT_TRUE(VDBSetRipSettingsEnable(db, 1));
    EXPECT_EQ(VDBGetRipSettingsEnable(db), 1);

    // A text of 300 bytes keeps 255, cut at a character boundary.
    std::string longName(253, 'n');
    longName += "\xC3\xA9\xC3\xA9";
    ASSERT_TRUE(VDBSetPassword(db, longName.c_str()));
    ASSERT_TRUE(VDBGetPassword(db, password));
    EXPECT_EQ(password.GetUtf8(), std::string(252, 'n')) << "cut to the 256-byte buffer with mark and NUL";

    uint16_t index = 0;
    EXPECT_EQ(VDBAddField(table, "Notes", &index, 0, 0, 100), 0);
    // Field indexes start at 1, so the newest field's index equals the field count. A refused type
    // returns an error and sets the index to 0.
    EXPECT_EQ(index, table->get_FieldCount());
    EXPECT_EQ(VDBGetFieldType(table, index), 19);
    EXPECT_EQ(VDBAddField(table, "Nothing", &index, 11, 0, 0), -3108);
    EXPECT_EQ(index, 0);
    table.reset();
    VDBCloseDatabase(db);
}

TEST_F(LibraryFileTest, ColorManagementObjectRidesOnTheDatabase)
{
    auto db = VDBCreateDatabaseAt(Path("lib.vdb"));
    ASSERT_TRUE(db);
    EXPECT_EQ(VDBGetForeignPluginObject(db), nullptr);
    // The database is handed only this object's address, so the object has to outlive its use
    // there; the close at the end comes while it is still in scope.
    CVDBColorManagementInfo info(nullptr, nullptr, 3);
    // The setter returns the object held before, which is null the first time.
    EXPECT_EQ(VDBSetForeignPluginObject(db, &info), nullptr);
    EXPECT_EQ(VDBSetForeignPluginObject(db, nullptr), &info) << "null only reads";
    EXPECT_EQ(VDBGetForeignPluginObject(db), &info);

    info.SetRipSettingsName("Four Inks");
    // A name that is too long is refused whole and the earlier one stays; it is not cut as the
    // descriptor texts are.
    info.SetRipSettingsName(std::string(64, 'x').c_str());
    EXPECT_STREQ(info.GetRipSettingsName(), "Four Inks") << "64 characters do not fit";
    EXPECT_EQ(info.GetRipInkTable(), nullptr) << "not enabled";
    info.SetRipSettingsEnable(1);
    EXPECT_EQ(info.GetRipInkTable(), nullptr) << "no ink-scheme folder";
    {
        // The global pointer refers to this local folder, so it is set back to null before the
        // block ends. The scheme and the ink are handed over by pointer and not deleted here.
        NInkSchemeFolder folder;
        auto* scheme = new NInkScheme();
        scheme->SetCString("Name", "FOUR INKS");
        auto* ink = new NInkColor();
        ink->SetCString("ID", "7");
        ink->SetCString("RGB", "0,128,255");
        scheme->AddInk(ink);
        folder.Add(scheme);
        NInkSchemeFolder::SetGlobal(&folder);
        const InkSchemeTable* table = info.GetRipInkTable();
        ASSERT_NE(table, nullptr) << "found ignoring case";
        EXPECT_EQ(table->count, 1);
        EXPECT_EQ(table->ids[0], 7);
        // The lookup follows the current name, so a table found earlier is not returned after a
        // rename.
        info.SetRipSettingsName("Other");
        EXPECT_EQ(info.GetRipInkTable(), nullptr) << "no scheme of that name";
        info.SetRipSettingsName("Four Inks");
        NInkSchemeFolder::SetGlobal(nullptr);
    }
    TProfileEntry entry;
    entry.m_name = "Coated";
    entry.m_space = 2;
    info.SetProfileEntry(entry);
    NString name;
    info.GetProfileInfo()->GetName(name);
    EXPECT_EQ(name.GetUtf8(), "Coated");
    EXPECT_EQ(info.GetProfileInfo()->GetColorSpace(), 2);
    EXPECT_EQ(info.GetMode(), 3);
    VDBCloseDatabase(db);
}

TEST_F(LibraryFileTest, NewRecordsTakeTheWhiteOfTheirSpace)
{
    auto db = VDBCreateDatabaseAt(Path("lib.vdb"));
    auto table = VDBGetOrCreateColorLibTable(db);
    const uint16_t cmyk8 = VDBCreateField(table, "Color", 102, 0, 0);
    const uint16_t cmyk16 = VDBCreateField(table, "Color16", 116, 0, 0);
    const uint16_t lab32 = VDBCreateField(table, "Color32", 131, 0, 0);
    const uint16_t gradient = VDBCreateField(table, "Gradient", 109, 0, 0);
    // The table mixes spaces and depths, yet reports space 2 and depth 8, which fit the field made
    // first.
    EXPECT_EQ(VDBTableSpaceIndex(table), 2);
    EXPECT_EQ(VDBLibraryBitDepth(table), 8);
    VDBSetRecordDefaults(table);
    table->AddRecord();

    // Sized for the largest value read here, the gradient: its last checked part starts at 1280
    // and runs 224 bytes, to 1504. The plain colours use 4, 8 and 16 bytes.
    unsigned char out[1504];
    ASSERT_EQ(VDBReadField(table, cmyk8, out, 0), 1);
    // Ink is stored inverted, so white, meaning no ink, is 255 in all four channels and not 0.
    EXPECT_EQ(std::vector<unsigned char>(out, out + 4), (std::vector<unsigned char>{255, 255, 255, 255}));
    ASSERT_EQ(VDBReadField(table, cmyk16, out, 0), 1);
    EXPECT_EQ(std::vector<unsigned char>(out, out + 8), std::vector<unsigned char>(8, 255));
    ASSERT_EQ(VDBReadField(table, lab32, out, 0), 1);
    float lab[4];
    // Copying the bytes into floats avoids reading a char buffer through a float pointer.
    std::memcpy(lab, out, 16);
    EXPECT_EQ(lab[0], 100.0f);
    ASSERT_EQ(VDBReadField(table, gradient, out, 0), 1);
    EXPECT_EQ(out[1024], 255) << "a stop at level 0";
    EXPECT_EQ(std::vector<unsigned char>(out + 1280, out + 1504), std::vector<unsigned char>(224, 0));
    table.reset();
    VDBCloseDatabase(db);
}

TEST(LibraryPassword, HashesVerifyAndOldPlainTextsStillMatch)
{
    const std::string stored = HashLibraryPassword("sesame");
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(stored.rfind("pbkdf2-sha256$100000$", 0), 0u) << stored;
    EXPECT_EQ(stored.find("sesame"), std::string::npos);
    EXPECT_NE(HashLibraryPassword("sesame"), stored) << "a new salt each time";
    EXPECT_TRUE(VerifyLibraryPassword("sesame", stored));
    EXPECT_FALSE(VerifyLibraryPassword("Sesame", stored));
    EXPECT_TRUE(VerifyLibraryPassword("old", "old")) << "a password kept in the clear before";
    EXPECT_FALSE(VerifyLibraryPassword("ol", "old"));
    // All four carry the hash prefix but are no complete entry: nothing after it, a count of 0, a
    // count beyond 32 bits, and a part that is not base64. Each has to end in a plain refusal.
    for (const char* broken : {"pbkdf2-sha256$", "pbkdf2-sha256$0$AA==$AA==", "pbkdf2-sha256$99999999999$a$b",
                               "pbkdf2-sha256$10$%%%$AA=="})
        EXPECT_FALSE(VerifyLibraryPassword("", broken)) << broken;
}

TEST_F(LibraryFileTest, ToolMakesAndDescribesLibraries)
{
    const std::string path = Path("tool.vdb").GetUtf8();
    // The exit codes tell the cases apart: 0 for success, 1 when the work fails, as when the file
    // already exists, and 2 for arguments the tool does not accept.
    Tool({"new", path, "--space", "rgb", "--depth", "8", "--profile", "sRGB IEC61966-2.1"}, 0);
    Tool({"new", path, "--space", "rgb", "--depth", "8"}, 1);
    Tool({"new", Path("x.vdb").GetUtf8(), "--space", "rgb", "--depth", "24"}, 2);
    Tool({"frobnicate"}, 2);
    {
        auto db = VDBOpenDatabaseAt(Path("tool.vdb"));
        auto table = VDBGetOrCreateColorLibTable(db);
        // Defaults go in first, then the test's own values, then the append. The status is never
        // written here, so the 0 expected below is the default.
        VDBSetRecordDefaults(table);
        const uint32_t code = 7;
        VDBWriteField(table, VDBGetCodeFieldIndex(table), 1, &code, 0);
        VDBWriteField(table, VDBFindFieldByName(table, "Name", false), 1, "Snow \"white\"", 0);
        table->AddRecord();
        table.reset();
        VDBSetPassword(db, HashLibraryPassword("secret").c_str());
        VDBCloseDatabase(db);
    }
    const std::string json = Tool({"info", path, "--json"}, 0);
    // The two trailing spaces belong to the field name. Its size of 4 bytes shows as eight hex
    // digits: three ff for white and a last byte of 00. The quotes in the record's name must come
    // out escaped.
    for (const char* part : {"\"Password\":\"set\"", "\"ProfileName\":\"sRGB IEC61966-2.1\"",
                             "{\"index\":1,\"name\":\"Color|RGB  \",\"type\":100,\"kitType\":9,\"size\":4}",
                             "\"Color|RGB  \":\"ffffff00\"", "\"Name\":\"Snow \\\"white\\\"\"",
                             "\"__Code\":7", "\"__Status\":0"})
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    EXPECT_EQ(json.find("pbkdf2"), std::string::npos) << "no password is shown";
    EXPECT_NE(Tool({"info", path}, 0).find("records: 1"), std::string::npos);

    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // tool opens it.
    std::ofstream(Path("text.vdb").GetUtf8()) << "not a library";
    EXPECT_NE(Tool({"info", Path("text.vdb").GetUtf8()}, 1).find("30001"), std::string::npos);
    // With the variable unset nothing is copied. When it is set, the folder must already exist,
    // since a failed copy throws.
    if (const char* seeds = std::getenv("TVRK_COLORLIB_SEED_DIR"))
        fs::copy_file(path, std::string(seeds) + "/rgb8-library", fs::copy_options::overwrite_existing);
}

TEST_F(LibraryFileTest, LibrariesOfEveryDepthDescribeTheirRecords)
{
    // Three depths, each with and without a gradient, give six libraries, each under its own file
    // name, such as gradient16.vdb.
    for (const int depth : {8, 16, 32})
        for (const bool gradient : {false, true}) {
            const std::string name =
                std::string(gradient ? "gradient" : "color") + std::to_string(depth) + ".vdb";
            SCOPED_TRACE(name);
            const std::string path = Path(name).GetUtf8();
            std::vector<std::string> args = {"new", path, "--space", "lab", "--depth", std::to_string(depth)};
            if (gradient)
                args.push_back("--gradient");
            Tool(args, 0);
            auto db = VDBOpenDatabaseAt(Path(name));
            auto table = VDBGetOrCreateColorLibTable(db);
            for (uint32_t code = 1; code <= 2; ++code) {
                VDBSetRecordDefaults(table);
                VDBWriteField(table, VDBGetCodeFieldIndex(table), 1, &code, 0);
                table->AddRecord();
            }
            table.reset();
            const std::string json = DescribeLibrary(db, true);
            VDBCloseDatabase(db);
            // Code 2 belongs to the second record, so finding it shows that the description got
            // past the first one. The failure text is cut to 600 characters.
            EXPECT_NE(json.find("\"__Code\":2"), std::string::npos) << json.substr(0, 600);
            EXPECT_EQ(json.find("-50"), std::string::npos) << "every value reads in its form";
            if (const char* seeds = std::getenv("TVRK_COLORLIB_SEED_DIR"))
                fs::copy_file(path, std::string(seeds) + "/" + name, fs::copy_options::overwrite_existing);
        }
}

} // namespace
