// The swatch grid's editing commands on big libraries, end to end through the grid on the
// database kit (one transaction per command): pasting 5,000 clipboard records, duplicating
// 5,000 selected records and cutting 5,000 records, each beside the same rows written
// with plain SQLite in one transaction, which is what a user would reach for otherwise.
// The grid's searches on a library of 10,000: a text from the search entry to the new
// visible set (the timer's tick called directly) beside a plain SQLite LIKE query, and the
// nearest colour beside a linear CIE76 scan over the same colours in memory.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "libs/color/ColorDifference.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NString.h"
#include "platform/base/bench/SideBySide.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/cards/CLayoutFillFromVDB.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>
#include <sqlite3.h>
#include <unistd.h>
#include <wx/wx.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

// GTK and fontconfig keep allocations for the life of the process.
extern "C" const char* __lsan_default_options()
{
    return "detect_leaks=0";
}

class AutomationWXPlugin;
struct SPPlugin;
// A plug-in factory that has nothing to hand out: it gives null whatever it is passed.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

using Grid = ColorLibraryViewContainerPane;
constexpr int32_t kRecords = 5000;

// The toolkit and a dialog with one item; made once.
struct Toolkit
{
    // Either start can fail, for instance without a display, and then returns early with ready
    // still false, the dialog null and the folder path empty. Every benchmark here tests ready
    // before it builds a Library.
    Toolkit()
    {
        int argc = 0;
        char** argv = nullptr;
        if (!gtk_init_check(&argc, &argv))
            return;
        // wx has to know the application object before wxEntryStart, which would otherwise look
        // for one to create itself.
        wxApp::SetInstance(new wxApp());
        if (!wxEntryStart(argc, argv))
            return;
        // wxEntryStart leaves OnInit to its caller.
        wxTheApp->CallOnInit();
        dialog = new wxDialog(nullptr, wxID_ANY, "bench", wxDefaultPosition, wxSize(420, 620));
        // The process id keeps two runs at the same time out of each other's folder.
        folder = std::filesystem::temp_directory_path() / ("tvrk-gridbench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        ready = true;
    }
    ~Toolkit()
    {
        // With an error code the removal reports failure instead of throwing, which a destructor
        // must not do.
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    bool ready = false;
    wxDialog* dialog = nullptr;
    // Counts up before use, so the first item gets 1; libraries counts after use, so the first
    // file is library0.vdb. Neither goes back, so ids and paths stay unique for the whole run.
    int32_t items = 0;
    int32_t libraries = 0;
    std::filesystem::path folder;
};

Toolkit& TheToolkit()
{
    static Toolkit toolkit;
    return toolkit;
}

// A library of n records (code, status, a colour and a name) shown by a grid.
struct Library
{
    // Builds the database first, then the marked records over it, the filler over those and last
    // the grid, which gets plain pointers to all of them. The destructor takes this apart in
    // reverse.
    explicit Library(int32_t n)
    {
        Toolkit& t = TheToolkit();
        path = (t.folder / ("library" + std::to_string(t.libraries++) + ".vdb")).string();
        db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        VDBSetProfileName(db, "");
        const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
        VDBEnsureSystemFields(table);
        VDBCreateField(table, "Color", 100, 0, 0);
        VDBCreateField(table, "Name", 19, 0, 32);
        for (int32_t i = 0; i < n; ++i) {
            const uint32_t code = uint32_t(i + 1);
            const uint8_t status = 1;
            // Spreads the index over two bytes, so records below 65,536 get distinct colours:
            // record 300 gives 44, 1, 0, 0.
            const uint8_t rgb[4] = {uint8_t(i), uint8_t(i >> 8), 0, 0};
            const std::string name = "Color " + std::to_string(i);
            // Each record is put together in the table's new-record state: defaults first, then
            // the four fields, and AddRecord takes it in.
            VDBSetRecordDefaults(table);
            VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
            VDBWriteField(table, VDBGetStatusFieldIndex(table), kVDBModeNewRecord, &status, 1);
            VDBWriteField(table, VDBFindFieldByName(table, "Color", false), kVDBModeNewRecord, rgb, 4);
            VDBWriteField(table, VDBFindFieldByName(table, "Name", false), kVDBModeNewRecord, name.c_str(),
                          0);
            table->AddRecord();
        }
        table->Flush();
        records = std::make_unique<CVDBMarked>(db);
        filler = std::make_unique<CLayoutFillFromVDB>(records.get());
        layout.ParseTemplate("<BODY WIDTH=\"40\" HEIGHT=\"20\" <FIELD NAME=\"Name\" TYPE=\"19\" WIDTH=\"40\" "
                             "HEIGHT=\"20\">>",
                             nullptr);
        const _t_ADMRect r{0, 0, 400, 600};
        wxControl* item =
            sADMDialog.CreateItem(t.dialog, ++t.items, "ADM User Type", &r, nullptr, nullptr, 0);
        const std::array<const char*, 4> captions = {"", "", "", ""};
        grid = std::make_unique<Grid>(item, GetGlobalDataController(), nullptr, nullptr, nullptr, captions,
                                      &clipboard, nullptr);
        // Questions are answered yes without a dialog, so no command waits for a user.
        grid->SetQuestion([](int32_t) { return true; });
        // An error becomes an exception carrying its code, instead of an alert.
        grid->SetErrorAlert([](int32_t, int32_t code) { throw std::runtime_error(std::to_string(code)); });
        grid->SetFillOrder(1);
        // More than one record may be selected, as the editing benchmarks mark the whole library.
        grid->SetSingleSelection(false);
        grid->Init();
        grid->SetSources(records.get(), &layout, filler.get());
    }
    ~Library()
    {
        // The order matters: the grid points at the records, the layout and the filler, the filler
        // points at the records, and the records stand on the database. The file goes once the
        // database is closed.
        grid.reset();
        filler.reset();
        records.reset();
        VDBCloseDatabase(db);
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    // Sends the command the way a listener's message arrives. The pointer is to the parameter, so
    // it is good for the length of this call only.
    void Run(int32_t command) { grid->ListenToMessage(Grid::kLibraryCommand, &command); }

    std::string path;
    VDBDatabaseRef db;
    // Each library has a clipboard of its own, and the grid keeps to it by address. A paste from
    // another library therefore needs the contents assigned across first.
    CDataContainer clipboard{GetGlobalDataController(), ""};
    std::unique_ptr<CVDBMarked> records;
    std::unique_ptr<CLayoutFillFromVDB> filler;
    CLayout layout{GetGlobalDataController(), nullptr};
    std::unique_ptr<Grid> grid;
};

// Takes the results of sqlite3_step as success too, so one check serves opening, preparing and
// stepping.
void Check(int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw std::runtime_error(sqlite3_errstr(rc));
}

// The anchor: the same rows into a plain table in one transaction.
void PlainRows(const std::string& path, int32_t n)
{
    // A table left by the round before would make CREATE TABLE fail. A missing file is no error
    // here.
    std::filesystem::remove(path);
    sqlite3* db = nullptr;
    Check(sqlite3_open(path.c_str(), &db));
    Check(sqlite3_exec(db,
                       "CREATE TABLE t(id INTEGER PRIMARY KEY, code INTEGER, status INTEGER, color INTEGER, "
                       "name TEXT)",
                       nullptr, nullptr, nullptr));
    // Without this, SQLite would commit each insert as a transaction of its own.
    Check(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    sqlite3_stmt* insert = nullptr;
    Check(sqlite3_prepare_v2(db, "INSERT INTO t(code, status, color, name) VALUES(?1, 1, ?2, ?3)", -1,
                             &insert, nullptr));
    for (int32_t i = 0; i < n; ++i) {
        const std::string name = "Color " + std::to_string(i);
        sqlite3_bind_int(insert, 1, i + 1);
        // The colour as one integer: row 3 stores 196,608. The shift stays within 32 bits for rows
        // below 32,768.
        sqlite3_bind_int(insert, 2, i << 16);
        // SQLite copies the text, since the binding outlasts the name, which ends with each turn
        // of the loop.
        sqlite3_bind_text(insert, 3, name.c_str(), -1, SQLITE_TRANSIENT);
        Check(sqlite3_step(insert));
        sqlite3_reset(insert);
    }
    // The statement has to go before the connection, as sqlite3_close refuses while one is open.
    sqlite3_finalize(insert);
    Check(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    sqlite3_close(db);
}

// All anchors share this one file, and each PlainRows call replaces it.
std::string AnchorPath()
{
    return (TheToolkit().folder / "plain.sqlite").string();
}

void BM_PasteRecords(benchmark::State& state)
{
    if (!TheToolkit().ready) {
        state.SkipWithError("no display");
        return;
    }
    Library source(kRecords);
    // Marking and copying happen once, outside the rounds; source stays alive as each round takes
    // its clipboard.
    source.records->Mark(CContainerMarked::kAllEntries, 1);
    source.Run(Grid::kCopy);
    std::unique_ptr<Library> target;
    tvrk::bench::SideBySide(
        state,
        [&] {
            // The transfer between the clipboards counts as part of the timed paste.
            target->clipboard = source.clipboard;
            target->Run(Grid::kPaste);
        },
        [&] { PlainRows(AnchorPath(), kRecords); },
        [&] {
            // The old library is closed before the next is built, so two targets never exist
            // together.
            target.reset();
            target = std::make_unique<Library>(0);
        });
    // The number is per iteration: 5,000 records in 10 ms show as 500,000 a second.
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_PasteRecords)->UseManualTime()->Unit(benchmark::kMillisecond);

// A command on all records of a library of 5,000, made anew (untimed) for each round.
void CommandOnAllRecords(benchmark::State& state, int32_t command)
{
    if (!TheToolkit().ready) {
        state.SkipWithError("no display");
        return;
    }
    std::unique_ptr<Library> library;
    // Both commands change the library they run on: a second cut would find its records gone, and
    // a second duplicate would start from a larger table. Hence a new one, marked again, for each
    // round.
    tvrk::bench::SideBySide(
        state, [&] { library->Run(command); }, [&] { PlainRows(AnchorPath(), kRecords); },
        [&] {
            library.reset();
            library = std::make_unique<Library>(kRecords);
            library->records->Mark(CContainerMarked::kAllEntries, 1);
        });
    state.counters["records/s"] = benchmark::Counter(kRecords, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_DuplicateRecords(benchmark::State& state)
{
    CommandOnAllRecords(state, Grid::kDuplicate);
}
BENCHMARK(BM_DuplicateRecords)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_CutRecords(benchmark::State& state)
{
    // The anchor is again 5,000 plain inserts, not deletes.
    CommandOnAllRecords(state, Grid::kCut);
}
BENCHMARK(BM_CutRecords)->UseManualTime()->Unit(benchmark::kMillisecond);

constexpr int32_t kSearchedRecords = 10000;

// The plain table of PlainRows with n rows, kept open for the queries.
struct PlainTable
{
    // PlainRows closes its connection, so the file is opened again. The query is prepared once,
    // which keeps its compilation out of the rounds.
    explicit PlainTable(int32_t n)
    {
        PlainRows(AnchorPath(), n);
        Check(sqlite3_open(AnchorPath().c_str(), &db));
        Check(sqlite3_prepare_v2(db, "SELECT id FROM t WHERE name LIKE ?1", -1, &query, nullptr));
    }
    ~PlainTable()
    {
        sqlite3_finalize(query);
        sqlite3_close(db);
    }
    // Gives the sum of the matching ids, not their number, so every matching row is really read.
    // Ids run one above the index: "Color 12" adds 13.
    int64_t Like(const std::string& pattern)
    {
        sqlite3_bind_text(query, 1, pattern.c_str(), -1, SQLITE_TRANSIENT);
        int64_t found = 0;
        while (sqlite3_step(query) == SQLITE_ROW)
            found += sqlite3_column_int64(query, 0);
        // Ends this run of the statement, so that the next pattern can be bound.
        sqlite3_reset(query);
        return found;
    }
    sqlite3* db = nullptr;
    sqlite3_stmt* query = nullptr;
};

void BM_TextSearch(benchmark::State& state)
{
    if (!TheToolkit().ready) {
        state.SkipWithError("no display");
        return;
    }
    Library library(kSearchedRecords);
    PlainTable plain(kSearchedRecords);
    // Two texts in turn, so that each round searches: "Color 12" matches 111 names.
    const char* texts[] = {"Color 12", "Color 13"};
    // Both sides read the round but only the anchor advances it, so they search the same text when
    // the grid goes first: "Color 12" in round 0, "Color 13" in round 1.
    int round = 0;
    int64_t sink = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            library.grid->ListenToMessage(Grid::kSearchForText, const_cast<char*>(texts[round % 2]));
            library.grid->SearchTick();
        },
        [&] {
            sink += plain.Like(std::string("%") + texts[round % 2] + "%");
            ++round;
        });
    benchmark::DoNotOptimize(sink);
    state.counters["records/s"] =
        benchmark::Counter(kSearchedRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_TextSearch)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NearestColorSearch(benchmark::State& state)
{
    if (!TheToolkit().ready) {
        state.SkipWithError("no display");
        return;
    }
    Library library(kSearchedRecords);
    // Names the field the colour search is to use; set once, before the rounds.
    library.grid->ListenToMessage(Grid::kSetSearchField, const_cast<char*>("Color"));
    // The same colours as Lab values in memory (the anchor compares them directly).
    std::vector<std::array<float, 3>> lab(kSearchedRecords);
    // Keeps the values in Lab's usual ranges: index 300 gives 98, -84, -127.
    for (int32_t i = 0; i < kSearchedRecords; ++i)
        lab[size_t(i)] = {float(i % 101), float(i % 256) - 128.0f, float((i >> 8) % 256) - 128.0f};
    // Shared by both sides. The grid's side switches the first value before searching, so its
    // rounds go 51, 50, 51; the anchor reads the first three values.
    float reference[4] = {50.0f, 10.0f, -10.0f, 0.0f};
    size_t nearest = 0;
    tvrk::bench::SideBySide(
        state,
        [&] {
            // A new colour each round, so that the grid searches again.
            reference[0] = reference[0] == 50.0f ? 51.0f : 50.0f;
            library.grid->ListenToMessage(Grid::kSearchForColor, reference);
        },
        [&] {
            // Starting at infinity lets the first colour win, and the strict comparison keeps the
            // earliest of equals. Squared distances order as the distances do, so no root is
            // needed.
            float best = INFINITY;
            for (size_t i = 0; i < lab.size(); ++i) {
                const float d = DeltaE76Squared(reference[0], reference[1], reference[2], lab[i][0],
                                                lab[i][1], lab[i][2]);
                if (d < best)
                    best = d, nearest = i;
            }
        });
    // Uses the result, so the compiler cannot drop the scan.
    benchmark::DoNotOptimize(nearest);
    state.counters["records/s"] =
        benchmark::Counter(kSearchedRecords, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_NearestColorSearch)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
