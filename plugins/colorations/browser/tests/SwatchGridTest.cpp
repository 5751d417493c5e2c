// The swatch grid of a colour library in a small dialog: binding and columns, the
// renumbered notifications, the keyboard, the context menu, and the editing commands
// (new, cut, copy, add to copy, paste, duplicate, delete, drops) over libraries made in a
// folder of the test's own.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/GroupPane.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PickerPreferenceKeys.h"
#include "framework/panes/StdContextualPopup.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "framework/panes/tests/ScriptedSpectrometer.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/browser/ColorLibraryLockIconPane.h"
#include "plugins/colorations/browser/ColorLibraryNewBtnPane.h"
#include "plugins/colorations/browser/ColorLibrarySortColorsDialog.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/cards/CLayoutFillFromVDB.h"
#include "plugins/colorations/core/SpectrometerClaim.h"
#include "plugins/colorations/dialogs/ColorLibraryUnlockDialog.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryContainers.h"
#include "plugins/colorations/library/LibraryPassword.h"
#include "plugins/colorations/library/LibraryTransfer.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>
#include <wx/app.h>
#include <wx/dialog.h>

using namespace panetest;
using Grid = ColorLibraryViewContainerPane;

namespace {

// The type under which a whole record travels in a container. Copying, counting and the clipboard
// that fails all go by it.
constexpr uint32_t kRecordItem = libcontainer::Tag("fvBO");

// A 40 x 20 cell (41 x 21 with the gaps): the colour and the name.
const char kPresentation[] =
    "<BODY WIDTH=\"40\" HEIGHT=\"20\" "
    "<FILTERCOLOR NAME=\"Color\" LEFT=\"0\" TOP=\"0\" WIDTH=\"20\" HEIGHT=\"20\">"
    "<FIELD NAME=\"Name\" TYPE=\"19\" LEFT=\"20\" TOP=\"0\" WIDTH=\"20\" HEIGHT=\"20\">>";

// Every message with its 32-bit value (-1 without one; the pointer for record sets).
class Heard : public CListener
{
public:
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        messages.push_back(message);
        // These messages carry something other than a 32-bit number, so their parameter must not
        // be read as one; it is noted as 0. A further message with a pointer to an object has to
        // be added here before a test may hear it.
        const bool pointer = message == 17435 || message == 17436 || message == 17438 || message == 17439 ||
                             message == 17425 || message == 17434 || message == 17446;
        values.push_back(!parameter ? -1 : pointer ? 0 : *static_cast<int32_t*>(parameter));
        // The record is copied, so a test can look at it after the sender's own is gone.
        if (message == 17434 && parameter)
            edits.push_back(*static_cast<ViewCellRecord*>(parameter));
    }
    // Filters the messages down to the listed ones in the order they arrived, repeats included. A
    // test can so check a sequence without naming everything else that was sent. The order inside
    // the list of numbers has no effect.
    std::vector<int32_t> Only(const std::vector<int32_t>& which) const
    {
        std::vector<int32_t> out;
        for (int32_t m : messages)
            if (std::find(which.begin(), which.end(), m) != which.end())
                out.push_back(m);
        return out;
    }
    // Relies on messages and values growing in step, one entry each per message. An empty result
    // means that the message never came; a result of {-1} means that it came once without a
    // parameter.
    std::vector<int32_t> ValuesOf(int32_t message) const
    {
        std::vector<int32_t> out;
        for (size_t i = 0; i < messages.size(); ++i)
            if (messages[i] == message)
                out.push_back(values[i]);
        return out;
    }
    void Clear()
    {
        messages.clear();
        values.clear();
        edits.clear();
    }
    std::vector<int32_t> messages, values;
    std::vector<ViewCellRecord> edits;
};

// The commands that reach the end of the commander chain, with the container of 17900.
class Commander : public CCommander
{
public:
    Commander() : CCommander(GetGlobalDataController()) {}
    bool ObeyCommand(uint32_t command, void* parameter) override
    {
        commands.push_back(command);
        // The command's number is in the upper 16 bits and the modifiers are in the lower ones, so
        // the comparison holds whatever keys were down. The records are counted during the call,
        // while the container is surely there.
        if (uint16_t(command >> 16) == Grid::kAssignColorCommand && parameter)
            records.push_back(static_cast<CDataContainer*>(parameter)->CountRecords(kRecordItem, 0));
        // Every command that gets this far is accepted, so whatever a grid passes on shows up in
        // the list.
        return true;
    }
    std::vector<uint32_t> commands;
    std::vector<int32_t> records;
};

// A clipboard that refuses its third record.
class FailingClipboard : public CDataContainer
{
public:
    FailingClipboard() : CDataContainer(GetGlobalDataController(), "") {}
    int16_t AddRecord(uint32_t type, int16_t id, const unsigned char* name, const void* data, uint32_t size,
                      int32_t* ordinal) override
    {
        // Only whole records count. The third gives -108 and is not stored, so the container is
        // left with two. Both overloads share the counter, because a record may come in through
        // either.
        if (type == kRecordItem && ++added == 3)
            return -108;
        return CDataContainer::AddRecord(type, id, name, data, size, ordinal);
    }
    int16_t AddRecord(uint32_t type, int16_t id, const char* name, const void* data, uint32_t size,
                      int32_t* ordinal) override
    {
        if (type == kRecordItem && ++added == 3)
            return -108;
        return CDataContainer::AddRecord(type, id, name, data, size, ordinal);
    }
    int added = 0;
};

// The plug-in's own menu texts over the test plug-in's numbered samples.
void UseThePluginsMenuTexts()
{
    // A local static is initialised once in a process, so the texts are appended a single time
    // however many tests call the function.
    static const bool done = [] {
        SPPlugin* plugin = TestPlugin();
        const SPPlatformFileSpecification spec = jovADMBasicSuite4::GetPluginFileSpec(plugin);
        const std::filesystem::path strings =
            std::filesystem::path(spec.path).parent_path() / "PaneTest.pkg" / "module.strings";
        std::ifstream in(COLORATIONS_STRINGS, std::ios::binary);
        std::ofstream out(strings, std::ios::binary | std::ios::app);
        out << "\n" << in.rdbuf();
        // The file is closed before the location is set again, so whatever reads the texts from
        // then on finds them complete.
        out.close();
        jovADMBasicSuite4::SetPluginFileSpec(plugin, spec);
        return true;
    }();
    (void)done;
}

// Owns everything a grid points to. Library makes a database, its colour-management info and the
// record set over it; Make adds a layout, a filler and the grid. The vectors hold unique_ptrs, so
// the raw pointers given to a test stay good while more are added. A test may drop its grids
// early; the libraries stay until TearDown.
class SwatchGrid : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        UseThePluginsMenuTexts();
        char pattern[] = "/tmp/tvrk-swatchgrid-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        prefs = std::make_unique<PrefsScope>("SwatchGrid");
        dialog->GetDialog()->Show();
        // The pending events of showing the dialog are handled here, before a test adds its first
        // grid.
        wxTheApp->Yield(true);
    }
    void TearDown() override
    {
        // Goes backwards through the order of making: the grids point to the fillers, layouts and
        // record sets, and those rest on the databases.
        grids.clear();
        fillers.clear();
        layouts.clear();
        records.clear();
        for (VDBDatabaseRef& db : databases) {
            // The database refers to an info object owned by infos, so the link is cut before the
            // database closes and before that vector is cleared.
            VDBSetForeignPluginObject(db, nullptr);
            VDBCloseDatabase(db);
        }
        infos.clear();
        databases.clear();
        prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        DialogTest::TearDown();
    }
    // A library of records named by the texts, coded as given (1, 2, 3 ... without codes).
    CVDBMarked* Library(const std::vector<std::string>& names, std::vector<uint32_t> codes = {},
                        bool withName = true)
    {
        // The number of databases so far is part of the file name, so several libraries of one
        // test do not share a file.
        const std::string path = m_dir + "/library" + std::to_string(databases.size()) + ".vdb";
        VDBDatabaseRef db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        EXPECT_TRUE(db);
        // No profile: the colours keep their values without a colour-management module.
        EXPECT_TRUE(VDBSetProfileName(db, ""));
        infos.push_back(std::make_unique<CVDBColorManagementInfo>(nullptr, nullptr, 0));
        VDBSetForeignPluginObject(db, infos.back().get());
        const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
        VDBEnsureSystemFields(table);
        // The order of the fields matters. Without a "Name", "Note" is made ahead of "Color",
        // which makes it the first field after the system fields, the one a binding is expected to
        // search.
        if (!withName)
            VDBCreateField(table, "Note", 19, 0, 32);
        VDBCreateField(table, "Color", 100, 0, 0);
        if (withName)
            VDBCreateField(table, "Name", 19, 0, 32);
        for (size_t i = 0; i < names.size(); ++i) {
            const uint32_t code = i < codes.size() ? codes[i] : uint32_t(i + 1);
            const uint8_t status = 1;
            // The red value rises by 10 with each record, so neighbours differ. It is cut to a
            // byte: the 27th record gets 260 - 256 = 4. No test reads the colours of a library
            // that long.
            const uint8_t rgb[4] = {uint8_t(10 * i), 0, 0, 0};
            // A record is built up in three stages: defaults, then its fields in new-record mode,
            // and only AddRecord puts it into the table. Without the defaults each time, a field
            // not written here could keep what the last record had.
            VDBSetRecordDefaults(table);
            VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
            VDBWriteField(table, VDBGetStatusFieldIndex(table), kVDBModeNewRecord, &status, 1);
            VDBWriteField(table, VDBFindFieldByName(table, "Color", false), kVDBModeNewRecord, rgb, 4);
            VDBWriteField(table, VDBFindFieldByName(table, withName ? "Name" : "Note", false),
                          kVDBModeNewRecord, names[i].c_str(), 0);
            table->AddRecord();
        }
        table->Flush();
        databases.push_back(db);
        // The record set is built only after the flush, over a table that already has its records.
        records.push_back(std::make_unique<CVDBMarked>(db));
        return records.back().get();
    }
    // Builds a grid that is ready for commands. The default width of 164 is four cells of 41
    // pixels, the four columns that the keyboard tests count on. Without a container of the test's
    // own the grid shares the fixture's clipboard, so two grids can copy and paste between them.
    Grid* Make(CVDBMarked* library, int32_t width = 164, CDataContainer* shared = nullptr)
    {
        layouts.push_back(std::make_unique<CLayout>(GetGlobalDataController(), nullptr));
        EXPECT_EQ(layouts.back()->ParseTemplate(kPresentation, nullptr), 0);
        fillers.push_back(std::make_unique<CLayoutFillFromVDB>(library));
        // Each grid stands 200 pixels to the right of the one before, counted by the grids alive,
        // so a test that drops its grid gets the next one in the same place.
        const int32_t left = 10 + 200 * int32_t(grids.size());
        wxControl* item = AddUserItem(dialog->GetDialog(), left, 10, left + width, 10 + 120);
        const std::array<const char*, 4> captions = {"Colorido", "Copia", "Importando...", "Exportando..."};
        grids.push_back(std::make_unique<Grid>(item, GetGlobalDataController(), nullptr, nullptr, nullptr,
                                               captions, shared ? shared : &clipboard, nullptr));
        Grid* grid = grids.back().get();
        grid->SetFillOrder(1);
        grid->SetSingleSelection(false);
        // The question is noted and answered at once, so no dialog can hold up a test. The answer
        // is yes unless the test changes it.
        grid->SetQuestion([this](int32_t id) {
            questions.push_back(id);
            return answer;
        });
        grid->SetErrorAlert([this](int32_t id, int32_t code) { alerts.emplace_back(id, code); });
        grid->AddListener(&heard);
        grid->Init();
        grid->SetSources(library, layouts.back().get(), fillers.back().get());
        // The messages of the binding are dropped, so what a test finds later comes from its own
        // steps.
        heard.Clear();
        return grid;
    }
    // Walks the rows that are shown, from 1 to GetCount, and turns each into its record, so the
    // result follows the search and the sort in force. Setting the record id moves the table's
    // current record, the one the read takes its field from.
    static std::vector<std::string> Names(CVDBMarked* library)
    {
        std::vector<std::string> out;
        const VDBTableRef table = library->GetColorTable();
        const uint16_t field = VDBFindFieldByName(table, "Name", false);
        for (int32_t row = 1; row <= library->GetCount(); ++row) {
            table->put_RecID(library->RecordIdAt(row));
            std::string name = colorlib::ReadTextField(table, field);
            // A UTF-8 byte order mark in front of the text is three bytes long and is cut off, so
            // names compare with plain literals.
            if (name.rfind("\xEF\xBB\xBF", 0) == 0)
                name = name.substr(3);
            out.push_back(name);
        }
        return out;
    }
    // Walks the shown rows as Names does. A row's place in the result is its row number less 1.
    static std::vector<uint32_t> Codes(CVDBMarked* library)
    {
        std::vector<uint32_t> out;
        const VDBTableRef table = library->GetColorTable();
        for (int32_t row = 1; row <= library->GetCount(); ++row) {
            table->put_RecID(library->RecordIdAt(row));
            uint32_t code = 0;
            VDBReadField(table, VDBGetCodeFieldIndex(table), &code, 4);
            out.push_back(code);
        }
        return out;
    }
    // Gives row numbers, not record ids, so the same swatch has another number after a sort or a
    // search. The rows come out ascending, whatever order they were marked in.
    static std::vector<int32_t> Marked(CVDBMarked* library)
    {
        std::vector<int32_t> out;
        for (int32_t row = 1; row <= library->GetCount(); ++row)
            if (library->IsMarked(row, 1))
                out.push_back(row);
        return out;
    }
    // Replaces the selection and marks in the order given. The order can matter: marking {3, 1}
    // and duplicating gives the copy of row 3 first.
    static void Select(CVDBMarked* library, const std::vector<int32_t>& rows)
    {
        library->Unmark(CContainerMarked::kAllEntries, 1);
        for (int32_t row : rows)
            library->Mark(row, 1);
    }
    // Sends a toolbar command the way a view does, as a message with a pointer to the number. The
    // number is a parameter held by value, so it lives until the grid returns.
    static void Run(Grid* grid, int32_t command) { grid->ListenToMessage(Grid::kLibraryCommand, &command); }
    // The key goes in the upper 16 bits and the modifiers in the lower ones: Key(29, 0x80) is
    // 0x001D0080. In these tests 0x80 is Alt, 0x40 Ctrl and 0x20 Shift.
    static uint32_t Key(uint16_t key, uint16_t modifiers) { return uint32_t(key) << 16 | modifiers; }

    std::string m_dir;
    std::unique_ptr<PrefsScope> prefs;
    CDataContainer clipboard{GetGlobalDataController(), ""};
    std::vector<VDBDatabaseRef> databases;
    std::vector<std::unique_ptr<CVDBColorManagementInfo>> infos;
    std::vector<std::unique_ptr<CVDBMarked>> records;
    std::vector<std::unique_ptr<CLayout>> layouts;
    std::vector<std::unique_ptr<CLayoutFillFromVDB>> fillers;
    std::vector<std::unique_ptr<Grid>> grids;
    Heard heard;
    bool answer = true;
    std::vector<int32_t> questions;
    std::vector<std::pair<int32_t, int32_t>> alerts;
};

