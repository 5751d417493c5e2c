// The library panel in a small dialog: the grid of views and its sizes, the library list
// and the commands the views send, and the open libraries kept in the preferences.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/layout/CLayout.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibraryCountSTextPane.h"
#include "plugins/colorations/browser/ColorLibrarySuperViewGroup.h"
#include "plugins/colorations/browser/ColorLibraryTitlePopupPane.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"
#include "plugins/colorations/browser/tests/BrowserTestSupport.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>
#include <wx/dialog.h>

using namespace panetest;
using Panel = ColorLibrarySuperViewGroup;

namespace {

class Heard : public CListener
{
public:
    Heard() : CListener(GetGlobalDataController()) {}
    void ListenToMessage(int32_t message, void*) override { messages.push_back(message); }
    std::vector<int32_t> messages;
};

class LibraryPanel : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        char pattern[] = "/tmp/tvrk-libpanel-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        prefs = std::make_unique<PrefsScope>("LibraryPanel");
        MakePanel();
    }
    void TearDown() override
    {
        panel.reset();
        prefs.reset();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
        DialogTest::TearDown();
    }
    void MakePanel()
    {
        if (!m_frame) {
            wxDialog* d = dialog->GetDialog();
            m_frame = sADMItem.GetID(NewDialogItem(d, "ADM User Type", 0, 0, 700, 424));
            m_separator = sADMItem.GetID(NewDialogItem(d, "ADM User Type", 0, 400, 700, 401));
            items = browsertest::MakeViewItems(d);
        }
        Panel::Services services;
        services.open = browsertest::QuietOpenServices("panel");
        services.alert = [this](int32_t text, int32_t code) { alerts.emplace_back(text, code); };
        const auto& captions = browsertest::ViewCaptions();
        panel.reset();
        panel = std::make_unique<Panel>(dialog.get(), m_frame, TestPlugin(),
                                        ColorLibraryGridModel{GetGlobalDataController(), nullptr}, items,
                                        captions, m_separator, services);
    }
    // A library file of two records, with the fields named.
    std::string Make(const std::string& name, const std::vector<std::pair<const char*, int32_t>>& fields = {
                                                  {"Name", 19}, {"Color", 100}})
    {
        const std::string path = m_dir + "/" + name + ".vdb";
        VDBDatabaseRef db = VDBCreateDatabaseAt(NString(path, NString::kEncodingUTF8));
        const VDBTableRef table = VDBGetOrCreateColorLibTable(db);
        VDBEnsureSystemFields(table);
        for (const auto& [field, type] : fields)
            VDBCreateField(table, field, type, 0, 32);
        for (uint32_t code = 1; code <= 2; ++code) {
            VDBSetRecordDefaults(table);
            VDBWriteField(table, VDBGetCodeFieldIndex(table), kVDBModeNewRecord, &code, 4);
            table->AddRecord();
        }
        table->Flush();
        VDBSetProfileName(db, "");
        VDBCloseDatabase(db);
        return path;
    }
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
        const PaneRect title = Bounds(view->TitlePopup()), count = Bounds(view->CountText());
        const PaneRect grid = Bounds(view->Grid());
        return PaneRect{int16_t(title.top - 2), title.left, int16_t(count.top + 14),
                        int16_t(grid.right + 17)};
    }
    void Command(ColorLibraryViewGroup* view, int32_t message, void* parameter)
    {
        ColorLibraryViewGroup::ViewMessage with{view, parameter};
        panel->ListenToMessage(message, &with);
    }

    std::string m_dir;
    int32_t m_frame = 0, m_separator = 0;
    std::unique_ptr<PrefsScope> prefs;
    ColorLibraryViewItems items;
    std::unique_ptr<Panel> panel;
    std::vector<std::pair<int32_t, int32_t>> alerts;
};

TEST_F(LibraryPanel, GridOfTwoByThreeHasColumnGapsAndNoRowGap)
{
    EXPECT_EQ(panel->GetWidestLibraryWidth(), 0) << "no library open";
    panel->SetGrid(2, 3, true);
    ASSERT_EQ(panel->GetRows(), 2);
    ASSERT_EQ(panel->GetColumns(), 3);
    panel->SizeTo(700, 424);
    // At 96 pixels per inch the scale is 1: gaps of 9, a search bar of 24.
    const float width = (700.0f - 2 * 9) / 3, height = (424.0f - 24) / 2;
    for (int32_t i = 0; i < 2; ++i)
        for (int32_t j = 0; j < 3; ++j) {
            SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
            ColorLibraryViewGroup* view = panel->GetView(i, j);
            ASSERT_NE(view, nullptr);
            const PaneRect r = ViewRect(view);
            EXPECT_EQ(r.top, int32_t(float(i) * height));
            EXPECT_EQ(r.bottom, int32_t(float(i) * height + height));
            const float left = float(j) * width + float(j * 9);
            EXPECT_EQ(r.left, int32_t(left));
            EXPECT_EQ(r.right, int32_t(left + width));
        }
    EXPECT_EQ(ViewRect(panel->GetView(0, 0)).bottom, ViewRect(panel->GetView(1, 0)).top) << "no row gap";
    EXPECT_EQ(ViewRect(panel->GetView(0, 1)).left - ViewRect(panel->GetView(0, 0)).right, 9);
    EXPECT_EQ(panel->GetView(2, 0), nullptr);
    EXPECT_EQ(panel->GetView(0, 3), nullptr);
}

