// Databases, tables and fields over one SQLite file each. A database owns the state of
// its tables (catalogue entries, record buffer, current record, cached statements);
// table and field objects are counted handles onto that state, so a table looked up
// twice shares one record buffer, and handles outliving a close fail cleanly.
#include "platform/base/AtomicFile.h"
#include "platform/base/Utf.h"
#include "platform/dbkit/Internal.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace fbl {

namespace {

// Counted in UTF-8 bytes, not characters: 600 letters of two bytes each make 1200 and are refused.
constexpr size_t kMostNameBytes = 1024;
// Together with the id column this makes 2000 columns, SQLite's default limit for a table.
constexpr uint16_t kMostFields = 1999;

// Shared by all databases of the process, so two of them never carry the same stamp. The first
// stamp given out is 1, which leaves 0 for a database not yet opened.
std::atomic<uint64_t> g_lastStamp{0};

uint64_t NewStamp()
{
    return g_lastStamp.fetch_add(1) + 1;
}
// 1048576, the limit for maximum lengths and for BLOB segment sizes.
constexpr uint32_t kMostMaxLen = 1 << 20;

class DatabaseImpl;

// The state of one table, shared by the database and all handles to the table. info.fields and
// buffer run in parallel, buffer[i] holding the value of info.fields[i], so a change to one must
// be made to the other. Handles keep the state alive after a close; a null owner then tells them
// that it is no longer usable.
struct TableState
{
    DatabaseImpl* owner = nullptr; // null once the database closed
    TableInfo info;
    // The cells are shared because get_Value hands them out: a value keeps its cell alive even
    // after the field is dropped or the buffer is rebuilt.
    std::vector<std::shared_ptr<Cell>> buffer;
    // The id of the current record, or 0 for none; valid ids start at 1.
    REC_ID current = 0;
    // The number for the next new column, above those of all present fields. Dropping a field does
    // not lower it; Reload works it out again from the catalogue.
    int64_t nextColumn = 1;
    // Prepared on first use and kept. Their SQL lists the columns of the table, so a change of the
    // fields must go through ResetStatements.
    Statement insert, update, select;

    sqlite3* Db() const;
    // The connection inside a write transaction, which may have read the catalogue again.
    sqlite3* Writable() const;
    void ResetStatements()
    {
        insert = Statement();
        update = Statement();
        select = Statement();
    }
    // Compares addresses, not names or column numbers. That works because Reload keeps the
    // FieldInfo object of a field that is still there. Callers also use it just to check that a
    // field belongs to this table.
    size_t IndexOf(const FieldInfo* field) const
    {
        for (size_t i = 0; i < info.fields.size(); ++i)
            if (info.fields[i].get() == field)
                return i;
        throw xException(kErrBadArgument, "the field is not in this table");
    }
};

// A cell carries the type and maximum length of its field, which is why Reload makes a new one
// when either has changed.
std::shared_ptr<Cell> NewCell(const FieldInfo& f)
{
    auto cell = std::make_shared<Cell>();
    cell->type = f.type;
    cell->maxLen = f.maxLen;
    cell->Clear();
    return cell;
}

std::string NameBytes(const String& name)
{
    std::string bytes = name.toUtf8();
    if (bytes.empty() || bytes.size() > kMostNameBytes)
        throw xException(kErrBadArgument, "a name must have 1 to 1024 bytes");
    return bytes;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0;
}

// One connection and the tables read from its file. m_db is null while the database is closed.
// Writes gather in one transaction, opened by BeginWrite and stored by Commit; m_inWrite says that
// it is open. Between calls m_explicit implies m_inWrite, and while it is set Commit stores
// nothing, so only CommitTransaction or RollbackTransaction ends the transaction with the database
// left open.
class DatabaseImpl : public I_Database, public I_ForeignPlugin
{
public:
    DatabaseImpl(int32_t storageType, bool flag) : m_storageType(storageType), m_flag(flag) {}
    ~DatabaseImpl() override
    {
        // Close passes on a failed commit, and an exception that leaves a destructor would end the
        // program.
        try {
            Close();
        } catch (const xException&) {
        }
    }

    void put_Location(const smart_ptr<I_Location>& location) override
    {
        // get_Name is worked out from the location, so changing it now would give the open file
        // another file's name.
        if (m_db)
            throw xException(kErrBadArgument, "an open database cannot move");
        m_location = location;
    }
    smart_ptr<I_Location> get_Location() const override { return m_location; }
    void put_CreationOption(int slot, int32_t value) override { m_options.at(CheckedSlot(slot)) = value; }
    int32_t get_CreationOption(int slot) const override { return m_options.at(CheckedSlot(slot)); }
    int32_t get_StorageType() const override { return m_storageType; }