// --- Binding and columns -------------------------------------------------------------

TEST_F(SwatchGrid, BindingChoosesTheSearchFieldSetsTheVisibleSetAndTellsInOrder)
{
    CVDBMarked* library = Library({"Rojo", "Verde", "Azul"}, {3, 1, 2});
    Grid* grid = Make(library);
    heard.Clear();
    // Bound a second time, because Make dropped what the first binding sent.
    grid->SetSources(library, grid->GetLayout(), grid->GetFiller());
    // 17437 is in the filter but not in the expected list: a binding must not claim that a search
    // found nothing.
    EXPECT_EQ(heard.Only({17435, 17436, 17437, 17438, 17439}),
              (std::vector<int32_t>{17435, 17438, 17439, 17436}));
    NString field;
    ASSERT_TRUE(grid->GetSearchFieldName(field));
    EXPECT_EQ(field.GetUtf8(), "Name");
    // -1 means that no colour search is set.
    EXPECT_EQ(grid->GetFindColorSpace(), -1);
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Verde", "Azul", "Rojo"})) << "rows in code order";
    EXPECT_TRUE(grid->IsEditable());
    EXPECT_TRUE(grid->GetInsertAllowed());

    // Without "Name" the first field that is not a system field; the record set alone
    // tells 17435 and 17436.
    CVDBMarked* notes = Library({"a"}, {}, false);
    heard.Clear();
    grid->SetModel(notes);
    EXPECT_EQ(heard.Only({17435, 17436, 17438, 17439}), (std::vector<int32_t>{17435, 17436}));
    ASSERT_TRUE(grid->GetSearchFieldName(field));
    EXPECT_EQ(field.GetUtf8(), "Note");

    // A protected library can be neither edited in place nor dropped onto.
    ASSERT_TRUE(VDBSetPassword(notes->GetDatabase(), "clave"));
    // The grid is bound again after the password is stored, so both answers are given for a
    // library that is already protected.
    grid->SetModel(notes);
    EXPECT_FALSE(grid->IsEditable());
    EXPECT_FALSE(grid->GetInsertAllowed());
    heard.Clear();
    ViewCellRecord record;
    record.cell = 1;
    grid->BroadcastItemEdit(record);
    EXPECT_TRUE(heard.ValuesOf(17434).empty()) << "no cell editor opens";
}

TEST_F(SwatchGrid, ColumnsAreWholeCellsOfTheFrameAndOnlyAWidthChangeRefits)
{
    CVDBMarked* library = Library({"a", "b", "c", "d", "e"});
    struct Case
    {
        int32_t width;
        int32_t columns;
    };
    // Cells are 40 wide plus the one-pixel gap.
    for (const Case c : {Case{30, 1}, Case{41, 1}, Case{122, 2}, Case{123, 3}, Case{200, 4}}) {
        SCOPED_TRACE(c.width);
        Grid* grid = Make(library, c.width);
        // The frame is divided by 41 and has at least one column. 122 holds two cells, since a
        // third would need 3 x 41 = 123; 200 holds four, which take 164; and 30, too narrow for a
        // whole cell, still gives one.
        EXPECT_EQ(grid->GetColumns(), c.columns);
        grids.pop_back();
    }
    Grid* grid = Make(library, 123);
    // A column count set by hand holds until the width changes. Going from 123 to 164 pixels then
    // replaces the 7 by 164 / 41 = 4.
    grid->SetColumns(7);
    grid->ResizeBy(0, 30);
    EXPECT_EQ(grid->GetColumns(), 7) << "a height change keeps the columns";
    grid->ResizeBy(41, 0);
    EXPECT_EQ(grid->GetColumns(), 4);
}

TEST_F(SwatchGrid, TheListViewsNotificationsGoOutUnderTheGridsNumbers)
{
    CVDBMarked* library = Library({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    Grid* grid = Make(library);
    heard.Clear();
    grid->SetSources(library, grid->GetLayout(), grid->GetFiller());
    // Scroll state: horizontal and vertical position, ranges, pages and line steps.
    for (int32_t base = 18020; base <= 18029; ++base)
        EXPECT_TRUE(heard.ValuesOf(base).empty()) << base;
    // The expected list takes its length from the heard one, so the check says that each value
    // sent was 0, however often it was sent.
    EXPECT_EQ(heard.ValuesOf(17402), (std::vector<int32_t>(heard.ValuesOf(17402).size(), 0)));
    ASSERT_FALSE(heard.ValuesOf(17408).empty());
    EXPECT_EQ(heard.ValuesOf(17408).back(), 41);
    EXPECT_EQ(heard.ValuesOf(17409).back(), 21);
    // Three rows take 3 x 21 - 1 = 62 pixels, the last gap left out. Less the 118 visible pixels
    // that is -56: content smaller than the frame gives a negative range, which is sent as it is
    // and not raised to 0.
    EXPECT_EQ(heard.ValuesOf(17405).back(), 3 * 21 - 1 - (120 - 2)) << "three rows of four in 118 pixels";
    // A selection by the keyboard: the row and the change of the count.
    heard.Clear();
    // Alt+Right with nothing selected marks the first swatch. 17431 then tells the row and 17433
    // the change of the count, both 1 here.
    grid->ObeyCommand(Key(29, 0x80), nullptr);
    EXPECT_EQ(heard.ValuesOf(17431), (std::vector<int32_t>{1}));
    EXPECT_EQ(heard.ValuesOf(17433), (std::vector<int32_t>{1}));
    EXPECT_TRUE(heard.ValuesOf(18201).empty());
    // The vertical position as the scroll bar sends it, under the grid's number.
    heard.Clear();
    int32_t position = 21;
    // The same number works both ways: heard, it sets the vertical position; sent, it tells the
    // position that was set.
    grid->ListenToMessage(17401, &position);
    EXPECT_EQ(grid->GetScrollV(), 21);
    EXPECT_EQ(heard.ValuesOf(17401), (std::vector<int32_t>{21}));
}

// A grid in a view: every message the grid sends comes straight back to it.
class Echo : public CBroadcaster, public CListener
{
public:
    Echo() : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()) {}
    // Passes on everything unfiltered. With the grid listening here and this object listening to
    // the grid, the circle is closed, and a grid that took back its own messages would handle each
    // of them again.
    void ListenToMessage(int32_t message, void* parameter) override { BroadcastMessage(message, parameter); }
};

class CountingGrid : public Grid
{
public:
    using Grid::Grid;
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // Noted before the base class looks at it, so an echo counts even if the base class would
        // then ignore it.
        heard.push_back(message);
        Grid::ListenToMessage(message, parameter);
    }
    std::vector<int32_t> heard;
};

TEST_F(SwatchGrid, TheGridNeverTakesItsOwnNotificationsBack)
{
    CVDBMarked* library = Library({"a", "b", "c"});
    CLayout layout(GetGlobalDataController(), nullptr);
    ASSERT_EQ(layout.ParseTemplate(kPresentation, nullptr), 0);
    CLayoutFillFromVDB filler(library);
    const std::array<const char*, 4> captions = {"", "", "", ""};
    // The grid is declared after the layout and the filler it points to, so it is destroyed before
    // them.
    CountingGrid grid(AddUserItem(dialog->GetDialog(), 10, 10, 174, 130), GetGlobalDataController(), nullptr,
                      nullptr, nullptr, captions, &clipboard, nullptr);
    grid.SetQuestion([](int32_t) { return true; });
    Echo echo;
    grid.AddListener(&echo);
    echo.AddListener(&grid);
    grid.Init();
    grid.SetSources(library, &layout, &filler);
    Select(library, {2});
    int32_t command = Grid::kDuplicate;
    grid.ListenToMessage(Grid::kLibraryCommand, &command);
    command = Grid::kCut;
    grid.ListenToMessage(Grid::kLibraryCommand, &command);
    // Duplicate and cut each make the grid send notifications of its own, yet only the two
    // commands the test sent in were heard.
    EXPECT_EQ(grid.heard, (std::vector<int32_t>{Grid::kLibraryCommand, Grid::kLibraryCommand}));
    // What others send through the same wire arrives.
    echo.BroadcastMessage(Grid::kRedraw, nullptr);
    EXPECT_EQ(grid.heard.back(), Grid::kRedraw);
    // Both links are cut while both objects still exist; as locals they go one after the other.
    grid.RemoveListener(&echo);
    echo.RemoveListener(&grid);
}

// --- Keyboard ----------------------------------------------------------------------

