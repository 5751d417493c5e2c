// Searching, converting and sorting whole libraries, each beside what a user would do
// instead: the two-pass nearest-colour search over 10 000 RGB records and over 2 000
// gradients (all 256 entries compared) beside LittleCMS turning the same colours into
// Lab in one cmsDoTransform plus a plain squared-distance loop; converting the "Color"
// field of 10 000 records from RGB to CMYK beside one LittleCMS transform of the same
// values; sorting 10 000 records by colour beside std::sort of the same keys and the
// renumbering writes through plain SQLite; building colorations of eight items from 2 000
// records and matching a 56-item coloration to 10 000 records by colour (the two-pass
// search per item) beside LittleCMS turning the records' colours into Lab in one
// cmsDoTransform plus the distance loops. x_anchor is the library's time over the
// anchor's.
#include "libs/color/ColorSpaces.h"
#include "libs/color/HueArithmetic.h"
#include "libs/color/NColor.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/NString.h"
#include "platform/base/bench/SideBySide.h"
#include "platform/cmm/tests/LcmsProfile.h"
#include "plugins/colorations/library/LibraryColorations.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFormulas.h"
#include "plugins/colorations/library/VDBLibrary.h"
#include "plugins/colorations/library/VDBOrdering.h"

#include <lcms2.h>
#include <sqlite3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// RgbOf drives all the benchmarks: a record's colour follows from its index, so the anchors
// rebuild the library's colours without reading them back. Library creates and fills a colour or
// gradient table, and LabAnchor holds the LittleCMS transform and the plain two-pass search. Most
// benchmarks pass a pair of closures to SideBySide; the field conversion keeps its own clock
// because it needs a new library in each pass. This constant is the minimum from which both
// searches start, so a colour has to come closer than it to count.
constexpr double kStart = 2139062400.0;

// Fixtures with the same name share a path within one process, so they must not be alive together;
// the process id separates concurrent runs.
std::string TempPath(const char* name)
{
    return std::string("/tmp/tvrk-colorlib-orderbench-") + std::to_string(::getpid()) + "-" + name;
}

// Runs before creation and after closing. The rollback journal is deleted with its database so
// that SQLite never applies it to a new file of the same name.
void Remove(const std::string& path)
{
    ::unlink(path.c_str());
    ::unlink((path + "-journal").c_str());
}

// Deterministic, so a caller can ask again for a record's colour. Index 1 multiplies to 0x9E3779B1
// and gives 158, 55, 121. The fourth byte is zero, and callers that need packed RGB must leave it
// out.
void RgbOf(int i, uint8_t out[4])
{
    const uint32_t v = static_cast<uint32_t>(i) * 2654435761u;
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = 0;
}

// A library of 8-bit RGB colours or gradients, filled with count records.
struct Library
{
    std::string path;
    VDBDatabaseRef db;
    VDBTableRef table;
    uint16_t field = 0;

    Library(const char* name, int32_t type, int count) : path(TempPath(name))
    {
        Remove(path);
        db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        table = VDBGetOrCreateColorLibTable(db);
        // A negative index means the type is no gradient, and the records then get one colour
        // each.
        const bool gradient = GradientTypeSpaceIndex(type) >= 0;
        field = VDBCreateField(table, gradient ? "Gradient" : "Color", type, 0, 0);
        VDBEnsureSystemFields(table);
        VDBSetProfileName(db, "");
        // Looked up after VDBEnsureSystemFields, which has to come first for the code field to be
        // there.
        const uint16_t code = VDBGetCodeFieldIndex(table);
        for (int i = 0; i < count; ++i) {
            uint8_t rgb[4];
            RgbOf(i, rgb);
            table->SetBlank(2);
            // Codes count from 1 while i counts from 0: record i = 0 has code 1.
            const uint32_t c = static_cast<uint32_t>(i + 1);
            VDBWriteField(table, code, 1, &c, 0);
            if (gradient) {
                // The gradient runs from the colour of i to that of i + 7. RunNearest rebuilds the
                // same two ends for its anchor, so the 7 must be changed in both places.
                uint8_t end[4];
                RgbOf(i + 7, end);
                NGradient g(256, kSpaceRGB, false, nullptr);
                g.SetColorAt(0, NColor(kSpaceRGB, 3, rgb), 0);
                g.SetColorAt(255, NColor(kSpaceRGB, 3, end), 0);
                VDBWriteGradient(table, field, 1, g);
            } else {
                VDBWriteField(table, field, 1, rgb, 0);
            }
            table->AddRecord();
        }
        table->Flush();
    }
    ~Library()
    {
        // The table reference is released before the close, and the file is deleted once the
        // database no longer has it open.
        table.reset();
        VDBCloseDatabase(db);
        Remove(path);
    }
};

