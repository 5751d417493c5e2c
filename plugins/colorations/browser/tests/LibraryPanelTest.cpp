// The library panel in a small dialog: the grid of views and its sizes, the library list
// and the commands the views send, and the open libraries kept in the preferences.
#include "framework/cms/CProofingInfo.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryCountSTextPane.h"
#include "plugins/colorations/browser/ColorLibraryFindBtnPane.h"
#include "plugins/colorations/browser/ColorLibraryFindColorBtnPane.h"
#include "plugins/colorations/browser/ColorLibraryFindETextPane.h"
#include "plugins/colorations/browser/ColorLibraryPreferencesDialog.h"
#include "plugins/colorations/browser/ColorLibrarySearchGroup.h"
#include "plugins/colorations/browser/ColorLibrarySuperViewGroup.h"
#include "plugins/colorations/browser/ColorLibraryTitlePopupPane.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/browser/SharedLibraryList.h"
#include "plugins/colorations/browser/tests/BrowserTestSupport.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/LibraryPassword.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>
#include <wx/dialog.h>

using namespace panetest;
using Panel = ColorLibrarySuperViewGroup;

namespace {

// Records the numbers of the messages it hears, in order of arrival, and drops their parameters. A
// test that needs the carried text uses Said instead. The tests that add a Heard to the panel
// remove it at their end: it is a local of the test body and is destroyed before TearDown destroys
// the panel.
class Heard : public CListener
{
public:
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void*) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

// The fixture of the panel tests. Dialogs and outside services are replaced by lambdas which write
// down what they were asked and answer from the fixture's fields, so a test sets a field, sends a
// command and then reads the list of libraries, the views and the recorded alerts. Library files
// are real ones, made in a directory of the test's own.
class LibraryPanel : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // A writable array and not a pointer to a literal, because mkdtemp replaces the six X in
        // place; the changed text is then the directory's path.
        char pattern[] = "/tmp/tvrk-libpanel-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // Made before the panel and released after it in TearDown, so that the panel's whole life
        // lies within the preferences scope.
        prefs = std::make_unique<PrefsScope>("LibraryPanel");
        MakePanel();
    }
    void TearDown() override
    {
        // The order matters: the panel was built on the dialog and its services point back into
        // this fixture, so it goes first; the directory follows once the panel is gone, and the
        // base class takes the dialog down last.
        panel.reset();
        prefs.reset();
        // With an error code remove_all reports a failure here and does not throw, so the base
        // TearDown below is still reached.
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        DialogTest::TearDown();
    }
    // Builds a panel over the dialog's items. SetUp calls it once; a test that wants a fresh
    // window, or another shared password, destroys the panel, replaces the dialog, sets m_frame to
    // 0 and calls it again.
    void MakePanel()
    {
        // m_frame doubles as the flag that the present dialog has its items. Whoever replaces the
        // dialog must set it to 0, or the new panel would be given the item numbers of the old
        // window.
        if (!m_frame) {
            wxDialog* d = dialog->GetDialog();
            m_frame = sADMItem.GetID(NewDialogItem(d, "ADM User Type", 0, 0, 700, 424));
            m_separator = sADMItem.GetID(NewDialogItem(d, "ADM User Type", 0, 400, 700, 401));
            items = browsertest::MakeViewItems(d);
            const auto item = [&](const char* type, int32_t left, int32_t right) {
                return sADMItem.GetID(NewDialogItem(d, type, left, 404, right, 420));
            };
            // A button 29 wide with its item and its three picture numbers, so button(600) spans
            // 600 to 629. The mode test expects the field button to come back to these same
            // pictures when it leaves the mode.
            const auto button = [&](int32_t left) {
                return ColorLibrarySearchButton{item("ADM Picture Push Button Type", left, left + 29), 16300,
                                                16301, 16302};
            };
            // The text box and the colour swatch begin at the same left edge because they share
            // one place in the row: the chosen search field decides which of the two is enabled.
            searchItems.text = item("ADM Text Edit Type", 300, 378);
            searchItems.color = item("ADM User Type", 300, 380);
            searchItems.field = button(600);
            searchItems.reset = button(570);
            searchItems.setup = button(260);
            searchItems.frame = item("ADM User Type", 0, 700);
        }
        // The lambdas capture this and read the fixture's fields when they are called, so a test
        // may change the answers between two commands. The shared password is different: it is
        // assigned here, and a test has to set m_sharedPassword before it calls MakePanel.
        Panel::Services services;
        services.open = browsertest::QuietOpenServices("panel");
        services.alert = [this](int32_t text, int32_t code) { alerts.emplace_back(text, code); };
        services.sharedLibraryPassword = m_sharedPassword;
        // Without a chooser in m_folder the answer is false, as if no folder had been chosen. The
        // test before the call is needed because calling an empty std::function throws.
        services.chooseFolder = [this](std::string& folder) { return m_folder && m_folder(folder); };
        // Writes down the colour space it was asked for and gives back an empty profile name;
        // m_profileOk decides whether the dialog counts as left with Ok.
        services.assignProfile = [this](int16_t space, std::string& name) {
            profileSpaces.push_back(space);
            name.clear();
            return m_profileOk;
        };
        services.syncSharedLibraries = [this] {
            ++syncs;
            return m_sharedList;
        };
        // An empty m_newPath plays the user who cancels: the proposal is still recorded, but the
        // answer is false.
        services.chooseNewLibrary = [this](const std::string& proposed, std::string& path) {
            proposals.push_back(proposed);
            path = m_newPath;
            return !m_newPath.empty();
        };
        const auto& captions = browsertest::ViewCaptions();
        // The old panel has to go before the new one is constructed. With the assignment alone,
        // make_unique would build the second panel while the first still held the same dialog,
        // since the old object is destroyed only after the new one exists.
        panel.reset();
        panel = std::make_unique<Panel>(dialog.get(), m_frame, TestPlugin(),
                                        ColorLibraryGridModel{GetGlobalDataController(), nullptr}, items,
                                        captions, m_separator, services, searchItems);
    }
    // A library file of two records, with the fields named.
    std::string Make(const std::string& name, const std::vector<std::pair<const char*, int32_t>>& fields = {
                                                  {"Name", 19}, {"Color", 100}})
    {
        const std::string path = m_dir + "/" + name + ".vdb";
        VDBDatabaseRef db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
        // The system fields come before the named ones; the code written for the two records below
        // goes into one of them, found through VDBGetCodeFieldIndex.
        VDBEnsureSystemFields(table);
        for (const auto& [field, type] : fields)
            VDBCreateField(table, field, type, 0, 32);
        // Two records with the codes 1 and 2. The order within a step counts: the defaults first,
        // then the code over them, then AddRecord, which adds the record so prepared. Tests that
        // count records rely on the number two.
        for (uint32_t code = 1; code <= 2; ++code) {
            VDBSetRecordDefaults(table);
            VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
            table->AddRecord();
        }
        // The table is flushed and the database closed before the path is returned, so the panel
        // opens a finished file which nobody else holds.
        table->Flush();
        VDBSetProfileName(db, "");
        VDBCloseDatabase(db);
        return path;
    }
    // Makes a library file and opens it in the panel without giving it to a view by command. The
    // result is its index in Libraries(), or -1 if the open did not set one. EXPECT is used
    // because ASSERT would need a function that returns nothing.
    int32_t Add(const std::string& name)
    {
        int32_t index = -1;
        EXPECT_EQ(panel->OpenLibraryAndAdd(Make(name), &index), 0) << name;
        return index;
    }
    static PaneRect Bounds(ItemPane* pane)
    {
        PaneRect r{};
        pane->GetBounds(r);
        return r;
    }
    // The view's own rectangle, read back from where its panes went (narrow layout: the
    // title at the top, the count text on the last line, the grid's right edge 17 in).
    static PaneRect ViewRect(ColorLibraryViewGroup* view)
    {
        // PaneRect is in the order top, left, bottom, right. For the first view of a 2 by 3 grid
        // at 700 by 424 the title is at top 2, the count text at top 186 and the grid's right edge
        // at 210, which gives back 0, 0, 200, 227.
        const PaneRect title = Bounds(view->TitlePopup()), count = Bounds(view->CountText());
        const PaneRect grid = Bounds(view->Grid());
        return PaneRect{int16_t(title.top - 2), title.left, int16_t(count.top + 14),
                        int16_t(grid.right + 17)};
    }
    // Sends a command to the panel as if the view had sent it. The call is direct, so its effects
    // can be checked on the next line. What parameter points to depends on the message: a
    // library's ID for 17210, a path for 17208, 17209, 17211, 17212 and 17215, nothing for 17213
    // and 17214. The ID goes by address, which is why the tests copy it into an int32_t first.
    void Command(ColorLibraryViewGroup* view, int32_t message, void* parameter)
    {
        ColorLibraryViewGroup::ViewMessage with{view, parameter};
        panel->ListenToMessage(message, &with);
    }

    std::string m_dir;
    int32_t m_frame = 0, m_separator = 0;
    std::unique_ptr<PrefsScope> prefs;
    ColorLibraryViewItems items;
    ColorLibrarySearchItems searchItems;
    std::unique_ptr<Panel> panel;
    // The text number and code of the alerts so far, in order. Nothing empties the list between
    // commands, so a test clears it before a step whose alerts it wants to compare exactly.
    std::vector<std::pair<int32_t, int32_t>> alerts;
    std::string m_sharedPassword;
    // Stands for the folder chooser: it fills in the folder and returns true, or returns false for
    // a cancelled choice.
    std::function<bool(std::string&)> m_folder;
    std::string m_newPath;
    std::vector<std::string> proposals;
    std::vector<int16_t> profileSpaces;
    bool m_profileOk = true;
    // The path of the list which the synchronisation service hands back; syncs counts how often it
    // was asked.
    std::string m_sharedList;
    int syncs = 0;
};

