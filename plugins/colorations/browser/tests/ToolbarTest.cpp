// The library views' own toolbar panes: the sort button and the "Sort colors" dialog,
// the library menu button with its file dialogs and start folder, the presentation
// button's enabling, and the search bar's setup button with "Library Setup".
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryOpenBtnPane.h"
#include "plugins/colorations/browser/ColorLibraryPreferencesDialog.h"
#include "plugins/colorations/browser/ColorLibrarySortBtnPane.h"
#include "plugins/colorations/browser/ColorLibrarySortColorsDialog.h"
#include "plugins/colorations/browser/ColorLibraryTextRules.h"
#include "plugins/colorations/browser/ColorLibraryViewGroup.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/modalhook.h>

using namespace panetest;

namespace {

// Fixture for the pane tests: a dialog to put buttons on, a temporary folder for library files, a
// preferences scope and a recorder for the messages sent. Libraries made by a test stay owned here
// until TearDown.
class Toolbar : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        ASSERT_TRUE(LoadResourceFile("colorations", COLORATIONS_XRC));
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // array and not a literal pointer.
        char pattern[] = "/tmp/tvrk-toolbar-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        prefs = std::make_unique<PrefsScope>("Toolbar");
    }
    void TearDown() override
    {
        // The order matters: the records were built on the open databases, so they go before those
        // are closed, and the folder with the files is removed last.
        records.clear();
        for (VDBDatabaseRef& db : databases)
            VDBCloseDatabase(db);
        databases.clear();
        prefs.reset();
        // The server info belongs to the whole process, so a name set by one test would otherwise
        // still be there for the next.
        ColorationsProcessSettings::Module().ServerInfo().Clear();
        // With an error code, remove_all reports a failure through it instead of throwing out of
        // the teardown.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        DialogTest::TearDown();
    }
    // A library with the fields in order (system fields by their names).
    CVDBMarked* Library(const std::vector<std::pair<const char*, int32_t>>& fields)
    {
        // The count of databases opened so far numbers the file, so two libraries in one test
        // become library0.vdb and library1.vdb and do not collide.
        const std::string path = m_dir + "/library" + std::to_string(databases.size()) + ".vdb";
        VDBDatabaseRef db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
        for (const auto& [name, type] : fields)
            VDBCreateField(table, name, type, 0, 32);
        // Both lists keep what was made here: TearDown closes the database, and the returned
        // pointer is borrowed from records, valid until the test ends.
        databases.push_back(db);
        records.push_back(std::make_unique<CVDBMarked>(db));
        return records.back().get();
    }
    // Each call adds a new item to the dialog, so panes built in a loop do not share a button.
    wxControl* Button() { return AddUserItem(dialog->GetDialog(), 10, 10, 39, 26); }
    // Reads the menu entries of an item in order, separators included; an item without a list
    // gives an empty vector.
    static std::vector<std::string> Texts(wxControl* item)
    {
        std::vector<std::string> texts;
        jovADMList* list = sADMItem.GetList(item);
        jovADMListSuite lists;
        jovADMEntrySuite entries;
        for (int32_t i = 0; list && i < lists.NumberOfEntries(list); ++i) {
            char text[256] = {};
            entries.GetText(lists.IndexEntry(list, i), text, sizeof text);
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test. A leading UTF-8 byte order mark is skipped by its three bytes, which lets the
            // tests compare plain text.
            texts.emplace_back(std::string(text).rfind("\xEF\xBB\xBF", 0) == 0 ? text + 3 : text);
        }
        return texts;
    }
    // Has one flag per menu entry at the same index as in Texts, so separators take up a place
    // here too.
    static std::vector<bool> Enabled(wxControl* item)
    {
        std::vector<bool> enabled;
        jovADMList* list = sADMItem.GetList(item);
        jovADMListSuite lists;
        for (int32_t i = 0; list && i < lists.NumberOfEntries(list); ++i)
            enabled.push_back(jovADMEntrySuite().IsEnabled(lists.IndexEntry(list, i)) != 0);
        return enabled;
    }

    std::string m_dir;
    std::unique_ptr<PrefsScope> prefs;
    std::vector<VDBDatabaseRef> databases;
    std::vector<std::unique_ptr<CVDBMarked>> records;
    // Holds the messages heard as pairs of message number and integer parameter; tests that run
    // several cases clear it between them.
    Recorder heard;
};

