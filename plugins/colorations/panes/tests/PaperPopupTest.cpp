// The paper-size popup of the page set-up dialogs over a real popup item: the page
// matching (either orientation, any unit), the menu with and without caller pages and
// saved pages, saving and deleting pages through the menu and the preference file, and
// the set and changed messages.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/tests/PaneTestSupport.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMMenuEntry.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/geometric/LengthUnits.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/panes/PageRecord.h"
#include "plugins/colorations/panes/PopupPagSetupPane.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

using namespace panetest;
namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

namespace {

constexpr int32_t kMM = kLengthMillimetres;
constexpr int32_t kIn = kLengthInches;
// A4's index in BuiltInPageRecords(). It is also A4's menu index when there are no caller pages,
// because the built-in pages then start at entry 0.
constexpr int32_t kA4 = 4;

TEST(PageRecords, ASizeMatchesItsPageInEitherOrientationAndAnyUnit)
{
    // The expected index is the page's place in the list, or -1 for no match. In pixels the
    // comparison is to whole numbers: at 72 per inch A4 is 297 / 25.4 * 72 = 841.89 by 595.28,
    // which 842 by 595 matches. In inches 8.27 by 11.69 misses 8.2677 by 11.6929 by more than two
    // thousandths on each side, so it matches nothing.
    const std::vector<PageRecord>& pages = BuiltInPageRecords();
    struct Case
    {
        double width, height;
        int32_t unit;
        int32_t index;
    } cases[] = {
        {297, 210, kMM, kA4},
        {210, 297, kMM, kA4},        // turned
        {8.2677, 11.6929, kIn, kA4}, // all four agree to the thousandth
        {11.6929, 8.2677, kIn, kA4},
        {29.7, 21, kLengthCentimetres, kA4},
        {842, 595, kLengthPixels, kA4}, // at 72 pixels per inch, whole pixels
        {840, 1188, kMM, 0},
        {1188, 840, kMM, 0},
        {420, 594, kMM, 2},
        {8.27, 11.69, kIn, -1}, // a hundredth off
        {100, 50, kMM, -1},
        {297, 210, 9, -1}, // no such unit
    };
    for (const Case& c : cases)
        EXPECT_EQ(MatchPageRecord(pages, c.width, c.height, c.unit, 72.0), c.index)
            << c.width << " x " << c.height << " in unit " << c.unit;

    // Separators and commands are no pages, not even for a size of nothing.
    std::vector<PageRecord> withEmpty{EmptyPageRecord(), pages[kA4]};
    EXPECT_EQ(MatchPageRecord(withEmpty, 0, 0, kMM, 72.0), -1);
    // The skipped empty record still counts for the numbering, so A4 is found at 1 and the result
    // can be used directly as an index into the list passed in.
    EXPECT_EQ(MatchPageRecord(withEmpty, 210, 297, kMM, 72.0), 1);
    // A repeat is the repeat's size in pixels: one repeat of A4's pixels at 72 per inch is A4.
    const PageRecord repeats = MakePageRecord("", 1, 1, kLengthRepeats, kLengthRepeats);
    // The last two arguments are the width and height of one repeat in pixels, here 841.89 by
    // 595.28, and 72 turns them back into A4's 297 by 210 mm.
    EXPECT_EQ(MatchPageRecord(pages, repeats, 72.0, 297 / 25.4 * 72, 210 / 25.4 * 72), kA4);
    // Both sides are 841.89 pixels here. A square of A4's long side is no page, so the height has
    // to come from its own argument.
    EXPECT_EQ(MatchPageRecord(pages, repeats, 72.0, 297 / 25.4 * 72, 297 / 25.4 * 72), -1);
}

TEST(PageRecords, TitlesFitTheirFieldAtACharacterBoundary)
{
    // The title must be longer than the field and made of two-byte characters, so that the cut
    // would fall inside one of them.
    std::string long_title;
    for (int i = 0; i < 40; ++i)
        long_title += "\xC3\xB1"; // 80 bytes
    const PageRecord r = MakePageRecord(long_title, 1, 1, kMM, kMM);
    // The field takes 63 bytes of text. 31 characters fill 62 of them, and byte 63 would be the
    // first half of character 32, so that character is dropped whole.
    EXPECT_EQ(std::string(r.title), long_title.substr(0, 62)) << "62 bytes: the 63rd would split a character";
    EXPECT_TRUE(tvrk::base::Utf::IsValidUtf8(r.title));
    // NaN needs its own case: every ordered comparison with it is false, so a test such as "size
    // <= 0" alone would let it through.
    for (double bad :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()})
        EXPECT_FALSE(IsUsablePageRecord(MakePageRecord("x", bad, 10, kMM, kMM))) << bad;
    // Only the height's unit is bad here, so both units have to be checked. The next line shows
    // that two different valid units may be mixed in one record.
    EXPECT_FALSE(IsUsablePageRecord(MakePageRecord("x", 10, 10, kMM, 8)));
    EXPECT_TRUE(IsUsablePageRecord(MakePageRecord("x", 10, 10, kLengthMetres, kLengthPixels)));
}