    void Create() override
    {
        const std::string path = ClosedPath();
        // O_EXCL makes the test for an existing file and the creation one step. An existing file
        // is left untouched, and the unlink further down can only concern a file made here.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Saved at once, because building the message may call functions that change errno.
            const int error = errno;
            throw xException(error == EEXIST ? kErrFileExists : kErrFileMissing,
                             "cannot create " + path + ": " + std::strerror(error));
        }
        ::close(fd);
        try {
            // SQLite takes a file of length zero for a new, empty database.
            m_db = OpenConnection(path, SQLITE_OPEN_READWRITE);
            // The identification and both catalogue tables are stored together, so another program
            // never sees the file with only some of them.
            Exec(m_db, "BEGIN");
            Exec(m_db, ("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str());
            Exec(m_db, ("PRAGMA user_version=" + std::to_string(kFormatVersion)).c_str());
            Exec(m_db, "CREATE TABLE tvrk_tables(id INTEGER PRIMARY KEY, name TEXT, a INTEGER, b INTEGER, c "
                       "INTEGER)");
            Exec(m_db,
                 "CREATE TABLE tvrk_fields(tbl INTEGER, pos INTEGER, col INTEGER, name TEXT, type INTEGER, "
                 "flags INTEGER, maxlen INTEGER, segment INTEGER, locale TEXT, collation INTEGER)");
            Exec(m_db, "COMMIT");
            m_dataVersion = DataVersion();
        } catch (...) {
            // The member is null before the connection goes, so the object counts as closed again
            // and Create or Open can be called anew.
            CloseConnection(std::exchange(m_db, nullptr));
            ::unlink(path.c_str());
            throw;
        }
        m_stamp = NewStamp();
    }

    void Open() override
    {
        const std::string path = ClosedPath();
        // Checked first so that a missing file gets its own error code instead of an SQLite error.
        if (!FileExists(path))
            throw xException(kErrFileMissing, "no file at " + path);
        m_db = OpenConnection(path, SQLITE_OPEN_READWRITE);
        try {
            // One read transaction: another program's change cannot land between the
            // catalogue and the tables it describes.
            Exec(m_db, "BEGIN");
            for (auto& table : VerifyAndLoadCatalogue(m_db))
                AddState(std::move(table));
            m_dataVersion = DataVersion();
            Exec(m_db, "COMMIT");
            m_stamp = NewStamp();
        } catch (const xException& e) {
            // Tables loaded before the failure point back to this database; they are let go before
            // the connection closes.
            Detach();
            CloseConnection(std::exchange(m_db, nullptr));
            // The low byte of an SQLite result is its primary code, the rest is detail: 267 & 0xFF
            // = 11, which is SQLITE_CORRUPT.
            const int primary = (e.get_ErrorCode() - kSqliteErrorBase) & 0xFF;
            // The range test lets through only SQLite results. Without it one of the program's own
            // codes could have a matching low byte and be reported as a foreign file format.
            if (e.get_ErrorCode() > kSqliteErrorBase && e.get_ErrorCode() < kErrNotOurFormat &&
                (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB))
                throw xException(kErrNotOurFormat, std::string("not a library of this version: ") + e.what());
            throw;
        }
    }

    // Does nothing on a closed database. A failed commit does not stop the closing: the error is
    // kept, tables and connection are let go, and then it is thrown again, so the database is
    // closed even when the caller gets an exception.
    void Close() override
    {
        if (!m_db)
            return;
        std::exception_ptr failure;
        try {
            // Stores nothing of a transaction begun by BeginTransaction: it ends with the
            // connection, which rolls it back.
            Commit();
        } catch (const xException&) {
            failure = std::current_exception();
        }
        // Must come before the connection closes, since the cached statements belong to it. From
        // here on remaining handles throw kErrClosed instead of reaching the old connection.
        Detach();
        CloseConnection(std::exchange(m_db, nullptr));
        // Still set when the commit failed; left so, a database opened again with this object
        // would skip its first BEGIN.
        m_inWrite = false;
        m_explicit = false;
        if (failure)
            std::rethrow_exception(failure);
    }

    bool get_IsOpen() const override { return m_db != nullptr; }

    // The file name without folder and last extension: "/data/lib.v2.db" gives "lib.v2". A dot at
    // the start is kept, so ".lib" stays ".lib". Without a location the name is empty.
    String get_Name() const override
    {
        std::string path = m_location ? m_location->get_Path() : std::string();
        if (const size_t slash = path.find_last_of('/'); slash != std::string::npos)
            path.erase(0, slash + 1);
        if (const size_t dot = path.find_last_of('.'); dot != std::string::npos && dot != 0)
            path.erase(dot);
        return String::FromUtf8(path);
    }

    uint16_t get_TableCount() const override { return static_cast<uint16_t>(m_tables.size()); }
    smart_ptr<I_Table> get_Table(uint16_t index) override;
    smart_ptr<I_Table> get_Table(const String& name) override;
    smart_ptr<I_Table> CreateTable(const String& name, int32_t a, int32_t b, int32_t c) override;

    void BeginTransaction() override
    {
        CheckOpen();
        if (m_explicit)
            throw xException(kErrBadArgument, "a transaction is already open");
        // Stores the writes made so far, so that a later rollback undoes only what follows.
        Commit();
        BeginWrite();
        try {
            // The point a rollback returns to while keeping the lock, so that the
            // catalogue is read again before another writer can change the file.
            Exec(m_db, "SAVEPOINT tvrk_transaction");
        } catch (...) {
            // The write lock is already held at this point; without this it would stay taken
            // although no transaction is reported as open.
            Abandon();
            throw;
        }
        // Set last, because from now on Commit stores nothing and Undo relies on the savepoint
        // being there.
        m_explicit = true;
    }
    void CommitTransaction() override
    {
        CheckExplicit();
        try {
            // Ends the outer transaction, and the savepoint inside it goes too.
            Exec(m_db, "COMMIT");
        } catch (const xException&) {
            try {
                // Brings the tables in memory back to what the file holds. If that fails as well,
                // Undo has closed the database; its error is dropped so that the caller gets the
                // one from the commit.
                Undo();
            } catch (const xException&) {
            }
            throw;
        }
        m_explicit = false;
        m_inWrite = false;
    }
    void RollbackTransaction() override
    {
        CheckExplicit();
        Undo();
    }
    bool get_InTransaction() const override { return m_explicit; }

    void CopyTo(const smart_ptr<I_Location>& location, bool withRecords) override
    {
        CheckOpen();
        if (!location)
            throw xException(kErrBadArgument, "a copy needs a location");
        // Ends a pending write transaction first, since SQLite does not back up a database that
        // the same connection is writing to.
        Commit();
        try {
            // The copy is made in the temporary file that WriteWith names. Its connection is
            // closed on both ways out of the function, before WriteWith gets control back.
            tvrk::base::AtomicFile::WriteWith(location->get_Path(), [&](const std::string& temp) {
                sqlite3* copy = OpenConnection(temp, SQLITE_OPEN_READWRITE);
                try {
                    sqlite3_backup* backup = sqlite3_backup_init(copy, "main", m_db, "main");
                    if (!backup)
                        ThrowSqlite(copy, sqlite3_errcode(copy));
                    // -1 asks for all pages in a single call.
                    sqlite3_backup_step(backup, -1);
                    // Has to run after a failed step too, because it frees the backup object.
                    const int rc = sqlite3_backup_finish(backup);
                    // Busy is the source's: another program held it past the busy timeout.
                    if ((rc & 0xFF) == SQLITE_BUSY)
                        ThrowSqliteResult(m_db, rc);
                    if (rc != SQLITE_OK)
                        ThrowSqlite(copy, rc);
                    // Empties the tables in the copy only. The catalogue stays, so the copy has
                    // the same tables and fields without records.
                    if (!withRecords) {
                        Exec(copy, "BEGIN");
                        for (const auto& t : m_tables)
                            Exec(copy, ("DELETE FROM " + TableSql(t->info.id)).c_str());
                        Exec(copy, "COMMIT");
                    }
                } catch (...) {
                    CloseConnection(copy);
                    throw;
                }
                CloseConnection(copy);
            });
        } catch (const std::system_error& e) {
            throw xException(kErrCopyFailed, e.what());
        }
    }

    void* get_Xtra() const override { return m_xtra; }
    // The pointer belongs to the caller; closing or destroying the database does not free it.
    void put_Xtra(void* object) override { m_xtra = object; }

    sqlite3* Db() const
    {
        CheckOpen();
        return m_db;
    }
    uint64_t get_ChangeStamp() const override { return m_stamp; }

    // Takes the write lock for the writes up to the next flush; when another connection
    // changed the file since the catalogue was read, reads it again first, so that a new
    // field or table never collides with one made elsewhere.
    void BeginWrite()
    {
        CheckOpen();
        // Renewed on each call, even when the transaction is already open, so that two writes
        // between flushes give two stamps. A write that fails later has changed it too: a new
        // stamp means a possible change, not a certain one.
        m_stamp = NewStamp();
        if (m_inWrite)
            return;
        // IMMEDIATE takes the write lock now and not at the first writing statement. No other
        // program can therefore change the catalogue between the check below and the caller's
        // write.
        Exec(m_db, "BEGIN IMMEDIATE");
        m_inWrite = true;
        try {
            // SQLite changes data_version when another connection commits and not for this
            // connection's own commits, so the program's own writes cause no reload.
            if (const int64_t version = DataVersion(); version != m_dataVersion) {
                // The record buffers are kept, because the caller may have filled one for the
                // AddRecord or UpdateRecord that led here.
                Reload(false);
                // Noted only after the reload worked; after a failure the next write finds the
                // difference again and repeats the reload.
                m_dataVersion = version;
            }
        } catch (...) {
            Abandon();
            throw;
        }
    }
    // Stores the writes since the first one after a flush; inside a transaction begun by
    // BeginTransaction, nothing until it is committed.
    void Commit()
    {
        if (m_inWrite && !m_explicit) {
            // When COMMIT throws, m_inWrite stays set: the writes still count as not stored.
            Exec(m_db, "COMMIT");
            m_inWrite = false;
        }
    }

private:
    static size_t CheckedSlot(int slot)
    {
        if (slot < 0 || slot > 3)
            throw xException(kErrBadArgument, "creation options are 0 to 3");
        return static_cast<size_t>(slot);
    }
    void CheckOpen() const
    {
        if (!m_db)
            throw xException(kErrClosed, "the database is not open");
    }
    void CheckExplicit() const
    {
        CheckOpen();
        if (!m_explicit)
            throw xException(kErrBadArgument, "no transaction is open");
    }
    // The number means something only in comparison with an earlier one from the same connection,
    // so Create and Open note a fresh one.
    int64_t DataVersion() const
    {
        Statement s(m_db, "PRAGMA data_version");
        s.Step();
        return s.Int(0);
    }
    // Ends a write transaction that could not be begun whole.
    void Abandon()
    {
        // Some errors make SQLite roll back by itself, and then no transaction is open and
        // ROLLBACK would fail. The result is ignored because the caller is about to pass on the
        // error that led here.
        if (!sqlite3_get_autocommit(m_db))
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        m_inWrite = false;
    }
    // Undoes the transaction begun by BeginTransaction and reads the catalogue again
    // before the lock goes. When the file cannot be read, the database closes.
    void Undo()
    {
        m_explicit = false;
        m_stamp = NewStamp();
        try {
            // When SQLite has ended the transaction itself, the savepoint is gone with it. The
            // plain BEGIN then only lets the catalogue be read as one consistent state.
            if (sqlite3_get_autocommit(m_db))
                Exec(m_db, "BEGIN"); // SQLite ended the transaction itself
            else
                Exec(m_db, "ROLLBACK TO tvrk_transaction");
            // Blank, because the buffers and the current record may come from rows that the
            // rollback has just removed.
            Reload(true);
            m_dataVersion = DataVersion();
            // Going back to the savepoint leaves the transaction open. Nothing is left in it to
            // store, so a rollback ends it and gives up the lock.
            Exec(m_db, "ROLLBACK");
            m_inWrite = false;
        } catch (...) {
            // The tables in memory can no longer be matched to the file. Closing makes later calls
            // fail with kErrClosed instead of working on outdated fields.
            Detach();
            CloseConnection(std::exchange(m_db, nullptr));
            m_inWrite = false;
            throw;
        }
    }
    // Brings the tables in memory to the file's catalogue, keeping the state (and so the
    // handles) of every table and field still there; blank empties the record buffers.
    void Reload(bool blank)
    {
        std::vector<std::shared_ptr<TableState>> tables;
        for (TableInfo& info : VerifyAndLoadCatalogue(m_db)) {
            // Tables are matched by id, not by name, so existing handles follow the table even if
            // its name in the catalogue has changed.
            auto found = std::find_if(m_tables.begin(), m_tables.end(),
                                      [&](const auto& t) { return t->info.id == info.id; });
            std::shared_ptr<TableState> state = found != m_tables.end() ? *found : nullptr;
            if (!state) {
                state = std::make_shared<TableState>();
                state->owner = this;
            }
            std::vector<std::shared_ptr<Cell>> buffer;
            int64_t nextColumn = 1;
            for (auto& field : info.fields) {
                std::shared_ptr<Cell> cell;
                // Fields are matched by column number, which a rename does not touch. A field
                // renamed by another program keeps its handles and its cell, and they see the new
                // name.
                for (size_t i = 0; i < state->info.fields.size(); ++i) {
                    const std::shared_ptr<FieldInfo>& old = state->info.fields[i];
                    if (old->column != field->column)
                        continue;
                    // Has to be compared before the old description is overwritten on the next
                    // line. A cell whose type or length no longer fits is left out and a cleared
                    // one takes its place.
                    if (!blank && old->type == field->type && old->maxLen == field->maxLen)
                        cell = state->buffer[i];
                    *old = std::move(*field);
                    // The old object, now with the new contents, goes into the new list. Field
                    // handles point to it, and IndexOf finds fields by address.
                    field = old;
                    break;
                }
                buffer.push_back(cell ? cell : NewCell(*field));
                // One past the highest column in use: columns 1, 2 and 5 give 6.
                nextColumn = std::max(nextColumn, field->column + 1);
            }
            // Must run before state->info is replaced. Handles to a field that has gone hold the
            // old description and learn from this mark that it was dropped.
            for (const auto& old : state->info.fields)
                if (std::find(info.fields.begin(), info.fields.end(), old) == info.fields.end())
                    old->dropped = true;
            state->info = std::move(info);
            state->buffer = std::move(buffer);
            state->nextColumn = nextColumn;
            state->ResetStatements();
            if (blank)
                state->current = 0;
            tables.push_back(std::move(state));
        }
        // Tables missing from the file are cut off from the database. Writable notices this when
        // it calls Db a second time.
        for (const auto& t : m_tables) {
            if (std::find(tables.begin(), tables.end(), t) == tables.end()) {
                t->ResetStatements();
                t->owner = nullptr;
                t->current = 0;
            }
        }
        m_tables = std::move(tables);
    }
    std::string ClosedPath() const
    {
        if (m_db)
            throw xException(kErrBadArgument, "the database is already open");
        if (!m_location || m_location->get_Path().empty())
            throw xException(kErrBadArgument, "the database has no location");
        return m_location->get_Path();
    }
    // Makes the state for a table just read from the catalogue, with one cleared cell per field
    // and the next free column number. The loop must finish before info is moved from.
    TableState& AddState(TableInfo info)
    {
        auto state = std::make_shared<TableState>();
        state->owner = this;
        for (const auto& f : info.fields) {
            state->buffer.push_back(NewCell(*f));
            state->nextColumn = std::max(state->nextColumn, f->column + 1);
        }
        state->info = std::move(info);
        m_tables.push_back(state);
        return *state;
    }
    // Cuts all tables off from the connection. Handles share the states, which therefore outlive
    // the cleared list; the null owner makes their next use throw.
    void Detach()
    {
        for (const auto& t : m_tables) {
            t->ResetStatements();
            t->owner = nullptr;
            t->current = 0;
        }
        m_tables.clear();
    }

    smart_ptr<I_Location> m_location;
    std::array<int32_t, 4> m_options{};
    int32_t m_storageType;
    [[maybe_unused]] bool m_flag;
    sqlite3* m_db = nullptr;
    // A write transaction is open on m_db, begun by BeginWrite and not yet stored.
    bool m_inWrite = false;
    bool m_explicit = false;   // inside BeginTransaction .. Commit/RollbackTransaction
    int64_t m_dataVersion = 0; // SQLite's data_version when the catalogue was read
    void* m_xtra = nullptr;
    uint64_t m_stamp = 0;
    // In catalogue order; get_Table numbers them from 1. A new table goes at the end.
    std::vector<std::shared_ptr<TableState>> m_tables;
};

sqlite3* TableState::Db() const
{
    if (!owner)
        throw xException(kErrClosed, "the table's database is closed");
    return owner->Db();
}

sqlite3* TableState::Writable() const
{
    // Throws for a closed database before owner is used, as owner is null then.
    Db();
    owner->BeginWrite();
    return Db(); // a table that another program removed is closed now
}

// A handle without data of its own: two handles to one table share the record buffer and the
// current record. It holds the database as well as the state, because the state points back to its
// owner with a plain pointer that does not keep it alive.
class TableImpl : public I_Table
{
public:
    TableImpl(smart_ptr<DatabaseImpl> db, std::shared_ptr<TableState> state)
        : m_database(std::move(db)), m_state(std::move(state))
    {
    }