TEST_F(SwatchGrid, AltArrowsMoveOrGrowTheSelectionWithinTheSwatches)
{
    // Keys 28 to 31 are left, right, up and down; 0x80 is Alt and 0xA0 adds Shift. With nothing
    // selected, up counts from just behind the last swatch (11 - 4 = 7) and down from the first (1
    // + 4 = 5). Down from 9 would be 13 and stops at 10. With Shift the run between the old place
    // and the new one is marked, as 2 to 6 for down from 2.
    struct Case
    {
        const char* what;
        int32_t count;
        std::vector<int32_t> before;
        uint16_t key;
        uint16_t modifiers;
        std::vector<int32_t> after;
    };
    // Four columns.
    const Case cases[] = {
        {"Left with nothing selected: the last swatch", 10, {}, 28, 0x80, {10}},
        {"Right with nothing selected: the first", 10, {}, 29, 0x80, {1}},
        {"Up with nothing selected: one row above the end", 10, {}, 30, 0x80, {7}},
        {"Down with nothing selected: one row below the first", 10, {}, 31, 0x80, {5}},
        {"Down on the last row: the last swatch", 10, {9}, 31, 0x80, {10}},
        {"Down with fewer swatches than columns: the last", 3, {1}, 31, 0x80, {3}},
        {"Down from the last swatch: nothing", 10, {10}, 31, 0x80, {10}},
        {"Left from the first swatch: nothing", 10, {1}, 28, 0x80, {1}},
        {"Right moves the selection on", 10, {2, 3}, 29, 0x80, {4}},
        {"Shift+Right adds the neighbour", 10, {2, 3}, 29, 0xA0, {2, 3, 4}},
        {"Shift+Left adds the neighbour before the first", 10, {5}, 28, 0xA0, {4, 5}},
        {"Shift+Down marks the run to the row below", 10, {2}, 31, 0xA0, {2, 3, 4, 5, 6}},
        {"Shift+Up marks the run to the row above", 10, {7}, 30, 0xA0, {3, 4, 5, 6, 7}},
        {"Shift+Up with nothing selected stays within the swatches", 10, {}, 30, 0xA0, {7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> names(size_t(c.count), "x");
        CVDBMarked* library = Library(names);
        Grid* grid = Make(library);
        // The expected rows hold for four columns only, so a frame that gives another number stops
        // the test here.
        ASSERT_EQ(grid->GetColumns(), 4);
        Select(library, c.before);
        // The answer is true even where the selection cannot move: the key is used up and does not
        // go on to the next commander.
        EXPECT_TRUE(grid->ObeyCommand(Key(c.key, c.modifiers), nullptr));
        EXPECT_EQ(Marked(library), c.after);
        grids.pop_back();
    }
}

TEST_F(SwatchGrid, AltHomeEndAndPagesScrollWithoutChangingTheSelection)
{
    // Forty swatches in rows of four.
    CVDBMarked* library = Library(std::vector<std::string>(40, "x"));
    Grid* grid = Make(library);
    Select(library, {2});
    struct Case
    {
        uint16_t key;
        int32_t scrollV;
    };
    // End shows the last row at the bottom; Page Up goes back a screen of swatches from
    // the first one in view, Page Down on from the top.
    const int32_t end = 10 * 21 - 1 - 118, page = grid->GetVisibleCellCount();
    ASSERT_GT(page, 0);
    // The end position is 10 x 21 - 1 - 118 = 91, so the first row in view is 91 / 21 = 4 with 16
    // swatches before it. A page less than that, at least 0, is turned into whole rows and back
    // into pixels. The page size is asked of the grid and not fixed here.
    const int32_t back = std::max(0, (end / 21) * 4 - page) / 4 * 21;
    // Each key starts from where the last one left the grid: 5 goes to the end, 6 a page back from
    // there, 4 to the start and 7 a page on from the start. The order of the cases is part of the
    // test.
    for (const Case c : {Case{5, end}, Case{6, back}, Case{4, 0}, Case{7, std::min(end, page / 4 * 21)}}) {
        SCOPED_TRACE(c.key);
        EXPECT_TRUE(grid->ObeyCommand(Key(c.key, 0x80), nullptr));
        EXPECT_EQ(grid->GetScrollV(), c.scrollV);
        EXPECT_EQ(Marked(library), (std::vector<int32_t>{2}));
    }
    grid->SelectFirstSwatch();
    EXPECT_EQ(Marked(library), (std::vector<int32_t>{1}));
}

TEST_F(SwatchGrid, KeysWithoutAltAndGridsThatAreNotTheTargetGoOnAlongTheChain)
{
    CVDBMarked* library = Library({"a", "b"});
    Grid* grid = Make(library);
    // The answer false lets a key go on along the chain. A modifier of 0x20 is Shift alone, which
    // is not enough for the grid to take an arrow or key 3.
    for (uint16_t key : {uint16_t(28), uint16_t(29), uint16_t(30), uint16_t(31), uint16_t(3)}) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(grid->ObeyCommand(Key(key, 0), nullptr));
        EXPECT_FALSE(grid->ObeyCommand(Key(key, 0x20), nullptr));
    }
    EXPECT_TRUE(Marked(library).empty());
    Grid* empty = Make(library);
    // Unbound from everything, the grid refuses even Alt+Right, which would otherwise select the
    // first swatch.
    empty->SetSources(nullptr, nullptr, nullptr);
    EXPECT_FALSE(empty->ObeyCommand(Key(29, 0x80), nullptr)) << "no library";
}

TEST_F(SwatchGrid, AssignColourReachesTheNextCommanderWithTheRecord)
{
    CVDBMarked* library = Library({"a", "b", "c"});
    struct Case
    {
        const char* what;
        std::vector<int32_t> marked;
        uint32_t command;
        std::vector<uint32_t> dispatched;
    };
    // The command goes on as 17900 with the modifiers of the key that started it; 17901 brings
    // none. Two marked rows still give one dispatch with one record. With nothing marked the grid
    // dispatches nothing, yet it answers that it took the command.
    const Case cases[] = {
        {"Alt+numpad Enter", {2, 3}, Key(3, 0x80), {Key(17900, 0x80)}},
        {"Alt+Shift+numpad Enter", {2}, Key(3, 0xA0), {Key(17900, 0xA0)}},
        {"the command", {3}, Key(17901, 0), {Key(17900, 0)}},
        {"nothing marked", {}, Key(3, 0x80), {}},
        {"nothing marked, the command", {}, Key(17901, 0), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The main window's commander first, then the grid, newest first in the chain.
        Commander window;
        Grid* grid = Make(library);
        Select(library, c.marked);
        EXPECT_TRUE(grid->ObeyCommand(c.command, nullptr));
        EXPECT_EQ(window.commands, c.dispatched);
        EXPECT_EQ(window.records, std::vector<int32_t>(c.dispatched.size(), 1)) << "the whole record";
        // The grid is dropped before the window, which is a local of the loop and ends with it, so
        // the commander behind the grid outlives it in each round.
        grids.pop_back();
    }
}

// --- Context menu --------------------------------------------------------------------

std::vector<std::string> MenuTexts(StdContextualPopup& popup)
{
    std::vector<std::string> out;
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    jovADMList* list = popup.GetList();
    // Goes through the entries by position, so the place of a text in the result is the number of
    // its menu entry.
    for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i) {
        char text[256] = {};
        entries.GetText(lists.IndexEntry(list, i), text, sizeof text);
        std::string t = text;
        if (t.rfind("\xEF\xBB\xBF", 0) == 0)
            t = t.substr(3);
        out.push_back(t);
    }
    return out;
}

TEST_F(SwatchGrid, TheContextMenuNamesItsShortcutsAndEnablesWhatTheLibraryAllows)
{
    CVDBMarked* library = Library({"a", "b", "c"});
    Grid* grid = Make(library);
    std::vector<std::string> texts;
    // The chooser takes the place of the open menu: it gets the finished popup and returns the
    // chosen entry, or -1 for none. The texts are read here, while the popup exists.
    grid->SetMenuChooser([&](StdContextualPopup& popup, int32_t, int32_t) {
        texts = MenuTexts(popup);
        return -1;
    });
    ViewCellRecord record;
    record.cell = 2;
    grid->BroadcastCellContext(record);
    ASSERT_EQ(texts.size(), 9u);
    EXPECT_EQ(texts[0], "Ctrl+Alt+N - Nuevo");
    EXPECT_EQ(texts[1], "Ctrl+Alt+X - Cortar");
    EXPECT_EQ(texts[3], "Ctrl+Alt+Shift+C - Añadir a Copia");
    EXPECT_EQ(texts[6], "Alt+Del - Borrar");
    EXPECT_EQ(texts[8], "Alt+Intro - Asignar color");
    EXPECT_EQ(Marked(library), (std::vector<int32_t>{2})) << "the clicked swatch is the selection";

    using On = std::array<bool, Grid::kMenuEntries>;
    struct Case
    {
        const char* what;
        bool protect;
        bool clipboardFull;
        bool clicked;
        On on;
    };
    // The flags follow the menu: new, cut, copy, add to copy, paste, duplicate, delete, entry 7,
    // which is off in each case, and assign. Add to copy and paste need a filled clipboard.
    // Protection leaves on only what does not change the library: copy, add to copy and assign.
    const Case cases[] = {
        {"a swatch, empty clipboard", false, false, true, {1, 1, 1, 0, 0, 1, 1, 0, 1}},
        {"a swatch, full clipboard", false, true, true, {1, 1, 1, 1, 1, 1, 1, 0, 1}},
        {"no swatch, full clipboard", false, true, false, {1, 0, 0, 0, 1, 0, 0, 0, 0}},
        {"protected, a swatch, full clipboard", true, true, true, {0, 0, 1, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clipboard.Clear();
        // One item of the record type makes the clipboard full for the menu; its content is not a
        // real record and is not pasted here.
        if (c.clipboardFull)
            clipboard.AddRecord(kRecordItem, 0, "", "x", 1);
        // The cases share one library, so each sets the password anew instead of relying on the
        // case before.
        ASSERT_TRUE(VDBSetPassword(library->GetDatabase(), c.protect ? "clave" : ""));
        EXPECT_EQ(grid->ContextEnabling(c.clicked), c.on);
    }
}

TEST_F(SwatchGrid, AContextMenuChoiceRunsAsTheToolbarsCommand)
{
    CVDBMarked* library = Library({"a", "b", "c"});
    Grid* grid = Make(library);
    // Entry 5 is the duplicate command: the numbers of the menu entries are the numbers of the
    // toolbar's commands. The copy of the clicked swatch 3 takes the next code, 4.
    int32_t choice = 5;
    grid->SetMenuChooser([&](StdContextualPopup&, int32_t, int32_t) { return choice; });
    ViewCellRecord record;
    record.cell = 3;
    grid->BroadcastCellContext(record);
    EXPECT_EQ(Codes(library), (std::vector<uint32_t>{1, 2, 3, 4})) << "Duplicar";
    // Assign colour with the clicked swatch and no modifiers.
    Commander window;
    Grid* newest = Make(library);
    newest->SetMenuChooser([&](StdContextualPopup&, int32_t, int32_t) { return Grid::kMenuAssign; });
    record.cell = 1;
    newest->BroadcastCellContext(record);
    EXPECT_EQ(window.commands, (std::vector<uint32_t>{Key(17900, 0)}));
    // A disabled entry does nothing: Paste with an empty clipboard.
    newest->SetMenuChooser([&](StdContextualPopup&, int32_t, int32_t) { return Grid::kPaste; });
    clipboard.Clear();
    newest->BroadcastCellContext(record);
    // Three swatches and the duplicate from above make 4. The chosen but disabled paste adds none.
    EXPECT_EQ(library->GetCount(), 4);
}

// --- Editing -----------------------------------------------------------------------

TEST_F(SwatchGrid, ANewColourTakesTheNextCodeAndOpensTheColourEditor)
{
    // The codes leave a gap, so the rule shows: the next code is the highest plus one, 42, neither
    // the first free number nor the count plus one.
    CVDBMarked* library = Library({"a", "b"}, {7, 41});
    Grid* grid = Make(library);
    Run(grid, Grid::kNewColor);
    EXPECT_EQ(Codes(library), (std::vector<uint32_t>{7, 41, 42}));
    const VDBTableRef table = library->GetColorTable();
    table->put_RecID(library->RecordIdAt(3));
    uint8_t status = 0;
    VDBReadField(table, VDBGetStatusFieldIndex(table), &status, 1);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(Marked(library), (std::vector<int32_t>{3}));
    // 17440 carries the row of the new swatch, 3, and not its code, 42.
    EXPECT_EQ(heard.ValuesOf(17440), (std::vector<int32_t>{3}));
    ASSERT_EQ(heard.edits.size(), 1u);
    EXPECT_EQ(heard.edits[0].cell, 3);
    // The request names the element to edit, so the editor of the colour opens and not that of the
    // name.
    EXPECT_STREQ(heard.edits[0].element.dataName, "Color");
    // With the host's picker the editor stays closed.
    ASSERT_TRUE(PrefSetLong(kColorPickerTypeKey, 1));
    heard.Clear();
    Run(grid, Grid::kNewColor);
    EXPECT_EQ(Codes(library).back(), 43u);
    EXPECT_TRUE(heard.edits.empty());
}

TEST_F(SwatchGrid, PastedRecordsContinueTheNumberingAndBecomeTheSelection)
{
    CVDBMarked* from = Library({"Rojo", "Verde", "Azul"});
    struct Case
    {
        const char* what;
        std::vector<uint32_t> codes;
        std::vector<uint32_t> after;
    };
    const Case cases[] = {
        {"an empty library", {}, {1, 2, 3}},
        {"a library whose highest code is 41", {41}, {41, 42, 43, 44}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two grids on one clipboard: copy in one, paste in the other.
        Grid* source = Make(from);
        // Each case has a target library of its own, while the source is shared: copying leaves it
        // unchanged.
        CVDBMarked* to = Library(std::vector<std::string>(c.codes.size(), "x"), c.codes);
        Grid* target = Make(to);
        Select(from, {1, 2, 3});
        Run(source, Grid::kCopy);
        EXPECT_EQ(clipboard.CountRecords(kRecordItem, 0), 3);
        heard.Clear();
        Run(target, Grid::kPaste);
        EXPECT_EQ(Codes(to), c.after);
        const size_t old = c.codes.size();
        const std::vector<std::string> names = Names(to);
        // The names are compared from the first new row on; the rows before it were in the target
        // already.
        EXPECT_EQ(std::vector<std::string>(names.begin() + long(old), names.end()),
                  (std::vector<std::string>{"Rojo", "Verde", "Azul"}));
        EXPECT_EQ(Marked(to).size(), 3u);
        EXPECT_EQ(Marked(to).front(), int32_t(old) + 1);
        // 17443 carries the code of the first pasted record and not its row. The second case tells
        // them apart: the code is 42, the row is 2.
        EXPECT_EQ(heard.ValuesOf(17443), (std::vector<int32_t>{int32_t(c.after[old])}));
        grids.clear();
    }
}

TEST_F(SwatchGrid, AddToCopyKeepsTheClipboardAndDuplicateCopiesInPlace)
{
    CVDBMarked* library = Library({"a", "b", "c"});
    Grid* grid = Make(library);
    Select(library, {1});
    Run(grid, Grid::kCopy);
    Select(library, {3});
    Run(grid, Grid::kAddToCopy);
    EXPECT_EQ(clipboard.CountRecords(kRecordItem, 0), 2);
    Run(grid, Grid::kCopy);
    EXPECT_EQ(clipboard.CountRecords(kRecordItem, 0), 1) << "a copy starts the clipboard again";
    EXPECT_EQ(library->GetCount(), 3) << "copying changes nothing";

    // Row 3 is marked before row 1, so the copies come out as "c" and then "a", with the next
    // codes 4 and 5.
    Select(library, {3, 1});
    heard.Clear();
    Run(grid, Grid::kDuplicate);
    EXPECT_EQ(Names(library), (std::vector<std::string>{"a", "b", "c", "c", "a"})) << "in marking order";
    EXPECT_EQ(Codes(library), (std::vector<uint32_t>{1, 2, 3, 4, 5}));
    EXPECT_EQ(Marked(library), (std::vector<int32_t>{4, 5}));
    EXPECT_EQ(heard.ValuesOf(17444), (std::vector<int32_t>{4}));

    // Measured colours are appended the same way, numbered on.
    const float black[4] = {0, 0, 0, 0}, white[4] = {100, 0, 0, 0};
    // Each measured colour is one item of four floats, 16 bytes, in a container that the grid
    // keeps for the instrument. The command then turns them into records of the library.
    grid->MeasuredColors().AddRecord(libcontainer::Tag("fLab"), 0, "", black, 16);
    grid->MeasuredColors().AddRecord(libcontainer::Tag("fLab"), 0, "", white, 16);
    heard.Clear();
    Run(grid, Grid::kAppendMeasured);
    EXPECT_EQ(Codes(library), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(Marked(library), (std::vector<int32_t>{6, 7}));
    EXPECT_EQ(heard.ValuesOf(17444), (std::vector<int32_t>{6}));
    const VDBTableRef table = library->GetColorTable();
    uint8_t rgb[4] = {};
    table->put_RecID(library->RecordIdAt(6));
    VDBReadField(table, VDBFindFieldByName(table, "Color", false), rgb, 4);
    // The measured black has been converted into the bytes of the RGB field. A new record starts
    // out white, so three zeros show that the colour was really written.
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{0, 0, 0}));
}

TEST_F(SwatchGrid, CutAndDeleteRemoveTheSelectionAndShowEveryRecordAgain)
{
    struct Case
    {
        const char* what;
        int32_t command;
        std::vector<int32_t> selected;
        bool answer;
        std::vector<std::string> left;
        int32_t clipboardRecords;
        int32_t told;
    };
    // The last number is the message expected to be heard without a parameter; 0 stands for a
    // question answered no, after which nothing at all may be sent. A cut fills the clipboard and
    // a delete leaves it empty. The question is asked in each case, even with nothing selected.
    const Case cases[] = {
        {"cut two", Grid::kCut, {2, 4}, true, {"a", "c", "e"}, 2, 17441},
        {"delete two", Grid::kDelete, {1, 5}, true, {"b", "c", "d"}, 0, 17445},
        {"cut nothing", Grid::kCut, {}, true, {"a", "b", "c", "d", "e"}, 0, 17441},
        {"delete nothing", Grid::kDelete, {}, true, {"a", "b", "c", "d", "e"}, 0, 17445},
        {"the question answered no", Grid::kDelete, {1}, false, {"a", "b", "c", "d", "e"}, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBMarked* library = Library({"a", "b", "c", "d", "e"});
        Grid* grid = Make(library);
        // A search showed only some records.
        fbl::ArraySet some;
        some.Append(library->RecordIdAt(2));
        some.Append(library->RecordIdAt(4));
        const std::vector<int32_t> selected = c.selected;
        Select(library, selected);
        // Only the cut of nothing starts from a narrowed view, of records 2 and 4. All five names
        // are expected afterwards, so the command has to end the search even when it removes
        // nothing.
        if (c.command == Grid::kCut && selected.empty())
            library->SetSortedView(VDBArraySetRef(new fbl::ArraySet(static_cast<const fbl::Set&>(some))));
        clipboard.Clear();
        answer = c.answer;
        questions.clear();
        heard.Clear();
        Run(grid, c.command);
        EXPECT_EQ(questions, (std::vector<int32_t>{16261}));
        EXPECT_EQ(Names(library), c.left);
        EXPECT_EQ(clipboard.CountRecords(kRecordItem, 0), c.clipboardRecords);
        if (c.told != 0) {
            EXPECT_EQ(heard.ValuesOf(c.told), (std::vector<int32_t>{-1}));
            EXPECT_TRUE(Marked(library).empty());
        } else {
            EXPECT_TRUE(heard.messages.empty());
        }
        grids.clear();
    }
}

TEST_F(SwatchGrid, ACutKeepsTheRecordsThatNeverReachedTheClipboard)
{
    CVDBMarked* library = Library({"a", "b", "c", "d", "e"});
    FailingClipboard failing;
    Grid* grid = Make(library, 164, &failing);
    // Four rows are marked. "a" and "b" reach the clipboard, the third record is refused, and "c"
    // and "d" stay in the library although they were marked.
    Select(library, {1, 2, 3, 4});
    Run(grid, Grid::kCut);
    EXPECT_EQ(failing.CountRecords(kRecordItem, 0), 2);
    EXPECT_EQ(Names(library), (std::vector<std::string>{"c", "d", "e"})) << "only the two copied records go";
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], std::make_pair(16010, -108));
    // The records that stayed can be pasted back whole.
    Run(grid, Grid::kPaste);
    // The pasted records get new codes above the highest one, and the rows follow the codes, so
    // "a" and "b" come back at the end and not in their old places.
    EXPECT_EQ(Names(library), (std::vector<std::string>{"c", "d", "e", "a", "b"}));
}

TEST_F(SwatchGrid, EditingCommandsEndAnySearchAndProtectedLibrariesRefuseThem)
{
    for (const int32_t command : {Grid::kNewColor, Grid::kPaste, Grid::kDuplicate, Grid::kDelete}) {
        SCOPED_TRACE(command);
        CVDBMarked* library = Library({"a", "b", "c", "d"});
        Grid* grid = Make(library);
        Select(library, {2});
        // The copy is made before the view is narrowed, so the clipboard has one record for the
        // paste.
        Run(grid, Grid::kCopy);
        fbl::ArraySet some;
        some.Append(library->RecordIdAt(2));
        library->SetSortedView(VDBArraySetRef(new fbl::ArraySet(static_cast<const fbl::Set&>(some))));
        heard.Clear();
        Run(grid, command);
        EXPECT_FALSE(heard.ValuesOf(17436).empty());
        // Four records are the start. A new, a pasted or a duplicated colour makes five, and a
        // delete makes three. The count is of the shown rows, so it also proves that the search
        // has ended.
        const int32_t expected = command == Grid::kDelete ? 3 : 5;
        EXPECT_EQ(library->GetCount(), expected) << "every record is shown";
        // The same on a protected library changes nothing.
        ASSERT_TRUE(VDBSetPassword(library->GetDatabase(), "clave"));
        // A row is marked and the clipboard is full, so each command would have something to do;
        // only the protection can be what stops it.
        Select(library, {1});
        Run(grid, command);
        EXPECT_EQ(library->GetCount(), expected);
        grids.clear();
    }
}

TEST_F(SwatchGrid, ADroppedMeasurementBecomesANewSelectedSwatch)
{
    CVDBMarked* library = Library({"a", "b"});
    Grid* grid = Make(library);
    Grid* other = Make(Library({"z"}));
    CDataContainer data(GetGlobalDataController(), "DataContainerREG");
    // The source grid makes the item inside the drag data, and the measurement is then put into
    // that item.
    CDataContainer* item = other->NewDragItem(&data);
    const float lab[4] = {0, 0, 0, 0};
    item->AddRecord(libcontainer::Tag("fLab"), 0, "", lab, 16);
    // Two 16-bit coordinates in one integer: 30 in the lower half and 30 in the upper one.
    const int32_t point = int32_t(uint32_t(30) | uint32_t(30) << 16);
    heard.Clear();
    // Entering comes before the drop: it settles what kind of drop the grid would take, and that
    // is checked before the data is handed over.
    grid->DragEnter(other, &data, 0, point);
    ASSERT_EQ(grid->GetDropKind(), kDropInsert);
    EXPECT_TRUE(grid->ReceiveDrop(other, &data, 0, point));
    EXPECT_EQ(Codes(library), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(heard.ValuesOf(17440), (std::vector<int32_t>{3}));
    EXPECT_EQ(Marked(library), (std::vector<int32_t>{3}));
    // The measured black in the RGB library, whose new records are white.
    const VDBTableRef table = library->GetColorTable();
    table->put_RecID(library->RecordIdAt(3));
    uint8_t rgb[4] = {};
    ASSERT_EQ(VDBReadField(table, VDBFindFieldByName(table, "Color", false), rgb, 4), 1);
    EXPECT_EQ(std::vector<int>(rgb, rgb + 3), (std::vector<int>{0, 0, 0}));
    // A protected library takes nothing.
    ASSERT_TRUE(VDBSetPassword(library->GetDatabase(), "clave"));
    grid->SetModel(library);
    grid->DragEnter(other, &data, 0, point);
    EXPECT_EQ(grid->GetDropKind(), kDropNone);
}

// The space button's requests reach the library through the grid: its fields change and
// the grid tells the view the library changed; an ink-set code converts nothing.
TEST_F(SwatchGrid, TheSpaceButtonsRequestsConvertTheLibrary)
{
    CVDBMarked* library = Library({"red", "green"});
    Grid* grid = Make(library);
    const VDBTableRef table = library->GetColorTable();
    // The field is looked up by name at each call, since a conversion changes the table: after the
    // last step the colours are in a field called "Gradient".
    const auto type = [&](const char* name) {
        return VDBGetFieldType(table, VDBFindFieldByName(table, name, false));
    };
    // The steps build on each other and cannot be reordered. The field goes from type 100 to 103
    // for Lab, to 131 at 32 bits, and ends as a gradient field of type 138. A request that changes
    // nothing must not tell the view that the library changed.
    struct Step
    {
        const char* what;
        int32_t message;
        int16_t value;
        const char* field;
        int32_t type;
        bool told;
    } steps[] = {
        {"an ink-set code", Grid::kConvertSpace, 0x4002, "Color", 100, false},
        {"to Lab", Grid::kConvertSpace, 3, "Color", 103, true},
        {"the depth it has", Grid::kChangeBitDepth, 8, "Color", 103, false},
        {"to 32 bits", Grid::kChangeBitDepth, 32, "Color", 131, true},
        {"to gradients", Grid::kColorsToGradients, 0, "Gradient", 138, true},
    };
    for (const Step& step : steps) {
        heard.Clear();
        // These requests point to a 16-bit value, unlike the toolbar's commands with their 32-bit
        // numbers, so the value is copied into a variable of the right size.
        int16_t value = step.value;
        grid->ListenToMessage(step.message, &value);
        EXPECT_EQ(type(step.field), step.type) << step.what;
        EXPECT_EQ(heard.Only({17435}).size(), step.told ? 1u : 0u) << step.what;
    }
    EXPECT_EQ(Names(library), (std::vector<std::string>{"red", "green"})) << "every record kept";
}

} // namespace

// --- Protection ----------------------------------------------------------------------

class SwatchGridProtection : public SwatchGrid
{
protected:
    // The grid's dialogs answered by the test: the lock dialog confirms lockWith (or
    // cancels when lockResult is 2), the unlock dialog checks typed as the dialog does.
    Grid* MakeAsking(CVDBMarked* library)
    {
        Grid* grid = Make(library);
        // The password is filled in even when the answer is cancel, so the grid has to go by the
        // answer and not by what the text holds.
        grid->SetLockQuestion([this](NString& password) {
            ++lockAsked;
            password = NString(lockWith, NString::kEncodingUTF8);
            return lockResult;
        });
        grid->SetUnlockQuestion([this](const std::vector<NString>& accepted) {
            ++unlockAsked;
            // The test uses the dialog's own comparison, without showing the dialog, so hashed and
            // plain passwords are accepted by the same rule as in use. 1 means accepted and 2
            // means cancelled.
            ColorLibraryUnlockDialog check;
            for (const NString& value : accepted)
                check.AddAcceptedPassword(value);
            return check.Accepts(typed) ? 1 : 2;
        });
        return grid;
    }
    // Reads the password as the database holds it, so a test can tell a hash from a plain value
    // and both from none.
    static std::string Stored(CVDBMarked* library)
    {
        NString stored;
        EXPECT_TRUE(VDBGetPassword(library->GetDatabase(), stored));
        return stored.GetUtf8();
    }
    std::string lockWith, typed;
    int32_t lockResult = 1;
    int lockAsked = 0, unlockAsked = 0;
};

TEST_F(SwatchGridProtection, ProtectingStoresASaltedHashAndMakesTheLibraryReadOnly)
{
    CVDBMarked* first = Library({"a", "b"});
    CVDBMarked* second = Library({"c"});
    Grid* one = MakeAsking(first);
    Grid* two = MakeAsking(second);
    lockWith = "Secreto-1";
    Run(one, Grid::kProtect);
    // Both libraries get the same password, so a difference between the stored values can come
    // only from the salt. Verifying must still accept the password against each of them.
    Run(two, Grid::kProtect);
    const std::string a = Stored(first), b = Stored(second);
    EXPECT_EQ(a.find(lockWith), std::string::npos) << "never kept in the clear";
    EXPECT_NE(a, b) << "each library has its own salt";
    EXPECT_TRUE(VerifyLibraryPassword(lockWith, a));
    EXPECT_TRUE(VerifyLibraryPassword(lockWith, b));
    EXPECT_FALSE(one->IsEditable());
    // One message for each library protected: views hear that the library changed and can ask for
    // its new state.
    EXPECT_EQ(heard.ValuesOf(17435).size(), 2u);
    // A protected library refuses new colours.
    Run(one, Grid::kNewColor);
    EXPECT_EQ(first->GetCount(), 2);
}

TEST_F(SwatchGridProtection, AnEmptyPasswordOrACancelledDialogLeavesTheLibraryOpen)
{
    struct Case
    {
        const char* password;
        int32_t result;
    };
    // An accepted dialog without a password, and a cancelled one with a good password: each reason
    // alone must be enough to leave the library as it was and to send nothing.
    for (const Case c : {Case{"", 1}, Case{"clave", 2}}) {
        SCOPED_TRACE(c.result);
        CVDBMarked* library = Library({"a"});
        Grid* grid = MakeAsking(library);
        lockWith = c.password;
        lockResult = c.result;
        Run(grid, Grid::kProtect);
        EXPECT_EQ(Stored(library), "");
        EXPECT_TRUE(grid->IsEditable());
        EXPECT_TRUE(heard.ValuesOf(17435).empty());
        grids.clear();
    }
}

TEST_F(SwatchGridProtection, UnprotectingChecksTheTypedPasswordExactly)
{
    struct Case
    {
        const char* stored; // null: protected by the grid with "Clave"
        const char* typed;
        bool opens;
        bool asked;
    };
    // Case counts for the hashed form and for an older plain value alike. In the last case nothing
    // is stored: the grid asks nothing, the library is open, and 17435 is still sent once.
    const Case cases[] = {
        {nullptr, "Clave", true, true},      {nullptr, "clave", false, true}, {nullptr, "", false, true},
        {"Antigua", "Antigua", true, true},                         // an older plain value, typed exactly
        {"Antigua", "antigua", false, true}, {"", "", true, false}, // nothing stored: no dialog
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored ? c.stored : "(hashed)") + " / " + c.typed);
        CVDBMarked* library = Library({"a"});
        Grid* grid = MakeAsking(library);
        if (c.stored)
            ASSERT_TRUE(VDBSetPassword(library->GetDatabase(), c.stored));
        else {
            lockWith = "Clave";
            Run(grid, Grid::kProtect);
        }
        // Protecting was part of the preparation, so its message and any question are cleared
        // before the step under test.
        unlockAsked = 0;
        heard.Clear();
        typed = c.typed;
        Run(grid, Grid::kUnprotect);
        EXPECT_EQ(unlockAsked, c.asked ? 1 : 0);
        EXPECT_EQ(Stored(library).empty(), c.opens);
        EXPECT_EQ(grid->IsEditable(), c.opens);
        EXPECT_EQ(heard.ValuesOf(17435).size(), c.opens ? 1u : 0u);
        grids.clear();
    }
}