// Each test gets its own preference file and builds the popup itself through Make, so it can write
// saved pages first. Entries reads the menu back and Choose acts as the user. A reference returned
// by Make is good only until the next Make or Destroy, which deletes that popup.
class PaperPopupTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        // The folder carries the test's name, so the pages one test saves are not read as saved
        // pages by another test of the same run.
        m_folder = ProcessFolder("tvrk-paper-popup") /
                   ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_folder);
        m_prefs = std::make_unique<CStPrefFileXML>(NPath((m_folder / "Cv Rodovarerov.xprf").string()));
    }
    void TearDown() override
    {
        // The order matters: the popup writes its saved pages as it is destroyed, so the
        // preferences must still be there, and it sits over an item of the dialog that the base
        // class takes down last.
        m_popup.reset();
        m_prefs.reset();
        DialogTest::TearDown();
    }

    // Over the menu item of the test dialog (a fresh dialog when a popup went before).
    PopupPagSetupPane& Make(const PageRecord& current, const std::vector<PageRecord>& caller = {})
    {
        // The old popup has to go first. Assigning straight to m_popup would build the new popup
        // over the same item while the old one still held it, and before the old one had written
        // its pages.
        if (m_popup)
            Destroy();
        // Without caller pages the popup gets a null pointer and a count of 0, the case in which
        // the menu starts with the built-in pages.
        m_popup = std::make_unique<PopupPagSetupPane>(dialog->Item(kMenuButtonID), 0, 0, 72.0, current,
                                                      caller.empty() ? nullptr : caller.data(),
                                                      static_cast<int32_t>(caller.size()), nullptr);
        m_popup->AddListener(&m_heard);
        return *m_popup;
    }
    // Destroying the popup writes the saved pages; the item goes with it, so a fresh dialog.
    void Destroy()
    {
        m_popup.reset();
        dialog.reset();
        dialog = std::make_unique<TestDialog>();
        // ASSERT_NE returns from this helper only, not from the test that called it, and it
        // compiles only in a function returning void.
        ASSERT_NE(dialog->Create(TestPlugin(), TestDialogName(), 0, 0, 0, nullptr), nullptr);
    }
    // One text per menu entry with "-" for a separator, so a position in the result is also the
    // entry's menu index.
    std::vector<std::string> Entries()
    {
        jovADMListSuite lists;
        jovADMEntrySuite entries;
        jovADMList* list = sADMItem.GetList(m_popup->GetItem());
        std::vector<std::string> texts;
        for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i) {
            jovADMEntry* entry = lists.IndexEntry(list, i);
            texts.push_back(entries.IsSeparator(entry) ? "-" : GetEntryTextUTF8(entry));
        }
        return texts;
    }
    void Choose(int32_t index)
    {
        jovADMListSuite lists;
        jovADMList* list = sADMItem.GetList(m_popup->GetItem());
        auto* menu = dynamic_cast<jovADMListMenu*>(list);
        ASSERT_NE(menu, nullptr);
        // Both steps are needed: the list must already hold the new active entry when the notifier
        // reaches the popup, because the notifier itself does not say which entry was picked.
        menu->SetActiveEntry(dynamic_cast<jovADMMenuEntry*>(lists.IndexEntry(list, index)));
        sADMItem.SendNotify(m_popup->GetItem(), kADMUserChangedNotifier);
    }

    std::filesystem::path m_folder;
    std::unique_ptr<CStPrefFileXML> m_prefs;
    std::unique_ptr<PopupPagSetupPane> m_popup;
    // Declared after the popup and so destroyed before it. TearDown resets the popup earlier, so
    // the popup never outlives its listener.
    Recorder m_heard;
};

