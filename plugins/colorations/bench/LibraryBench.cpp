// Colour-library records beside plain SQLite doing the same work: reading the "Color"
// value of 10 000 8-bit RGB records as colour records, and storing 2 000 8-bit
// gradients. The counter x_anchor is the library's time over SQLite's.
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/NString.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Two benchmarks feed the same generated colours to a colour library and to a plain SQLite table.
// The read benchmark fills both stores and collects the record ids first, then times fetching by
// id. The write benchmark prepares its gradients first, and a set-up closure gives both sides
// empty stores. The fixtures create their files under /tmp with the process id in the name and
// delete them on destruction, so two fixtures of one name must not overlap. Check turns SQLite
// error codes into exceptions.
std::string TempPath(const char* name)
{
    return std::string("/tmp/tvrk-colorlib-bench-") + std::to_string(::getpid()) + "-" + name;
}

// Called before a store is created and after it is closed. A missing file is ignored, and a stale
// rollback journal must not stay beside a new database of the same name.
void Remove(const std::string& path)
{
    ::unlink(path.c_str());
    ::unlink((path + "-journal").c_str());
}

// Opening, preparing and executing succeed with SQLITE_OK, while a step succeeds with SQLITE_ROW
// or SQLITE_DONE, so all three pass. Other codes throw, which ends the benchmark instead of timing
// failed work.
void Check(int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errstr(rc));
}

// The product is taken first, wrapping at 32 bits, and then the low byte is cleared, leaving R, G
// and B from the top down. ColourOf(1) is 0x9E377900, that is 158, 55, 121.
uint32_t ColourOf(int i)
{
    return static_cast<uint32_t>(i) * 2654435761u & 0xFFFFFF00u;
}

// A library of one RGB field of a depth and form, with its descriptor record.
struct Library
{
    std::string path;
    VDBDatabaseRef db;
    VDBTableRef table;
    uint16_t field = 0;

    Library(const char* name, int32_t type) : path(TempPath(name))
    {
        Remove(path);
        db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        table = VDBGetOrCreateColorLibTable(db);
        // The index is kept because reads and writes address the field by it. Type 100 makes a
        // "Color" field, type 107 a "Gradient" field.
        field =
            VDBCreateField(table, GradientTypeSpaceIndexIsGradient(type) ? "Gradient" : "Color", type, 0, 0);
        VDBEnsureSystemFields(table);
        VDBSetProfileName(db, "");
    }
    // Both ends of the range count: 107 and 113 are gradients, 106 and 114 are not.
    static bool GradientTypeSpaceIndexIsGradient(int32_t type) { return type >= 107 && type <= 113; }
    ~Library()
    {
        // The table reference is dropped while its database is still open; the file is deleted
        // after the close.
        table.reset();
        VDBCloseDatabase(db);
        Remove(path);
    }
};

// One table serves both benchmarks: the read one fills color, the write one gradient, and the
// other column stays NULL.
struct Plain
{
    std::string path;
    sqlite3* db = nullptr;
    explicit Plain(const char* name) : path(TempPath(name))
    {
        Remove(path);
        Check(sqlite3_open(path.c_str(), &db));
        Check(sqlite3_exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, color INTEGER, gradient BLOB)",
                           nullptr, nullptr, nullptr));
    }
    ~Plain()
    {
        sqlite3_close(db);
        Remove(path);
    }
};