    smart_ptr<I_Database> get_Database() const override { return m_database; }
    String get_Name() const override { return m_state->info.name; }
    uint16_t get_FieldCount() const override { return static_cast<uint16_t>(m_state->info.fields.size()); }
    smart_ptr<I_Field> get_Field(uint16_t index) const override;
    smart_ptr<I_Field> CreateField(const String& name, VALUE_TYPE type, uint16_t flags,
                                   PropertyContainer* properties) override
    {
        uint32_t maxLen = 0;
        // A missing MaxLen counts as 0, and a negative one is raised to 0. A text field then gets
        // 256, so -5 and no property at all have the same result.
        if (properties)
            if (auto p = QueryInterface<PropertyLong>(properties->FindProperty(String("MaxLen"))))
                maxLen = static_cast<uint32_t>(std::clamp<int64_t>(p->get_Value(), 0, UINT32_MAX));
        if (type == kTypeString && maxLen == 0)
            maxLen = 256;
        return Create(name, type, flags, maxLen, type == kTypeBLOB ? 512 : 0);
    }
    smart_ptr<I_Field> Create(const String& name, VALUE_TYPE type, uint16_t flags, uint32_t maxLen,
                              uint32_t segment);
    void DropField(const smart_ptr<I_Field>& field) override;

    uint64_t get_RecordCount() const override
    {
        Statement s(m_state->Db(), "SELECT count(*) FROM " + TableSql(m_state->info.id));
        s.Step();
        return static_cast<uint64_t>(s.Int(0));
    }
    REC_ID get_RecID() const override { return m_state->current; }
    // Reads the record into the shared buffer and makes it current. When there is no such record
    // it returns false, no record is current, and the buffer keeps its former contents.
    bool put_RecID(REC_ID id) override
    {
        TableState& t = *m_state;
        sqlite3* db = t.Db();
        if (!t.select) {
            // The id is result column 0, so the value of field i is read from column i + 1 below.
            std::string sql = "SELECT id";
            for (const auto& f : t.info.fields)
                sql += ", " + ColumnSql(f->column);
            t.select = Statement(db, sql + " FROM " + TableSql(t.info.id) + " WHERE id=?1");
        }
        // Cleared before the read, so that an error halfway cannot leave the old id paired with a
        // partly overwritten buffer.
        t.current = 0;
        t.select.BindInt(1, id);
        bool found = false;
        try {
            found = id != 0 && t.select.Step();
            if (found)
                for (size_t i = 0; i < t.buffer.size(); ++i)
                    t.select.LoadCell(static_cast<int>(i) + 1, *t.buffer[i]);
        } catch (...) {
            // A SELECT that has been stepped and not reset keeps its read transaction open, so it
            // is reset on the error path too.
            t.select.Reset();
            throw;
        }
        t.select.Reset();
        if (found)
            t.current = id;
        return found;
    }
    // Clears the values but not the current record, so an UpdateRecord that follows writes the
    // cleared values to that record.
    void SetBlank(int) override
    {
        for (const auto& cell : m_state->buffer)
            cell->Clear();
    }
    // Stores the buffer as a new record and makes that record current. The buffer stays as it is,
    // so a second call adds the same values under another id.
    REC_ID AddRecord() override
    {
        TableState& t = *m_state;
        // Has to come before the look at t.insert: taking the lock may reload the catalogue, which
        // resets the statements and can change the fields.
        sqlite3* db = t.Writable();
        if (!t.insert) {
            std::string names, marks;
            // Parameters are numbered by position in the buffer, not by column: fields in columns
            // 2 and 5 are bound as ?1 and ?2.
            for (size_t i = 0; i < t.info.fields.size(); ++i) {
                names += (i ? ", " : "") + ColumnSql(t.info.fields[i]->column);
                marks += (i ? ", ?" : "?") + std::to_string(i + 1);
            }
            // SQL allows no empty column list, so a table without fields needs DEFAULT VALUES.
            t.insert = Statement(
                db, "INSERT INTO " + TableSql(t.info.id) +
                        (names.empty() ? " DEFAULT VALUES" : "(" + names + ") VALUES(" + marks + ")"));
        }
        for (size_t i = 0; i < t.buffer.size(); ++i)
            t.insert.BindCell(static_cast<int>(i) + 1, *t.buffer[i]);
        try {
            t.insert.Step();
        } catch (...) {
            t.insert.Reset();
            throw;
        }
        t.insert.Reset();
        const int64_t id = sqlite3_last_insert_rowid(db);
        // SQLite ids have 64 bits and record ids must fit into 32; 4294967296 would be cut to 0,
        // which means no record. The row just added is removed again before the error is thrown.
        if (id < 1 || id > UINT32_MAX) {
            Statement undo(db, "DELETE FROM " + TableSql(t.info.id) + " WHERE id=?1");
            undo.BindInt(1, id);
            undo.Step();
            throw xException(kErrTooLarge, "the table has no record id left");
        }
        t.current = static_cast<REC_ID>(id);
        return t.current;
    }
    void UpdateRecord() override
    {
        TableState& t = *m_state;
        // Called for its check only: on a closed database current is 0 as well, and the caller
        // should learn that it is closed, not that no record is current.
        t.Db();
        if (t.current == 0)
            throw xException(kErrNoCurrentRecord, "no record is current");
        // Without fields there is nothing to store, and an UPDATE with an empty SET list is not
        // valid SQL.
        if (t.info.fields.empty())
            return;
        sqlite3* db = t.Writable();
        if (!t.update) {
            std::string sets;
            // The record id takes the parameter after the values: with three fields they are ?1 to
            // ?3 and the id is ?4.
            for (size_t i = 0; i < t.info.fields.size(); ++i)
                sets += (i ? ", " : "") + ColumnSql(t.info.fields[i]->column) + "=?" + std::to_string(i + 1);
            t.update = Statement(db, "UPDATE " + TableSql(t.info.id) + " SET " + sets + " WHERE id=?" +
                                         std::to_string(t.info.fields.size() + 1));
        }
        for (size_t i = 0; i < t.buffer.size(); ++i)
            t.update.BindCell(static_cast<int>(i) + 1, *t.buffer[i]);
        t.update.BindInt(static_cast<int>(t.buffer.size()) + 1, t.current);
        try {
            t.update.Step();
        } catch (...) {
            t.update.Reset();
            throw;
        }
        t.update.Reset();
    }
    void DeleteAllRecords() override
    {
        sqlite3* db = m_state->Writable();
        Exec(db, ("DELETE FROM " + TableSql(m_state->info.id)).c_str());
        m_state->current = 0;
    }
    void DeleteRecords(const Set& set) override
    {
        TableState& t = *m_state;
        t.Db();
        const std::vector<REC_ID> ids = set.Ids();
        // An empty set returns before the write lock is taken, so the change stamp stays the same.
        if (ids.empty())
            return;
        sqlite3* db = t.Writable();
        Statement erase(db, "DELETE FROM " + TableSql(t.info.id) + " WHERE id=?1");
        for (const REC_ID id : ids) {
            erase.BindInt(1, id);
            erase.Step();
            // SQLite refuses new parameter values for a statement that has been stepped and not
            // reset.
            erase.Reset();
            if (id == t.current)
                t.current = 0;
        }
    }
    void Flush() override
    {
        m_state->Db();
        // Works on the whole database: pending writes to its other tables are stored too. Inside
        // BeginTransaction it stores nothing.
        m_state->owner->Commit();
    }