uint64_t RecordsOf(const CColorLibraryViewData& record)
{
    return VDBGetOrCreateColorLibTable(record.database)->get_RecordCount();
}

TEST_F(LibraryPanel, GridOfTwoByThreeHasColumnGapsAndNoRowGap)
{
    EXPECT_EQ(panel->GetWidestLibraryWidth(), 0) << "no library open";
    panel->SetGrid(2, 3, true);
    ASSERT_EQ(panel->GetRows(), 2);
    ASSERT_EQ(panel->GetColumns(), 3);
    // The panel's size gives the views 700 by 400, the 24 at the bottom going to the search bar.
    // Two gaps of 9 leave 682 for three columns, so a column is 227.33 wide and a row 200 high.
    panel->SizeTo(700, 424);
    // At 96 pixels per inch the scale is 1: gaps of 9, a search bar of 24.
    const float width = (700.0f - 2 * 9) / 3, height = (424.0f - 24) / 2;
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            ColorLibraryViewGroup* view = panel->GetView(i, j);
            ASSERT_NE(view, nullptr);
            const PaneRect r = ViewRect(view);
            // The four edges are truncated from the exact position and not added up from a
            // truncated width, so rounding does not build up from column to column. Column 1 runs
            // from 236.33 to 463.67 and so from 236 to 463; column 0 ends at 227, which leaves the
            // gap of 9.
            EXPECT_EQ(r.top, int32_t(float(i) * height));
            EXPECT_EQ(r.bottom, int32_t(float(i) * height + height));
            const float left = float(j) * width + float(j * 9);
            EXPECT_EQ(r.left, int32_t(left));
            EXPECT_EQ(r.right, int32_t(left + width));
        }
    EXPECT_EQ(ViewRect(panel->GetView(0, 0)).bottom, ViewRect(panel->GetView(1, 0)).top) << "no row gap";
    EXPECT_EQ(ViewRect(panel->GetView(0, 1)).left - ViewRect(panel->GetView(0, 0)).right, 9);
    // A row or column outside the grid gives a null view, not the nearest one.
    EXPECT_EQ(panel->GetView(2, 0), nullptr);
    EXPECT_EQ(panel->GetView(0, 3), nullptr);
}

TEST_F(LibraryPanel, FitGridToSizeTakesRowsAndColumnsAwayButNeverTheLast)
{
    panel->SetGrid(2, 3, false);
    panel->SizeTo(700, 424);
    // The cases run on one panel from the largest size to the smallest, and each starts from the
    // grid the one before left. Their order is part of the test, since fitting takes rows and
    // columns away.
    struct Case
    {
        const char* what;
        int32_t width, height;
        int32_t rows, columns;
    };
    // No library: a column needs the gap alone; a row needs 150.
    const Case cases[] = {
        {"everything fits", 700, 424, 2, 3},
        {"one row fits", 700, 299, 1, 3},
        {"smaller than one row and one column", 5, 20, 1, 1},
    };
    // At 299 the height is one short of two rows of 150, so one row goes while the 700 still hold
    // three columns. At 5 by 20 not even one row or column fits, yet one view stays.
    for (const Case& c : cases) {
        panel->SetFixedSize(c.width, c.height);
        panel->FitGridToSize();
        EXPECT_EQ(panel->GetRows(), c.rows) << c.what;
        EXPECT_EQ(panel->GetColumns(), c.columns) << c.what;
        EXPECT_NE(panel->GetView(0, 0), nullptr) << c.what;
    }
    // With a library open a column must hold its presentation: 140 wide cells.
    panel->SetGrid(1, 3, false);
    Add("wide");
    const int32_t widest = panel->GetWidestLibraryWidth();
    EXPECT_GT(widest, 140);
    // A column now needs its gap and the widest presentation. If that were 160 wide, two columns
    // would need 338 and three 507; the width set would be 339, so the third column has to go and
    // the second just stays.
    panel->SetFixedSize(2 * (9 + widest) + 1, 424);
    panel->FitGridToSize();
    EXPECT_EQ(panel->GetColumns(), 2);
}

TEST_F(LibraryPanel, APanelNarrowerThanItsMinimumLeavesItsViewsWhereTheyAre)
{
    panel->SetGrid(1, 3, true);
    panel->SizeTo(700, 424);
    // The view in the last column is compared because a new column width would move its left edge
    // further than that of the others.
    const PaneRect before = ViewRect(panel->GetView(0, 2));
    // Makes sure the minimum is a real width, so that one pixel below it is still a plausible size
    // for a panel.
    ASSERT_LT(100, panel->GetMinimumWidth());
    panel->SizeTo(panel->GetMinimumWidth() - 1, 300);
    const PaneRect after = ViewRect(panel->GetView(0, 2));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);
    // With no library shown, a width is snapped to equal columns or given as 0 below the minimum.
    int32_t width = 700, height = 0;
    panel->FitWidth(width, height, 700, 0);
    // The division is an integer one: 682 / 3 is 227, so the three columns take 681 and with the
    // gaps of 18 the width becomes 699, one less than was asked for.
    EXPECT_EQ(width, 2 * 9 + 3 * ((700 - 18) / 3));
    width = panel->GetMinimumWidth() - 1;
    panel->FitWidth(width, height, 700, 0);
    EXPECT_EQ(width, 0);
}

TEST_F(LibraryPanel, SetGridKeepsLibrariesInRowMajorOrderAndTheRestOpen)
{
    panel->SetGrid(2, 2, false);
    std::vector<CColorLibraryViewData*> records;
    // The records are kept as pointers. Libraries() holds pointers too, so opening more libraries
    // leaves those already collected valid. If an Add failed with -1, at() would throw and the
    // test would not go on with a wrong record.
    for (const char* name : {"a", "b", "c", "d", "e"})
        records.push_back(panel->Libraries().at(size_t(Add(name))));
    // The views show d, c, b, a; e is open without a view.
    const int32_t order[] = {3, 2, 1, 0};
    // The record is given straight to the view with 17218, not through the panel's choose command.
    // Row n / 2 and column n % 2 walk the grid row by row: n = 2 is the first view of the second
    // row and gets b.
    for (int32_t n = 0; n < 4; ++n)
        panel->GetView(n / 2, n % 2)->ListenToMessage(17218, records[size_t(order[n])]);
    // Four views become three in one row. Read row by row they held d, c, b, a, so the first three
    // keep their library and a loses its view without being closed.
    panel->SetGrid(1, 3, false);
    ASSERT_EQ(panel->GetView(1, 0), nullptr);
    EXPECT_EQ(panel->GetView(0, 0)->GetViewData(), records[3]);
    EXPECT_EQ(panel->GetView(0, 1)->GetViewData(), records[2]);
    EXPECT_EQ(panel->GetView(0, 2)->GetViewData(), records[1]);
    EXPECT_EQ(panel->Libraries().size(), 5u) << "a stays open without a view";
    // Growing again: the shown ones first, then the others in list order.
    panel->SetGrid(2, 3, false);
    EXPECT_EQ(panel->GetView(1, 0)->GetViewData(), records[0]);
    EXPECT_EQ(panel->GetView(1, 1)->GetViewData(), records[4]);
    EXPECT_EQ(panel->GetView(1, 2)->GetViewData(), nullptr);
}