// In the order of BuiltInPageRecords(), so the position in this list is the page's index there.
const std::vector<std::string> kBuiltIns{"A0 840 x 1188 mm", "A1 594 x 840 mm", "A2 594 x 420 mm",
                                         "A3 420 x 297 mm", "A4 297 x 210 mm"};

std::vector<std::string> Joined(std::initializer_list<std::vector<std::string>> parts)
{
    std::vector<std::string> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(PaperPopupTest, TheMenuListsCallerPagesFirstAndSelectsTheCurrentSize)
{
    PopupPagSetupPane& popup = Make(MakePageRecord("", 210, 297, kMM, kMM));
    EXPECT_EQ(Entries(), Joined({kBuiltIns, {"-", "Otro", "-", "Guardar ajuste", "Eliminar ajuste..."}}))
        << "no saved pages: no separator after the commands";
    EXPECT_EQ(popup.GetSelected(), kA4) << "the turned match";
    // The five pages take entries 0 to 4 and a separator takes 5, which puts "Otro" at 6, then a
    // separator at 7, save at 8 and delete at 9.
    EXPECT_EQ(popup.GetCustomIndex(), 6);

    const std::vector<PageRecord> caller{
        MakePageRecord("Tarjeta 10 x 15 cm", 10, 15, kLengthCentimetres, kLengthCentimetres),
        MakePageRecord("Tira 1000 px", 1000, 100, kLengthPixels, kLengthPixels)};
    // 150 x 100 mm is the first caller page, 10 x 15 cm, on its side. Two caller pages and their
    // separator move everything after them down by three, so "Otro" is now entry 9.
    PopupPagSetupPane& withCaller = Make(MakePageRecord("", 150, 100, kMM, kMM), caller);
    EXPECT_EQ(Entries(), Joined({{"Tarjeta 10 x 15 cm", "Tira 1000 px", "-"},
                                 kBuiltIns,
                                 {"-", "Otro", "-", "Guardar ajuste", "Eliminar ajuste..."}}));
    EXPECT_EQ(withCaller.GetSelected(), 0) << "a caller page, turned and in another unit";
    // This replaces the popup that withCaller refers to, so the checks go through m_popup from
    // here on.
    Make(MakePageRecord("", 100, 50, kMM, kMM), caller);
    EXPECT_EQ(m_popup->GetSelected(), m_popup->GetCustomIndex()) << "no match selects \"Otro\"";
    EXPECT_TRUE(m_heard.heard.empty()) << "construction sends nothing";
}

TEST_F(PaperPopupTest, SavingAddsThePageAndDestructionWritesIt)
{
    PopupPagSetupPane& popup = Make(MakePageRecord("", 100, 50, kMM, kMM));
    Choose(popup.GetSaveIndex());
    EXPECT_TRUE(m_heard.heard.empty()) << "saving sends nothing";
    const std::vector<std::string> saved = Joined(
        {kBuiltIns, {"-", "Otro", "-", "Guardar ajuste", "Eliminar ajuste...", "-", "100 mm x 50 mm"}});
    EXPECT_EQ(Entries(), saved);
    // The menu without saved pages ends with delete at 9. The new separator is 10 and the saved
    // page 11, and saving also selects it.
    EXPECT_EQ(popup.GetSelected(), 11);
    EXPECT_TRUE(popup.HasUserPages());
    // A second size: no second separator.
    popup.ListenToMessage(18200, const_cast<PageRecord*>(&BuiltInPageRecords()[1]));
    Choose(popup.GetSaveIndex());
    EXPECT_EQ(Entries().size(), saved.size() + 1);
    EXPECT_EQ(Entries().back(), "594 mm x 840 mm");
    EXPECT_TRUE(m_heard.heard.empty());

    // The pages are read back only after the popup is gone, since its destruction is what writes
    // them.
    Destroy();
    EXPECT_EQ(P::ReadInt(P::Composite(K::kCustomPage, K::kCount)), 2);
    const std::vector<P::CustomPage> pages = P::ReadCustomPages();
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].title, "100 mm x 50 mm");
    EXPECT_EQ(pages[0].widthSize, 100);
    EXPECT_EQ(pages[0].heightSize, 50);
    EXPECT_EQ(pages[0].widthUnits, kMM);
    EXPECT_EQ(pages[0].heightUnits, kMM);
    EXPECT_EQ(pages[1].title, "594 mm x 840 mm");
}

