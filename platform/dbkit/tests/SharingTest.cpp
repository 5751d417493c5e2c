// One library in the hands of several programs: the busy timeout, transactions that
// commit whole or not at all, and writers that see what another program made.
#include "platform/base/AtomicFile.h"
#include "platform/dbkit/tests/DbkitTestSupport.h"

#include <sqlite3.h>

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace fbl::test {
namespace {

namespace fs = std::filesystem;

// Another program holding the library's lock. It is forked before this one opens the
// library (a connection must not cross a fork), takes the lock when told, says so, and
// lets go after holdMs, or when told when holdMs is 0.
class LockHolder
{
public:
    // The kinds also differ in what they leave behind: a kWriter commits its record when it lets
    // go, while a kExclusive changes nothing, so the two-record library ends with 3 or 2 records.
    enum Kind {
        kWriter,   // a write transaction of the kit, with a record "Held" added
        kExclusive // SQLite's exclusive lock: not even a reader gets in
    };

    LockHolder(const std::string& path, Kind kind, int holdMs)
    {
        if (::pipe(m_toHolder) != 0 || ::pipe(m_fromHolder) != 0)
            throw std::runtime_error("no pipe");
        // The pipes exist before the fork so that both processes share them, and each side then
        // closes the two ends it does not use. The child leaves through _exit, so it neither
        // returns into the test nor runs the exit handlers it inherited.
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(m_toHolder[1]);
            ::close(m_fromHolder[0]);
            ::_exit(Run(path, kind, holdMs));
        }
        ::close(m_toHolder[0]);
        ::close(m_fromHolder[1]);
    }
    // Finish sets m_pid to -1, so a holder the test has already finished is not waited for twice.
    ~LockHolder()
    {
        if (m_pid > 0)
            Finish();
    }

    // Answers once the holder holds the lock.
    bool Take()
    {
        // One byte goes out and one comes back. If the holder ends without getting its lock, its
        // end of the pipe closes and the read returns 0, so Take answers false and does not hang.
        char c = 'g';
        return ::write(m_toHolder[1], &c, 1) == 1 && ::read(m_fromHolder[0], &c, 1) == 1;
    }
    // Lets the holder go (when it waits to be told) and answers its exit status.
    int Finish()
    {
        ::close(m_toHolder[1]);
        ::close(m_fromHolder[0]);
        // The pipes are closed before the wait: end of file is what wakes a holder with holdMs 0,
        // and waiting first would block for good.
        int status = 0;
        ::waitpid(std::exchange(m_pid, -1), &status, 0);
        // 100 stands for a holder that did not exit normally, apart from Run's own 0, 2, 3 and 4.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }

private:
    int Run(const std::string& path, Kind kind, int holdMs)
    {
        char c = 0;
        if (::read(m_toHolder[0], &c, 1) != 1)
            return 2;
        auto held = [&] {
            c = 'h';
            if (::write(m_fromHolder[1], &c, 1) != 1)
                return false;
            if (holdMs > 0)
                ::usleep(static_cast<useconds_t>(holdMs) * 1000);
            else
                (void)::read(m_toHolder[0], &c, 1); // until told, or the test ends
            return true;
        };
        if (kind == kExclusive) {
            sqlite3* db = nullptr;
            const bool locked =
                sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
            // The order matters: held reports to Take, so it must not run unless the lock was won.
            const bool ok = locked && held();
            // Closing rolls back the open transaction and frees the lock.
            sqlite3_close(db);
            return ok ? 0 : 3;
        }
        try {
            auto db = CreateDatabase(1, false);
            db->put_Location(CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(path)));
            db->Open();
            db->BeginTransaction();
            auto table = db->get_Table(String("Colors"));
            table->SetBlank(2);
            table->get_Field(1)->get_Value(forAdd)->put_String(String("Held"));
            table->AddRecord();
            if (!held())
                return 3;
            // Committed after the wait, so "Held" becomes visible to others when the holder lets
            // go, not before.
            db->CommitTransaction();
            return 0;
        } catch (const xException&) {
            return 4;
        }
    }

    pid_t m_pid = -1;
    // Index 0 is the reading end and 1 the writing end. This pipe carries the word to start and,
    // by being closed, the word to stop; the other one carries the answer that the lock is held.
    int m_toHolder[2] = {-1, -1};
    int m_fromHolder[2] = {-1, -1};
};

// The busy timeout of the connections a test opens, and the default again after it.
class BusyTimeoutScope
{
public:
    // Has to be made before the databases it is meant for. The destructor sets the default and not
    // the earlier value, so scopes do not nest.
    explicit BusyTimeoutScope(std::chrono::milliseconds timeout) { SetBusyTimeout(timeout); }
    ~BusyTimeoutScope() { SetBusyTimeout(kDefaultBusyTimeout); }
};

class SharingTest : public DbkitTest
{
protected:
    void SetUp() override
    {
        DbkitTest::SetUp();
        m_path = Path("lib.vdb");
        // The database is a temporary and is released with this statement, so the connection is
        // gone before a test forks its LockHolder.
        FillSmallLibrary(CreateAt("lib.vdb"));
    }
    // The names of the table's records, in record order.
    static std::vector<std::string> Names(const smart_ptr<I_Database>& db)
    {
        auto table = db->get_Table(String("Colors"));
        std::vector<std::string> names;
        for (const REC_ID id : Ids(*table->SelectAllRecords())) {
            table->put_RecID(id);
            names.push_back(table->get_Field(1)->get_Value()->get_String().toUtf8());
        }
        return names;
    }
    // Fills field 1 and leaves the rest blank. Outside a transaction the record is in the file
    // once Flush returns; inside one it waits for the commit.
    static void AddNamed(const smart_ptr<I_Database>& db, const char* name)
    {
        auto table = db->get_Table(String("Colors"));
        table->SetBlank(2);
        table->get_Field(1)->get_Value(forAdd)->put_String(String(name));
        table->AddRecord();
        table->Flush();
    }

    std::string m_path;
};

TEST_F(SharingTest, AWriteWaitsOutAnotherProgramsShortTransaction)
{
    EXPECT_EQ(BusyTimeout(), kDefaultBusyTimeout);
    // The default timeout has to be longer than these 300 ms for the write below to succeed.
    LockHolder holder(m_path, LockHolder::kWriter, 300);
    auto db = OpenAt(m_path);
    ASSERT_TRUE(holder.Take());
    EXPECT_EQ(Names(db).size(), 2u) << "readers are not held up by a writer";
    AddNamed(db, "Mine"); // waits until the holder has committed
    EXPECT_EQ(holder.Finish(), 0);
    // "Mine" comes after "Held" in record order, although its database was opened before the
    // holder made that record.
    EXPECT_EQ(Names(db), (std::vector<std::string>{"Red", "Dark Blue 2", "Held", "Mine"}));
}

TEST_F(SharingTest, ALockHeldPastTheTimeoutFailsNamingTheLibraryInUse)
{
    const BusyTimeoutScope timeout(std::chrono::milliseconds(200));
    const std::string copy = Path("copy.vdb");
    struct Case
    {
        const char* what;
        LockHolder::Kind kind;
        std::function<void(const smart_ptr<I_Database>&)> act;
        size_t records;                 // once the holder has let go
        std::vector<std::string> names; // once the act is done again
    };
    const std::vector<std::string> small = {"Red", "Dark Blue 2"};
    // Names can still read under a kWriter, as the test above shows, so the open and the copy are
    // tried against a kExclusive.
    const Case cases[] = {
        {"a write",
         LockHolder::kWriter,
         [](const auto& db) { AddNamed(db, "Mine"); },
         3,
         {"Red", "Dark Blue 2", "Held", "Mine"}},
        {"a transaction",
         LockHolder::kWriter,
         [](const auto& db) {
             db->BeginTransaction();
             db->CommitTransaction();
         },
         3,
         {"Red", "Dark Blue 2", "Held"}},
        {"an open", LockHolder::kExclusive, [&](const auto&) { OpenAt(m_path); }, 2, small},
        {"a copy", LockHolder::kExclusive, [&](const auto& db) { db->CopyTo(Location(copy), true); }, 2,
         small},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Create refuses an existing file, so the library of the round before goes first; removing
        // a file that is not there is no error.
        fs::remove(m_path);
        fs::remove(copy);
        FillSmallLibrary(CreateAt("lib.vdb"));
        // With holdMs 0 the lock lasts until Finish, so it is sure to outlast the 200 ms.
        LockHolder holder(m_path, c.kind, 0);
        auto db = OpenAt(m_path);
        ASSERT_TRUE(holder.Take());
        try {
            c.act(db);
            ADD_FAILURE() << "no error while another program held the library";
        } catch (const xException& e) {
            // The low 8 bits of an extended SQLite code are its primary code:
            // SQLITE_BUSY_SNAPSHOT, 517, masks to 5, which is SQLITE_BUSY.
            EXPECT_EQ((e.get_ErrorCode() - kSqliteErrorBase) & 0xFF, SQLITE_BUSY);
            EXPECT_NE(std::string(e.what()).find("\"" + fs::canonical(m_path).string() + "\" is in use"),
                      std::string::npos)
                << e.what();
        }
        EXPECT_EQ(holder.Finish(), 0);
        EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"lib.vdb"}) << "no copy, no journal left";
        EXPECT_EQ(Names(db).size(), c.records) << "the failed act wrote nothing";
        // Had the failed try left its record pending, "Mine" would now appear twice.
        c.act(db); // the same database object works on
        EXPECT_EQ(Names(db), c.names);
        if (fs::exists(copy)) {
            EXPECT_EQ(Names(OpenAt(copy)), small);
        }
    }
}