TEST_F(SwatchGridProtection, ALibraryOpenedWithItsOldPlainPasswordIsProtectedAgainInTheHashedForm)
{
    CVDBMarked* library = Library({"a"});
    Grid* grid = MakeAsking(library);
    ASSERT_TRUE(VDBSetPassword(library->GetDatabase(), "Antigua"));
    typed = "Antigua";
    Run(grid, Grid::kUnprotect);
    // Unprotecting leaves nothing stored; it does not turn the plain value into a hash. The hash
    // is written by the next protect.
    ASSERT_EQ(Stored(library), "");
    lockWith = "Antigua";
    Run(grid, Grid::kProtect);
    EXPECT_NE(Stored(library), "Antigua");
    EXPECT_TRUE(VerifyLibraryPassword("Antigua", Stored(library)));
}

// --- The edit button -------------------------------------------------------------------

class EditButton : public SwatchGrid
{
protected:
    void SetUp() override
    {
        SwatchGrid::SetUp();
        // The reading state belongs to the class and is shared by all buttons, so it is reset
        // before and after each test. Otherwise a reading left over from one test would turn off
        // the start entry in the next.
        ColorLibraryNewBtnPane::ResetReading();
        ColorLibraryNewBtnPane::SetInstrumentHooks([this] { return ready; }, [this] { return switched; },
                                                   [this](ColorLibraryNewBtnPane*) {
                                                       ++calibrations;
                                                       return calibration;
                                                   });
    }
    void TearDown() override
    {
        // The buttons go while the state, the hooks and the listener are still there: a button
        // destroyed while it reads sends the stop command.
        buttons.clear();
        ColorLibraryNewBtnPane::ResetReading();
        ColorLibraryNewBtnPane::SetInstrumentHooks(nullptr, nullptr, nullptr);
        SwatchGrid::TearDown();
    }
    // The first button over the test dialog's menu button, the others over items of their own.
    ColorLibraryNewBtnPane* Button()
    {
        wxControl* item = buttons.empty() ? dialog->Item(kMenuButtonID)
                                          : AddUserItem(dialog->GetDialog(), 10, 200, 30, 220);
        buttons.push_back(std::make_unique<ColorLibraryNewBtnPane>(item, GetGlobalDataController(), 1, 2, 3,
                                                                   kCopyPassword));
        buttons.back()->AddListener(&heard);
        return buttons.back().get();
    }
    // Tells the button of a library as the grid's notification would; null stands for a view
    // without one.
    static void Show(ColorLibraryNewBtnPane* button, CVDBMarked* library)
    {
        button->ListenToMessage(ColorLibraryNewBtnPane::kLibraryChanged, library);
    }
    // Lists the numbers of the enabled entries, so an expected list also says that every entry
    // left out is off.
    static std::vector<int32_t> On(const ColorLibraryNewBtnPane* button)
    {
        std::vector<int32_t> out;
        const auto states = button->EntryStates();
        for (int32_t i = 0; i < int32_t(states.size()); ++i)
            if (states[size_t(i)])
                out.push_back(i);
        return out;
    }
    // The password that marks a temporary copy. A library locked with it is treated as locked by
    // the browser and not by the user, so unprotecting is not offered for it.
    static constexpr const char* kCopyPassword = "copiaTemporalDeLibr";
    std::vector<std::unique_ptr<ColorLibraryNewBtnPane>> buttons;
    bool ready = true, switched = true;
    int16_t calibration = 0;
    int calibrations = 0;
};