TEST_F(PaperPopupTest, DeletingTheOnlySavedPageTakesItsSeparatorWithIt)
{
    // Written before Make, because the popup reads the saved pages while it is being built.
    P::WriteCustomPages({{"Mi hoja", 100, 50, kMM, kMM}});
    PopupPagSetupPane& popup = Make(MakePageRecord("", 50, 100, kMM, kMM));
    // Ten entries without saved pages (0 to 9), a separator at 10, then the page.
    const int32_t page = 11;
    ASSERT_EQ(Entries().size(), 12u);
    EXPECT_EQ(Entries()[page], "Mi hoja");
    EXPECT_EQ(popup.GetSelected(), page) << "a saved page matches too";

    // Picking it reports the saved page in its own units.
    Choose(page);
    ASSERT_EQ(m_heard.Count(18201), 1);
    // The recorder keeps the bare pointer, so this relies on the record outliving the message, and
    // it is read before the page is deleted below. The width is 100 although the popup was opened
    // with 50 x 100: the page's own orientation is sent.
    const auto* sent = static_cast<const PageRecord*>(m_heard.params.back());
    EXPECT_STREQ(sent->title, "Mi hoja");
    EXPECT_EQ(sent->widthSize, 100);
    m_heard.heard.clear();

    // "No" keeps the page selected; "Yes" removes it and the separator before it.
    wxTEST_DIALOG(Choose(popup.GetDeleteIndex()), wxExpectModal<wxMessageDialog>(wxID_NO));
    EXPECT_EQ(Entries().size(), 12u);
    EXPECT_EQ(popup.GetSelected(), page);
    wxTEST_DIALOG(Choose(popup.GetDeleteIndex()), wxExpectModal<wxMessageDialog>(wxID_YES));
    // Twelve entries become ten. The size that was on the deleted page now matches nothing, so the
    // selection falls to "Otro".
    EXPECT_EQ(Entries(), Joined({kBuiltIns, {"-", "Otro", "-", "Guardar ajuste", "Eliminar ajuste..."}}));
    EXPECT_EQ(popup.GetSelected(), popup.GetCustomIndex());
    EXPECT_FALSE(popup.HasUserPages());
    EXPECT_TRUE(m_heard.heard.empty()) << "deleting sends nothing";

    // With a built-in page selected, delete asks nothing and keeps the selection.
    popup.ListenToMessage(18200, const_cast<PageRecord*>(&BuiltInPageRecords()[kA4]));
    // No answer is prepared, so a question box would really open here. Choose has made the delete
    // entry the active one, so the popup has to put the selection back on A4.
    Choose(popup.GetDeleteIndex());
    EXPECT_EQ(popup.GetSelected(), kA4);
    Destroy();
    EXPECT_EQ(P::ReadInt(P::Composite(K::kCustomPage, K::kCount)), 0);
    // The count alone is not enough: the keys of the deleted page must be gone from the
    // preferences as well.
    EXPECT_FALSE(P::FindText(P::CustomPageKey(0, K::kTitle)).has_value());
}