// --- Sort ------------------------------------------------------------------------------

TEST_F(Toolbar, TheSortMenuOffersTheUserFieldsWithTheirOwnNumbers)
{
    struct Case
    {
        const char* what;
        std::vector<std::pair<const char*, int32_t>> fields;
        std::vector<std::string> texts;
        // The second number is the field's place in the table counted from 1, system fields
        // included. In the first case "Name" is the third field made, so entry 0 sends 3; in the
        // second it comes first and sends 1, while "Gradient" sends 3 because "__Code" lies
        // between them.
        std::vector<std::pair<int32_t, int32_t>> sent;
    };
    const Case cases[] = {
        {"system fields first",
         {{"__Code", 9}, {"__Status", 2}, {"Name", 19}, {"Color", 103}},
         {"Name", "Color..."},
         {{17423, 3}, {17423, 4}}},
        {"a system field further down, as an imported table may have",
         {{"Name", 19}, {"__Code", 9}, {"Gradient", 107}, {"__Status", 2}},
         {"Name", "Gradient..."},
         {{17423, 1}, {17423, 3}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ColorLibrarySortBtnPane pane(Button(), 16300, 16301, 16302);
        heard.Clear();
        pane.AddListener(&heard);
        pane.ListenToMessage(17435, Library(c.fields));
        EXPECT_EQ(Texts(pane.GetItem()), c.texts);
        // Both cases have two system fields, and the count must not depend on whether they come
        // first.
        EXPECT_EQ(pane.SystemFieldCount(), 2);
        for (int32_t entry = 0; entry < int32_t(c.texts.size()); ++entry)
            pane.Broadcast(entry);
        pane.Broadcast(7); // no such entry
        // Comparing the whole list also proves that the broadcast of entry 7 added no message.
        EXPECT_EQ(heard.heard, c.sent);
    }
}

TEST_F(Toolbar, ALockedLibraryDisablesTheSortEntriesAndNoLibraryTheButton)
{
    ColorLibrarySortBtnPane pane(Button(), 16300, 16301, 16302);
    CVDBMarked* library = Library({{"__Code", 9}, {"__Status", 2}, {"Name", 19}, {"Color", 100}});
    // A password locks the library: the button stays enabled and the menu still has its two
    // entries, but neither can be chosen. The library is announced again after the password
    // changes so that the pane rebuilds its state.
    ASSERT_TRUE(VDBSetPassword(library->GetDatabase(), "clave"));
    pane.ListenToMessage(17435, library);
    EXPECT_TRUE(sADMItem.IsEnabled(pane.GetItem()));
    EXPECT_EQ(Enabled(pane.GetItem()), (std::vector<bool>{false, false}));
    ASSERT_TRUE(VDBSetPassword(library->GetDatabase(), ""));
    pane.ListenToMessage(17435, library);
    EXPECT_EQ(Enabled(pane.GetItem()), (std::vector<bool>{true, true}));
    pane.ListenToMessage(17435, nullptr);
    EXPECT_FALSE(sADMItem.IsEnabled(pane.GetItem()));
    EXPECT_TRUE(Texts(pane.GetItem()).empty());
    // The clone is taken while the pane has no library, so its entries can come only from the
    // message it receives itself. The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<ColorLibrarySortBtnPane> clone(dynamic_cast<ColorLibrarySortBtnPane*>(pane.Clone()));
    ASSERT_TRUE(clone);
    clone->ListenToMessage(17435, library);
    EXPECT_EQ(Texts(clone->GetItem()), (std::vector<std::string>{"Name", "Color..."}));
}

TEST_F(Toolbar, TheSortColorsDialogKeepsExactlyOneMethodOn)
{
    struct Case
    {
        // Methods 1 to 4 belong to radio items 3 to 6, so the method is the item number less 2: a
        // click on 5 gives method 3, and the clicks 6, 3, 4 end at method 2.
        int32_t start;
        std::vector<int32_t> clicks; // radio items
        int32_t end;                 // 1 Ok, 2 Cancel
        int32_t result, method;
    };
    const Case cases[] = {
        {2, {}, 1, 1, 2},        // the remembered method shows and stays
        {1, {5, 5}, 1, 1, 3},    // the same radio twice
        {1, {6, 3, 4}, 1, 1, 2}, // the last click counts
        {4, {3}, 2, 2, 4},       // Cancel keeps the method
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        std::vector<std::vector<bool>> shown;
        std::string title;
        // The callback has to be set up before the dialog is run, because the modal call does not
        // return until the dialog is closed from inside it.
        WhenModal([&](wxDialog* d) {
            title = d->GetTitle().ToStdString();
            const auto radios = [d] {
                std::vector<bool> on;
                for (int32_t id = 3; id <= 6; ++id)
                    on.push_back(ItemChecked(d, id));
                return on;
            };
            // The first snapshot is taken before any click, then one follows each click, so three
            // clicks leave four snapshots.
            shown.push_back(radios());
            for (int32_t id : c.clicks) {
                Click(d, id);
                shown.push_back(radios());
            }
            Click(d, c.end);
        });
        // Passed by reference as both the starting choice and the answer; after Cancel it must
        // still hold the starting value.
        int32_t method = c.start;
        EXPECT_EQ(RunSortColorsDialog(TestPlugin(), method), c.result);
        EXPECT_EQ(title, "Sort colors");
        EXPECT_EQ(method, c.method);
        // This loop would pass with no snapshots at all; the title check above is what fails if
        // the callback did not run.
        for (const std::vector<bool>& on : shown)
            EXPECT_EQ(std::count(on.begin(), on.end(), true), 1);
    }
}

// --- The library menu --------------------------------------------------------------------

TEST_F(Toolbar, TheLibraryMenuFollowsTheViewsLibraryAndTheWebService)
{
    struct Case
    {
        bool library, shared, web;
        // One flag per menu index. Entries 0 and 1 are on in every case, 3 and 4 need a library,
        // and 6 needs one that is not shared. The web service adds a separator at 7 and an entry
        // at 8.
        std::vector<bool> enabled;
    };
    const Case cases[] = {
        {false, false, false, {true, true, false, false, false, false, false}},
        {true, false, false, {true, true, false, true, true, false, true}},
        {true, true, false, {true, true, false, true, true, false, false}},
        {true, true, true, {true, true, false, true, true, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.library << c.shared << c.web);
        // Cleared in each round so that a case without the web service does not inherit the
        // description from an earlier one.
        ColorationsProcessSettings::Module().ServerInfo().Clear();
        if (c.web)
            ColorationsProcessSettings::Module().ServerInfo().Set(NString("appDescription"),
                                                                  NString("Estudio"));
        ColorLibraryOpenBtnPane pane(Button(), 16200, 16200, 16200, TestPlugin());
        CColorLibraryViewData record;
        record.libraryPath = m_dir + "/Primavera.vdb";
        record.shared = c.shared;
        pane.ListenToMessage(17218, c.library ? &record : nullptr);
        std::vector<bool> enabled = Enabled(pane.GetItem());
        // Separators count as entries; only the commands are compared.
        for (int32_t separator : {5, 2})
            enabled[size_t(separator)] = false;
        if (c.web)
            enabled[7] = false;
        EXPECT_EQ(enabled, c.enabled);
        const std::vector<std::string> texts = Texts(pane.GetItem());
        // Stops the test here on a wrong count, since texts[8] is read next.
        ASSERT_EQ(texts.size(), c.web ? 9u : 7u);
        if (c.web) {
            EXPECT_EQ(texts[8], "Actualizar librerías compartidas Estudio");
        }
        // A shared library is not closed from this menu.
        pane.AddListener(&heard);
        heard.Clear();
        pane.Broadcast(ColorLibraryOpenBtnPane::kClose);
        // The close command is broadcast in every case, but 17205 is expected once only for the
        // library that is present and not shared; the other three rows expect none.
        EXPECT_EQ(heard.Count(17205), c.library && !c.shared ? 1 : 0);
    }
}

TEST_F(Toolbar, TheLibraryDialogsStartInTheStoredFolderAndKeepTheChosenOne)
{
    ColorLibraryOpenBtnPane pane(Button(), 16200, 16200, 16200, TestPlugin());
    CColorLibraryViewData record;
    record.libraryPath = m_dir + "/Primavera.2026.vdb";
    pane.ListenToMessage(17218, &record);
    struct Asked
    {
        bool save;
        std::string start;
    };
    std::vector<Asked> asked;
    std::string answer;
    // Stands in for the file dialogs: it notes how it was asked and returns the prepared answer,
    // where an empty answer means the dialog was cancelled.
    pane.SetChooser([&](bool save, const std::string& start, std::string& path) {
        asked.push_back({save, start});
        path = answer;
        return !answer.empty();
    });
    std::vector<std::string> paths;
    // A separate listener is needed because these messages carry a path as text, not a number.
    struct Paths : CListener
    {
        Paths() : CListener(GetGlobalDataController()) {}
        void ListenToMessage(int32_t message, void* parameter) override
        {
            // The text is copied while the message is handled, so the later comparison does not
            // depend on how long the sender keeps it; a null parameter becomes an empty string.
            sent.emplace_back(message, parameter ? static_cast<const char*>(parameter) : "");
        }
        std::vector<std::pair<int32_t, std::string>> sent;
    } listener;
    pane.AddListener(&listener);

    // A stored folder that is gone: the plug-in's folder, and a chosen file's folder is kept.
    const std::string gone = m_dir + "/borrada";
    ColorationsPrefs::WriteText(ColorationsKeys::kFoldersLibraries, gone);
    const SPPlatformFileSpecification spec = jovADMBasicSuite4::GetPluginFileSpec(TestPlugin());
    const std::string pluginFolder = std::filesystem::path(spec.path).parent_path().string();
    const std::string chosenFolder = m_dir + "/elegida";
    std::filesystem::create_directories(chosenFolder);
    // Only the folder exists, not the file; the test is about the path that is sent and the folder
    // that is remembered.
    answer = chosenFolder + "/plantilla.vdb";
    pane.Broadcast(ColorLibraryOpenBtnPane::kNew);
    // The asked entries are read by index from here on, so the test must stop if the chooser was
    // not called exactly once.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].start, pluginFolder + "/");
    EXPECT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kFoldersLibraries, ""), chosenFolder);
    // Copy proposes the name without its last extension; a typed name gets ".vdb".
    answer = chosenFolder + "/copia";
    pane.Broadcast(ColorLibraryOpenBtnPane::kCopy);
    // By now the stored folder is the one chosen for the new library, and the proposed name is
    // joined to it. From "Primavera.2026.vdb" only ".vdb" is dropped, so ".2026" survives.
    EXPECT_EQ(asked[1].start, chosenFolder + "/Primavera.2026 (Copia)");
    EXPECT_TRUE(asked[1].save);
    // An extension other than ".vdb" is replaced, not added to: "clon.txt" is sent as "clon.vdb".
    answer = chosenFolder + "/clon.txt";
    pane.Broadcast(ColorLibraryOpenBtnPane::kClone);
    // A cancelled dialog sends nothing and keeps the folder.
    answer.clear();
    pane.Broadcast(ColorLibraryOpenBtnPane::kOpen);
    EXPECT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kFoldersLibraries, ""), chosenFolder);
    // Three messages for four commands: the cancelled open leaves no trace between or after the
    // others.
    EXPECT_EQ(listener.sent,
              (std::vector<std::pair<int32_t, std::string>>{{17200, chosenFolder + "/plantilla.vdb"},
                                                            {17203, chosenFolder + "/copia.vdb"},
                                                            {17204, chosenFolder + "/clon.vdb"}}));
}