void BM_ReadColorOf10000Records(benchmark::State& state)
{
    constexpr int kRecords = 10000;
    Library library("read.vdb", 100);
    Plain plain("read.sqlite");
    Check(sqlite3_exec(plain.db, "BEGIN", nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(plain.db, "INSERT INTO t(color) VALUES(?1)", -1, &insert, nullptr));
    for (int i = 0; i < kRecords; ++i) {
        const uint32_t rgb = ColourOf(i);
        // The bytes go in R, G, B order with a zero fourth byte, taken from the same value the
        // SQLite row stores.
        const uint8_t bytes[4] = {uint8_t(rgb >> 24), uint8_t(rgb >> 16), uint8_t(rgb >> 8), 0};
        // A record is built in a fixed order: blank the buffer, write the field, then add it.
        library.table->SetBlank(2);
        VDBWriteField(library.table, library.field, 1, bytes, 0);
        library.table->AddRecord();
        // A 64-bit bind is needed: 0x9E377900 is 2654435584, beyond the signed 32-bit range.
        sqlite3_bind_int64(insert, 1, rgb);
        Check(sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    Check(sqlite3_exec(plain.db, "COMMIT", nullptr, nullptr, nullptr));
    library.table->Flush();
    // The ids are gathered before the measurement, so the loop times moving to a record and
    // reading it, not the selection.
    const auto ids = library.table->SelectAllRecords()->Ids();

    tvrk::bench::SideBySide(
        state,
        [&] {
            double sum = 0;
            NColor colour;
            for (const fbl::REC_ID id : ids) {
                library.table->put_RecID(id);
                VDBReadColor(library.table, library.field, colour);
                sum += colour.GetValue(0);
            }
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            double sum = 0;
            sqlite3_stmt* select = nullptr;
            // One lookup per id matches the library's move to each record; a single scan of the
            // table would be different work.
            Check(sqlite3_prepare_v2(plain.db, "SELECT color FROM t WHERE id=?1", -1, &select, nullptr));
            // An INTEGER PRIMARY KEY left out of the inserts numbers the rows of a new table from
            // 1, so ids 1 to kRecords all exist.
            for (int i = 1; i <= kRecords; ++i) {
                sqlite3_bind_int64(select, 1, i);
                if (sqlite3_step(select) == SQLITE_ROW) {
                    const auto rgb = static_cast<uint32_t>(sqlite3_column_int64(select, 0));
                    const uint8_t bytes[3] = {uint8_t(rgb >> 24), uint8_t(rgb >> 16), uint8_t(rgb >> 8)};
                    // An NColor is built here as well, so both sides pay for making a colour and
                    // reading its first channel.
                    sum += NColor(kSpaceRGB, 3, bytes).GetValue(0);
                }
                // Without the reset the next bind on the stepped statement would fail with
                // SQLITE_MISUSE.
                sqlite3_reset(select);
            }
            sqlite3_finalize(select);
            benchmark::DoNotOptimize(sum);
        });
}
BENCHMARK(BM_ReadColorOf10000Records)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_WriteGradientOf2000Records(benchmark::State& state)
{
    constexpr int kRecords = 2000;
    std::unique_ptr<Library> library;
    std::unique_ptr<Plain> plain;
    std::vector<NGradient> ramps;
    // Each ramp has 256 entries, with the generated colour set at entry 0 and black at 255. Making
    // them here keeps that cost out of both sides.
    for (int i = 0; i < kRecords; ++i) {
        const uint32_t rgb = ColourOf(i);
        const uint8_t from[3] = {uint8_t(rgb >> 24), uint8_t(rgb >> 16), uint8_t(rgb >> 8)},
                      to[3] = {0, 0, 0};
        NGradient ramp(256, kSpaceRGB, false, nullptr);
        ramp.SetColorAt(0, NColor(kSpaceRGB, 3, from), 0);
        ramp.SetColorAt(255, NColor(kSpaceRGB, 3, to), 0);
        ramps.push_back(ramp);
    }
    tvrk::bench::SideBySide(
        state,
        [&] {
            for (NGradient& ramp : ramps) {
                library->table->SetBlank(2);
                VDBWriteGradient(library->table, library->field, 1, ramp);
                library->table->AddRecord();
            }
            library->table->Flush();
        },
        [&] {
            // The anchor makes each table once and stores it as a BLOB.
            std::vector<unsigned char> table(1504);
            // All inserts share one transaction, so the anchor pays for one commit, not 2 000.
            Check(sqlite3_exec(plain->db, "BEGIN", nullptr, nullptr, nullptr));
            sqlite3_stmt* insert = nullptr;
            Check(sqlite3_prepare_v2(plain->db, "INSERT INTO t(gradient) VALUES(?1)", -1, &insert, nullptr));
            for (NGradient& ramp : ramps) {
                ramp.GetTable8CMYKInverted(table.data());
                // SQLITE_STATIC saves a copy. It works because the buffer outlives the statement
                // and is refilled after the step that reads it.
                sqlite3_bind_blob(insert, 1, table.data(), static_cast<int>(table.size()), SQLITE_STATIC);
                Check(sqlite3_step(insert));
                sqlite3_reset(insert);
            }
            sqlite3_finalize(insert);
            Check(sqlite3_exec(plain->db, "COMMIT", nullptr, nullptr, nullptr));
        },
        [&] {
            // Both fixtures reuse fixed names, so the old ones are destroyed before new ones are
            // made; otherwise an old destructor would delete the new file.
            library.reset();
            plain.reset();
            library = std::make_unique<Library>("write.vdb", 107);
            plain = std::make_unique<Plain>("write.sqlite");
        });
    library.reset();
    plain.reset();
}
BENCHMARK(BM_WriteGradientOf2000Records)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
