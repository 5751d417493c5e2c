// The kit beside plain SQLite doing the same work: inserting 10 000 records of four
// fields in one transaction, sorting them by a text field, and finding one text value.
// The counter x_anchor is the kit's time over plain SQLite's.
#include "platform/base/Utf.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/dbkit/Kit.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Times three jobs on two stores, the kit through Ours and SQLite through Plain, and hands them to
// SideBySide as a pair of lambdas. Both stores take the same input, names from NameOf, codes 1 to
// 10000 and identically computed colours, so the sides differ in the code that runs and not in the
// data. The insert benchmark rebuilds both files through a third lambda, while the sort and the
// search fill them once through Filled and then query them.
constexpr int kRecords = 10000;

std::string TempPath(const char* name)
{
    return std::string("/tmp/tvrk-dbkit-bench-") + std::to_string(::getpid()) + "-" + name;
}

// Ignores the result of unlink, so a file that is not there is no error. The journal goes too, as
// SQLite could play a leftover one back into a new database of the same name.
void Remove(const std::string& path)
{
    ::unlink(path.c_str());
    ::unlink((path + "-journal").c_str());
}

std::string NameOf(int i)
{
    // 7919 shares no factor with 10000, so the numbers 0 to 9999 come once each but out of order:
    // i = 1 gives 7919, i = 2 gives 5838. With a record count that is not coprime to it, names
    // would repeat.
    return "Colour " + std::to_string((i * 7919) % kRecords);
}

void Check(int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errstr(rc));
}

// The kit's side: a library with the table "VDBMS ColorLib" of four fields.
struct Ours
{
    fbl::smart_ptr<fbl::I_Database> db;
    fbl::smart_ptr<fbl::I_Table> table;

    explicit Ours(const std::string& path)
    {
        Remove(path);
        db = fbl::CreateDatabase(1, false);
        db->put_Location(fbl::CreateDiskLocation(tvrk::base::Utf::Utf8ToUtf16(path)));
        db->Create();
        table = db->CreateTable(fbl::String("VDBMS ColorLib"));
        // The order of creation sets the field numbers 1 to 4 that Insert and the query benchmarks
        // ask for.
        fbl::CreateNumericField(table.get(), fbl::String("__Code"), fbl::kTypeULong);
        fbl::CreateStringField(table.get(), fbl::String("Name"), 64);
        fbl::CreateNumericField(table.get(), fbl::String("Color|RGB  "), fbl::kTypeULong);
        fbl::CreateNumericField(table.get(), fbl::String("__Status"), fbl::kTypeBoolean);
        table->Flush();
    }
    void Insert()
    {
        auto code = table->get_Field(1)->get_Value(fbl::forAdd);
        auto name = table->get_Field(2)->get_Value(fbl::forAdd);
        auto color = table->get_Field(3)->get_Value(fbl::forAdd);
        auto status = table->get_Field(4)->get_Value(fbl::forAdd);
        for (int i = 0; i < kRecords; ++i) {
            table->SetBlank(2);
            code->put_ULong(static_cast<uint32_t>(i + 1));
            name->put_String(fbl::String(NameOf(i).c_str()));
            color->put_ULong(static_cast<uint32_t>(i) * 2654435761u);
            status->put_Boolean(true);
            table->AddRecord();
        }
        table->Flush();
    }
};

// The anchor: the same table through sqlite3_prepare_v2 and sqlite3_step.
struct Plain
{
    sqlite3* db = nullptr;