TEST_F(LibraryPanel, OpeningRefusesADuplicateAndATwentyFirstLibrary)
{
    Heard heard;
    panel->AddListener(&heard);
    const std::string path = Make("basic");
    // 17209 takes the path as a plain C string. The const_cast is there because the message
    // parameter is a void pointer.
    Command(panel->GetView(0, 0), 17209, const_cast<char*>(path.c_str()));
    ASSERT_EQ(panel->Libraries().size(), 1u);
    EXPECT_EQ(panel->GetView(0, 0)->GetViewData(), panel->Libraries()[0]) << "announced in the view";
    // The exact sequence is compared, so one message more, one fewer or a changed order fails the
    // test. The refused opens below must send none.
    EXPECT_EQ(heard.messages, (std::vector<int32_t>{17217, 17221, 17224, 17225}));
    EXPECT_TRUE(alerts.empty());

    // The same file again, also with its name in decomposed form.
    const std::string composed = Make("caf\xC3\xA9");
    Command(panel->GetView(0, 0), 17209, const_cast<char*>(composed.c_str()));
    ASSERT_EQ(panel->Libraries().size(), 2u);
    for (const std::string& again : {path, m_dir + "/cafe\xCC\x81.vdb"}) {
        heard.messages.clear();
        alerts.clear();
        Command(panel->GetView(0, 0), 17209, const_cast<char*>(again.c_str()));
        EXPECT_EQ(panel->Libraries().size(), 2u) << again;
        EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16018, 0}})) << again;
        EXPECT_TRUE(heard.messages.empty()) << again;
    }

    // Two libraries are open already, so counting starts at 2 and the loop brings the list to the
    // limit of 20.
    for (int32_t n = 2; n < Panel::kMaxLibraries; ++n)
        Add("l" + std::to_string(n));
    ASSERT_EQ(panel->Libraries().size(), 20u);
    alerts.clear();
    const std::string one = Make("one-too-many");
    Command(panel->GetView(0, 0), 17209, const_cast<char*>(one.c_str()));
    EXPECT_EQ(panel->Libraries().size(), 20u);
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16924, 0}})) << "that alert only";
    panel->RemoveListener(&heard);
}

TEST_F(LibraryPanel, ChoosingAnotherViewsLibrarySwapsAndClosingRefills)
{
    panel->SetGrid(1, 2, false);
    // Three libraries for two views, so that one is open without a view. The tests below need it
    // to tell a swap from a refill.
    const int32_t a = Add("a"), b = Add("b");
    Add("c");
    CColorLibraryViewData* ra = panel->Libraries()[size_t(a)];
    CColorLibraryViewData* rb = panel->Libraries()[size_t(b)];
    ColorLibraryViewGroup* viewA = panel->GetView(0, 0);
    ColorLibraryViewGroup* viewB = panel->GetView(0, 1);
    auto id = int32_t(ra->libraryID);
    Command(viewA, 17210, &id);
    id = int32_t(rb->libraryID);
    Command(viewB, 17210, &id);
    ASSERT_EQ(viewA->GetViewData(), ra);
    ASSERT_EQ(viewB->GetViewData(), rb);

    // A library is shown in one view at a time. When B asks for the one A shows, A receives B's
    // former library and is not left empty or showing the same.
    id = int32_t(ra->libraryID);
    Command(viewB, 17210, &id);
    EXPECT_EQ(viewB->GetViewData(), ra);
    EXPECT_EQ(viewA->GetViewData(), rb) << "the two views swapped";

    // An ID that belongs to no open library is refused with an alert, and the view keeps what it
    // showed.
    int32_t unknown = 12345;
    Command(viewA, 17210, &unknown);
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16013, -109}}));
    EXPECT_EQ(viewA->GetViewData(), rb) << "unchanged";

    // The ID 0 stands for no library: it empties the view without an alert and without closing
    // anything. Here it also leaves b unshown, so the close below has both b and c to choose from.
    int32_t none = 0;
    Command(viewA, 17210, &none);
    EXPECT_EQ(viewA->GetViewData(), nullptr);

    // Closing B's library (a) fills B with the first library no view shows: b.
    Command(viewB, 17213, nullptr);
    ASSERT_EQ(panel->Libraries().size(), 2u);
    EXPECT_EQ(viewB->GetViewData(), rb);
}

TEST_F(LibraryPanel, StandardPresentationFollowsAGradientField)
{
    int32_t index = -1;
    ASSERT_EQ(panel->OpenLibraryAndAdd(Make("colours"), &index), 0);
    // The title starts with the three bytes of a UTF-8 byte order mark, which the comparison has
    // to include. The first library has a field of type 100, the second one of type 107, and that
    // type picks the gradient presentation.
    EXPECT_EQ(panel->Libraries()[size_t(index)]->presentation->GetTitle(), "\xEF\xBB\xBFStandard color");
    ASSERT_EQ(panel->OpenLibraryAndAdd(Make("gradients", {{"Name", 19}, {"Gradient", 107}}), &index), 0);
    EXPECT_EQ(panel->Libraries()[size_t(index)]->presentation->GetTitle(), "\xEF\xBB\xBFStandard gradient");
    // With two libraries open, 7 lies past the end of the list and -1 before it. Both come back as
    // a result code, as does the missing record.
    EXPECT_EQ(panel->SetStandardPresentation(7), Panel::kBadIndex);
    EXPECT_EQ(panel->CloseLibrary(-1), Panel::kBadIndex);
    EXPECT_EQ(panel->ReplaceLibraryRecord(nullptr, 2), Panel::kBadRecord);
}

// A presentation file comes from the user: one that does not parse is refused with the
// layout alert, and the view keeps what it showed.
// The main window's proofing settings reach every open library's colour management and
// every view, and a library opened later takes them too; none gives the default settings.
TEST_F(LibraryPanel, ProofingSettingsGoToEveryLibraryAndEveryView)
{
    const int32_t a = Add("a"), b = Add("b");
    Heard heard;
    panel->AddListener(&heard);
    // Reads the name from the library's own database and not from the panel, so it shows that the
    // settings really got there. A database without colour management or without proofing settings
    // gives an empty name too.
    const auto proofName = [&](int32_t index) {
        const CVDBColorManagementInfo* info =
            VDBGetForeignPluginObject(panel->Libraries()[size_t(index)]->database);
        NString name;
        if (info && info->GetProofingInfo())
            info->GetProofingInfo()->GetName(name);
        return name.GetUtf8();
    };
    CProofingInfo source(nullptr);
    source.SetName("Prueba de impresora");
    source.SetPreserveColors(1);
    // Both messages must have the same effect on the libraries, and the panel must pass each on to
    // its listeners exactly once. The recorded messages are cleared per round so that the count
    // belongs to one of them.
    for (int32_t message : {17321, 17322}) {
        SCOPED_TRACE(message);
        heard.messages.clear();
        panel->ListenToMessage(message, &source);
        EXPECT_EQ(proofName(a), "Prueba de impresora");
        EXPECT_EQ(proofName(b), "Prueba de impresora");
        EXPECT_EQ(std::count(heard.messages.begin(), heard.messages.end(), message), 1);
        NString kept;
        panel->GetProofing().GetName(kept);
        EXPECT_EQ(kept.GetUtf8(), "Prueba de impresora");
    }
    // Opened after the messages, so it can have the name only from the settings the panel kept,
    // read above through GetProofing().
    const int32_t c = Add("c");
    EXPECT_EQ(proofName(c), "Prueba de impresora");
    // A null parameter takes the settings away again, from the library that was opened later as
    // well.
    panel->ListenToMessage(17321, nullptr);
    for (int32_t index : {a, b, c})
        EXPECT_EQ(proofName(index), "");
    panel->RemoveListener(&heard);
}

TEST_F(LibraryPanel, APresentationThatDoesNotParseLeavesTheViewAsItWas)
{
    const std::string good = m_dir + "/good.lyt", cut = m_dir + "/cut.lyt";
    const std::string text =
        "<BODY WIDTH=\"40\" HEIGHT=\"20\" <FIELD NAME=\"Name\" TYPE=\"19\" WIDTH=\"40\" HEIGHT=\"20\">>";
    std::ofstream(good) << text;
    // The same text cut in the middle, so its tags stay open and the parser has to refuse it. The
    // writing stream is a temporary whose destructor closes the file before the next line.
    std::ofstream(cut) << text.substr(0, text.size() / 2);
    const int32_t index = Add("a");
    ColorLibraryViewGroup* view = panel->GetView(0, 0);
    auto id = int32_t(panel->Libraries()[size_t(index)]->libraryID);
    Command(view, 17210, &id);
    // A std::string of its own because the message wants a writable pointer; path is set to the
    // other file before the second command.
    std::string path = good;
    Command(view, 17215, path.data());
    ASSERT_TRUE(alerts.empty());
    ASSERT_EQ(panel->Libraries()[size_t(index)]->presentationPath, good);
    CLayout* shown = view->Grid()->GetLayout();
    path = cut;
    Command(view, 17215, path.data());
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16004, Panel::kNoPresentation}}));
    EXPECT_EQ(panel->Libraries()[size_t(index)]->presentationPath, good);
    // The pointers are compared, not the contents: the grid must still hold the very layout object
    // it had, which also rules out loading the good file again.
    EXPECT_EQ(view->Grid()->GetLayout(), shown);
}

