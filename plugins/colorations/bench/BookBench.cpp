// Text colour books of 10 000 8-bit RGB rows: the parse alone beside POCO's
// StringTokenizer cutting the same text into cells, the import into a new library beside
// the same rows tokenised and inserted into plain SQLite, and the export beside SQLite
// selecting them and printing the lines. x_anchor is the book code's time over the
// anchor's; items per second are rows.
#include "libs/utilities/NPath.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/library/TextColorBook.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <Poco/StringTokenizer.h>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

// Three benchmarks share one generated book text, built on first use from a fixed formula, so that
// runs see the same rows. Each hands SideBySide a closure with the book code and one with the
// anchor. The import adds a third closure that replaces both stores, because an import fills what
// it is given. The parse works on the string in memory, the import on the text written to a file,
// and the export on stores filled before the measurement. Files live in /tmp under names holding
// the process id.
constexpr int kRows = 10000;

// The process id keeps two runs at the same time apart: process 412 and "book.csv" give
// "/tmp/tvrk-book-bench-412-book.csv". Within one process a name gives one path, so two objects
// using the same name must not be alive together.
std::string TempPath(const char* name)
{
    return std::string("/tmp/tvrk-book-bench-") + std::to_string(::getpid()) + "-" + name;
}

// Results are ignored, so a path that does not exist is fine. The "-journal" file goes too because
// SQLite would take one left beside a new database of the same name for that database's own
// rollback journal.
void Remove(const std::string& path)
{
    ::unlink(path.c_str());
    ::unlink((path + "-journal").c_str());
}

const std::string& Book()
{
    // The lambda runs on the first call and later calls return the same string. Callers that fetch
    // it before SideBySide keep its building out of the measured work.
    static const std::string book = [] {
        std::string text = "CODE;R;G;B;NAME\r\n";
        for (int i = 0; i < kRows; ++i) {
            // The unsigned product wraps at 32 bits and its top three bytes become R, G and B. For
            // i = 1 it is 0x9E3779B1, giving the row "2;158;55;121;Colour 1"; codes count from 1,
            // names from 0.
            const uint32_t v = static_cast<uint32_t>(i) * 2654435761u;
            text += std::to_string(i + 1) + ";" + std::to_string(v >> 24) + ";" +
                    std::to_string((v >> 16) & 255) + ";" + std::to_string((v >> 8) & 255) + ";Colour " +
                    std::to_string(i) + "\r\n";
        }
        return text;
    }();
    return book;
}

// The book as a file, written once and removed when the program ends.
struct BookFile
{
    std::string path = TempPath("book.csv");
    // The stream is a temporary, so it is flushed and closed when the statement ends and the file
    // is complete before a reader opens it.
    BookFile() { std::ofstream(path, std::ios::binary) << Book(); }
    ~BookFile() { Remove(path); }
};

const std::string& BookPath()
{
    static const BookFile file;
    return file.path;
}

// A new 8-bit RGB library with "Color", "Name" and the system fields.
struct Library
{
    std::string path = TempPath("book.vdb");
    VDBDatabaseRef db;
    VDBTableRef table;
    Library()
    {
        // A file left by an earlier process with the same id would otherwise be in the way of the
        // new library.
        Remove(path);
        db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        table = VDBGetOrCreateColorLibTable(db);
        VDBCreateField(table, "Color", ColorTypeCode(0, 8), 0, 0);
        VDBCreateField(table, "Name", 19, 0, 64);
        VDBEnsureSystemFields(table);
    }
    ~Library()
    {
        // The table reference goes before its database is closed, and the file goes last, when
        // nothing holds it open.
        table.reset();
        VDBCloseDatabase(db);
        Remove(path);
    }
};