    smart_ptr<BitSet> SelectAllRecords() override
    {
        Statement s(m_state->Db(), "SELECT id FROM " + TableSql(m_state->info.id));
        return Collect(s);
    }
    smart_ptr<ArraySet> Sort(const Set* set, const smart_ptr<I_Field>& field, bool ascending) override;

    std::shared_ptr<TableState> State() const { return m_state; }
    // Runs a query to its end and gathers the ids; the query must return the record id as its
    // first column.
    smart_ptr<BitSet> Collect(Statement& s) const
    {
        auto result = make_counted<BitSet>();
        while (s.Step())
            result->Include(CheckedId(s.Int(0)));
        return result;
    }
    // Guards the cast to a record id: 4294967297 would turn into 1 and name another record.
    static REC_ID CheckedId(int64_t id)
    {
        if (id < 1 || id > UINT32_MAX)
            throw xException(kErrTooLarge, "a record id is out of range");
        return static_cast<REC_ID>(id);
    }

private:
    smart_ptr<DatabaseImpl> m_database;
    std::shared_ptr<TableState> m_state;
};

// A handle to one field. It shares the FieldInfo with the table state, so a rename through one
// handle shows in the others. Values are reached through the table's record buffer, while name,
// locale and collation are written to the catalogue at once, within the pending transaction.
class FieldImpl : public I_Field, public I_FldBlob, public I_Localizable
{
public:
    // m_state is taken from m_table, which works because m_table is declared first and so
    // initialised first.
    FieldImpl(smart_ptr<TableImpl> table, std::shared_ptr<FieldInfo> info)
        : m_table(std::move(table)), m_state(m_table->State()), m_info(std::move(info))
    {
    }