TEST_F(LibraryPanel, PreferencesKeepTheGridTheLibrariesAndTheirPresentations)
{
    panel->SetGrid(1, 2, false);
    const std::string layout = m_dir + "/wide.lyt";
    std::ofstream(layout) << "<BODY WIDTH=\"60\" HEIGHT=\"20\" <FIELD NAME=\"Name\" TYPE=\"19\" WIDTH=\"60\" "
                             "HEIGHT=\"20\">>";
    // The indices are 0, 1 and 2, and the ID numbers in the keys below are these list positions.
    // Thus c, with a layout of its own, is stored under ID2 and b, marked as shared, under ID1.
    const int32_t a = Add("a"), b = Add("b"), c = Add("c");
    ASSERT_EQ(panel->LoadPresentationFile(layout, c, false), 0);
    panel->Libraries()[size_t(b)]->shared = true;
    auto id = int32_t(panel->Libraries()[size_t(c)]->libraryID);
    Command(panel->GetView(0, 0), 17210, &id);
    int32_t none = 0;
    Command(panel->GetView(0, 1), 17210, &none);
    panel->SetSearchAll(true);
    // Stale entries of an earlier, longer list go.
    ColorationsPrefs::WriteText(ColorationsPrefs::LibraryEntryKey("FilePath", 7), "/gone.vdb");
    panel->SavePreferences();
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Organize.rows"), 1);
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Organize.columns"), 2);
    // The choice of a view is stored as a list index, so the first view holds 2 for c. The empty
    // view writes -1, because 0 would mean the first library.
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Selected.ID0"), c);
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Selected.ID1"), -1) << "an empty view";
    EXPECT_EQ(ColorationsPrefs::FindText("ColorLib.Library.FilePath.ID0"), m_dir + "/a.vdb");
    EXPECT_EQ(ColorationsPrefs::FindText("ColorLib.Library.LayoutPath.ID2"), layout);
    // A library with the standard presentation gets no layout entry at all; the missing key is
    // what tells it from one with a file.
    EXPECT_FALSE(ColorationsPrefs::FindText("ColorLib.Library.LayoutPath.ID0"));
    EXPECT_TRUE(ColorationsPrefs::ReadFlag("ColorLib.Library.SharedFlag.ID1", false));
    EXPECT_FALSE(ColorationsPrefs::FindText("ColorLib.Library.FilePath.ID7"));
    (void)a;

    // Restored with the first library's file gone: the later ones keep their own presentation.
    // A new window: the old panel's panes took their items with them.
    panel.reset();
    // With a missing, b and c move up by one on restoring. The layout has to follow the index
    // under which it was saved: c comes back at index 1 and still takes the entry of ID2, while b
    // at index 0 has none.
    std::filesystem::remove(m_dir + "/a.vdb");
    dialog = std::make_unique<TestDialog>();
    ASSERT_NE(dialog->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
    // The new dialog has no items yet; 0 makes MakePanel create them.
    m_frame = 0;
    MakePanel();
    panel->RestorePreferences();
    ASSERT_EQ(panel->Libraries().size(), 2u);
    EXPECT_EQ(panel->Libraries()[0]->libraryPath, m_dir + "/b.vdb");
    EXPECT_TRUE(panel->Libraries()[0]->shared);
    EXPECT_EQ(panel->Libraries()[0]->presentationPath, "");
    EXPECT_EQ(panel->Libraries()[1]->presentationPath, layout);
    EXPECT_EQ(panel->GetColumns(), 2);
    EXPECT_TRUE(panel->GetSearchAll()) << "the all-libraries mode is kept too";
    panel->SetSearchAll(false);
    panel->SavePreferences();
    // The default given is true, so the result false proves that the flag was written and not just
    // absent.
    EXPECT_FALSE(ColorationsPrefs::ReadFlag("ColorLib.Library.SearchAll", true));
}

TEST_F(LibraryPanel, AListDocumentMakesLibrariesOnlyInsideTheFolder)
{
    Heard heard;
    panel->AddListener(&heard);
    const std::string folder = m_dir + "/shared";
    std::filesystem::create_directories(folder);
    NXML document;
    ASSERT_TRUE(document.LoadFile(std::string(BROWSER_TEST_DATA) + "/UnsafeLibraryList.xml", true));
    // The result is 0 although four entries are refused: a bad name costs its own alert and the
    // list goes on with the next entry.
    EXPECT_EQ(panel->OpenLibrariesFromList(document, nullptr, folder, true), 0);
    ASSERT_EQ(panel->Libraries().size(), 2u);
    EXPECT_EQ(panel->Libraries()[0]->libraryPath, folder + "/Verano.vdb");
    EXPECT_EQ(panel->Libraries()[1]->libraryPath, folder + "/Invierno.vdb");
    EXPECT_TRUE(panel->Libraries()[0]->shared);
    // "../../escape", "sub/dir", ".." and a library without a name: each refused on its own.
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>(4, {16002, -1})));
    // The whole test directory is searched with its subdirectories, so a library made beside the
    // shared folder or below it would turn up. The names are sorted because the iterator gives no
    // fixed order.
    std::vector<std::string> made;
    for (const auto& file : std::filesystem::recursive_directory_iterator(m_dir))
        if (file.path().extension() == ".vdb")
            made.push_back(file.path().string());
    std::sort(made.begin(), made.end());
    EXPECT_EQ(made, (std::vector<std::string>{folder + "/Invierno.vdb", folder + "/Verano.vdb"}));
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/escape.vdb"));
    // The last library is shown in the first view, each announced on its way.
    EXPECT_EQ(panel->GetView(0, 0)->GetViewData(), panel->Libraries()[1]);
    EXPECT_EQ(std::count(heard.messages.begin(), heard.messages.end(), 17217), 2);

    // The same list again: the first library is open already, which ends the list.
    alerts.clear();
    // Unlike a refused name, an open library stops the list: there is one alert for the first
    // entry and none for the second, and the result tells the reason.
    EXPECT_EQ(panel->OpenLibrariesFromList(document, nullptr, folder, true), Panel::kAlreadyOpen);
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16018, 0}}));
    EXPECT_EQ(panel->Libraries().size(), 2u);

    // A document without libraries, and a list file that does not parse, open nothing.
    alerts.clear();
    NXML empty;
    empty.CreateDocument("ColorLibraries");
    // Two ways to an unreadable list which end in the same alert: a document without a library,
    // handed over directly, and a file cut off inside an element, opened by command. The alerts
    // are compared once for both, hence two equal pairs.
    EXPECT_EQ(panel->OpenLibrariesFromList(empty, nullptr, folder, false), Panel::kListUnreadable);
    const std::string truncated = m_dir + "/cut.xml";
    std::ofstream(truncated) << "<ColorLibraries><ColorLibrary><Name>Prima";
    // The command which opens a library file takes a list file as well.
    Command(panel->GetView(0, 0), 17209, const_cast<char*>(truncated.c_str()));
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>(2, {16002, -36})));
    EXPECT_EQ(panel->Libraries().size(), 2u);
    panel->RemoveListener(&heard);
}

// The records a list document carries for a library are imported on open, and the
// library written back as a list element gives the same element.
TEST_F(LibraryPanel, AListedLibraryOpensWithItsRecordsAndWritesBackEqual)
{
    const std::string folder = m_dir + "/listed";
    std::filesystem::create_directories(folder);
    const std::string text = "<ColorLibraries><ColorLibrary><Name>Muestras</Name>"
                             "<Header>CODE;L;A;B;NAME</Header>"
                             "<Color>1;50;60;40;Rojo</Color>"
                             "<Color>2;70;-20;30.5;Verde claro</Color>"
                             "</ColorLibrary></ColorLibraries>";
    std::istringstream stream(text);
    NXML document;
    ASSERT_TRUE(LoadLibraryListDocument(stream, document));
    EXPECT_EQ(panel->OpenLibrariesFromList(document, nullptr, folder, false), 0);
    ASSERT_EQ(panel->Libraries().size(), 1u);
    const VDBTableRef table = VDBGetOrCreateColorLibTable(panel->Libraries()[0]->database);
    ASSERT_TRUE(table);
    EXPECT_EQ(table->get_RecordCount(), 2u);

    // Flattens an element into one line per child, its name and value, in document order: the
    // second line here is "Header CODE;L;A;B;NAME". Two elements with the same lines carry the
    // same records in the same order.
    const auto lines = [](const NXML& element) {
        std::vector<std::string> out;
        NDataContainerArray children;
        element.GetChildren(element.GetRootName(), &children);
        for (const NDataContainer* child : children)
            if (const auto* node = dynamic_cast<const NXML*>(child))
                out.push_back(node->GetRootName() + " " + node->GetRootValue());
        return out;
    };
    NXML listed, written;
    // The element as it stood in the document is compared with one written from the table, so the
    // numbers have gone through the database and back: -20 and 30.5 must come out in the same
    // spelling.
    ASSERT_TRUE(FindLibraryListElement(document, 0, listed));
    EXPECT_EQ(WriteLibraryListElement(table.get(), "Muestras", written), 0);
    EXPECT_EQ(lines(written), lines(listed));
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{}));
}