// The system's file dialogs as the library menu runs them, seen and cancelled from a
// dialog hook: their titles, filters and start, and that a cancelled one sends nothing.
class CancellingHook : public wxModalDialogHook
{
public:
    // Registering in the constructor and unregistering in the destructor limits the hook to the
    // scope of the object, so dialogs of later tests are not cancelled by it.
    CancellingHook() { Register(); }
    ~CancellingHook() override { Unregister(); }
    // wxWidgets calls this before a modal dialog is shown. Any result other than wxID_NONE keeps
    // the dialog from appearing and becomes the result of ShowModal, so the test does not wait for
    // a user.
    int Enter(wxDialog* dialog) override
    {
        // Dialogs of other kinds are cancelled as well but not recorded, so the lists hold file
        // dialogs alone.
        if (auto* file = dynamic_cast<wxFileDialog*>(dialog)) {
            titles.push_back(file->GetMessage().ToStdString(wxConvUTF8));
            wildcards.push_back(file->GetWildcard().ToStdString(wxConvUTF8));
            folders.push_back(file->GetDirectory().ToStdString(wxConvUTF8));
            names.push_back(file->GetFilename().ToStdString(wxConvUTF8));
        }
        return wxID_CANCEL;
    }
    void Exit(wxDialog*) override {}
    // Parallel lists: the same index in all four describes the same dialog.
    std::vector<std::string> titles, wildcards, folders, names;
};