    explicit Plain(const std::string& path)
    {
        Remove(path);
        Check(sqlite3_open(path.c_str(), &db));
        // The INSERT leaves out id, so SQLite numbers the rows from 1 in insertion order. NOCASE
        // makes both ORDER BY and = ignore ASCII case, and with no index on name the sort and the
        // search go over the whole table.
        Check(sqlite3_exec(db,
                           "CREATE TABLE t(id INTEGER PRIMARY KEY, code INTEGER, name TEXT COLLATE NOCASE, "
                           "color INTEGER, status INTEGER)",
                           nullptr, nullptr, nullptr));
    }
    ~Plain() { sqlite3_close(db); }
    void Insert()
    {
        // One transaction for the whole loop; without it each step would commit on its own.
        Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(db, "INSERT INTO t(code, name, color, status) VALUES(?1, ?2, ?3, ?4)", -1,
                                 &s, nullptr));
        for (int i = 0; i < kRecords; ++i) {
            const std::string name = NameOf(i);
            sqlite3_bind_int64(s, 1, i + 1);
            // TRANSIENT makes SQLite copy the text, because name is gone at the end of this pass
            // while the binding stays.
            sqlite3_bind_text(s, 2, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(s, 3, static_cast<uint32_t>(i) * 2654435761u);
            sqlite3_bind_int64(s, 4, 1);
            Check(sqlite3_step(s));
            sqlite3_reset(s);
        }
        sqlite3_finalize(s);
        Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    }
    std::vector<int64_t> Ids(const char* sql, const char* text = nullptr)
    {
        sqlite3_stmt* s = nullptr;
        Check(sqlite3_prepare_v2(db, sql, -1, &s, nullptr));
        if (text)
            sqlite3_bind_text(s, 1, text, -1, SQLITE_STATIC);
        std::vector<int64_t> ids;
        while (sqlite3_step(s) == SQLITE_ROW)
            ids.push_back(sqlite3_column_int64(s, 0));
        sqlite3_finalize(s);
        return ids;
    }
};

void BM_Insert10000Records(benchmark::State& state)
{
    const std::string oursPath = TempPath("insert.vdb"), plainPath = TempPath("insert.sqlite");
    std::unique_ptr<Ours> ours;
    std::unique_ptr<Plain> plain;
    tvrk::bench::SideBySide(
        state, [&] { ours->Insert(); }, [&] { plain->Insert(); },
        [&] {
            // Both old objects go first: make_unique runs the constructor, which unlinks the path,
            // before the assignment would release the old connection. The pointers are null until
            // this lambda has run, so it has to come before either timed side.
            ours.reset();
            plain.reset();
            ours = std::make_unique<Ours>(oursPath);
            plain = std::make_unique<Plain>(plainPath);
        });
    ours.reset();
    plain.reset();
    Remove(oursPath);
    Remove(plainPath);
}
BENCHMARK(BM_Insert10000Records)->UseManualTime()->Unit(benchmark::kMillisecond);

// Both sides filled once, for the sort and the search.
struct Filled
{
    Ours ours{TempPath("query.vdb")};
    Plain plain{TempPath("query.sqlite")};
    Filled()
    {
        ours.Insert();
        plain.Insert();
    }
    // Runs before ours and plain are destroyed, so the names vanish while the databases are still
    // held; on POSIX an open file keeps its data until the last descriptor closes.
    ~Filled()
    {
        Remove(TempPath("query.vdb"));
        Remove(TempPath("query.sqlite"));
    }
};

void BM_SortedSetOf10000Records(benchmark::State& state)
{
    Filled filled;
    auto field = filled.ours.table->get_Field(2);
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(filled.ours.table->Sort(nullptr, field)->get_Count()); },
        [&] { benchmark::DoNotOptimize(filled.plain.Ids("SELECT id FROM t ORDER BY name, id").size()); });
}
BENCHMARK(BM_SortedSetOf10000Records)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_TextEqualityOver10000Records(benchmark::State& state)
{
    Filled filled;
    auto field = filled.ours.table->get_Field(2);
    auto wanted = field->get_Value()->Clone();
    // Stored as "Colour 4711", by i = 5769, so the match depends on ignoring case, and the SQL
    // side returns the single id 5770.
    wanted->put_String(fbl::String("COLOUR 4711"));
    tvrk::bench::SideBySide(
        state, [&] { benchmark::DoNotOptimize(field->FindValue(*wanted)->get_Count()); },
        [&] {
            benchmark::DoNotOptimize(
                filled.plain.Ids("SELECT id FROM t WHERE name = ?1", "COLOUR 4711").size());
        });
}
BENCHMARK(BM_TextEqualityOver10000Records)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
