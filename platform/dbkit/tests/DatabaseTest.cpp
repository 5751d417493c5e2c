// Files: create, open, close, copy, version, and the hostile files a library browser
// may be handed.
#include "platform/dbkit/tests/DbkitTestSupport.h"

#include <sqlite3.h>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fbl::test {
namespace {

namespace fs = std::filesystem;

// Exercises library files through the fixture's CreateAt and OpenAt, reading failures as codes
// through ErrorOf, where 0 means that no xException was thrown. Tests that need a damaged or older
// file share one path: build a good library with FillSmallLibrary inside a block, so that its
// handles are released at the brace, change the file through plain SQLite in Tamper, then open it
// with the kit again. The others cover reopening, the locale, copying and the pointer kept by
// I_ForeignPlugin.
TEST_F(DbkitTest, CreateCloseReopenKeepsTablesFieldsAndRecords)
{
    {
        auto db = CreateAt("lib.vdb");
        for (int slot = 0; slot < 4; ++slot)
            db->put_CreationOption(slot, std::vector<int32_t>{1, 2, '/', ':'}[slot]);
        EXPECT_EQ(db->get_CreationOption(2), '/');
        FillSmallLibrary(db);
        EXPECT_EQ(db->get_Name(), String("lib"));
        db->Close();
        EXPECT_FALSE(db->get_IsOpen());
        // The database object outlives its Close, and a lookup on it then throws instead of
        // answering null.
        EXPECT_EQ(ErrorOf([&] { db->get_Table(String("Colors")); }), kErrClosed);
    }
    EXPECT_EQ(GetDatabaseVersion(Location(Path("lib.vdb"))), kFormatVersion);
    EXPECT_EQ(ErrorOf([&] { CreateAt("lib.vdb"); }), kErrFileExists);
    EXPECT_EQ(ErrorOf([&] { OpenAt(Path("missing.vdb")); }), kErrFileMissing);
    EXPECT_EQ(ErrorOf([&] { GetDatabaseVersion(Location(Path("missing.vdb"))); }), kErrFileMissing);

    auto db = OpenAt(Path("lib.vdb"));
    EXPECT_EQ(db->get_TableCount(), 1);
    EXPECT_FALSE(db->get_Table(String("colors"))) << "table names are exact";
    auto table = db->get_Table(String("Colors"));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->get_RecordCount(), 2u);
    EXPECT_EQ(table->get_FieldCount(), 2);
    EXPECT_EQ(table->get_Field(1)->get_MaxLength(), 32u);
    ASSERT_TRUE(table->put_RecID(2));
    EXPECT_EQ(table->get_Field(1)->get_Value()->get_String(), String("Dark Blue 2"));
    // A failed move also drops the current record: the id becomes 0 and does not stay at 2.
    EXPECT_FALSE(table->put_RecID(3));
    EXPECT_EQ(table->get_RecID(), 0u);
}

TEST_F(DbkitTest, StartUpLeavesTheNumericLocaleAlone)
{
    // With nullptr, setlocale just reports. The answer is copied because a later call may
    // overwrite its buffer.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    StartUp(9437184);
    EXPECT_EQ(std::setlocale(LC_NUMERIC, nullptr), before);
    {
        auto db = CreateAt("cache.vdb");
        FillSmallLibrary(db);
    }
    ShutDown();
}