TEST_F(Toolbar, TheLibraryMenuRunsTheSystemsFileDialogs)
{
    ColorLibraryOpenBtnPane pane(Button(), 16200, 16200, 16200, TestPlugin());
    CColorLibraryViewData record;
    record.libraryPath = m_dir + "/Primavera.vdb";
    pane.ListenToMessage(17218, &record);
    pane.AddListener(&heard);
    // The folder name has a two-byte UTF-8 letter, so the comparison further down also checks that
    // the path survives the trip through the preferences and the wx strings.
    const std::string folder = m_dir + "/Oto\xC3\xB1o";
    std::filesystem::create_directories(folder);
    ColorationsPrefs::WriteText(ColorationsKeys::kFoldersLibraries, folder);
    CancellingHook hook;
    // The order fixes the indexes used below: 0 is the new library, 1 is open, 2 is copy.
    for (int32_t entry :
         {ColorLibraryOpenBtnPane::kNew, ColorLibraryOpenBtnPane::kOpen, ColorLibraryOpenBtnPane::kCopy})
        pane.Broadcast(entry);
    ASSERT_EQ(hook.titles.size(), 3u);
    EXPECT_EQ(hook.titles[0], "Seleccione una plantilla");
    EXPECT_EQ(hook.wildcards[0], "vdb|*.vdb");
    EXPECT_TRUE(hook.titles[1].empty());
    // A wx filter string alternates description and pattern, so six filters make twelve parts with
    // eleven bars between them.
    EXPECT_EQ(std::count(hook.wildcards[1].begin(), hook.wildcards[1].end(), '|'), 11) << "six filters";
    EXPECT_EQ(hook.folders[2], folder);
    EXPECT_EQ(hook.names[2], "Primavera (Copia)");
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_EQ(ColorationsPrefs::ReadText(ColorationsKeys::kFoldersLibraries, ""), folder);
}