// LittleCMS: the colours into Lab in one call, then the two passes as plain loops.
struct LabAnchor
{
    // Members are initialised in the order they are declared, so both profiles must stay above the
    // transform made from them.
    cmsHPROFILE rgb = cmmtest::LcmsProfile("@sRGB");
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    cmsHTRANSFORM transform = cmsCreateTransform(rgb, TYPE_RGB_8, lab, TYPE_Lab_FLT, INTENT_PERCEPTUAL, 0);
    ~LabAnchor()
    {
        cmsDeleteTransform(transform);
        cmsCloseProfile(rgb);
        cmsCloseProfile(lab);
    }
    // Returns how many colours lie at the smallest distance, so ties all count; no colours give 0.
    // The colours must be packed three bytes each. labs belongs to the caller and keeps its
    // capacity, so repeated calls need no new allocation.
    size_t Nearest(const std::vector<uint8_t>& colours, const float reference[3],
                   std::vector<float>& labs) const
    {
        const size_t n = colours.size() / 3;
        labs.resize(n * 3);
        cmsDoTransform(transform, colours.data(), labs.data(), static_cast<cmsUInt32Number>(n));
        // Squared distances order colours as their roots would, so no root is taken. Against (50,
        // 0, 0), the colour (53, 4, 0) gives 9 + 16 = 25.
        auto d = [&](size_t i) {
            const float dl = labs[i * 3] - reference[0], da = labs[i * 3 + 1] - reference[1],
                        db = labs[i * 3 + 2] - reference[2];
            return dl * dl + da * da + db * db;
        };
        float minimum = static_cast<float>(kStart);
        for (size_t i = 0; i < n; ++i)
            minimum = std::min(minimum, d(i));
        size_t marked = 0;
        // The second pass computes the same expression on the same floats, which is why an exact
        // comparison can find the minimum again.
        for (size_t i = 0; i < n; ++i)
            marked += d(i) == minimum;
        return marked;
    }
};