    smart_ptr<I_Table> get_Table() const override { return m_table; }
    String get_Name() const override { return m_info->name; }
    void put_Name(const String& name) override
    {
        const std::string bytes = NameBytes(name);
        // Only the catalogue changes. The SQL column is named by its number, so the cached
        // statements stay valid.
        Statement s(Writable(), "UPDATE tvrk_fields SET name=?1 WHERE tbl=?2 AND col=?3");
        s.BindText(1, bytes);
        Where(s);
        s.Step();
        // Set after the statement has succeeded, so an error leaves the old name in memory as in
        // the file.
        m_info->name = name;
    }
    VALUE_TYPE get_Type() const override { return m_info->type; }
    uint32_t get_MaxLength() const override { return m_info->maxLen; }
    uint16_t get_Flags() const override { return m_info->flags; }
    bool get_Nullable() const override { return (m_info->flags & fNullable) != 0; }
    bool get_Indexed() const override { return (m_info->flags & fIndexed) != 0; }
    bool get_IsNull() const override { return CellOf().isNull; }
    // The value works on the cell of the record buffer itself. What is written to it reaches the
    // file with AddRecord or UpdateRecord, and forRead gives a value that is not marked as
    // writable.
    smart_ptr<I_Value> get_Value(EValueAccess access) override
    {
        if (access == forUpdate && m_state->current == 0)
            throw xException(kErrNoCurrentRecord, "a value of the current record, with no record current");
        return make_counted<I_Value>(SharedCell(), access != forRead);
    }
    smart_ptr<BitSet> FindValue(const I_Value& value) override
    {
        // Brought to the type and length of the field first, so that SQLite compares it with
        // values stored in the same form.
        const Cell wanted = ConvertCell(value.cell(), m_info->type, m_info->maxLen);
        // IS and not =, because in SQL a comparison with = is never true for null; this way a null
        // value finds the records where the field is null.
        Statement s(m_state->Db(), "SELECT id FROM " + TableSql(m_state->info.id) + " WHERE " +
                                       ColumnSql(m_info->column) + " IS ?1");
        s.BindCell(1, wanted);
        return m_table->Collect(s);
    }
    smart_ptr<BitSet> FindValue(const I_Value& value, int compareCode) override
    {
        if (compareCode != kCompareLike)
            throw xException(kErrBadArgument, "unknown comparison code " + std::to_string(compareCode));
        if (m_info->type != kTypeString)
            throw xException(kErrBadArgument, "a pattern search needs a text field");
        // "%" is the only wildcard: "_" and the escape character itself match literally.
        Statement fold(m_state->Db(), "SELECT tvrk_fold(?1)");
        fold.BindText(1, value.get_String().toUtf8());
        fold.Step();
        std::string pattern;
        // Escapes are added after the folding, so the folding function never sees them: "a_b%"
        // becomes "a\_b%", where the underscore is literal and the percent sign still matches any
        // text.
        for (const char c : fold.Text(0)) {
            if (c == '_' || c == '\\')
                pattern += '\\';
            pattern += c;
        }
        Statement s(m_state->Db(), "SELECT id FROM " + TableSql(m_state->info.id) + " WHERE tvrk_fold(" +
                                       ColumnSql(m_info->column) + ") LIKE ?1 ESCAPE '\\'");
        s.BindText(1, pattern);
        return m_table->Collect(s);
    }