TEST_F(EditButton, TheMenuHasItsEntriesAndStartsWithAddToCopyAndPasteOff)
{
    ColorLibraryNewBtnPane* button = Button();
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    jovADMList* list = sADMItem.GetList(button->GetItem());
    ASSERT_EQ(lists.NumberOfEntries(list), ColorLibraryNewBtnPane::kEntryCount);
    for (int32_t i = 0; i < ColorLibraryNewBtnPane::kEntryCount; ++i) {
        SCOPED_TRACE(i);
        jovADMEntry* entry = lists.IndexEntry(list, i);
        // The eighteen entries form five groups: 0 to 6, 8 and 9, 11 and 12, 14 and 15, and 17
        // alone. The entry numbers are also the command numbers sent to the grid, so the
        // separators take up numbers too.
        const bool separator = i == 7 || i == 10 || i == 13 || i == 16;
        EXPECT_EQ(entries.IsSeparator(entry) != 0, separator);
        if (!separator) {
            EXPECT_EQ(entries.IsEnabled(entry) != 0, i != 3 && i != 4);
        }
    }
    const std::pair<int32_t, const char*> texts[] = {
        {0, "Ctrl+Alt+N - Nuevo"}, {3, "Ctrl+Alt+Shift+C - Añadir a Copia"},
        {6, "Alt+Del - Borrar"},   {8, "Importar..."},
        {12, "Desproteger..."},    {17, "Iniciar lectura de tiras..."},
    };
    for (const auto& [index, text] : texts)
        EXPECT_EQ(GetEntryTextUTF8(lists.IndexEntry(list, index)), text) << index;
}

TEST_F(EditButton, AClonedButtonHasItsOwnItemMenuAndState)
{
    CVDBMarked* library = Library({"a"});
    ColorLibraryNewBtnPane* button = Button();
    int32_t copied = 0;
    button->ListenToMessage(17442, &copied);
    // The original has heard of a copy before it is cloned, so a state carried over would show as
    // an enabled paste.
    std::unique_ptr<ItemPane> clone(button->Clone());
    auto* other = dynamic_cast<ColorLibraryNewBtnPane*>(clone.get());
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other->GetItem(), button->GetItem());
    EXPECT_EQ(jovADMListSuite().NumberOfEntries(sADMItem.GetList(other->GetItem())), 18);
    Show(other, library);
    EXPECT_FALSE(other->EntryStates()[Grid::kPaste]) << "a new button has seen no copy";
    int32_t ids[3] = {};
    other->GetPictureIDs(&ids[0], &ids[1], &ids[2]);
    EXPECT_EQ(std::vector<int32_t>(ids, ids + 3), (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(EditButton, TheCountIsOfTheSelectedSwatchesTheSearchLeavesVisible)
{
    CVDBMarked* library = Library({"a", "b", "c", "d"});
    ColorLibraryNewBtnPane* button = Button();
    Select(library, {1, 2, 3});
    fbl::ArraySet found;
    for (const int32_t row : {1, 2, 4})
        found.Append(library->RecordIdAt(row));
    // Rows 1, 2 and 3 are marked and records 1, 2 and 4 are shown. Only 1 and 2 are in both, hence
    // the count of 2. The marks have to be counted after the view is narrowed, or the button would
    // offer to act on a swatch nobody sees.
    library->SetSortedView(VDBArraySetRef(new fbl::ArraySet(static_cast<const fbl::Set&>(found))));
    Show(button, library);
    EXPECT_EQ(button->MarkedCount(), 2);
    EXPECT_EQ(On(button), (std::vector<int32_t>{0, 1, 2, 5, 6, 8, 9, 11, 14, 17}));
    // The grid's selection changes arrive as differences.
    int32_t change = -2;
    button->ListenToMessage(ColorLibraryNewBtnPane::kSelectionCountChanged, &change);
    EXPECT_EQ(On(button), (std::vector<int32_t>{0, 8, 9, 11, 14, 17}));
    // Without a library the button is off.
    Show(button, nullptr);
    EXPECT_FALSE(sADMItem.IsEnabled(button->GetItem()));
}

TEST_F(EditButton, ACopyInOneViewEnablesPasteInEveryView)
{
    CVDBMarked* library = Library({"a", "b"});
    Grid* grid = Make(library);
    ColorLibraryNewBtnPane* one = Button();
    ColorLibraryNewBtnPane* two = Button();
    // Both buttons listen to the one grid. Each keeps its own note that something was copied, set
    // when the grid's notification arrives.
    grid->AddListener(one);
    grid->AddListener(two);
    Show(one, library);
    Show(two, library);
    EXPECT_FALSE(one->EntryStates()[Grid::kPaste]);
    Select(library, {1});
    Run(grid, Grid::kCopy);
    EXPECT_TRUE(one->EntryStates()[Grid::kPaste]);
    EXPECT_TRUE(two->EntryStates()[Grid::kPaste]);
}

TEST_F(EditButton, ALockedLibraryOffersUnprotectOnlyWhenTheUserLockedIt)
{
    struct Case
    {
        const char* stored;
        bool hashed; // stored as the salted hash, else as it stands
        std::vector<int32_t> on;
    };
    // A locked library keeps entry 9, and 12 joins it only when the password is the user's own.
    // Each hash has its own salt, so the browser's password cannot be found by comparing stored
    // texts; it has to be verified against the hash.
    const Case cases[] = {
        {"Clave", true, {9, 12}},
        {kCopyPassword, true, {9}},         // the browser's temporary copy
        {"Antigua", false, {9, 12}},        // an older plain value
        {"", false, {0, 8, 9, 11, 14, 17}}, // not locked
    };
    ColorLibraryNewBtnPane* button = Button();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        CVDBMarked* library = Library({"a"});
        const std::string stored = c.hashed ? HashLibraryPassword(c.stored) : std::string(c.stored);
        ASSERT_TRUE(VDBSetPassword(library->GetDatabase(), stored.c_str()));
        Show(button, library);
        EXPECT_EQ(On(button), c.on);
    }
}

TEST_F(EditButton, ShortcutsSendTheirCommandsAndALockedLibraryOnlyCopies)
{
    struct Case
    {
        uint16_t key;
        uint16_t modifiers;
        int32_t unlocked, locked; // the command sent, -1 none (the key goes on)
    };
    constexpr uint16_t kCA = 0x40 | 0x80;
    // Letters work in either case, and Alt with key 127 or 8 sends 6. Ctrl alone or Alt alone is
    // not enough for a letter, and S has no command. On a locked library only copy and add to copy
    // are left.
    const Case cases[] = {
        {'N', kCA, 0, -1},   {'x', kCA, 1, -1},   {'C', kCA, 2, 2},   {'c', kCA | 0x20, 3, 3},
        {'V', kCA, 4, -1},   {'d', kCA, 5, -1},   {127, 0x80, 6, -1}, {8, 0x80, 6, -1},
        {'C', 0x40, -1, -1}, {'N', 0x80, -1, -1}, {'S', kCA, -1, -1},
    };
    CVDBMarked* open = Library({"a"});
    CVDBMarked* locked = Library({"b"});
    ASSERT_TRUE(VDBSetPassword(locked->GetDatabase(), HashLibraryPassword("Clave").c_str()));
    ColorLibraryNewBtnPane* button = Button();
    for (const Case& c : cases)
        for (const bool isLocked : {false, true}) {
            SCOPED_TRACE(std::to_string(c.key) + "/" + std::to_string(c.modifiers) +
                         (isLocked ? " locked" : ""));
            Show(button, isLocked ? locked : open);
            heard.Clear();
            const int32_t expected = isLocked ? c.locked : c.unlocked;
            // The answer and the command sent must agree: a key that sends nothing is answered
            // with false, so that another commander can take it.
            EXPECT_EQ(button->ObeyCommand(Key(c.key, c.modifiers), nullptr), expected >= 0);
            EXPECT_EQ(heard.ValuesOf(17411),
                      expected >= 0 ? std::vector<int32_t>{expected} : std::vector<int32_t>{});
        }
}

TEST_F(EditButton, OneViewReadsAtATimeAndTheOthersWait)
{
    CVDBMarked* library = Library({"a"});
    ColorLibraryNewBtnPane* one = Button();
    ColorLibraryNewBtnPane* two = Button();
    Show(one, library);
    Show(two, library);
    one->MenuChosen(Grid::kStartReading);
    EXPECT_TRUE(ColorLibraryNewBtnPane::IsReading());
    EXPECT_EQ(ColorLibraryNewBtnPane::GetReadingPane(), one);
    EXPECT_EQ(heard.ValuesOf(17411), std::vector<int32_t>{14});
    // The view that reads can stop (15) but neither start again (14) nor read strips (17). The
    // other view has none of the three until the reading ends.
    EXPECT_EQ(On(one), (std::vector<int32_t>{0, 8, 9, 11, 15}));
    EXPECT_EQ(On(two), (std::vector<int32_t>{0, 8, 9, 11}));
    one->MenuChosen(Grid::kStopReading);
    EXPECT_FALSE(ColorLibraryNewBtnPane::IsReading());
    EXPECT_EQ(ColorLibraryNewBtnPane::GetReadingPane(), nullptr);
    EXPECT_EQ(heard.ValuesOf(17411), (std::vector<int32_t>{14, 15}));
    EXPECT_EQ(On(two), (std::vector<int32_t>{0, 8, 9, 11, 14, 17}));
    // A reading button that goes stops the reading of its view.
    two->MenuChosen(Grid::kStartReading);
    heard.Clear();
    // The button added last is the one that reads, so removing it destroys a reading button.
    buttons.pop_back();
    EXPECT_FALSE(ColorLibraryNewBtnPane::IsReading());
    EXPECT_EQ(heard.ValuesOf(17411), std::vector<int32_t>{15});
}

// The dialogs below the browser see the reading through the claim of the plug-in's core.
TEST_F(EditButton, ADialogTakesTheReadingOverAndGivesItBackToTheSameView)
{
    CVDBMarked* library = Library({"a"});
    ColorLibraryNewBtnPane* one = Button();
    ColorLibraryNewBtnPane* two = Button();
    Show(one, library);
    Show(two, library);
    EXPECT_FALSE(IsSpectrometerClaimed());
    one->MenuChosen(Grid::kStartReading);
    ASSERT_TRUE(IsSpectrometerClaimed());
    void* claimant = GetSpectrometerClaimant();
    EXPECT_EQ(claimant, one);
    heard.Clear();
    // Giving up the claim stops the view's reading with command 15. The claimant was noted before,
    // because only that pointer lets the claim go back to the same button, which then sends 14
    // again.
    ReleaseSpectrometerClaim();
    EXPECT_FALSE(ColorLibraryNewBtnPane::IsReading());
    EXPECT_EQ(heard.ValuesOf(17411), std::vector<int32_t>{15});
    EXPECT_EQ(On(two), (std::vector<int32_t>{0, 8, 9, 11, 14, 17})) << "free for any view meanwhile";
    ClaimSpectrometer(claimant);
    EXPECT_EQ(ColorLibraryNewBtnPane::GetReadingPane(), one);
    EXPECT_EQ(heard.ValuesOf(17411), (std::vector<int32_t>{15, 14}));
}

TEST_F(EditButton, ReadingNeedsAReadyInstrumentAndACalibrationWhenItCannotSwitch)
{
    struct Case
    {
        bool ready, switched;
        int16_t calibration;
        bool reads;
        int calibrations;
    };
    // An instrument that is not ready is not calibrated at all. One that is ready and switches by
    // itself needs no calibration. One that cannot switch is calibrated once, and only a result of
    // 0 lets the reading start.
    const Case cases[] = {
        {false, true, 0, false, 0},     {true, true, 0, true, 0},      {true, false, 0, true, 1},
        {true, false, -9999, false, 1}, {true, false, -148, false, 1},
    };
    CVDBMarked* library = Library({"a"});
    ColorLibraryNewBtnPane* button = Button();
    Show(button, library);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.ready) + std::to_string(c.switched) + " " +
                     std::to_string(c.calibration));
        ready = c.ready;
        switched = c.switched;
        calibration = c.calibration;
        calibrations = 0;
        heard.Clear();
        button->MenuChosen(Grid::kStartReading);
        EXPECT_EQ(ColorLibraryNewBtnPane::IsReading(), c.reads);
        EXPECT_EQ(calibrations, c.calibrations);
        EXPECT_EQ(heard.ValuesOf(17411), c.reads ? std::vector<int32_t>{14} : std::vector<int32_t>{});
        // Strips are asked of the grid only with a ready instrument.
        heard.Clear();
        button->MenuChosen(Grid::kReadStripe);
        EXPECT_EQ(heard.ValuesOf(17411), c.ready ? std::vector<int32_t>{17} : std::vector<int32_t>{});
        // Ends a reading this case may have started, so the next case starts from none.
        button->MenuChosen(Grid::kStopReading);
    }
}