TEST_F(LibraryPanel, SharedLibrariesAreLockedWithTheHashedSetting)
{
    // SetUp has already built a panel with an empty shared password. The window is replaced and
    // the panel made again so that it takes the password set below.
    panel.reset();
    dialog = std::make_unique<TestDialog>();
    ASSERT_NE(dialog->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
    m_frame = 0;
    m_sharedPassword = "QWE";
    MakePanel();
    NXML document;
    ASSERT_TRUE(document.LoadFile(std::string(BROWSER_TEST_DATA) + "/SharedLibraryList.xml", true));
    std::string chosen = m_dir;
    // The chooser refers to the local variable chosen, so it may be called only while the test
    // body runs.
    m_folder = [&](std::string& folder) {
        folder = chosen;
        return true;
    };
    EXPECT_EQ(panel->OpenLibrariesFromList(document, nullptr, m_dir, true), 0);
    ASSERT_EQ(panel->Libraries().size(), 2u);
    EXPECT_EQ(panel->Libraries()[1]->libraryPath, m_dir + "/Oto\xC3\xB1o 2026.vdb");
    // What is stored must not be the password itself but a form that VerifyLibraryPassword accepts
    // for it.
    for (const CColorLibraryViewData* record : panel->Libraries()) {
        NString stored;
        ASSERT_TRUE(VDBGetPassword(record->database, stored));
        EXPECT_NE(stored.GetUtf8(), "QWE") << "never in the clear";
        EXPECT_TRUE(VerifyLibraryPassword("QWE", stored.GetUtf8()));
    }
    // A list the user opens (not shared) is not locked. Closing a library a view shows
    // leaves the view showing none.
    ASSERT_EQ(panel->GetView(0, 0)->GetViewData(), panel->Libraries()[1]);
    // Index 1 is closed before 0, so the second call still has a valid index. The other library is
    // open and unshown at this point, yet the view stays empty; the refilling belongs to the close
    // command 17213, not to CloseLibrary.
    EXPECT_EQ(panel->CloseLibrary(1), 0);
    EXPECT_EQ(panel->GetView(0, 0)->GetViewData(), nullptr);
    EXPECT_EQ(panel->CloseLibrary(0), 0);
    // The files locked above are deleted so that the next opening has to make them anew and cannot
    // find a password from before.
    std::filesystem::remove(m_dir + "/Primavera.vdb");
    std::filesystem::remove(m_dir + "/Oto\xC3\xB1o 2026.vdb");
    const std::string list = std::string(BROWSER_TEST_DATA) + "/SharedLibraryList.xml";
    Command(panel->GetView(0, 0), 17209, const_cast<char*>(list.c_str()));
    ASSERT_EQ(panel->Libraries().size(), 2u);
    EXPECT_FALSE(panel->Libraries()[0]->shared);
    EXPECT_FALSE(VDBHasPassword(panel->Libraries()[0]->database));

    // A setting already in the stored form is stored as it is: the shipped settings need
    // not hold the password in the clear.
    panel.reset();
    for (const char* name : {"/Primavera.vdb", "/Oto\xC3\xB1o 2026.vdb"})
        std::filesystem::remove(m_dir + name);
    dialog = std::make_unique<TestDialog>();
    ASSERT_NE(dialog->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
    m_frame = 0;
    // Now the setting is already the hashed form. It must reach the database unchanged: hashed a
    // second time, it would no longer verify against the password it was made from.
    m_sharedPassword = HashLibraryPassword("ZXC");
    MakePanel();
    EXPECT_EQ(panel->OpenLibrariesFromList(document, nullptr, m_dir, true), 0);
    ASSERT_EQ(panel->Libraries().size(), 2u);
    NString stored;
    ASSERT_TRUE(VDBGetPassword(panel->Libraries()[0]->database, stored));
    EXPECT_EQ(stored.GetUtf8(), m_sharedPassword);
    EXPECT_TRUE(VerifyLibraryPassword("ZXC", stored.GetUtf8()));
}

TEST_F(LibraryPanel, NewFromATemplateCopyAndCloneMakeLibrariesOfTheirOwn)
{
    const std::string templatePath = Make("plantilla");
    {
        // The template gets a password of its own, so that the checks for a missing password in
        // the new libraries prove that it was removed and not that there was none.
        VDBDatabaseRef db = VDBOpenDatabaseAt(NString(templatePath, NString::kEncodingUTF8));
        ASSERT_TRUE(VDBSetPassword(db, HashLibraryPassword("secret").c_str()));
        VDBCloseDatabase(db);
    }
    ColorLibraryViewGroup* view = panel->GetView(0, 0);
    // Cancelled: nothing made, nothing said.
    Command(view, 17208, const_cast<char*>(templatePath.c_str()));
    EXPECT_EQ(proposals, std::vector<std::string>{"plantilla"});
    EXPECT_TRUE(panel->Libraries().empty());
    EXPECT_TRUE(alerts.empty());

    m_newPath = m_dir + "/nueva.vdb";
    Command(view, 17208, const_cast<char*>(templatePath.c_str()));
    ASSERT_EQ(panel->Libraries().size(), 1u) << "the template was open only for the moment";
    const CColorLibraryViewData& made = *panel->Libraries()[0];
    EXPECT_EQ(made.libraryPath, m_newPath);
    EXPECT_EQ(RecordsOf(made), 0u) << "an empty copy";
    EXPECT_FALSE(VDBHasPassword(made.database)) << "without the template's password";
    EXPECT_EQ(view->GetViewData(), &made);

    struct Case
    {
        const char* what;
        std::string path;
        std::pair<int32_t, int32_t> alert;
    };
    // Both destinations are files the command would have to overwrite: the template it reads from,
    // and a library the panel has open. They are refused with the same code and the list stays at
    // one library.
    const Case refused[] = {{"the template itself", templatePath, {16002, Panel::kSamePath}},
                            {"a library already open", m_newPath, {16002, Panel::kSamePath}}};
    for (const Case& c : refused) {
        alerts.clear();
        m_newPath = c.path;
        Command(view, 17208, const_cast<char*>(templatePath.c_str()));
        EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{c.alert})) << c.what;
        EXPECT_EQ(panel->Libraries().size(), 1u) << c.what;
    }

    // Copy keeps the records, clone empties them; both lose the password.
    alerts.clear();
    int32_t source = -1;
    // The template is now opened as a library of its own, at index 1. The copy and the clone
    // follow at 2 and 3, which is how the checks below find them.
    ASSERT_EQ(panel->OpenLibraryAndAdd(templatePath, &source), 0);
    auto id = int32_t(panel->Libraries()[size_t(source)]->libraryID);
    Command(view, 17210, &id);
    const std::string copy = m_dir + "/copia.vdb", clone = m_dir + "/clon.vdb";
    Command(view, 17211, const_cast<char*>(copy.c_str()));
    // The template is chosen again before the clone, so that the clone is taken from it and not
    // from what the view may show after the copy.
    Command(panel->GetView(0, 0), 17210, &id);
    Command(view, 17212, const_cast<char*>(clone.c_str()));
    ASSERT_EQ(panel->Libraries().size(), 4u);
    EXPECT_EQ(panel->Libraries()[2]->libraryPath, copy);
    EXPECT_EQ(RecordsOf(*panel->Libraries()[2]), 2u);
    EXPECT_EQ(panel->Libraries()[3]->libraryPath, clone);
    EXPECT_EQ(RecordsOf(*panel->Libraries()[3]), 0u);
    EXPECT_FALSE(VDBHasPassword(panel->Libraries()[2]->database));
    EXPECT_TRUE(alerts.empty());
    // A copy onto a library that is open gives the duplicate alert 16018, while a new library from
    // a template onto such a path gives 16002 above.
    Command(view, 17211, const_cast<char*>(copy.c_str()));
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16018, 0}})) << "a destination already open";
}

TEST_F(LibraryPanel, ATextBookIsImportedAfterTheProfileDialogOfItsSpace)
{
    // One text book per case: the result of the profile dialog, the space it must be asked for,
    // and the number of records the new library must then hold.
    struct Case
    {
        const char* book;
        bool ok;
        int16_t space;
        uint64_t records;
    };
    // 1024 (ink levels) becomes RGB with spot colours; Cancel-less dialog left otherwise
    // than with Ok keeps the new library, empty.
    const Case cases[] = {
        {"TextColorBook.csv", true, 0, 3},
        {"SpotColorBook.csv", true, 0x4000, 2},
        {"TextColorBook.csv", false, 0, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.book) + (c.ok ? " ok" : " not ok"));
        profileSpaces.clear();
        alerts.clear();
        m_profileOk = c.ok;
        // The number goes into the name before it is raised: the first case writes book0.vdb and
        // leaves n at 1. The libraries stay open from case to case, so n is also the expected
        // length of the list.
        m_newPath = m_dir + "/book" + std::to_string(n++) + ".vdb";
        const std::string book = std::string(BROWSER_TEST_DATA) + "/" + c.book;
        Command(panel->GetView(0, 0), 17209, const_cast<char*>(book.c_str()));
        // Compared as a whole list, so the dialog must be asked exactly once per book.
        EXPECT_EQ(profileSpaces, std::vector<int16_t>{c.space});
        EXPECT_TRUE(alerts.empty());
        ASSERT_EQ(panel->Libraries().size(), size_t(n));
        const CColorLibraryViewData& made = *panel->Libraries().back();
        EXPECT_EQ(made.libraryPath, m_newPath);
        EXPECT_EQ(RecordsOf(made), c.records);
        EXPECT_EQ(panel->GetView(0, 0)->GetViewData(), &made);
    }
    EXPECT_EQ(proposals.back(), "TextColorBook") << "the book's name without extension is proposed";
}