// entriesPerRecord has to suit the type: 1 for single colours, 256 for gradients. The anchor then
// compares as many colours as the records hold, 2000 * 256 = 512000 for the gradients.
void RunNearest(benchmark::State& state, int32_t type, int records, int entriesPerRecord)
{
    Library library("nearest.vdb", type, records);
    const VDBFieldRef field = VDBGetFieldAt(library.table, library.field);
    const VDBFieldRef status = VDBGetStatusField(library.table);
    const auto all = library.table->SelectAllRecords();
    const uint8_t orange[3] = {250, 130, 10};
    const NColor reference(kSpaceRGB, 3, orange);
    // The anchor's colours: every compared entry of every record.
    std::vector<uint8_t> colours;
    for (int i = 0; i < records; ++i) {
        uint8_t a[4], b[4];
        RgbOf(i, a);
        RgbOf(i + 7, b);
        // Entry e lies e/255 of the way from a to b, in integers, so entry 0 is a and entry 255 is
        // b. From 10 to 245, entry 128 is 10 + 235 * 128 / 255 = 127. With one entry per record
        // the colour a is used as it is.
        for (int e = 0; e < entriesPerRecord; ++e)
            for (int c = 0; c < 3; ++c)
                colours.push_back(
                    static_cast<uint8_t>(entriesPerRecord == 1 ? a[c] : a[c] + (b[c] - a[c]) * e / 255));
    }
    // ConvertToSpace changes the object itself, so it works on a copy; the formulas in the timed
    // closure still get the RGB reference.
    NColor refLab = reference;
    refLab.ConvertToSpace(kSpaceLab);
    const float refValues[3] = {refLab.GetFloatValue(0), refLab.GetFloatValue(1), refLab.GetFloatValue(2)};
    LabAnchor anchor;
    std::vector<float> labs;
    tvrk::bench::SideBySide(
        state,
        [&] {
            // The first visit finds the smallest distance over all records. The second formula
            // takes that distance as an argument, so it cannot be created until the first visit
            // has finished.
            auto minimum = CreateCalcMinColorDistance(static_cast<uint8_t>(type), "", reference, 0, field, 8,
                                                      0, nullptr, kStart);
            VDBVisitSetForFormula(field, *minimum, all.get(), 0);
            auto select = CreateSelEqualColorDistance(static_cast<uint8_t>(type), "", reference, 0,
                                                      minimum->GetDistance(), field, status, 8, 0, nullptr);
            VDBVisitSetForFormula(field, *select, all.get(), 0);
            // Flushing inside the closure counts the selection's pending writes as part of the
            // search.
            library.table->Flush();
        },
        [&] { benchmark::DoNotOptimize(anchor.Nearest(colours, refValues, labs)); });
    state.SetItemsProcessed(state.iterations() * records);
}