    uint32_t get_SegmentSize() const override { return m_info->segment; }
    uint64_t get_DataSize() const override { return Binary().bytes.size(); }
    // Copies at most capacity bytes and returns how many. A result equal to capacity can mean that
    // more is there; get_DataSize tells.
    uint64_t ReadData(void* to, uint64_t capacity) const override
    {
        const Cell& c = Binary();
        const size_t n = static_cast<size_t>(std::min<uint64_t>(capacity, c.bytes.size()));
        // memcpy must not be given a null pointer even for zero bytes, and either side may be null
        // when there is nothing to copy.
        if (n != 0)
            std::memcpy(to, c.bytes.data(), n);
        return n;
    }
    // Replaces the value in the record buffer; the file gets it with the next AddRecord or
    // UpdateRecord.
    void WriteData(const void* from, uint64_t size) override
    {
        // Called for its checks: it throws for a field that is not binary, was dropped or has its
        // database closed.
        Binary();
        I_Value value(SharedCell(), true);
        const auto* bytes = static_cast<const char*>(from);
        // Exactly 16777216 bytes still pass. A null pointer is accepted with size 0 only.
        if (size > (uint64_t{1} << 24) || (bytes == nullptr && size != 0))
            throw xException(kErrBadArgument, "binary data past 16 MiB or without bytes");
        // Gives an empty value an address that is not null: start and end are then the same and no
        // byte is read.
        const char empty = 0;
        value.put_Data(bytes ? bytes : &empty, (bytes ? bytes : &empty) + size);
    }

    String get_LocaleName() const override { return m_info->locale; }
    void put_LocaleName(const String& name) override
    {
        const std::string bytes = name.toUtf8();
        if (bytes.size() > 64)
            throw xException(kErrBadArgument, "a locale name has at most 64 bytes");
        Statement s(Writable(), "UPDATE tvrk_fields SET locale=?1 WHERE tbl=?2 AND col=?3");
        s.BindText(1, bytes);
        Where(s);
        s.Step();
        m_info->locale = name;
    }
    int32_t get_CollationAttribute() const override { return m_info->collation; }
    void put_CollationAttribute(int32_t value) override
    {
        Statement s(Writable(), "UPDATE tvrk_fields SET collation=?1 WHERE tbl=?2 AND col=?3");
        s.BindInt(1, value);
        Where(s);
        s.Step();
        m_info->collation = value;
    }