TEST_F(LibraryPanel, RefreshingClosesTheSharedLibrariesAndOpensTheListAgain)
{
    const std::string folder = m_dir + "/shared";
    std::filesystem::create_directories(folder);
    m_sharedList = folder + "/SharedColorLibrariesData.xml";
    // The list is copied into the test's directory because it is overwritten further down.
    std::filesystem::copy_file(std::string(BROWSER_TEST_DATA) + "/SharedLibraryList.xml", m_sharedList);
    NXML document;
    ASSERT_TRUE(document.LoadFile(m_sharedList, true));
    ASSERT_EQ(panel->OpenLibrariesFromList(document, nullptr, folder, true), 0);
    const int32_t own = Add("propia");
    ASSERT_EQ(panel->Libraries().size(), 3u);
    CColorLibraryViewData* ownRecord = panel->Libraries()[size_t(own)];
    auto id = int32_t(ownRecord->libraryID);
    Command(panel->GetView(0, 0), 17210, &id);

    // The shared libraries are made again from the list the synchronisation wrote.
    std::filesystem::remove(folder + "/Primavera.vdb");
    std::filesystem::remove(folder + "/Oto\xC3\xB1o 2026.vdb");
    Command(panel->GetView(0, 0), 17214, nullptr);
    EXPECT_EQ(syncs, 1);
    EXPECT_TRUE(alerts.empty());
    ASSERT_EQ(panel->Libraries().size(), 3u);
    // The pointers are compared: the user's library must be the same record, not one closed and
    // opened again.
    EXPECT_EQ(panel->Libraries()[0], ownRecord) << "the user's own library stays";
    EXPECT_EQ(panel->Libraries()[1]->libraryPath, folder + "/Primavera.vdb");
    EXPECT_TRUE(panel->Libraries()[2]->shared);

    // A list that cannot be read: the shared ones stay closed, 16922 tells it.
    std::ofstream(m_sharedList, std::ios::trunc) << "<ColorLibraries><ColorLibrary>";
    Command(panel->GetView(0, 0), 17214, nullptr);
    ASSERT_EQ(panel->Libraries().size(), 1u);
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16922, -36}}));
}

// --- The search bar -------------------------------------------------------------------

// Every message with the text it carried (a null parameter as "(null)").
class Said : public CListener
{
public:
    Said() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        // These four messages carry a C string. The parameter of other messages may be something
        // else and must not be read as text, so it is recorded as an empty string; a new message
        // with a text has to be added here.
        const bool text = message == 17412 || message == 17413 || message == 17426 || message == 17427;
        heard.emplace_back(message, !parameter ? "(null)" : text ? static_cast<const char*>(parameter) : "");
    }
    // The texts of one message in order of arrival. The length of the result tells how often it
    // was sent, and an empty result that it was not.
    std::vector<std::string> Of(int32_t message) const
    {
        std::vector<std::string> out;
        for (const auto& [m, text] : heard)
            if (m == message)
                out.push_back(text);
        return out;
    }
    std::vector<std::pair<int32_t, std::string>> heard;
};

// Adds to the panel fixture what the search bar needs: libraries with named records, shown in the
// views, and helpers that work the bar as a user would, through its text box and its field menu.
class SearchBar : public LibraryPanel
{
protected:
    // A view shows the library and becomes the active one, as the panel announces it.
    void Show(ColorLibraryViewGroup* view, int32_t index)
    {
        auto id = int32_t(panel->Libraries()[size_t(index)]->libraryID);
        Command(view, 17210, &id);
    }
    // A library whose records are named by the texts.
    int32_t AddNamed(const std::string& name, const std::vector<std::string>& names,
                     const std::vector<std::pair<const char*, int32_t>>& fields = {{"Name", 19},
                                                                                   {"Color", 100}})
    {
        // Goes through the same steps as Make, but writes one record per name, with a status of 1
        // and the codes counting from 1. The fields are created in the order given, which is the
        // order in which the field menu lists them.
        const std::string path = m_dir + "/" + name + ".vdb";
        VDBDatabaseRef db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
        VDBEnsureSystemFields(table);
        for (const auto& [field, type] : fields)
            VDBCreateField(table, field, type, 0, 32);
        uint32_t code = 0;
        for (const std::string& text : names) {
            ++code;
            const uint8_t status = 1;
            VDBSetRecordDefaults(table);
            VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
            VDBWriteField(table, VDBGetStatusFieldIndex(table), kVDBModeNewRecord, &status, 1);
            // The lookup gives 0 when the table has no such field, so a library without a Name
            // field gets its records without a text.
            if (const uint16_t field = VDBFindFieldByName(table, "Name", false))
                VDBWriteField(table, field, kVDBModeNewRecord, text.c_str(), 0);
            table->AddRecord();
        }
        table->Flush();
        VDBSetProfileName(db, "");
        VDBCloseDatabase(db);
        int32_t index = -1;
        EXPECT_EQ(panel->OpenLibraryAndAdd(path, &index), 0) << name;
        // Shown in the first view without a library.
        for (int32_t row = 0; row < panel->GetRows(); ++row)
            for (int32_t column = 0; column < panel->GetColumns(); ++column)
                if (ColorLibraryViewGroup* view = panel->GetView(row, column); view && !view->GetViewData()) {
                    Show(view, index);
                    return index;
                }
        // Reached when no view is free: the library is open but unshown. Since the views are
        // filled row by row, a test that calls SetGrid(1, 3) first finds its three libraries in
        // columns 0, 1 and 2 in the order it added them.
        return index;
    }
    ColorLibrarySearchGroup& Bar() { return *panel->SearchBar(); }
    std::vector<std::string> Menu() { return Bar().FieldButton()->MenuTexts(); }
    // Announces the view as the active one, as a view does itself with 17221. Tests that add
    // several libraries use it to bring the bar back to the first view.
    void Activate(ColorLibraryViewGroup* view)
    {
        ColorLibraryViewGroup::ViewMessage with{view, nullptr};
        panel->ListenToMessage(17221, &with);
    }
    // Typing as the text box sees it: the control's text, then the change notifier.
    void Type(const char* text)
    {
        sADMItem.SetText(Bar().TextBox()->GetItem(), text);
        sADMItem.SendNotify(Bar().TextBox()->GetItem(), kADMIntermediateChangedNotifier);
    }
    void ChooseField(const std::string& name)
    {
        // Choose takes a position in the menu and the separator counts as one: in Todas, -, Name,
        // Code, Color the last is 4. If a name occurs twice the first is chosen, and a missing one
        // fails here without choosing anything.
        const std::vector<std::string> texts = Menu();
        const auto found = std::find(texts.begin(), texts.end(), name);
        ASSERT_NE(found, texts.end()) << name;
        Bar().FieldButton()->Choose(int32_t(found - texts.begin()));
    }
    static std::string SearchText(ColorLibraryViewGroup* view) { return view->Grid()->GetSearchText(); }
    static std::string SearchField(ColorLibraryViewGroup* view)
    {
        NString name;
        return view->Grid()->GetSearchFieldName(name) ? name.GetUtf8() : std::string();
    }
    // Calls the grid's search step directly, so that a test decides when and in which order the
    // views search.
    static void Tick(ColorLibraryViewGroup* view) { view->Grid()->SearchTick(); }
};

TEST_F(SearchBar, WithoutALibraryTheMenuHasOnlyTodasAndTheTextBoxReachesNoView)
{
    ASSERT_NE(panel->SearchBar(), nullptr);
    Activate(panel->GetView(0, 0));
    EXPECT_EQ(Menu(), std::vector<std::string>{"Todas"});
    EXPECT_TRUE(Bar().TextBox()->IsSearchEnabled());
    EXPECT_FALSE(Bar().ColorSwatch()->IsSearchEnabled());
    Said said;
    // Listens to the text box itself. The box reports what was typed even without a library, and
    // the check after it shows that the view does not get the text.
    Bar().TextBox()->AddListener(&said);
    Type("azul");
    EXPECT_EQ(said.Of(17426), std::vector<std::string>{"azul"});
    EXPECT_EQ(SearchText(panel->GetView(0, 0)), "");
}