// The import anchor's store keeps a colour as one integer, 0xRRGGBB, instead of as a colour
// record.
struct Plain
{
    std::string path = TempPath("book.sqlite");
    sqlite3* db = nullptr;
    Plain()
    {
        Remove(path);
        sqlite3_open(path.c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE t(code INTEGER, color INTEGER, name TEXT)", nullptr, nullptr, nullptr);
    }
    ~Plain()
    {
        sqlite3_close(db);
        Remove(path);
    }
    void Insert(const std::string& text)
    {
        // One transaction spans all rows. Without it SQLite would commit after every INSERT and
        // the anchor would mostly measure disk syncs.
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* insert = nullptr;
        sqlite3_prepare_v2(db, "INSERT INTO t VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
        const Poco::StringTokenizer lines(text, "\r\n", Poco::StringTokenizer::TOK_IGNORE_EMPTY);
        for (size_t l = 1; l < lines.count(); ++l) {
            // Empty cells are kept here, so a cell's index stays its column; rows with fewer than
            // five cells are skipped before cells[4] is read.
            const Poco::StringTokenizer cells(lines[l], ";");
            if (cells.count() < 5)
                continue;
            sqlite3_bind_int(insert, 1, std::atoi(cells[0].c_str()));
            // Shifts bind tighter than |, so 158, 55 and 121 pack into 10368889 (0x9E3779).
            sqlite3_bind_int(insert, 2,
                             std::atoi(cells[1].c_str()) << 16 | std::atoi(cells[2].c_str()) << 8 |
                                 std::atoi(cells[3].c_str()));
            // The binding survives sqlite3_reset while cells dies at the end of each pass, so
            // SQLite is told to take its own copy.
            sqlite3_bind_text(insert, 3, cells[4].c_str(), -1, SQLITE_TRANSIENT);
            sqlite3_step(insert);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    }
};

void BM_ParseBookOf10000Rows(benchmark::State& state)
{
    const std::string& text = Book();
    tvrk::bench::SideBySide(
        state,
        [&] {
            double sum = 0;
            // The views are reused for every row, so the book code needs no string per cell.
            std::string_view cells[32];
            const auto lines = TextColorBookLines(text);
            for (size_t l = 1; l < lines.size(); ++l) {
                const int32_t count = TextColorBookRowCells(lines[l], cells);
                // Cells 1 to 3 are R, G and B. The count bound covers short rows, and a cell that
                // is no number adds 0, much as atoi does in the anchor.
                for (int32_t c = 1; c < count && c < 4; ++c)
                    sum += ReadBookNumber(cells[c]).value_or(0);
            }
            benchmark::DoNotOptimize(sum);
        },
        [&] {
            double sum = 0;
            const Poco::StringTokenizer lines(text, "\r\n", Poco::StringTokenizer::TOK_IGNORE_EMPTY);
            for (size_t l = 1; l < lines.count(); ++l) {
                const Poco::StringTokenizer cells(lines[l], ";");
                for (size_t c = 1; c < cells.count() && c < 4; ++c)
                    sum += std::atoi(cells[c].c_str());
            }
            benchmark::DoNotOptimize(sum);
        });
    state.SetItemsProcessed(state.iterations() * kRows);
}
// Manual time is needed because each pass of the loop also runs the anchor, which must not count
// as the book code's time.
BENCHMARK(BM_ParseBookOf10000Rows)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ImportBookOf10000Rows(benchmark::State& state)
{
    std::unique_ptr<Library> library;
    std::unique_ptr<Plain> plain;
    const NPath path(BookPath());
    // The set-up closure refills this list from each new table, and the import reads its data and
    // size when it runs, so it gets the current table's fields.
    std::vector<int32_t> fields;
    tvrk::bench::SideBySide(
        state,
        [&] {
            ImportTextColorBook(library->table.get(), path, true, fields.data(),
                                static_cast<int32_t>(fields.size()), nullptr, nullptr);
        },
        [&] {
            // The anchor reads the file each time too, since the import is also given a path and
            // not a text.
            std::ifstream in(BookPath(), std::ios::binary);
            const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            plain->Insert(text);
        },
        [&] {
            // The old stores must go first. Their replacements use the same paths, so with plain
            // assignment the old destructor would run last and delete the file just created.
            library.reset();
            plain.reset();
            library = std::make_unique<Library>();
            plain = std::make_unique<Plain>();
            ListLibraryExportFields(library->table.get(), fields, nullptr);
        });
    library.reset();
    plain.reset();
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ImportBookOf10000Rows)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ExportBookOf10000Rows(benchmark::State& state)
{
    Library library;
    Plain plain;
    std::vector<int32_t> fields;
    ListLibraryExportFields(library.table.get(), fields, nullptr);
    // Exporting leaves the stores as they are, so they are filled once here and no set-up closure
    // is passed.
    ImportTextColorBook(library.table.get(), NPath(BookPath()), true, fields.data(),
                        static_cast<int32_t>(fields.size()), nullptr, nullptr);
    plain.Insert(Book());
    const std::string out = TempPath("out.csv");
    tvrk::bench::SideBySide(
        state, [&] { ExportTextColorBook(library.table.get(), NPath(out), nullptr, 0, nullptr); },
        [&] {
            std::string text = "CODE;R;G;B;NAME\r\n";
            sqlite3_stmt* select = nullptr;
            // Table t has no index on code, so SQLite's sorting is part of the anchor's time.
            sqlite3_prepare_v2(plain.db, "SELECT code, color, name FROM t ORDER BY code", -1, &select,
                               nullptr);
            char line[320];
            while (sqlite3_step(select) == SQLITE_ROW) {
                const int color = sqlite3_column_int(select, 1);
                // This undoes the packing in Insert: 10368889 gives 158, 55 and 121. The text
                // pointer is valid until the next step, and snprintf copies from it before that.
                std::snprintf(line, sizeof line, "%d;%d;%d;%d;%s\r\n", sqlite3_column_int(select, 0),
                              color >> 16, (color >> 8) & 255, color & 255,
                              reinterpret_cast<const char*>(sqlite3_column_text(select, 2)));
                text += line;
            }
            sqlite3_finalize(select);
            // A second name keeps the anchor off the library's output file; the temporary stream
            // closes here, so writing the file is measured.
            std::ofstream(out + ".anchor", std::ios::binary) << text;
        });
    Remove(out);
    Remove(out + ".anchor");
    state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_ExportBookOf10000Rows)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