TEST_F(LibraryPanel, APanelNarrowerThanItsMinimumLeavesItsViewsWhereTheyAre)
{
    panel->SetGrid(1, 3, true);
    panel->SizeTo(700, 424);
    const PaneRect before = ViewRect(panel->GetView(0, 2));
    ASSERT_LT(100, panel->GetMinimumWidth());
    panel->SizeTo(panel->GetMinimumWidth() - 1, 300);
    const PaneRect after = ViewRect(panel->GetView(0, 2));
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.bottom, before.bottom);
    // With no library shown, a width is snapped to equal columns or given as 0 below the minimum.
    int32_t width = 700, height = 0;
    panel->FitWidth(width, height, 700, 0);
    EXPECT_EQ(width, 2 * 9 + 3 * ((700 - 18) / 3));
    width = panel->GetMinimumWidth() - 1;
    panel->FitWidth(width, height, 700, 0);
    EXPECT_EQ(width, 0);
}

TEST_F(LibraryPanel, SetGridKeepsLibrariesInRowMajorOrderAndTheRestOpen)
{
    panel->SetGrid(2, 2, false);
    std::vector<CColorLibraryViewData*> records;
    for (const char* name : {"a", "b", "c", "d", "e"})
        records.push_back(panel->Libraries().at(size_t(Add(name))));
    // The views show d, c, b, a; e is open without a view.
    const int32_t order[] = {3, 2, 1, 0};
    for (int32_t n = 0; n < 4; ++n)
        panel->GetView(n / 2, n % 2)->ListenToMessage(17218, records[size_t(order[n])]);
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
    Command(panel->GetView(0, 0), 17209, const_cast<char*>(path.c_str()));
    ASSERT_EQ(panel->Libraries().size(), 1u);
    EXPECT_EQ(panel->GetView(0, 0)->GetViewData(), panel->Libraries()[0]) << "announced in the view";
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

    id = int32_t(ra->libraryID);
    Command(viewB, 17210, &id);
    EXPECT_EQ(viewB->GetViewData(), ra);
    EXPECT_EQ(viewA->GetViewData(), rb) << "the two views swapped";

    int32_t unknown = 12345;
    Command(viewA, 17210, &unknown);
    EXPECT_EQ(alerts, (std::vector<std::pair<int32_t, int32_t>>{{16013, -109}}));
    EXPECT_EQ(viewA->GetViewData(), rb) << "unchanged";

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
    EXPECT_EQ(panel->Libraries()[size_t(index)]->presentation->GetTitle(), "\xEF\xBB\xBFStandard color");
    ASSERT_EQ(panel->OpenLibraryAndAdd(Make("gradients", {{"Name", 19}, {"Gradient", 107}}), &index), 0);
    EXPECT_EQ(panel->Libraries()[size_t(index)]->presentation->GetTitle(), "\xEF\xBB\xBFStandard gradient");
    EXPECT_EQ(panel->SetStandardPresentation(7), Panel::kBadIndex);
    EXPECT_EQ(panel->CloseLibrary(-1), Panel::kBadIndex);
    EXPECT_EQ(panel->ReplaceLibraryRecord(nullptr, 2), Panel::kBadRecord);
}

TEST_F(LibraryPanel, PreferencesKeepTheGridTheLibrariesAndTheirPresentations)
{
    panel->SetGrid(1, 2, false);
    const std::string layout = m_dir + "/wide.lyt";
    std::ofstream(layout) << "<BODY WIDTH=\"60\" HEIGHT=\"20\" <FIELD NAME=\"Name\" TYPE=\"19\" WIDTH=\"60\" "
                             "HEIGHT=\"20\">>";
    const int32_t a = Add("a"), b = Add("b"), c = Add("c");
    ASSERT_EQ(panel->LoadPresentationFile(layout, c, false), 0);
    panel->Libraries()[size_t(b)]->shared = true;
    auto id = int32_t(panel->Libraries()[size_t(c)]->libraryID);
    Command(panel->GetView(0, 0), 17210, &id);
    int32_t none = 0;
    Command(panel->GetView(0, 1), 17210, &none);
    // Stale entries of an earlier, longer list go.
    ColorationsPrefs::WriteText(ColorationsPrefs::LibraryEntryKey("FilePath", 7), "/gone.vdb");
    panel->SavePreferences();
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Organize.rows"), 1);
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Organize.columns"), 2);
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Selected.ID0"), c);
    EXPECT_EQ(ColorationsPrefs::FindInt("ColorLib.Library.Selected.ID1"), -1) << "an empty view";
    EXPECT_EQ(ColorationsPrefs::FindText("ColorLib.Library.FilePath.ID0"), m_dir + "/a.vdb");
    EXPECT_EQ(ColorationsPrefs::FindText("ColorLib.Library.LayoutPath.ID2"), layout);
    EXPECT_FALSE(ColorationsPrefs::FindText("ColorLib.Library.LayoutPath.ID0"));
    EXPECT_TRUE(ColorationsPrefs::ReadFlag("ColorLib.Library.SharedFlag.ID1", false));
    EXPECT_FALSE(ColorationsPrefs::FindText("ColorLib.Library.FilePath.ID7"));
    (void)a;

    // Restored with the first library's file gone: the later ones keep their own presentation.
    // A new window: the old panel's panes took their items with them.
    panel.reset();
    std::filesystem::remove(m_dir + "/a.vdb");
    dialog = std::make_unique<TestDialog>();
    ASSERT_NE(dialog->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
    m_frame = 0;
    MakePanel();
    panel->RestorePreferences();
    ASSERT_EQ(panel->Libraries().size(), 2u);
    EXPECT_EQ(panel->Libraries()[0]->libraryPath, m_dir + "/b.vdb");
    EXPECT_TRUE(panel->Libraries()[0]->shared);
    EXPECT_EQ(panel->Libraries()[0]->presentationPath, "");
    EXPECT_EQ(panel->Libraries()[1]->presentationPath, layout);
    EXPECT_EQ(panel->GetColumns(), 2);
}

} // namespace