TEST_F(PaperPopupTest, SetSelectsQuietlyAndChangedReportsTheMatchingPage)
{
    PopupPagSetupPane& popup = Make(MakePageRecord("", 100, 50, kMM, kMM));
    PageRecord a4 = MakePageRecord("", 210, 297, kMM, kMM);
    popup.ListenToMessage(18200, &a4);
    EXPECT_EQ(popup.GetSelected(), kA4);
    EXPECT_TRUE(m_heard.heard.empty());

    PageRecord inches = MakePageRecord("", 8.2677, 11.6929, kIn, kIn);
    popup.ListenToMessage(18201, &inches);
    ASSERT_EQ(m_heard.Count(18201), 1);
    // What goes out is the matching built-in record, not the one that came in: 8.2677 x 11.6929
    // inches arrives and 297 x 210 mm leaves.
    const auto* sent = static_cast<const PageRecord*>(m_heard.params.back());
    EXPECT_STREQ(sent->title, "A4 297 x 210 mm");
    EXPECT_EQ(sent->widthUnits, kMM) << "in the page's own units";
    EXPECT_EQ(sent->widthSize, 297);

    PageRecord other = MakePageRecord("", 123, 45, kMM, kMM);
    popup.ListenToMessage(18201, &other);
    EXPECT_EQ(m_heard.Count(18201), 1) << "no page for it: \"Otro\", nothing sent";
    EXPECT_EQ(popup.GetSelected(), popup.GetCustomIndex());
    // The size is kept even though no entry stands for it, so "Otro" still has a current size
    // behind it.
    EXPECT_EQ(popup.GetCurrent().widthSize, 123);

    // Renumbered, the popup listens to the new numbers only.
    popup.ChangeMessage(18200, 18900);
    // The selection is still "Otro" from the 123 x 45 message, so a popup that obeyed the old
    // number would show itself by moving to A4.
    popup.ListenToMessage(18200, &a4);
    EXPECT_EQ(popup.GetSelected(), popup.GetCustomIndex());
    popup.ListenToMessage(18900, &a4);
    EXPECT_EQ(popup.GetSelected(), kA4);
}

TEST_F(PaperPopupTest, SavedPagesThatAreNoSizeAreLeftOut)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Three of the four fail for different reasons: a negative width, a width that is no number
    // and an unknown unit. "Buena" sits between them, so one bad page must not end the reading of
    // the rest.
    P::WriteCustomPages({{"Negativa", -5, 10, kMM, kMM},
                         {"Buena", 30, 40, kLengthCentimetres, kLengthCentimetres},
                         {"Sin numero", nan, 10, kMM, kMM},
                         {"Unidad rara", 10, 10, 42, kMM}});
    PopupPagSetupPane& popup = Make(MakePageRecord("", 100, 50, kMM, kMM));
    EXPECT_EQ(Entries(),
              Joined({kBuiltIns, {"-", "Otro", "-", "Guardar ajuste", "Eliminar ajuste...", "-", "Buena"}}));
    EXPECT_TRUE(popup.HasUserPages());
    // A caller page's title without its zero byte is taken to the field's end, cut whole.
    PageRecord unended = MakePageRecord("", 1, 1, kMM, kMM);
    std::memset(unended.title, 'a', sizeof unended.title);
    Make(MakePageRecord("", 1, 1, kMM, kMM), {unended});
    EXPECT_EQ(Entries().front(), std::string(63, 'a'));
}

} // namespace