TEST_F(SharingTest, ATransactionCommitsWholeOrRollsEverythingBack)
{
    // Kept to compare the file byte for byte after the rollback, not just its records.
    const std::vector<uint8_t> before = tvrk::base::AtomicFile::ReadAll(m_path);
    auto db = OpenAt(m_path);
    auto other = OpenAt(m_path);
    auto table = db->get_Table(String("Colors"));
    auto name = table->get_Field(1);
    EXPECT_EQ(ErrorOf([&] { db->CommitTransaction(); }), kErrBadArgument);
    EXPECT_EQ(ErrorOf([&] { db->RollbackTransaction(); }), kErrBadArgument);

    db->BeginTransaction();
    EXPECT_TRUE(db->get_InTransaction());
    EXPECT_EQ(ErrorOf([&] { db->BeginTransaction(); }), kErrBadArgument);
    AddNamed(db, "Green"); // its flush stores nothing yet
    auto note = CreateStringField(table.get(), String("Note"), 16);
    auto extra = db->CreateTable(String("Extra"));
    // "Note" was added as the third field, so field 2 is still "__Code"; the rollback thus has
    // both additions and a removal to undo.
    table->DropField(table->get_Field(2));
    EXPECT_EQ(Names(other).size(), 2u) << "another connection sees nothing before the commit";
    db->RollbackTransaction();
    EXPECT_FALSE(db->get_InTransaction());
    EXPECT_EQ(tvrk::base::AtomicFile::ReadAll(m_path), before);
    EXPECT_EQ(Entries(m_dir), std::vector<std::string>{"lib.vdb"});
    EXPECT_EQ(db->get_TableCount(), 1);
    // Handles to what the transaction made are closed by the rollback, while table and name, which
    // are older, go on working.
    EXPECT_EQ(ErrorOf([&] { extra->get_RecordCount(); }), kErrClosed);
    EXPECT_EQ(ErrorOf([&] { note->get_Value(); }), kErrClosed);
    EXPECT_EQ(table->get_FieldCount(), 2);
    EXPECT_EQ(table->get_Field(2)->get_Name(), String("__Code"));
    EXPECT_EQ(table->get_RecID(), 0u) << "no record is current after a rollback";
    EXPECT_TRUE(name->get_IsNull()) << "and the record buffer is blank";
    EXPECT_EQ(Names(db), (std::vector<std::string>{"Red", "Dark Blue 2"})) << "a handle kept works on";

    db->BeginTransaction();
    AddNamed(db, "Blue");
    CreateStringField(table.get(), String("Note"), 16);
    db->CommitTransaction();
    EXPECT_EQ(Names(other), (std::vector<std::string>{"Red", "Dark Blue 2", "Blue"}));

    db->BeginTransaction();
    AddNamed(db, "Lost");
    db->Close(); // rolls back
    // 3 and not 4, because "Lost" went with the Close.
    EXPECT_EQ(Names(other).size(), 3u);
    EXPECT_EQ(Names(OpenAt(m_path)).size(), 3u);
}