    const std::shared_ptr<FieldInfo>& Info() const { return m_info; }

private:
    // The dropped mark is needed besides the check of the database, since a field can go while its
    // table stays open.
    void Live() const
    {
        if (m_info->dropped)
            throw xException(kErrClosed, "the field was dropped");
        m_state->Db();
    }
    sqlite3* Writable() const
    {
        Live();
        return m_state->Writable();
    }
    // Binds ?2 and ?3, so a statement passed here must use them for table and column and keep ?1
    // for the new value.
    void Where(Statement& s) const
    {
        s.BindInt(2, m_state->info.id);
        s.BindInt(3, m_info->column);
    }
    std::shared_ptr<Cell> SharedCell() const
    {
        Live();
        // The position is looked up on each call, because dropping an earlier field moves the
        // later ones down.
        return m_state->buffer[m_state->IndexOf(m_info.get())];
    }
    const Cell& CellOf() const { return *SharedCell(); }
    const Cell& Binary() const
    {
        if (!IsBinaryType(m_info->type))
            throw xException(kErrBadArgument, "not a binary field");
        return CellOf();
    }

    smart_ptr<TableImpl> m_table;
    std::shared_ptr<TableState> m_state;
    std::shared_ptr<FieldInfo> m_info;
};

smart_ptr<I_Table> DatabaseImpl::get_Table(uint16_t index)
{
    CheckOpen();
    // Numbers start at 1, so 0 and anything past the count give null and no exception.
    if (index < 1 || index > m_tables.size())
        return nullptr;
    return make_counted<TableImpl>(smart_ptr<DatabaseImpl>(this), m_tables[index - 1]);
}

smart_ptr<I_Table> DatabaseImpl::get_Table(const String& name)
{
    CheckOpen();
    for (const auto& t : m_tables)
        if (t->info.name == name)
            return make_counted<TableImpl>(smart_ptr<DatabaseImpl>(this), t);
    return nullptr;
}

smart_ptr<I_Table> DatabaseImpl::CreateTable(const String& name, int32_t a, int32_t b, int32_t c)
{
    const std::string bytes = NameBytes(name);
    // Comes before the search for the name, so that a table another program has just added is
    // loaded and found.
    BeginWrite();
    if (get_Table(name))
        throw xException(kErrBadArgument, "a table of that name exists");
    if (m_tables.size() >= 4096)
        throw xException(kErrTooLarge, "a database holds at most 4096 tables");
    Statement s(m_db, "INSERT INTO tvrk_tables(name, a, b, c) VALUES(?1, ?2, ?3, ?4)");
    s.BindText(1, bytes);
    s.BindInt(2, a);
    s.BindInt(3, b);
    s.BindInt(4, c);
    s.Step();
    TableInfo info;
    // The id of the new catalogue row also names the SQL table, so the row has to be inserted
    // first.
    info.id = sqlite3_last_insert_rowid(m_db);
    info.name = name;
    info.a = a;
    info.b = b;
    info.c = c;
    Exec(m_db, ("CREATE TABLE " + TableSql(info.id) + "(id INTEGER PRIMARY KEY)").c_str());
    // The state joins the list only after both statements have succeeded. It starts without fields
    // and with 1 as the next column number.
    return make_counted<TableImpl>(smart_ptr<DatabaseImpl>(this), m_tables.emplace_back([&] {
        auto state = std::make_shared<TableState>();
        state->owner = this;
        state->info = std::move(info);
        return state;
    }()));
}

smart_ptr<I_Field> TableImpl::get_Field(uint16_t index) const
{
    m_state->Db();
    if (index < 1 || index > m_state->info.fields.size())
        return nullptr;
    // The handle holds a counted, non-const pointer to its table, hence the cast in this const
    // method.
    return make_counted<FieldImpl>(smart_ptr<TableImpl>(const_cast<TableImpl*>(this)),
                                   m_state->info.fields[index - 1]);
}

smart_ptr<I_Field> TableImpl::Create(const String& name, VALUE_TYPE type, uint16_t flags, uint32_t maxLen,
                                     uint32_t segment)
{
    TableState& t = *m_state;
    t.Db();
    const std::string bytes = NameBytes(name);
    if (!IsKnownType(type))
        throw xException(kErrUnknownType, "unknown field type " + std::to_string(type));
    // Text and fixed binary fields have a maximum length. For other types the argument is not
    // checked, and 0 is stored.
    const bool sized = type == kTypeString || type == kTypeFixedBinary;
    if (sized ? maxLen < 1 || maxLen > kMostMaxLen : false)
        throw xException(kErrBadArgument, "a maximum length must be 1 to 1048576");
    if (type == kTypeBLOB && (segment < 1 || segment > kMostMaxLen))
        throw xException(kErrBadArgument, "a segment size must be 1 to 1048576");
    // Follows the argument checks, so a bad call takes no lock, and comes before the field count
    // and nextColumn are read, because a reload can change both.
    sqlite3* db = t.Writable();
    if (t.info.fields.size() >= kMostFields)
        throw xException(kErrTooLarge, "a table holds at most 1999 fields");
    auto info = std::make_shared<FieldInfo>();
    info->column = t.nextColumn;
    info->name = name;
    info->type = type;
    info->flags = flags;
    info->maxLen = sized ? maxLen : 0;
    info->segment = type == kTypeBLOB ? segment : 0;

    // The column is named by its number, so the user's name never becomes part of the SQL. Text
    // columns get the tvrk_fold collation, which SQLite then uses when it compares or sorts them.
    Exec(db, ("ALTER TABLE " + TableSql(t.info.id) + " ADD COLUMN " + ColumnSql(info->column) + " " +
              ColumnType(type) + (type == kTypeString ? " COLLATE tvrk_fold" : ""))
                 .c_str());
    Statement s(
        db, "INSERT INTO tvrk_fields(tbl, pos, col, name, type, flags, maxlen, segment, locale, collation) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, '', 0)");
    s.BindInt(1, t.info.id);
    // Positions count from 1: the first field of a table gets 1, the third gets 3.
    s.BindInt(2, static_cast<int64_t>(t.info.fields.size()) + 1);
    s.BindInt(3, info->column);
    s.BindText(4, bytes);
    s.BindInt(5, type);
    s.BindInt(6, flags);
    s.BindInt(7, info->maxLen);
    s.BindInt(8, info->segment);
    s.Step();
    // Memory changes only after both statements have succeeded. The cell and the description are
    // added together, which keeps the two lists parallel.
    ++t.nextColumn;
    t.ResetStatements();
    t.buffer.push_back(NewCell(*info));
    t.info.fields.push_back(info);
    return make_counted<FieldImpl>(smart_ptr<TableImpl>(this), info);
}

void TableImpl::DropField(const smart_ptr<I_Field>& field)
{
    TableState& t = *m_state;
    t.Db();
    const auto* impl = dynamic_cast<const FieldImpl*>(field.get());
    if (!impl)
        throw xException(kErrBadArgument, "no field to drop");
    // Must precede IndexOf: a reload can move the field to another position or remove it, and
    // IndexOf then throws.
    sqlite3* db = t.Writable();
    const size_t index = t.IndexOf(impl->Info().get());
    // Their SQL names the column that is about to go.
    t.ResetStatements();
    Exec(db,
         ("ALTER TABLE " + TableSql(t.info.id) + " DROP COLUMN " + ColumnSql(impl->Info()->column)).c_str());
    Statement drop(db, "DELETE FROM tvrk_fields WHERE tbl=?1 AND col=?2");
    drop.BindInt(1, t.info.id);
    drop.BindInt(2, impl->Info()->column);
    drop.Step();
    // Closes the gap in the positions. For index 1, which is position 2, position 3 becomes 2 and
    // 4 becomes 3.
    Statement shift(db, "UPDATE tvrk_fields SET pos=pos-1 WHERE tbl=?1 AND pos>?2");
    shift.BindInt(1, t.info.id);
    shift.BindInt(2, static_cast<int64_t>(index) + 1);
    shift.Step();
    // Remaining handles to the field share this description and now throw kErrClosed when they
    // reach for its value.
    impl->Info()->dropped = true;
    t.info.fields.erase(t.info.fields.begin() + static_cast<std::ptrdiff_t>(index));
    t.buffer.erase(t.buffer.begin() + static_cast<std::ptrdiff_t>(index));
}

smart_ptr<ArraySet> TableImpl::Sort(const Set* set, const smart_ptr<I_Field>& field, bool ascending)
{
    const auto* impl = dynamic_cast<const FieldImpl*>(field.get());
    if (!impl)
        throw xException(kErrBadArgument, "a sort needs a field");
    // The position is not needed; the call throws when the field belongs to another table or is
    // gone.
    m_state->IndexOf(impl->Info().get());
    // Records with equal values come in ascending id order in both directions, which makes the
    // result repeatable.
    Statement s(m_state->Db(), "SELECT id FROM " + TableSql(m_state->info.id) + " ORDER BY " +
                                   ColumnSql(impl->Info()->column) + (ascending ? " ASC" : " DESC") +
                                   ", id ASC");
    auto result = make_counted<ArraySet>(set ? set->get_Count() : get_RecordCount());
    while (s.Step()) {
        const REC_ID id = CheckedId(s.Int(0));
        // The query runs over the whole table and the set only filters it, so ids in the set that
        // have no record are left out.
        if (!set || set->IsInclude(id))
            result->Append(id);
    }
    return result;
}

} // namespace

smart_ptr<I_Location> CreateDiskLocation(std::u16string_view path)
{
    return make_counted<I_Location>(tvrk::base::Utf::Utf16ToUtf8(path));
}

smart_ptr<I_Database> CreateDatabase(int32_t storageType, bool flag)
{
    return make_counted<DatabaseImpl>(storageType, flag);
}

// Tells the version without opening the file as a database. A file that SQLite does not recognise
// or that has another application id gives 0; a missing file and other errors throw.
int32_t GetDatabaseVersion(const smart_ptr<I_Location>& location)
{
    if (!location)
        throw xException(kErrBadArgument, "no location");
    if (!FileExists(location->get_Path()))
        throw xException(kErrFileMissing, "no file at " + location->get_Path());
    sqlite3* db = OpenConnection(location->get_Path(), SQLITE_OPEN_READONLY);
    int32_t version = 0;
    try {
        Statement id(db, "PRAGMA application_id");
        Statement user(db, "PRAGMA user_version");
        // A file of the first format is reported as the current one, so callers see a single
        // number for both.
        if (id.Step() && id.Int(0) == kApplicationId && user.Step())
            version = user.Int(0) == kFirstFormatVersion ? kFormatVersion : static_cast<int32_t>(user.Int(0));
    } catch (const xException& e) {
        CloseConnection(db);
        // Only the low byte is compared, so the extended forms of SQLITE_NOTADB count too. Both
        // statements have already ended with the try block, before the connection was closed.
        if (((e.get_ErrorCode() - kSqliteErrorBase) & 0xFF) == SQLITE_NOTADB)
            return 0;
        throw;
    }
    CloseConnection(db);
    return version;
}

namespace {

// The calls below get an interface pointer and need the class behind it. A null pointer also fails
// the cast and ends in the same error.
TableImpl& Impl(I_Table* table)
{
    auto* impl = dynamic_cast<TableImpl*>(table);
    if (!impl)
        throw xException(kErrBadArgument, "no table");
    return *impl;
}

} // namespace

smart_ptr<I_Field> CreateNumericField(I_Table* table, const String& name, VALUE_TYPE type, uint16_t flags,
                                      const String&)
{
    // Refuses types for which TypeWidth gives 0, and also the two floating-point types, which have
    // calls of their own.
    if (TypeWidth(type) == 0 || type == kTypeFloat || type == kTypeDouble)
        throw xException(kErrUnknownType, "not a numeric field type: " + std::to_string(type));
    return Impl(table).Create(name, type, flags, 0, 0);
}

smart_ptr<I_Field> CreateFloatField(I_Table* table, const String& name, uint16_t flags, const String&, int,
                                    int)
{
    return Impl(table).Create(name, kTypeFloat, flags, 0, 0);
}

smart_ptr<I_Field> CreateDoubleField(I_Table* table, const String& name, uint16_t flags, const String&, int,
                                     int)
{
    return Impl(table).Create(name, kTypeDouble, flags, 0, 0);
}

smart_ptr<I_Field> CreateStringField(I_Table* table, const String& name, uint32_t maxLength, uint16_t flags,
                                     const String&)
{
    // 0 asks for the default length of 256, the same as CreateField gives without a MaxLen
    // property.
    return Impl(table).Create(name, kTypeString, flags, maxLength == 0 ? 256 : maxLength, 0);
}

smart_ptr<I_Field> CreateBLOBField(I_Table* table, const String& name, uint32_t segmentSize, uint16_t flags)
{
    // The segment size has no default here: Create refuses 0, while CreateField passes 512.
    return Impl(table).Create(name, kTypeBLOB, flags, 0, segmentSize);
}

} // namespace fbl