TEST_F(SwatchGridProtection, TheLockIconFollowsTheLibrarysProtection)
{
    CVDBMarked* library = Library({"a"});
    Grid* grid = MakeAsking(library);
    ColorLibraryLockIconPane icon(AddUserItem(dialog->GetDialog(), 10, 300, 40, 330), 16210, false);
    // The item was made 30 x 30 pixels, so a size of 12 x 12 shows that the pane brings the item
    // to its own size.
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(icon.GetItem(), &bounds);
    EXPECT_EQ(bounds.right - bounds.left, 12);
    EXPECT_EQ(bounds.bottom - bounds.top, 12);
    grid->AddListener(&icon);
    EXPECT_FALSE(icon.ShowsLock());
    lockWith = "Clave";
    // The icon is told nothing directly here: the grid's own broadcast after protecting has to
    // reach it.
    Run(grid, Grid::kProtect);
    EXPECT_TRUE(icon.ShowsLock());
    typed = "Clave";
    Run(grid, Grid::kUnprotect);
    EXPECT_FALSE(icon.ShowsLock());
    // A view without a library never shows it, even after a locked one.
    ASSERT_TRUE(VDBSetPassword(library->GetDatabase(), "Antigua"));
    icon.ListenToMessage(17435, library);
    EXPECT_TRUE(icon.ShowsLock());
    icon.ListenToMessage(17435, nullptr);
    EXPECT_FALSE(icon.ShowsLock());
    wxTheApp->Yield(true); // drawn without the lock
}

// --- Reading colours from the instrument -------------------------------------------------

class SwatchGridReading : public SwatchGrid
{
protected:
    // Answers what a reading would ask of the user: the calibration, the number and width of the
    // patches in a stripe, and the scan itself. The counters show how far a command got before it
    // stopped.
    Grid* MakeReading(CVDBMarked* library)
    {
        Grid* grid = Make(library);
        grid->SetCalibration([this] {
            ++calibrations;
            return calibration;
        });
        grid->SetStripeQuestion([this](int32_t& count, float& width) {
            ++stripeQuestions;
            count = stripeCount;
            width = 15;
            return stripeAnswer;
        });
        grid->SetStripeScan([this](int32_t count, float, std::vector<float>& lab) -> int16_t {
            ++scans;
            // An empty script answers as a cancel, so the grid's loop over the stripes ends once
            // the prepared answers are used up.
            if (script.empty())
                return -9999; // the user's cancel
            // The answers are used from the front, one for each scan. Only a 0 brings colours:
            // four floats for each of the count patches, added to the end of the list.
            const int16_t result = script.front();
            script.erase(script.begin());
            if (result == 0)
                for (int32_t k = 0; k < count; ++k)
                    lab.insert(lab.end(), {float(k), 1, 2, 0});
            return result;
        });
        return grid;
    }
    spectrotest::ScriptedSpectrometer instrument;
    int16_t calibration = 0;
    int calibrations = 0;
    int32_t stripeCount = 16, stripeAnswer = 1;
    int stripeQuestions = 0, scans = 0;
    std::vector<int16_t> script; // the scans' answers; the user cancels after them
};

TEST_F(SwatchGridReading, SpotReadingAppendsEachReadingTheInstrumentReports)
{
    CVDBMarked* library = Library({"a", "b"});
    Grid* grid = MakeReading(library);
    Run(grid, Grid::kStartReading);
    // A second start during a reading must change nothing, so that the single stop at the end is
    // enough.
    Run(grid, Grid::kStartReading);
    EXPECT_TRUE(grid->IsSpotReading());
    EXPECT_EQ(calibrations, 0) << "the instrument took the mode itself";
    // The tick is called by hand in place of the timer. It measures only when a press of the
    // instrument's button is waiting.
    grid->ReadingTick();
    EXPECT_EQ(library->GetCount(), 2) << "no button press, no reading";
    instrument.buttonPresses = 1;
    // A press and a prepared reading with result 0: the next tick appends one record, which takes
    // the next code, 3.
    instrument.spots.push_back({0, {50, 10, -5, 0}, 3});
    grid->ReadingTick();
    EXPECT_EQ(Codes(library), (std::vector<uint32_t>{1, 2, 3}));
    EXPECT_EQ(instrument.spotTypes, std::vector<int16_t>{3}) << "read as Lab";
    // A failed measurement appends nothing and the reading goes on.
    instrument.buttonPresses = 1;
    // The press is there but the measurement gives -5, so the failure comes from the reading
    // itself and not from a missing press.
    instrument.spots.push_back({-5, {}, 3});
    grid->ReadingTick();
    EXPECT_EQ(library->GetCount(), 3);
    EXPECT_TRUE(grid->IsSpotReading());
    // One stop ends it: starting twice made one timer.
    Run(grid, Grid::kStopReading);
    EXPECT_FALSE(grid->IsSpotReading());
}

TEST_F(SwatchGridReading, AnInstrumentThatCannotSwitchIsCalibratedFirst)
{
    // With no mode accepted the instrument cannot switch by itself, the one condition under which
    // the grid asks for a calibration.
    instrument.acceptedModes.clear();
    for (const int16_t answer : {int16_t(0), int16_t(-9999)}) {
        SCOPED_TRACE(answer);
        Grid* grid = MakeReading(Library({"a"}));
        calibration = answer;
        calibrations = 0;
        Run(grid, Grid::kStartReading);
        EXPECT_EQ(calibrations, 1);
        EXPECT_EQ(grid->IsSpotReading(), answer == 0);
        Run(grid, Grid::kStopReading);
        grids.clear();
    }
}

TEST_F(SwatchGridReading, StripesAreAppendedUntilTheUserCancelsOrTheInstrumentKeepsFailing)
{
    struct Case
    {
        const char* what;
        int32_t count;
        std::vector<int16_t> script;
        int scans;
        int32_t appended;
        int32_t alerted; // the code in the alert, 0 none
    };
    // The scan that ends the loop is counted too, so one good stripe makes 2. A single failure is
    // tried again and three in a row give up. A success sets the count back: -1, -1, 0, -7, -7, -7
    // takes all 6 scans and reports the last code. -148 ends the loop at once, and a cancel raises
    // no alert.
    const Case cases[] = {
        {"one stripe", 16, {0}, 2, 16, 0},
        {"a single failure scans again", 4, {-1, 0}, 3, 4, 0},
        {"a stripe count of 0", 0, {0}, 2, 0, 0},
        {"no scan dialog", 4, {-148}, 1, 0, -148},
        {"three failures in a row", 4, {-1, -1, -1}, 3, 0, -1},
        {"a success counts again from 0", 4, {-1, -1, 0, -7, -7, -7}, 6, 4, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBMarked* library = Library({"a"});
        Grid* grid = MakeReading(library);
        stripeCount = c.count;
        script = c.script;
        scans = 0;
        alerts.clear();
        // Noted before the command, so it can be compared with the mode after each way out:
        // cancelled, failed or without a scan dialog.
        const int16_t mode = GetSpectrometerMeasuringMode();
        Run(grid, Grid::kReadStripe);
        EXPECT_EQ(scans, c.scans);
        EXPECT_EQ(library->GetCount(), 1 + c.appended);
        std::vector<uint32_t> codes(size_t(1 + c.appended));
        for (size_t k = 0; k < codes.size(); ++k)
            codes[k] = uint32_t(k + 1);
        EXPECT_EQ(Codes(library), codes) << "consecutive codes";
        EXPECT_EQ(alerts.size(), c.alerted ? 1u : 0u);
        if (c.alerted && !alerts.empty()) {
            EXPECT_EQ(alerts.front().second, c.alerted);
        }
        EXPECT_EQ(GetSpectrometerMeasuringMode(), mode) << "the measuring mode comes back";
        grids.clear();
    }
}

TEST_F(SwatchGridReading, ACancelledStripeDialogOrCalibrationScansNothing)
{
    CVDBMarked* library = Library({"a"});
    Grid* grid = MakeReading(library);
    stripeAnswer = 2;
    Run(grid, Grid::kReadStripe);
    EXPECT_EQ(stripeQuestions, 1);
    EXPECT_EQ(scans, 0);
    // From here the calibration is needed and refused. It comes before the stripe dialog, so the
    // number of questions stays at the 1 from the first run.
    instrument.acceptedModes.clear();
    calibration = -9999;
    stripeAnswer = 1;
    Run(grid, Grid::kReadStripe);
    EXPECT_EQ(calibrations, 1);
    EXPECT_EQ(stripeQuestions, 1) << "no dialog after a failed calibration";
    EXPECT_EQ(scans, 0);
}

// --- Import and export ---------------------------------------------------------------------

class SwatchGridFiles : public SwatchGrid
{
protected:
    Grid* MakeWithFiles(CVDBMarked* library)
    {
        Grid* grid = Make(library);
        // The path goes both ways: it arrives with the suggested name and leaves with the chosen
        // one. An empty choice means cancel. A file to open comes back with a UTF-8 byte order
        // mark in front, which the import has to remove before it opens the file; a file to save
        // comes without one.
        grid->SetFileChooser([this](bool save, std::string& path) {
            offered.push_back(path);
            if (chosen.empty())
                return false;
            path = save ? chosen : "\xEF\xBB\xBF" + chosen;
            return true;
        });
        return grid;
    }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = m_dir + "/" + name;
        // The stream is a temporary that ends with the statement, so the file is written out and
        // closed before its path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Builds a swatch file in memory: the version 1, the declared count and five 16-bit numbers
    // for each swatch, high byte first. The count is given apart from the swatches, so a test can
    // declare more than it delivers.
    static std::string Aco(uint16_t declared, const std::vector<std::array<uint16_t, 5>>& swatches)
    {
        std::string out;
        const auto put = [&out](uint16_t v) {
            out.push_back(char(v >> 8));
            out.push_back(char(v & 0xFF));
        };
        put(1);
        put(declared);
        for (const auto& s : swatches)
            for (const uint16_t v : s)
                put(v);
        return out;
    }
    std::string chosen;
    std::vector<std::string> offered;
};

TEST_F(SwatchGridFiles, ImportTakesTheKindFromTheExtensionInAnyCase)
{
    const std::string book = "R;G;B;NAME\r\n1;2;3;Azul\r\n4;5;6;Rojo\r\n";
    struct Case
    {
        const char* name;
        std::string bytes;
        int32_t added;
        int32_t error; // 0 none
    };
    // The name alone decides. The same text is taken as .CSV and as .txt, and refused with -39 as
    // .png or without an extension, so the content is not used to guess the kind.
    const Case cases[] = {
        {"Libro.CSV", book, 2, 0},
        {"libro.txt", book, 2, 0},
        {"muestras.aco", Aco(1, {{0, 65535, 0, 0, 0}}), 1, 0},
        {"libro.png", book, 0, -39},
        {"sin-extension", book, 0, -39},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CVDBMarked* library = Library({"a"});
        Grid* grid = MakeWithFiles(library);
        chosen = Write(c.name, c.bytes);
        alerts.clear();
        Run(grid, Grid::kImport);
        EXPECT_EQ(library->GetCount(), 1 + c.added) << "every record is shown";
        if (c.error) {
            EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16006, c.error}}));
            EXPECT_TRUE(heard.Only({17440, 17435, 17449}).empty());
        } else {
            EXPECT_TRUE(alerts.empty());
            // A good import sends these three in this order and a refused one sends none of them.
            // Make cleared the list after binding, so the 17435 here comes from the import.
            EXPECT_EQ(heard.Only({17440, 17435, 17449}), (std::vector<int32_t>{17440, 17435, 17449}));
        }
        grids.clear();
    }
}