TEST_F(DbkitTest, CopyWithAndWithoutRecords)
{
    auto db = CreateAt("source.vdb");
    FillSmallLibrary(db);
    auto table = db->get_Table(String("Colors"));
    // Written after the last flush: the copy still holds it.
    table->SetBlank(2);
    table->get_Field(1)->get_Value(forAdd)->put_String(String("Green"));
    table->AddRecord();

    for (const bool withRecords : {true, false}) {
        const std::string path = Path(withRecords ? "full.vdb" : "empty.vdb");
        db->CopyTo(Location(path), withRecords);
        auto copy = OpenAt(path);
        auto copied = copy->get_Table(String("Colors"));
        ASSERT_TRUE(copied);
        EXPECT_EQ(copied->get_FieldCount(), 2);
        EXPECT_EQ(copied->get_RecordCount(), withRecords ? 3u : 0u);
    }
    EXPECT_EQ(table->get_RecordCount(), 3u) << "the source keeps its records";

    // A copy that cannot be put in place (a folder holds the name) leaves no file.
    fs::create_directory(Path("taken"));
    EXPECT_EQ(ErrorOf([&] { db->CopyTo(Location(Path("taken")), true); }), kErrCopyFailed);
    // The listing holds the whole folder in sorted order, so a temporary file left by the failed
    // copy would show here.
    EXPECT_EQ(Entries(m_dir), (std::vector<std::string>{"empty.vdb", "full.vdb", "source.vdb", "taken"}));

    fs::create_directory(Path("locked"));
    // Without write permission no file can be made inside, yet the folder can still be listed
    // below.
    fs::permissions(Path("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(Path("locked").c_str(), W_OK) != 0) { // a superuser writes anyway
        EXPECT_EQ(ErrorOf([&] { db->CopyTo(Location(Path("locked/copy.vdb")), true); }), kErrCopyFailed);
        EXPECT_TRUE(Entries(Path("locked")).empty());
    }
}

TEST_F(DbkitTest, ForeignPluginHoldsOnePointerPerDatabase)
{
    auto first = CreateAt("a.vdb");
    auto second = CreateAt("b.vdb");
    int object = 0;
    auto plugin = QueryInterface<I_ForeignPlugin>(first);
    ASSERT_TRUE(plugin);
    EXPECT_EQ(plugin->get_Xtra(), nullptr);
    plugin->put_Xtra(&object);
    // Asks for the interface anew, which shows that the pointer is kept with the database and not
    // with the handle it was set through.
    EXPECT_EQ(QueryInterface<I_ForeignPlugin>(first)->get_Xtra(), &object);
    EXPECT_EQ(QueryInterface<I_ForeignPlugin>(second)->get_Xtra(), nullptr);
}

// Changes a library file behind the kit's back, as a hostile sender could.
void Tamper(const std::string& path, const std::string& sql)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

TEST_F(DbkitTest, HostileFilesAreRefusedWithACode)
{
    struct Case
    {
        // Also the file name, so it must differ from case to case: Create refuses a path that
        // exists.
        const char* name;
        std::string sql;     // run on a good library
        long truncateTo = 0; // or: cut the file to this many bytes
        ERR_TYPE code = kErrNotOurFormat;
    };
    // The statements work on the small library's table t1 with its columns c1 and c2. 4294967296
    // is 2^32, one more than 32 bits can hold. The last case cuts the file at 8292 bytes, two
    // blocks of 4096 and 100 bytes more.
    const std::vector<Case> cases = {
        {"trigger", "CREATE TRIGGER t AFTER INSERT ON t1 BEGIN DELETE FROM t1; END"},
        {"view", "CREATE VIEW v AS SELECT * FROM t1"},
        {"index", "CREATE INDEX i ON t1(c2)"},
        {"foreign table", "CREATE TABLE extra(x)"},
        {"unknown version", "PRAGMA user_version=7"},
        {"not ours", "PRAGMA application_id=1"},
        {"catalogue past the columns", "UPDATE tvrk_fields SET col=9 WHERE pos=2"},
        {"duplicated position", "UPDATE tvrk_fields SET pos=1"},
        {"unknown type", "UPDATE tvrk_fields SET type=24 WHERE pos=1"},
        {"maximum length out of range", "UPDATE tvrk_fields SET maxlen=-5 WHERE pos=1"},
        {"type of another column", "UPDATE tvrk_fields SET type=19, maxlen=8 WHERE pos=2"},
        {"record id past 32 bits", "INSERT INTO t1(id) VALUES(4294967296)"},
        {"generated column", "ALTER TABLE t1 ADD COLUMN g INTEGER AS (1)"},
        {"truncated page", "", 4096 * 2 + 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".vdb");
        {
            auto db = NewDatabase(path);
            db->Create();
            FillSmallLibrary(db);
        }
        if (!c.sql.empty())
            Tamper(path, c.sql);
        if (c.truncateTo)
            fs::resize_file(path, static_cast<uintmax_t>(c.truncateTo));
        // Damage may show at Open or not before the records are read, so the lambda does both and
        // the first exception gives the code.
        const ERR_TYPE code = ErrorOf([&] {
            auto db = OpenAt(path);
            auto table = db->get_Table(1);
            for (REC_ID id : Ids(*table->SelectAllRecords()))
                table->put_RecID(id);
        });
        // A cut file may be refused by the kit or by SQLite itself, so either kind of code will do
        // there. Changes made through SQL must also give the exact code of their case. A code of
        // 0, a file read without complaint, fails here.
        EXPECT_TRUE(code == kErrNotOurFormat || code > kSqliteErrorBase) << code;
        if (!c.sql.empty()) {
            EXPECT_EQ(code, c.code);
        }
        if (const char* seeds = std::getenv("TVRK_DBKIT_SEED_DIR"))
            fs::copy_file(path, std::string(seeds) + "/" + c.name, fs::copy_options::overwrite_existing);
    }
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // OpenAt.
    std::ofstream(Path("text.vdb")) << "Name;Code\nRed;1\n";
    EXPECT_EQ(ErrorOf([&] { OpenAt(Path("text.vdb")); }), kErrNotOurFormat);
    EXPECT_EQ(GetDatabaseVersion(Location(Path("text.vdb"))), 0);
    // Reading the version does not check the schema: the file that was refused for its trigger
    // still reports the current number.
    EXPECT_EQ(GetDatabaseVersion(Location(Path("trigger.vdb"))), kFormatVersion);
}

TEST_F(DbkitTest, FilesOfTheFirstFormatNumberOpenUnderTheCurrentOne)
{
    // Libraries are opened directly from 624 on: the kit's number must not fall below it.
    static_assert(kFormatVersion >= 624);
    const std::string path = Path("first.vdb");
    {
        auto db = NewDatabase(path);
        db->Create();
        FillSmallLibrary(db);
    }
    // Makes the new library one of the first format by its number alone; the kit then reports it
    // as the current version.
    Tamper(path, "PRAGMA user_version=" + std::to_string(kFirstFormatVersion));
    EXPECT_EQ(GetDatabaseVersion(Location(path)), kFormatVersion);
    auto db = OpenAt(path);
    EXPECT_EQ(db->get_TableCount(), 1);
}

TEST_F(DbkitTest, ValuesLongerThanTheirFieldAreCutOnRead)
{
    const std::string path = Path("long.vdb");
    {
        auto db = NewDatabase(path);
        db->Create();
        FillSmallLibrary(db);
        // Copied before the tampering, so the saved library is a good one.
        if (const char* seeds = std::getenv("TVRK_DBKIT_SEED_DIR"))
            db->CopyTo(Location(std::string(seeds) + "/small library"), true);
    }
    // 31 "a" and a two-byte character: 33 bytes in a field of 32.
    Tamper(path, "UPDATE t1 SET c1='" + std::string(31, 'a') + "\xC3\xA9' WHERE id=1");
    auto db = OpenAt(path);
    auto table = db->get_Table(String("Colors"));
    ASSERT_TRUE(table->put_RecID(1));
    // A cut at 32 bytes would leave 0xC3, half of the last character, so the read gives up that
    // whole character and returns 31 bytes.
    EXPECT_EQ(table->get_Field(1)->get_Value()->get_String().toUtf8(), std::string(31, 'a'));
}

} // namespace
} // namespace fbl::test