TEST_F(Toolbar, ThePresentationButtonFollowsTheViewsLibrary)
{
    // Shows the same rule as the sort button: message 17435 with no library disables the button,
    // and with one enables it.
    ColorLibraryLayoutBtnPane pane(Button(), 16300, 16301, 16302, TestPlugin(), true, true);
    pane.ListenToMessage(17435, nullptr);
    EXPECT_FALSE(sADMItem.IsEnabled(pane.GetItem()));
    pane.ListenToMessage(17435, Library({{"Name", 19}}));
    EXPECT_TRUE(sADMItem.IsEnabled(pane.GetItem()));
}

// --- Library Setup -----------------------------------------------------------------------

TEST_F(Toolbar, TheSetupLimitsFollowTheAreaAndTheWidestView)
{
    struct Case
    {
        int32_t available, gap, view, most;
    };
    // The limit is how many views fit with gaps between them, held to the range 1 to 8. Three
    // views of 191 and two gaps of 9 take 591 of 600, and a fourth would need 791. An area of 2000
    // has room for ten but stops at 8, and 100 or -5 still gives 1. With no view size and no gap
    // there is nothing to divide by, and the answer is 8.
    const Case cases[] = {
        {600, 9, 191, 3}, {2000, 9, 191, 8}, {400, 0, 150, 2},
        {100, 9, 191, 1}, {0, 0, 0, 8},      {-5, 9, 191, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LibraryGridLimit(c.available, c.gap, c.view), c.most)
            << c.available << " " << c.gap << " " << c.view;
}

TEST_F(Toolbar, TheSetupDialogStartsAtOneByOneAndOkAlwaysWritesAndSends)
{
    ColorLibraryPreferencesBtnPane button(Button(), 16300, 16301, 16302, nullptr);
    button.AddListener(&heard);
    struct Seen
    {
        int32_t columns = 0, rows = 0, mostColumns = 0, mostRows = 0;
        std::string title;
    } seen;
    // Opens the dialog through the button, reads what it shows, then closes it with the item given
    // as end: 1 for Ok, 2 for Cancel. A columns value of 0 leaves the field as it was found.
    const auto run = [&](int32_t end, int32_t columns) {
        WhenModal([&, end, columns](wxDialog* d) {
            seen.title = d->GetTitle().ToStdString();
            wxControl* columnsField = sADMDialog.GetItem(d, 3);
            seen.columns = sADMItem.GetIntValue(columnsField);
            seen.rows = sADMItem.GetIntValue(sADMDialog.GetItem(d, 4));
            seen.mostColumns = int32_t(sADMItem.GetMaxFloatValue(columnsField));
            seen.mostRows = int32_t(sADMItem.GetMaxFloatValue(sADMDialog.GetItem(d, 4)));
            if (columns > 0)
                sADMItem.SetIntValue(columnsField, columns);
            Click(d, end);
        });
        button.Broadcast();
    };
    run(1, 0);
    EXPECT_EQ(seen.title, "Library Setup");
    EXPECT_EQ(seen.columns, 1);
    EXPECT_EQ(seen.rows, 1);
    // Ok sends the grid even though nothing was edited: one column and one row packed as
    // 0x00010001.
    EXPECT_EQ(heard.heard, (std::vector<std::pair<int32_t, int32_t>>{{17450, PackLibraryGrid(1, 1)}}));
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Organize.rows"), 1);
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Organize.columns"), 1);
    // Cancel writes and sends nothing.
    heard.Clear();
    // Types 3 columns before cancelling, so a dialog that stored its fields on Cancel would leave
    // 3 instead of the 1 checked below.
    run(2, 3);
    EXPECT_TRUE(heard.heard.empty());
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Organize.columns"), 1);

    // The limits come from the browser's area: 600 wide with views of 191 and gaps of 9
    // gives 3 columns, 400 high 2 rows of 150.
    ColorLibraryPreferencesDialog setup;
    // The dialog is used directly here, without the button, so the area can be given in numbers.
    // The view height is left at the dialog's own default.
    setup.minViewWidth = 191;
    setup.horizontalGap = 9;
    setup.availableWidth = 600;
    setup.availableHeight = 400;
    WhenModal([&](wxDialog* d) {
        seen.mostColumns = int32_t(sADMItem.GetMaxFloatValue(sADMDialog.GetItem(d, 3)));
        seen.mostRows = int32_t(sADMItem.GetMaxFloatValue(sADMDialog.GetItem(d, 4)));
        Click(d, 2);
    });
    // The result is the number of the item that closed the dialog, here 2 for Cancel; the limits
    // were read in the callback while it was open.
    EXPECT_EQ(setup.Modal(TestPlugin(), nullptr, kLibrarySetupDialogID, 0, 0, nullptr), 2);
    EXPECT_EQ(seen.mostColumns, 3);
    EXPECT_EQ(seen.mostRows, 2);
}

} // namespace