TEST_F(SwatchGridFiles, ABrokenOrMissingFileLeavesTheLibraryAsItWas)
{
    struct Case
    {
        const char* what;
        std::string name;
        std::string bytes; // empty: no file
    };
    // The first file declares three swatches, holds one whole and then three bytes more. The
    // lengths are given with the byte strings because they contain zeros, at which a plain literal
    // would end.
    const Case cases[] = {
        {"a swatch file cut after its first swatch", "cortado.aco",
         Aco(3, {{0, 65535, 0, 0, 0}}) + std::string("\x00\x00\xFF", 3)},
        {"a swatch file of another version", "raro.aco", std::string("\x00\x07\x00\x01", 4)},
        {"an empty swatch file", "vacio.aco", std::string()},
        {"a missing book", "no-esta.csv", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBMarked* library = Library({"a", "b"});
        Grid* grid = MakeWithFiles(library);
        // Empty bytes mean that no file is written, except for "vacio.aco", which is made as a
        // file of no length. An empty file and a missing one are so two different cases.
        chosen = c.bytes.empty() && c.name != "vacio.aco" ? m_dir + "/" + c.name : Write(c.name, c.bytes);
        alerts.clear();
        Run(grid, Grid::kImport);
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts.front().first, 16006);
        EXPECT_NE(alerts.front().second, 0);
        EXPECT_EQ(Names(library), (std::vector<std::string>{"a", "b"}));
        grids.clear();
    }
    // A cancelled file dialog does nothing.
    CVDBMarked* library = Library({"a"});
    Grid* grid = MakeWithFiles(library);
    chosen.clear();
    alerts.clear();
    Run(grid, Grid::kImport);
    EXPECT_TRUE(alerts.empty());
    EXPECT_EQ(library->GetCount(), 1);
}

// Books cut short, as files of tests/data: a swatch file declares its count, so a cut one is
// refused whole; a text book has no length, so a cut one gives its whole rows and the
// fragment of the last row is skipped.
TEST_F(SwatchGridFiles, BooksCutShortAddNothingHalfMade)
{
    struct Case
    {
        const char* file;
        std::vector<std::string> names;
        bool alert;
    };
    const Case cases[] = {
        {"cut-after-first-swatch.aco", {"a"}, true},
        {"cut-mid-row.csv", {"a", "Azul"}, false},
        {"cut-mid-row.txt", {"a", "Verde"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        CVDBMarked* library = Library({"a"});
        Grid* grid = MakeWithFiles(library);
        chosen = std::string(BROWSER_TEST_DATA) + "/" + c.file;
        alerts.clear();
        Run(grid, Grid::kImport);
        EXPECT_EQ(Names(library), c.names);
        // The table is counted as well as the shown rows: a half-made record could be in the table
        // without being in view.
        EXPECT_EQ(library->GetColorTable()->get_RecordCount(), c.names.size());
        ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
        if (c.alert) {
            EXPECT_EQ(alerts.front().first, 16006);
            EXPECT_NE(alerts.front().second, 0);
        }
        grids.clear();
    }
}

TEST_F(SwatchGridFiles, AnExceptionInsideTheImportIsErrorMinus38AndTakesItsRecordsOut)
{
    CVDBMarked* library = Library({"a", "b"});
    Grid* grid = MakeWithFiles(library);
    chosen = Write("libro.csv", "R;G;B;NAME\r\n1;2;3;Azul\r\n");
    struct Case
    {
        const char* what;
        bool addFirst; // a record is written before the failure
        bool standard; // a standard exception, else anything
    };
    // The three cases use one library and one grid, so a record left behind by one would also
    // spoil the count of the next.
    for (const Case& c : {Case{"at once", false, true}, Case{"after writing a record", true, true},
                          Case{"not a standard exception", true, false}}) {
        SCOPED_TRACE(c.what);
        std::vector<int32_t> kinds;
        // Takes the place of the reader. It receives the kind worked out from the name, 0 for this
        // .csv, and the table it may write to.
        grid->SetImporter([&](int32_t kind, const VDBTableRef& table, const std::string&,
                              const InkSchemeTable*) -> int16_t {
            kinds.push_back(kind);
            // The record is added and flushed before the failure, so there is something in the
            // table that the grid has to take out again.
            if (c.addFirst) {
                VDBSetRecordDefaults(table);
                table->AddRecord();
                table->Flush();
            }
            if (c.standard)
                throw std::runtime_error("roto");
            // An int has no standard exception as its base, so a handler for std::exception alone
            // would let it through.
            throw 7;
        });
        alerts.clear();
        heard.Clear();
        Run(grid, Grid::kImport);
        EXPECT_EQ(kinds, (std::vector<int32_t>{0}));
        EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16006, -38}}));
        EXPECT_TRUE(heard.Only({17440, 17435, 17449}).empty());
        EXPECT_EQ(library->GetColorTable()->get_RecordCount(), 2u) << "nothing half-imported";
        EXPECT_EQ(Names(library), (std::vector<std::string>{"a", "b"}));
    }
}

TEST_F(SwatchGridFiles, InkLevelRowsOfABookGetTheirPreviewFromTheLibrarysInkSet)
{
    NInkSchemeFolder folder;
    for (const char* name : {"Generic RGB Inkset", "Tintas"}) {
        auto* scheme = new NInkScheme();
        scheme->SetCString("Name", name);
        for (const auto& [id, shortName, rgb] :
             {std::tuple{"1", "C", "0,255,255"}, {"2", "M", "255,0,255"}}) {
            auto* ink = new NInkColor();
            ink->SetCString("ID", id);
            ink->SetCString("ShortName", shortName);
            ink->SetCString("RGB", rgb);
            scheme->AddInk(ink);
        }
        folder.Add(scheme);
    }
    // The folder is a local object made global for this test, and it is taken out again before the
    // function ends.
    NInkSchemeFolder::SetGlobal(&folder);
    struct Case
    {
        const char* what;
        uint8_t enable;
        const char* name;
        bool mixed;
    };
    // The switch comes before the name: turned off, even an installed ink set is not used. An ink
    // set that is not installed gives no preview either. In both cases the row is still imported,
    // without an alert.
    const Case cases[] = {
        {"an ink set without a name is the generic one", 1, "", true},
        {"the named ink set", 1, "Tintas", true},
        {"no ink set", 0, "Tintas", false},
        {"an ink set that is not installed", 1, "Otra", false},
    };
    const std::string book = Write("tintas.txt", "NAME;INKLEVELS\r\nAzul;C=100%|M=100%\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBMarked* library = Library({"a"});
        infos.back()->SetRipSettingsEnable(c.enable);
        infos.back()->SetRipSettingsName(c.name);
        Grid* grid = MakeWithFiles(library);
        chosen = book;
        alerts.clear();
        Run(grid, Grid::kImport);
        EXPECT_TRUE(alerts.empty());
        ASSERT_EQ(Names(library), (std::vector<std::string>{"a", "Azul"}));
        const VDBTableRef table = library->GetColorTable();
        table->put_RecID(library->RecordIdAt(2));
        uint8_t rgb[4] = {};
        VDBReadField(table, VDBFindFieldByName(table, "Color", false), rgb, 4);
        // Cyan is 0,255,255 and magenta 255,0,255. At 100 percent each, blue is the only channel
        // both let through, so the mix is 0,0,255.
        const bool blue = rgb[0] == 0 && rgb[1] == 0 && rgb[2] == 255;
        EXPECT_EQ(blue, c.mixed) << int(rgb[0]) << "," << int(rgb[1]) << "," << int(rgb[2]);
        grids.clear();
    }
    NInkSchemeFolder::SetGlobal(nullptr);
}

TEST_F(SwatchGridFiles, ExportWritesACsvBookWhateverExtensionWasTyped)
{
    CVDBMarked* library = Library({"Azul", "Rojo"});
    Grid* grid = MakeWithFiles(library);
    // No file exists at this path. It only supplies the name that the export suggests.
    const NString libraryPath(m_dir + "/Colores.vdb", NString::kEncodingUTF8);
    grid->SetLibraryPath(&libraryPath);
    chosen = m_dir + "/salida.txt";
    Run(grid, Grid::kExport);
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered.front(), m_dir + "/Colores") << "the library's name without its extension";
    // The typed .txt is replaced by .csv, so nothing may be left under the typed name.
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/salida.txt"));
    std::ifstream in(m_dir + "/salida.csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Azul"), std::string::npos);
    EXPECT_NE(text.find("Rojo"), std::string::npos);
    EXPECT_TRUE(alerts.empty());
    // The book reads back into another library.
    CVDBMarked* other = Library({});
    // A second, empty library reads the book, so the names found there can come only from the
    // file.
    Grid* reader = MakeWithFiles(other);
    chosen = m_dir + "/salida.csv";
    Run(reader, Grid::kImport);
    EXPECT_EQ(Names(other), (std::vector<std::string>{"Azul", "Rojo"}));
    // A folder that is not there: alert 16007 and no file.
    chosen = m_dir + "/no/hay/carpeta.csv";
    Run(grid, Grid::kExport);
    EXPECT_EQ(alerts.size(), 1u);
    if (!alerts.empty()) {
        EXPECT_EQ(alerts.front().first, 16007);
    }
}

// The colour editor of a swatch may use the instrument: the view's reading stops while it
// is open and starts again after it.
TEST_F(SwatchGridReading, TheColourEditorHoldsTheSpotReadingWhileItIsOpen)
{
    CVDBMarked* library = Library({"a", "b"});
    Grid* grid = MakeReading(library);
    ColorLibraryNewBtnPane::ResetReading();
    ColorLibraryNewBtnPane::SetInstrumentHooks([] { return true; }, [] { return true; }, nullptr);
    ColorLibraryNewBtnPane button(AddUserItem(dialog->GetDialog(), 10, 200, 30, 220),
                                  GetGlobalDataController(), 1, 2, 3, "copia");
    // The button sends and the grid listens, so one menu choice sets both sides: the button holds
    // the claim and the grid does the measuring.
    button.AddListener(grid);
    button.ListenToMessage(17435, library);
    button.MenuChosen(Grid::kStartReading);
    ASSERT_TRUE(grid->IsSpotReading());
    // What the editor sees while it is open.
    struct Editor : CListener
    {
        Editor() : CListener(GetGlobalDataController()) {}
        void ListenToMessage(int32_t message, void*) override
        {
            // Asked at the moment the edit request is heard, which is inside the grid's broadcast,
            // between the stop and the new start.
            if (message == 17434)
                readingWhileOpen.push_back(grid->IsSpotReading());
        }
        Grid* grid = nullptr;
        std::vector<bool> readingWhileOpen;
    } editor;
    editor.grid = grid;
    grid->AddListener(&editor);
    ViewCellRecord record;
    record.cell = 1;
    // The broadcast returns after its listeners, so by the next line the editor is done with and
    // the reading runs again, with the same button as its owner.
    grid->BroadcastItemEdit(record);
    EXPECT_EQ(editor.readingWhileOpen, std::vector<bool>{false});
    EXPECT_TRUE(grid->IsSpotReading());
    EXPECT_EQ(ColorLibraryNewBtnPane::GetReadingPane(), &button);
    button.MenuChosen(Grid::kStopReading);
    EXPECT_FALSE(grid->IsSpotReading());
    grid->RemoveListener(&editor);
    ColorLibraryNewBtnPane::SetInstrumentHooks(nullptr, nullptr, nullptr);
}

// --- Search and sort ------------------------------------------------------------------

class SwatchGridSearch : public SwatchGrid
{
protected:
    void TearDown() override
    {
        // The replaced dialog is shared by all grids and its lambda refers to locals of the test,
        // so it must not stay set after the test.
        ReplaceSortColorsDialog(nullptr);
        SwatchGrid::TearDown();
    }
    // A library whose "Color" field is 8-bit Lab, one record per lightness, coded in order.
    CVDBMarked* LabLibrary(const std::vector<std::pair<std::string, uint8_t>>& swatches)
    {
        CVDBMarked* library = Library({});
        const VDBTableRef table = library->GetColorTable();
        VDBCreateField(table, "Lab", 103, 0, 0);
        uint32_t code = 0;
        for (const auto& [name, lightness] : swatches) {
            ++code;
            const uint8_t status = 1;
            // Lightness 0 to 100 is stored as 0 to 255, so 25 is about 10, 128 about 50 and 230
            // about 90. 128 in the other two channels is neutral.
            const uint8_t lab[4] = {lightness, 128, 128, 0};
            VDBSetRecordDefaults(table);
            VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
            VDBWriteField(table, VDBGetStatusFieldIndex(table), kVDBModeNewRecord, &status, 1);
            VDBWriteField(table, VDBFindFieldByName(table, "Lab", false), kVDBModeNewRecord, lab, 4);
            VDBWriteField(table, VDBFindFieldByName(table, "Name", false), kVDBModeNewRecord, name.c_str(),
                          0);
            table->AddRecord();
        }
        table->Flush();
        // The record set was built while the table was still empty. Setting a view without a set
        // makes it show every record, the new ones included.
        library->SetSortedView(VDBArraySetRef());
        return library;
    }
    // Messages carry a pointer that is not const, so the const is cast away here and in the two
    // helpers below; the tests pass literals and constants, which must not be written to.
    static void Type(Grid* grid, const char* text)
    {
        grid->ListenToMessage(Grid::kSearchForText, const_cast<char*>(text));
    }
    static void FindColor(Grid* grid, const float* lab)
    {
        grid->ListenToMessage(Grid::kSearchForColor, const_cast<float*>(lab));
    }
    static void ChooseField(Grid* grid, const char* name)
    {
        grid->ListenToMessage(Grid::kSetSearchField, const_cast<char*>(name));
    }
    // Gives an empty text when the grid has no field to search.
    static std::string FieldOf(Grid* grid)
    {
        NString name;
        return grid->GetSearchFieldName(name) ? name.GetUtf8() : std::string();
    }
    int Count(int32_t message) const { return int(heard.ValuesOf(message).size()); }
};