// The row, at 96 pixels per inch: the buttons 8 below its top, the field button 17 in
// from its right, reset just left of it, the text box and swatch at most 192 wide left of
// reset (leaving 29 at the row's left), setup left of them.
TEST_F(SearchBar, TheRowPlacesItsButtonsFromTheRight)
{
    struct Case
    {
        PaneRect row;
        int32_t width; // of the text box and the swatch
    };
    // In the first row the field button begins at 654, reset at 626, the text box at 434 and setup
    // at 404. The second leaves less room: reset begins at 136, and taking off the row's left of
    // 10 and the 29 for setup gives a text box of 97 instead of 192.
    const Case cases[] = {{{400, 0, 424, 700}, 192}, {{100, 10, 124, 210}, 97}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        Bar().Layout(c.row);
        const auto at = [](ItemPane* pane) {
            PaneRect r{};
            pane->GetBounds(r);
            return r;
        };
        const PaneRect field = at(Bar().FieldButton()), reset = at(Bar().ResetButton());
        const PaneRect text = at(Bar().TextBox()), swatch = at(Bar().ColorSwatch());
        const PaneRect setup = at(Bar().SetupButton());
        EXPECT_EQ(field.right - field.left, 29);
        EXPECT_EQ(field.bottom - field.top, 16);
        EXPECT_EQ(field.top, c.row.top + 8);
        EXPECT_EQ(field.left, c.row.right - 29 - 16 - 1);
        EXPECT_EQ(reset.left, field.left - 29 + 1);
        EXPECT_EQ(reset.top, field.top);
        EXPECT_EQ(text.right - text.left, c.width);
        EXPECT_EQ(text.left, reset.left - c.width);
        EXPECT_EQ(swatch.left, text.left);
        EXPECT_EQ(swatch.top, field.top);
        EXPECT_EQ(setup.left, swatch.left - 29 - 1);
    }
}

TEST_F(SearchBar, TheFieldMenuListsTheLibrarysFieldsWithNameChecked)
{
    AddNamed("campos", {"a"}, {{"Name", 19}, {"Code", 19}, {"Color", 103}});
    Activate(panel->GetView(0, 0));
    EXPECT_EQ(Menu(), (std::vector<std::string>{"Todas", "-", "Name", "Code", "Color"}));
    // The checks run parallel to the menu texts, the separator included, so the third one belongs
    // to Name.
    EXPECT_EQ(Bar().FieldButton()->MenuChecks(), (std::vector<bool>{false, false, true, false, false}));
    // A colour field puts the swatch in the text box's place, and "Name" brings the text
    // box back.
    ChooseField("Color");
    EXPECT_FALSE(Bar().TextBox()->IsSearchEnabled());
    EXPECT_TRUE(Bar().ColorSwatch()->IsSearchEnabled());
    EXPECT_EQ(SearchField(panel->GetView(0, 0)), "Color");
    EXPECT_EQ(Bar().FieldButton()->MenuChecks(), (std::vector<bool>{false, false, false, false, true}));
    ChooseField("Name");
    EXPECT_TRUE(Bar().TextBox()->IsSearchEnabled());
    EXPECT_FALSE(Bar().ColorSwatch()->IsSearchEnabled());
}

TEST_F(SearchBar, TodasSwitchesTheModeAndItsPicturesBackAndForth)
{
    AddNamed("uno", {"a"});
    Activate(panel->GetView(0, 0));
    int32_t normal = 0, pressed = 0, disabled = 0;
    Bar().FieldButton()->GetPictureIDs(&normal, &pressed, &disabled);
    ASSERT_EQ(normal, 16300);
    // Position 0 is Todas. Choosing it turns the mode on and choosing it again turns it off; the
    // bar, the panel, the pictures and the check mark must agree after both.
    Bar().FieldButton()->Choose(0);
    EXPECT_TRUE(Bar().IsSearchAll());
    EXPECT_TRUE(panel->GetSearchAll());
    Bar().FieldButton()->GetPictureIDs(&normal, &pressed, &disabled);
    EXPECT_EQ((std::vector<int32_t>{normal, pressed, disabled}), (std::vector<int32_t>{16124, 16125, 16126}));
    EXPECT_TRUE(Bar().FieldButton()->MenuChecks()[0]);
    Bar().FieldButton()->Choose(0);
    EXPECT_FALSE(Bar().IsSearchAll());
    Bar().FieldButton()->GetPictureIDs(&normal, &pressed, &disabled);
    EXPECT_EQ((std::vector<int32_t>{normal, pressed, disabled}), (std::vector<int32_t>{16300, 16301, 16302}));
    EXPECT_FALSE(Bar().FieldButton()->MenuChecks()[0]);
}

TEST_F(SearchBar, TheCommonMenuCountsColorAndGradientAsOne)
{
    panel->SetGrid(1, 2, true);
    // Nota is in one library alone and drops out of the common menu. Color and Gradient have
    // different names and types but count as the same entry, shown under the name Color.
    AddNamed("colores", {"a"}, {{"Name", 19}, {"Color", 100}, {"Nota", 19}});
    AddNamed("degradados", {"b"}, {{"Gradient", 107}, {"Name", 19}});
    Activate(panel->GetView(0, 0));
    Bar().FieldButton()->Choose(0);
    EXPECT_EQ(Menu(), (std::vector<std::string>{"Todas", "-", "Name", "Color"}));
    // The field goes to every library; "Color" finds the gradient field where there is one.
    ChooseField("Color");
    EXPECT_EQ(SearchField(panel->GetView(0, 0)), "Color");
    EXPECT_EQ(SearchField(panel->GetView(0, 1)), "Gradient");
    // The record keeps the name that was chosen, Color, even for the library whose grid searches
    // the field Gradient.
    for (CColorLibraryViewData* record : panel->Libraries())
        EXPECT_EQ(std::string(record->searchFieldName), "Color");
}

TEST_F(SearchBar, TypingReportsEachChangeOnceAndCodeReportsNothing)
{
    AddNamed("uno", {"a"});
    Activate(panel->GetView(0, 0));
    Said said;
    Bar().TextBox()->AddListener(&said);
    // Four notifications but three reports: the second "ab" changes nothing. The text set by code
    // is not reported, and so the view still searches for "a".
    Type("a");
    Type("ab");
    Type("ab");
    Type("a");
    Bar().TextBox()->SetText("desde el código");
    EXPECT_EQ(said.Of(17426), (std::vector<std::string>{"a", "ab", "a"}));
    EXPECT_EQ(SearchText(panel->GetView(0, 0)), "a");
}