TEST_F(SharingTest, AWriterTakesInTheFieldsAndTablesAnotherProgramMade)
{
    // Opened before the other program's changes and kept through both rounds, so the library has
    // changed under it before each of its writes.
    auto stale = OpenAt(m_path);
    auto table = stale->get_Table(String("Colors"));
    auto name = table->get_Field(1);
    for (const bool explicitly : {false, true}) {
        SCOPED_TRACE(explicitly ? "in a transaction" : "in a plain write");
        {
            auto other = OpenAt(m_path);
            auto theirs = other->get_Table(String("Colors"));
            CreateStringField(theirs.get(), String(explicitly ? "Note 2" : "Note"), 16);
            if (!explicitly) {
                // Round one turns Name, __Code into Name, Note, and stale then adds "First" as the
                // third field. Round two puts "Note 2" and "Second" behind them, which makes the
                // five fields checked below.
                theirs->DropField(theirs->get_Field(2));
                other->CreateTable(String("Theirs"));
                AddNamed(other, "Theirs");
            }
        }
        if (explicitly)
            stale->BeginTransaction();
        // The field made here must not take the column the other program gave its own.
        CreateNumericField(table.get(), String(explicitly ? "Second" : "First"), kTypeLong);
        if (explicitly)
            stale->CommitTransaction();
        else
            table->Flush();
    }
    EXPECT_EQ(stale->get_TableCount(), 2);
    auto reopened = OpenAt(m_path);
    auto colors = reopened->get_Table(String("Colors"));
    std::vector<std::string> fields;
    for (uint16_t i = 1; i <= colors->get_FieldCount(); ++i)
        fields.push_back(colors->get_Field(i)->get_Name().toUtf8());
    EXPECT_EQ(fields, (std::vector<std::string>{"Name", "Note", "First", "Note 2", "Second"}));
    EXPECT_EQ(table->get_FieldCount(), 5);
    EXPECT_EQ(name->get_Name(), String("Name")) << "a handle of a field still there works on";
    EXPECT_EQ(Names(stale), (std::vector<std::string>{"Red", "Dark Blue 2", "Theirs"}));
}

} // namespace
} // namespace fbl::test