TEST_F(SwatchGridSearch, TheTextSearchRunsOnceForTheLastTextAfterTheDelay)
{
    struct Case
    {
        const char* what;
        std::vector<const char*> typed;
        std::vector<std::string> shown;
        int noMatches;
    };
    // The search runs in SearchTick, called here in place of the timer. However many texts were
    // typed, one tick makes one search for the last of them: one 17436, and one 17437 more if
    // nothing was found. "z" and "zz" so report a miss once and not twice.
    const Case cases[] = {
        {"three characters within the delay", {"v", "ve", "ver"}, {"Verde"}, 0},
        {"any case, anywhere in the name", {"O"}, {"Rojo", "Negro"}, 0},
        {"nothing matches", {"z", "zz"}, {}, 1},
        {"cleared again", {"ro", ""}, {"Verde", "Azul", "Rojo", "Negro"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBMarked* library = Library({"Rojo", "Verde", "Azul", "Negro"}, {3, 1, 2, 4});
        Grid* grid = Make(library);
        // Cleared: the grid had a text before.
        if (std::string(c.typed.back()).empty()) {
            Type(grid, c.typed.front());
            grid->SearchTick();
        }
        heard.Clear();
        for (const char* text : c.typed)
            Type(grid, text);
        EXPECT_TRUE(grid->IsSearchScheduled());
        EXPECT_TRUE(heard.ValuesOf(17436).empty()) << "nothing before the timer";
        grid->SearchTick();
        EXPECT_EQ(Count(17436), 1);
        EXPECT_EQ(Count(17437), c.noMatches);
        EXPECT_FALSE(grid->IsSearchScheduled());
        EXPECT_EQ(Names(library), c.shown);
        // The grid keeps the last text typed, also when it is empty, and compares the next one
        // with it to decide whether to search.
        EXPECT_EQ(grid->GetSearchText(), c.typed.back());
        EXPECT_EQ(grid->HasNoMatches(), c.shown.empty());
        // The same text again does not search.
        Type(grid, c.typed.back());
        EXPECT_FALSE(grid->IsSearchScheduled());
    }
}

// The text is data: the characters a query language gives a meaning find themselves
// ("%" alone is the library search's own wildcard, any run of characters).
TEST_F(SwatchGridSearch, TheSearchTextIsTakenLiterally)
{
    // In a LIKE pattern an underscore matches any one character, so a text taken over as it is
    // would let "a_b" find "axb" too. The apostrophe and the double quote must not end the query's
    // own text early.
    const struct
    {
        const char* text;
        std::vector<std::string> shown;
    } cases[] = {
        {"_", {"a_b"}}, {"'", {"o'clock"}}, {"a_b", {"a_b"}}, {"\"", {}}, {"5%%", {"50%", "500"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CVDBMarked* library = Library({"50%", "500", "a_b", "axb", "o'clock"});
        Grid* grid = Make(library);
        Type(grid, c.text);
        grid->SearchTick();
        EXPECT_EQ(Names(library), c.shown);
    }
}

TEST_F(SwatchGridSearch, AKeystrokeDuringASearchMakesExactlyOneMoreSearch)
{
    CVDBMarked* library = Library({"Rojo", "Verde", "Azul"});
    Grid* grid = Make(library);
    // A listener that types while the first search tells its result.
    struct Typist : CListener
    {
        Typist() : CListener(GetGlobalDataController()) {}
        void ListenToMessage(int32_t message, void*) override
        {
            // Only the first result is answered with typing. Without the count each search would
            // bring on another one.
            if (message == 17436 && ++heard == 1) {
                grid->ListenToMessage(Grid::kSearchForText, const_cast<char*>("az"));
                // A tick while the search runs is skipped.
                grid->SearchTick();
            }
        }
        Grid* grid = nullptr;
        int heard = 0;
    } typist;
    typist.grid = grid;
    grid->AddListener(&typist);
    Type(grid, "r");
    grid->SearchTick();
    EXPECT_EQ(typist.heard, 1) << "the skipped tick searched nothing";
    EXPECT_TRUE(grid->IsSearchScheduled()) << "one more search follows";
    grid->SearchTick();
    EXPECT_EQ(typist.heard, 2);
    EXPECT_FALSE(grid->IsSearchScheduled());
    EXPECT_EQ(Names(library), std::vector<std::string>{"Azul"});
    grid->RemoveListener(&typist);
}

TEST_F(SwatchGridSearch, OnlyTheTargetGridAsksForTheNextLibrary)
{
    CVDBMarked* library = Library({"Rojo"});
    Grid* grid = Make(library);
    Grid* other = Make(Library({"Azul"}));
    GroupPane group(dialog.get());
    group.AddPane(grid);
    group.AddPane(other);
    // The other grid is the target first, so a search without a result here is noted by the grid
    // itself but does not ask for another library.
    group.SetTarget(other);
    heard.Clear();
    Type(grid, "verde");
    grid->SearchTick();
    EXPECT_EQ(Count(17437), 0);
    EXPECT_TRUE(grid->HasNoMatches());
    group.SetTarget(grid);
    Type(grid, "azul");
    grid->SearchTick();
    EXPECT_EQ(Count(17437), 1);
    // SearchText shows at once and never asks.
    heard.Clear();
    // Shows its result at once, without the timer and without taking the place of the text the
    // user typed.
    grid->SearchText("nada");
    EXPECT_EQ(Count(17436), 1);
    EXPECT_EQ(Count(17437), 0);
    EXPECT_EQ(grid->GetSearchText(), "azul") << "the search text stays";
    // The panes belong to the fixture and not to the group, so they are taken out before the group
    // ends.
    group.RemovePane(grid);
    group.RemovePane(other);
}

TEST_F(SwatchGridSearch, ChoosingAFieldShowsEveryRecordAndColorFindsGradient)
{
    CVDBMarked* library = Library({"Rojo", "Verde"});
    const VDBTableRef table = library->GetColorTable();
    // The colour field becomes a gradient field before the grid is bound, so asking for "Color"
    // afterwards has to find "Gradient".
    ASSERT_EQ(VDBToggleColorGradientField(table, VDBFindFieldByName(table, "Color", false)), 0);
    Grid* grid = Make(library);
    Type(grid, "ro");
    grid->SearchTick();
    ASSERT_EQ(Names(library), std::vector<std::string>{"Rojo"});
    heard.Clear();
    ChooseField(grid, "Color");
    EXPECT_EQ(FieldOf(grid), "Gradient");
    // 17425 for the field comes before 17436 for the records, so a listener knows the new field
    // when it hears of the new rows.
    EXPECT_EQ(heard.Only({17425, 17436}), (std::vector<int32_t>{17425, 17436}));
    EXPECT_EQ(Names(library), (std::vector<std::string>{"Rojo", "Verde"}));
    // The current field again, or a field the library lacks, changes nothing.
    heard.Clear();
    ChooseField(grid, "Gradient");
    EXPECT_TRUE(heard.messages.empty());
    // A restored view names "Gradient" for a library that has "Color", and back.
    CVDBMarked* colours = Library({"a"});
    grid->SetModel(colours);
    grid->SetSearchField("Gradient");
    EXPECT_EQ(FieldOf(grid), "Color");
    grid->SetSearchField("Nada");
    // Index 0 means that no field is chosen: a name the library lacks clears the choice instead of
    // keeping the old one.
    EXPECT_EQ(grid->GetSearchFieldIndex(), 0);
}

TEST_F(SwatchGridSearch, TheColourSearchShowsTheNearestAndEndsWithEveryRecord)
{
    CVDBMarked* library = LabLibrary({{"oscuro", 25}, {"medio", 128}, {"medio2", 128}, {"claro", 230}});
    Grid* grid = Make(library);
    ChooseField(grid, "Lab");
    ASSERT_EQ(FieldOf(grid), "Lab");
    // Ending a colour search that was never set only refreshes.
    heard.Clear();
    FindColor(grid, nullptr);
    EXPECT_EQ(Count(17436), 1);
    EXPECT_EQ(grid->GetFindColorSpace(), -1);

    // Lightness 50 is 127.5 on the byte scale, next to the two swatches stored with 128. Both are
    // equally near, so both are shown.
    const float grey[4] = {50.0f, 0.0f, 0.0f, 0.0f};
    FindColor(grid, grey);
    EXPECT_EQ(grid->GetFindColorSpace(), 3);
    EXPECT_EQ(Names(library), (std::vector<std::string>{"medio", "medio2"}));
    EXPECT_EQ(Marked(library), std::vector<int32_t>{1}) << "the first found is selected";
    // The same colour again does not search: a visible set changed meanwhile stays.
    library->SetSortedView(VDBArraySetRef());
    heard.Clear();
    // Only the fourth number differs, and it is not part of a Lab colour, so this counts as the
    // same colour.
    const float again[4] = {50.0f, 0.0f, 0.0f, 1.0f};
    FindColor(grid, again);
    // The view is still told once, although no search ran and the four rows set above stay.
    EXPECT_EQ(Count(17436), 1);
    EXPECT_EQ(Names(library).size(), 4u);
    // A new colour searches again; no colour ends the search with every record.
    const float light[4] = {90.0f, 0.0f, 0.0f, 0.0f};
    FindColor(grid, light);
    EXPECT_EQ(Names(library), std::vector<std::string>{"claro"});
    FindColor(grid, nullptr);
    EXPECT_EQ(grid->GetFindColorSpace(), -1);
    EXPECT_EQ(Names(library), (std::vector<std::string>{"oscuro", "medio", "medio2", "claro"}));
    // A text field finds no colour: every record stays shown.
    ChooseField(grid, "Name");
    FindColor(grid, grey);
    EXPECT_EQ(Names(library).size(), 4u);
}

TEST_F(SwatchGridSearch, SortingShowsTheFieldsOrderAndAFailureTheTablesOrder)
{
    struct Case
    {
        const char* what;
        int32_t field; // 0: "Name", -1: "Color"
        int32_t answer;
        std::vector<std::string> shown;
        int32_t choiceAfter;
    };
    // The records are written as Rojo, Verde, Azul with the codes 3, 1 and 2. A cancelled dialog
    // leaves the code order of the binding: Verde, Azul, Rojo. A field the table lacks gives the
    // order of writing. Field 99 stands for such a field.
    const Case cases[] = {
        {"a plain field", 0, kSortColorsOk, {"Azul", "Rojo", "Verde"}, 1},
        {"a colour field, cancelled", -1, kSortColorsCancel, {"Verde", "Azul", "Rojo"}, 1},
        {"a field the table lacks", 99, kSortColorsOk, {"Rojo", "Verde", "Azul"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVDBMarked* library = Library({"Rojo", "Verde", "Azul"}, {3, 1, 2});
        Grid* grid = Make(library);
        const VDBTableRef table = library->GetColorTable();
        std::vector<int32_t> asked;
        ReplaceSortColorsDialog([&](SPPlugin*, int32_t& method) {
            asked.push_back(method);
            // The method is changed to 3 in the cancelled case too. The choice expected afterwards
            // is 1, so the grid may take over the value only when the answer is Ok.
            method = 3;
            return c.answer;
        });
        const int32_t field = c.field == 0    ? VDBFindFieldByName(table, "Name", false)
                              : c.field == -1 ? VDBFindFieldByName(table, "Color", false)
                                              : c.field;
        grid->ListenToMessage(Grid::kSortByField, const_cast<int32_t*>(&field));
        // A text field is sorted without a question; only a colour field asks for the method, and
        // the first one offered is 1.
        EXPECT_EQ(asked, c.field == -1 ? std::vector<int32_t>{1} : std::vector<int32_t>{});
        EXPECT_EQ(Names(library), c.shown);
        EXPECT_EQ(grid->GetColorSortChoice(), c.choiceAfter);
        const std::vector<int32_t> told =
            c.answer == kSortColorsCancel ? std::vector<int32_t>{} : std::vector<int32_t>{17425, 17436};
        EXPECT_EQ(heard.Only({17425, 17436}), told);
    }
}

TEST_F(SwatchGridSearch, AColourSortKeepsTheChosenMethodForTheNextSort)
{
    CVDBMarked* library = LabLibrary({{"medio", 128}, {"claro", 230}, {"oscuro", 25}});
    Grid* grid = Make(library);
    std::vector<int32_t> asked;
    ReplaceSortColorsDialog([&](SPPlugin*, int32_t& method) {
        // What is noted is the method offered on opening, before the answer changes it, which
        // shows what the grid kept from the sort before.
        asked.push_back(method);
        method = 1;
        return kSortColorsOk;
    });
    const int32_t field = VDBFindFieldByName(library->GetColorTable(), "Lab", false);
    grid->ListenToMessage(Grid::kSortByField, const_cast<int32_t*>(&field));
    grid->ListenToMessage(Grid::kSortByField, const_cast<int32_t*>(&field));
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 1}));
    // Lightness: the lightest first.
    EXPECT_EQ(Names(library), (std::vector<std::string>{"claro", "medio", "oscuro"}));
    ReplaceSortColorsDialog([&](SPPlugin*, int32_t& method) {
        asked.push_back(method);
        method = 4;
        return kSortColorsOk;
    });
    grid->ListenToMessage(Grid::kSortByField, const_cast<int32_t*>(&field));
    grid->ListenToMessage(Grid::kSortByField, const_cast<int32_t*>(&field));
    // The third sort still offers the 1 chosen before and is answered with 4, and the fourth
    // offers that 4.
    EXPECT_EQ(asked, (std::vector<int32_t>{1, 1, 1, 4}));
    EXPECT_EQ(grid->GetColorSortChoice(), 4);
}