TEST_F(SearchBar, WithCtrlOnlyCopyPasteAndCutReachTheTextBox)
{
    // Swallowed means that Track returns true and the control does not see the key. Capital and
    // small letters are both tried, and the last case shows that Alt with a letter is held back
    // too.
    struct Case
    {
        uint32_t modifiers;
        uint16_t key;
        bool swallowed;
    };
    const Case cases[] = {
        {kADMControlKeyModifier, 'A', true},  {kADMControlKeyModifier, 'a', true},
        {kADMControlKeyModifier, 'C', false}, {kADMControlKeyModifier, 'v', false},
        {kADMControlKeyModifier, 'X', false}, {kADMAltKeyModifier, 'b', true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        jovADMTracker tracker;
        tracker.action = kADMKeyDownAction;
        tracker.modifiers = c.modifiers;
        tracker.virtualKey = tracker.character = c.key;
        if (c.swallowed)
            EXPECT_TRUE(Bar().TextBox()->Track(&tracker));
        else
            EXPECT_FALSE(Bar().TextBox()->Track(&tracker));
    }
    // Ctrl+F is the box's own command.
    EXPECT_TRUE(Bar().TextBox()->ObeyCommand(uint32_t('F') << 16 | kADMControlKeyModifier, nullptr));
    EXPECT_FALSE(Bar().TextBox()->ObeyCommand(uint32_t('G') << 16 | kADMControlKeyModifier, nullptr));
}

TEST_F(SearchBar, InTheAllLibrariesModeOneTextGoesToEveryViewAndLeavingItRestoresTheViews)
{
    panel->SetGrid(1, 3, true);
    AddNamed("uno", {"rojo", "verde"});
    AddNamed("dos", {"azul"});
    AddNamed("tres", {"rosa"});
    ColorLibraryViewGroup* first = panel->GetView(0, 0);
    Activate(first);
    // Typed in the normal mode, so this text belongs to the first view alone.
    Type("ro");
    Tick(first);
    ASSERT_EQ(SearchText(first), "ro");
    // A field chosen clears the criterion before the views hear the field.
    Bar().FieldButton()->Choose(0);
    // Added after the mode was switched, so that the messages of the switch are not among those
    // compared below.
    Said said;
    Bar().AddListener(&said);
    Type("ve");
    ChooseField("Color");
    ChooseField("Name");
    std::vector<std::pair<int32_t, std::string>> order;
    // Keeps the texts and the fields in the order they were sent and leaves out the rest. What
    // matters is that the empty text comes before the field Color; otherwise the views would
    // search the new field with the old text.
    for (const auto& heard : said.heard)
        if (heard.first == 17427 || heard.first == 17413)
            order.push_back(heard);
    // The text box was cleared for "Color"; for "Name" the swatch was, and so it was
    // again each time a grid rebuilt its visible set for the new field.
    EXPECT_EQ(order, (std::vector<std::pair<int32_t, std::string>>{
                         {17427, "ve"}, {17427, ""}, {17413, "Color"}, {17413, "Name"}}));
    // One for the field choice and one for each of the three grids.
    EXPECT_EQ(said.Of(17429), std::vector<std::string>(4, "(null)"));
    Type("r");
    for (int32_t column = 0; column < 3; ++column)
        EXPECT_EQ(SearchText(panel->GetView(0, column)), "r") << column;
    Bar().RemoveListener(&said);
    // Back to the normal mode: the current view's own criteria, and texts reach it alone.
    first->Grid()->ListenToMessage(17427, const_cast<char*>("propio"));
    Bar().FieldButton()->Choose(0);
    EXPECT_EQ(Bar().TextBox()->Text(), "propio");
    Type("solo");
    EXPECT_EQ(SearchText(first), "solo");
    EXPECT_EQ(SearchText(panel->GetView(0, 1)), "r");
}

TEST_F(SearchBar, AViewWithoutMatchesHandsTheSearchToTheFirstViewWithSome)
{
    panel->SetGrid(1, 2, true);
    AddNamed("uno", {"rojo"});
    AddNamed("dos", {"azul"});
    Activate(panel->GetView(0, 0));
    Bar().FieldButton()->Choose(0);
    Type("azu");
    Heard heard;
    panel->AddListener(&heard);
    // The second view searches first, so its match is already found when the first view comes up
    // empty and the panel looks for another. The text "azu" is part of "azul", a record of the
    // second library alone.
    panel->GetView(0, 1)->Grid()->SearchTick();
    panel->GetView(0, 0)->Grid()->SetTarget(panel->GetView(0, 0)->Grid());
    panel->GetView(0, 0)->Grid()->SearchTick();
    EXPECT_EQ(Bar().CurrentView(), panel->GetView(0, 1)) << "the view with found colours is the active one";
    // Outside the mode the panel does not look further.
    Bar().FieldButton()->Choose(0);
    Activate(panel->GetView(0, 0));
    // The message is sent straight to the panel. With the mode off the bar must stay with the view
    // that was activated.
    panel->ListenToMessage(17222, nullptr);
    EXPECT_EQ(Bar().CurrentView(), panel->GetView(0, 0));
    panel->RemoveListener(&heard);
}

TEST_F(SearchBar, TheSwatchTakesDropsAsTheReaderOfSwatchesDoes)
{
    AddNamed("lab", {"a"}, {{"Name", 19}, {"Color", 103}});
    Activate(panel->GetView(0, 0));
    ChooseField("Color");
    ColorLibraryFindColorBtnPane* swatch = Bar().ColorSwatch();
    ASSERT_TRUE(swatch->IsSearchEnabled());
    Said said;
    swatch->AddListener(&said);
    // Builds a container with one record per flavour, its size in bytes, and drops it on the
    // swatch; the result is 1 for a drop taken and 0 for one refused. The container is gone when
    // the lambda returns, so what color() reads later is the swatch's own copy.
    const auto drop = [&](const std::vector<std::pair<uint32_t, std::vector<float>>>& flavours,
                          int32_t modifiers, DragAndDropADMPane* source) {
        CDataContainer data(GetGlobalDataController(), "");
        for (const auto& [type, values] : flavours)
            data.AddRecord(type, 0, "Color", values.data(), uint32_t(values.size() * sizeof(float)));
        return swatch->ReceiveDropData(source, &data, modifiers);
    };
    const auto color = [&] {
        float c[4] = {};
        int16_t space = 0;
        std::string profile;
        swatch->GetColor(c, space, profile);
        return std::vector<float>(c, c + 4);
    };
    const uint32_t fLab = LayoutColorDataType('f', 3), fXYZ = LayoutColorDataType('f', 6);
    // Lab and XYZ together: XYZ is taken (its values, or their Lab when converted).
    EXPECT_EQ(drop({{fLab, {50, 0, 0, 0}}, {fXYZ, {0.25f, 0.5f, 0.75f, 0}}}, 0, nullptr), 1);
    EXPECT_NE(color()[0], 50.0f);
    // With Alt a gradient's 'r' record comes before its 'g' record; without, the 'g'.
    std::vector<float> reverse(12, 0.0f), forward(12, 0.0f);
    reverse[0] = 11.0f, forward[0] = 22.0f;
    const uint32_t rLab = LayoutColorDataType('r', 3), gLab = LayoutColorDataType('g', 3);
    drop({{rLab, reverse}, {gLab, forward}}, 0x80, nullptr);
    EXPECT_EQ(color()[0], 11.0f);
    drop({{rLab, reverse}, {gLab, forward}}, 0, nullptr);
    EXPECT_EQ(color()[0], 22.0f);
    // One report for each of the three accepted drops. The number must be the same after the
    // refused ones.
    EXPECT_EQ(said.Of(17428).size(), 3u);
    // Its own drag and a container without a colour are refused and report nothing.
    EXPECT_EQ(drop({{fLab, {70, 0, 0, 0}}}, 0, swatch), 0);
    EXPECT_EQ(drop({}, 0, nullptr), 0);
    EXPECT_EQ(color()[0], 22.0f);
    EXPECT_EQ(said.Of(17428).size(), 3u);
    swatch->RemoveListener(&said);
}

// A click on the swatch opens the colour picker (the measurement only with Alt and a
// ready instrument); a colour taken is reported, a cancelled one is not; while the field
// is not a colour field the swatch ignores clicks.
TEST_F(SearchBar, AClickOnTheSwatchTakesAColourFromThePicker)
{
    AddNamed("lab", {"a"}, {{"Name", 19}, {"Color", 103}});
    Activate(panel->GetView(0, 0));
    ColorLibraryFindColorBtnPane* swatch = Bar().ColorSwatch();
    std::vector<bool> asked;
    bool take = true;
    // Plays the picker. It fills in a colour even when it answers false, so the swatch has to go
    // by the result and not by the values.
    swatch->SetColorRequest([&](bool measure, float components[4], int16_t& space) {
        asked.push_back(measure);
        components[0] = 70.0f, components[1] = 5.0f, components[2] = -5.0f;
        space = 3;
        return take;
    });
    Said said;
    swatch->AddListener(&said);
    TrackAt(*swatch, kADMButtonUpAction, 5, 5);
    EXPECT_TRUE(asked.empty()) << "the field is Name: no colour search";
    ChooseField("Color");
    // Alt asks for a measurement, but without a ready instrument the request must still arrive
    // with measure false.
    TrackAt(*swatch, kADMButtonUpAction, 5, 5, kADMAltKeyModifier);
    take = false;
    TrackAt(*swatch, kADMButtonUpAction, 5, 5);
    EXPECT_EQ(asked, (std::vector<bool>{false, false})) << "no ready instrument: the picker";
    float c[4] = {};
    int16_t space = 0;
    std::string profile;
    swatch->GetColor(c, space, profile);
    EXPECT_EQ(c[0], 70.0f);
    EXPECT_EQ(space, 3);
    // Two requests were made after the field was chosen, but the cancelled one must not be
    // reported.
    EXPECT_EQ(said.Of(17428).size(), 1u);
    EXPECT_EQ(panel->GetView(0, 0)->Grid()->GetFindColorSpace(), 3);
    swatch->RemoveListener(&said);
}

TEST_F(SearchBar, TheResetEndsTheColourSearchAndTheLabelFollowsTheColour)
{
    AddNamed("lab", {"a", "b"}, {{"Name", 19}, {"Color", 103}});
    ColorLibraryViewGroup* view = panel->GetView(0, 0);
    Activate(view);
    ChooseField("Color");
    ColorLibraryFindColorBtnPane* swatch = Bar().ColorSwatch();
    const float white[4] = {100, 0, 0, 0}, dark[4] = {10, 0, 0, 0};
    // SetColor changes the swatch and its label without starting a search; the label is white on
    // the dark colour and not on the light one. ColorChanged is what brings the colour to the
    // view.
    swatch->SetColor(white, 3, "");
    EXPECT_FALSE(swatch->LabelIsWhite());
    swatch->SetColor(dark, 3, "");
    EXPECT_TRUE(swatch->LabelIsWhite());
    swatch->ColorChanged();
    EXPECT_EQ(view->Grid()->GetFindColorSpace(), 3) << "the view searches the colour";
    // A selected swatch gives the distance label.
    view->Grid()->SelectFirstSwatch();
    swatch->ListenToMessage(17431, nullptr);
    ASSERT_TRUE(swatch->HasDistance());
    EXPECT_EQ(swatch->DistanceLabel().rfind("dE ", 0), 0u);
    EXPECT_EQ(swatch->DistanceLabel().back(), ' ');
    Said said;
    swatch->AddListener(&said);
    // Presses the reset button through its notifier. The swatch reports the end of the search with
    // a null parameter, recorded as "(null)", and the grid's colour space of -1 means that no
    // colour is searched for.
    sADMItem.SendNotify(Bar().ResetButton()->GetItem(), kADMUserChangedNotifier);
    EXPECT_EQ(said.Of(17428), std::vector<std::string>{"(null)"});
    EXPECT_FALSE(swatch->HasColor());
    EXPECT_FALSE(swatch->HasDistance());
    EXPECT_EQ(view->Grid()->GetFindColorSpace(), -1) << "the colour search ended";
    swatch->RemoveListener(&said);
}

} // namespace