void BM_NearestOf10000RgbRecords(benchmark::State& state)
{
    RunNearest(state, 100, 10000, 1);
}
BENCHMARK(BM_NearestOf10000RgbRecords)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_NearestOf2000Gradients(benchmark::State& state)
{
    RunNearest(state, 107, 2000, 256);
}
// A fixed iteration count replaces the library's usual repetition until enough time has passed,
// which keeps a slow case short.
BENCHMARK(BM_NearestOf2000Gradients)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// Converting changes the field's type and values, so each pass builds a library of its own. That
// and the clean-up lie outside the steady_clock readings, and those readings are what gets
// reported.
void BM_ConvertColorFieldOf10000Records(benchmark::State& state)
{
    constexpr int kRecords = 10000;
    std::vector<uint8_t> rgb(kRecords * 3), cmyk(kRecords * 4);
    for (int i = 0; i < kRecords; ++i) {
        uint8_t c[4];
        RgbOf(i, c);
        // Three of RgbOf's four bytes are copied, because TYPE_RGB_8 reads packed triples.
        std::copy(c, c + 3, rgb.begin() + i * 3);
    }
    cmsHPROFILE s = cmmtest::LcmsProfile("@sRGB"), p = cmmtest::LcmsProfile("@EuroscaleCoated");
    cmsHTRANSFORM t = cmsCreateTransform(s, TYPE_RGB_8, p, TYPE_CMYK_8, INTENT_PERCEPTUAL, 0);
    for (auto _ : state) {
        state.PauseTiming();
        auto library = std::make_unique<Library>("convert.vdb", 100, kRecords);
        state.ResumeTiming();
        double own = 0, other = 0;
        auto start = std::chrono::steady_clock::now();
        VDBArraySetRef sorted;
        VDBConvertColorField(sorted, library->table, VDBGetFieldAt(library->table, library->field), 102,
                             "Generic RGB Profile", "Generic CMYK Profile", 0, 0);
        // This reading ends the library's time and starts the anchor's, so nothing else may come
        // between the two.
        auto middle = std::chrono::steady_clock::now();
        cmsDoTransform(t, rgb.data(), cmyk.data(), kRecords);
        benchmark::DoNotOptimize(cmyk.data());
        auto end = std::chrono::steady_clock::now();
        own = std::chrono::duration<double>(middle - start).count();
        other = std::chrono::duration<double>(end - middle).count();
        state.SetIterationTime(own);
        // Library time 0.2 s and anchor time 0.01 s give 20. A zero anchor time gives 0 instead of
        // a division by zero. The counter is assigned in each pass, so the last one's ratio
        // remains.
        state.counters["x_anchor"] = other > 0 ? own / other : 0;
        state.PauseTiming();
        // The sorted set is released before the library it came from.
        sorted.reset();
        library.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kRecords);
    cmsDeleteTransform(t);
    cmsCloseProfile(s);
    cmsCloseProfile(p);
}
BENCHMARK(BM_ConvertColorFieldOf10000Records)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SortColorsOf10000Records(benchmark::State& state)
{
    constexpr int kRecords = 10000;
    Library library("sort.vdb", 100, kRecords);
    const std::string plainPath = TempPath("sort.sqlite");
    Remove(plainPath);
    sqlite3* plain = nullptr;
    sqlite3_open(plainPath.c_str(), &plain);
    sqlite3_exec(plain, "CREATE TABLE t(id INTEGER PRIMARY KEY, code INTEGER)", nullptr, nullptr, nullptr);
    sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
    // Row id and code both start as i + 1, so the ids stored in keys below name existing rows.
    for (int i = 0; i < kRecords; ++i)
        sqlite3_exec(plain, ("INSERT INTO t(code) VALUES(" + std::to_string(i + 1) + ")").c_str(), nullptr,
                     nullptr, nullptr);
    sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
    // Each pair holds the sort key and then the row id. Pairs compare by the second member when
    // the first is equal, so records with equal keys stay in id order.
    std::vector<std::pair<uint32_t, int>> keys(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        uint8_t c[4], hsb[3];
        RgbOf(i, c);
        RGBToHSB(c[0], c[1], c[2], hsb[0], hsb[1], hsb[2]);
        // The keys are worked out before the measurement, so the anchor is charged for sorting and
        // renumbering but not for the conversion to HSB.
        keys[static_cast<size_t>(i)] = {HSBSortKey(2, hsb[0], hsb[1], hsb[2], 0), i + 1};
    }
    const VDBFieldRef field = VDBGetFieldAt(library.table, library.field);
    tvrk::bench::SideBySide(
        state,
        [&] {
            VDBArraySetRef sorted;
            VDBSortColors(sorted, library.table, field, 2);
        },
        [&] {
            // A copy, so each run sorts the original order and not the result of the run before.
            auto order = keys;
            std::sort(order.begin(), order.end());
            // One transaction covers the 10 000 updates; otherwise each would be committed
            // separately.
            sqlite3_exec(plain, "BEGIN", nullptr, nullptr, nullptr);
            sqlite3_stmt* update = nullptr;
            sqlite3_prepare_v2(plain, "UPDATE t SET code = ?1 WHERE id = ?2", -1, &update, nullptr);
            for (size_t i = 0; i < order.size(); ++i) {
                // The position in the sorted order becomes the new code: if order[0] holds row 42,
                // row 42 gets code 1.
                sqlite3_bind_int64(update, 1, static_cast<sqlite3_int64>(i + 1));
                sqlite3_bind_int64(update, 2, order[i].second);
                sqlite3_step(update);
                sqlite3_reset(update);
            }
            sqlite3_finalize(update);
            sqlite3_exec(plain, "COMMIT", nullptr, nullptr, nullptr);
        });
    state.SetItemsProcessed(state.iterations() * kRecords);
    sqlite3_close(plain);
    Remove(plainPath);
}
BENCHMARK(BM_SortColorsOf10000Records)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

// The records' colours as the anchor converts them, and the Lab reference of one colour.
std::vector<uint8_t> RecordColours(int records)
{
    std::vector<uint8_t> colours;
    for (int i = 0; i < records; ++i) {
        uint8_t c[4];
        RgbOf(i, c);
        // The zero fourth byte is left out. Nearest divides the size by 3, so an extra byte would
        // shift every colour after the first.
        colours.insert(colours.end(), c, c + 3);
    }
    return colours;
}

// out must have room for three floats. The conversion works on a copy because ConvertToSpace
// changes its object, and the caller's colour is const.
void LabOf(const NColor& colour, float out[3])
{
    NColor lab = colour;
    lab.ConvertToSpace(kSpaceLab);
    for (uint32_t c = 0; c < 3; ++c)
        out[c] = lab.GetFloatValue(c);
}

// Passed as a callback to BuildColorationsFromLibrary. It ignores its last two arguments and gives
// every coloration eight RGB items; BuildColorationsFromLibrary is handed it instead of a ready
// layout.
int16_t EightItems(NColoration& coloration, bool, int32_t)
{
    for (int i = 0; i < 8; ++i)
        coloration.AddItem(new NColorationItem(kSpaceRGB, &coloration), false);
    return 0;
}

void BM_BuildColorationsFromLibrary(benchmark::State& state)
{
    constexpr int kRecords = 2000;
    Library library("build.vdb", 100, kRecords);
    const std::vector<uint8_t> colours = RecordColours(kRecords);
    const uint8_t grey[3] = {128, 128, 128};
    float reference[3];
    // The anchor's reference is fixed before the timing: mid grey, searched once over all 2 000
    // colours in each run.
    LabOf(NColor(kSpaceRGB, 3, grey), reference);
    LabAnchor anchor;
    std::vector<float> labs;
    tvrk::bench::SideBySide(
        state,
        [&] {
            // Made inside the closure, so each run starts with an empty list and pays for creating
            // it.
            NColorations colorations(kSpaceRGB);
            benchmark::DoNotOptimize(BuildColorationsFromLibrary(nullptr, library.table, colorations,
                                                                 EightItems, NString("base"), 0));
        },
        [&] { benchmark::DoNotOptimize(anchor.Nearest(colours, reference, labs)); });
    state.SetItemsProcessed(state.iterations() * kRecords);
}
BENCHMARK(BM_BuildColorationsFromLibrary)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SyncColorationWithLibraryByColor(benchmark::State& state)
{
    constexpr int kRecords = 10000;
    constexpr int kItems = 56;
    Library library("sync.vdb", 100, kRecords);
    NColoration coloration(kSpaceRGB, nullptr);
    std::vector<std::array<float, 3>> references;
    for (int i = 0; i < kItems; ++i) {
        uint8_t c[4];
        // The indexes run from 5 to 55 * 131 + 5 = 7210, all below 10 000, so every item has the
        // exact colour of some record and the search can find a distance of zero.
        RgbOf(i * 131 + 5, c);
        const NColor colour(kSpaceRGB, 3, c);
        auto* item = new NColorationItem(kSpaceRGB, &coloration);
        // The item gets a 256-entry gradient made from one colour, while its Lab value is stored
        // for the anchor in the same order as the items.
        item->SetGradient(NGradient(256, colour, false, nullptr));
        coloration.AddItem(item, false);
        std::array<float, 3> lab{};
        LabOf(colour, lab.data());
        references.push_back(lab);
    }
    const std::vector<uint8_t> colours = RecordColours(kRecords);
    LabAnchor anchor;
    std::vector<float> labs;
    tvrk::bench::SideBySide(
        state,
        [&] {
            // The count starts from zero in each run, so no total is carried over.
            uint32_t missing = 0;
            benchmark::DoNotOptimize(SyncColorationWithLibraryByColor(library.table, coloration, missing, 0));
        },
        [&] {
            // Each call converts all the colours again before its two passes, so with 56 items the
            // anchor transforms 560 000 colours in a run.
            for (const auto& reference : references)
                benchmark::DoNotOptimize(anchor.Nearest(colours, reference.data(), labs));
        });
    // The rate here is in coloration items, not in records as in the other benchmarks.
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_SyncColorationWithLibraryByColor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
