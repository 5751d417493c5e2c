// Item texts, popup entries, the contextual menu and alerts on real items, with
// the texts of the test plug-in's string table.
#include "framework/panes/tests/PaneTestSupport.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/StdContextualPopup.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListMenu.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/tests/ADMTestSupport.h"
#include "platform/base/Utf.h"

#include <memory>
#include <wx/choice.h>
#include <wx/control.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/testing.h>

using namespace panetest;

namespace {

// Reading goes through the list and entry suites directly, so what a pane function wrote is
// checked against the list itself and not only against that function's own return value.
class ItemFunctions : public DialogTest
{
protected:
    // Collects the texts in index order, so comparing the result with one vector checks the number
    // of entries, their order and their wording together. An empty list gives an empty vector.
    std::vector<std::string> EntryTexts(jovADMList* list)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i)
            texts.push_back(GetEntryTextUTF8(lists.IndexEntry(list, i)));
        return texts;
    }

    jovADMListSuite lists;
    jovADMEntrySuite entries;
};

} // namespace

TEST_F(ItemFunctions, ShortcutTextsKeepTheOrderCtrlAltShift)
{
    // The cases fix the meaning of the bits: 0x40 is Ctrl, 0x80 is Alt and 0x20 is Shift. The
    // order in the text is therefore not the numeric order of the flags. A null key and an empty
    // one both give the bare text without the dash, while a key without modifiers still gets it.
    const struct
    {
        int32_t flags;
        const char* key;
        const char* text;
        const char* expected;
    } cases[] = {
        {0x80 | 0x40, "V", "Pegar", "Ctrl+Alt+V - Pegar"},
        {0x40 | 0x20, "C", "Copiar", "Ctrl+Shift+C - Copiar"},
        {0x20 | 0x80 | 0x40, "X", "Cortar", "Ctrl+Alt+Shift+X - Cortar"},
        {0, "", "Copiar", "Copiar"},
        {0, nullptr, "Copiar", "Copiar"},
        {0, "F5", "Ver", "F5 - Ver"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeShortcutText(TestPlugin(), c.text, c.key, c.flags), c.expected) << c.expected;

    StdContextualPopup menu(dialog->GetDialog());
    // Sixteen bytes hold 15 characters and the terminating zero. "Ctrl+Alt+V - " takes 13 of them,
    // which leaves room for "Pe".
    char buffer[16];
    menu.MakeShortcutText(buffer, sizeof buffer, "Pegar", "V", 0x80 | 0x40);
    EXPECT_STREQ(buffer, "Ctrl+Alt+V - Pe") << "cut to the buffer";
}

TEST_F(ItemFunctions, UnitsPopupsFillAnEmptyPopupAndSelectItsFirstEntry)
{
    wxControl* popup = dialog->Item(kPopupID);
    auto* choice = static_cast<wxChoice*>(popup);
    // With 1 the list ends in "repeticiones" and has seven entries; the later fill with 0 gives
    // six.
    FillUnitsPopup(popup, 1);
    const std::vector<std::string> units = {"píxeles", "puntos", "pulgadas",    "mm",
                                            "cm",      "picas",  "repeticiones"};
    EXPECT_EQ(EntryTexts(sADMItem.GetList(popup)), units);
    EXPECT_EQ(choice->GetSelection(), 0);

    // The selection is taken away by hand so that the next fill would reveal itself if it set one.
    // That fill adds two entries to the seven, so the last one is at index 8.
    choice->SetSelection(wxNOT_FOUND);
    FillResolutionUnitsPopup(popup);
    EXPECT_EQ(lists.NumberOfEntries(sADMItem.GetList(popup)), 9) << "appended";
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND) << "a filled popup gets no selection";
    EXPECT_EQ(GetEntryTextUTF8(lists.IndexEntry(sADMItem.GetList(popup), 8)), "píxeles/cm");

    ClearPopupEntries(popup);
    FillUnitsPopup(popup, 0);
    EXPECT_EQ(GetPopupEntryCount(popup), 6);
    ClearPopupEntries(popup);
    // Neither call clears the popup first: the four directions stay and the two blend modes follow
    // them.
    FillCornerDirectionsPopup(popup);
    FillBlendModesPopup(popup);
    EXPECT_EQ(EntryTexts(sADMItem.GetList(popup)),
              (std::vector<std::string>{"Derecha-Abajo", "Derecha-Arriba", "Izquierda-Abajo",
                                        "Izquierda-Arriba", "Normal", "Multiplicar"}));
}

TEST_F(ItemFunctions, TextsWithNumbersAndUnits)
{
    wxControl* text = dialog->Item(kStaticID);
    // The unit numbers are the indexes of the units popup: 0 is pixels, 3 mm, 4 cm and 6 repeats.
    // When the unit is pixels itself, no second value follows in brackets.
    SetItemTextPixelsAndUnit(text, 120, 254, 0, 0, 2);
    EXPECT_EQ(GetItemTextUTF8(text), "120 píxeles");
    // 254 pixels per inch are 10 per mm, so 120 pixels make 12 mm. By the same resolution the 127
    // pixels below are half an inch, 1.27 cm.
    SetItemTextPixelsAndUnit(text, 120, 254, 0, 3, 1);
    EXPECT_EQ(GetItemTextUTF8(text), "120 píxeles (12 mm)");
    SetItemTextInUnit(text, 127, 254, 0, 4, 2);
    EXPECT_EQ(GetItemTextUTF8(text), "1.27 cm");
    // The repeats are the length divided by the repeat size: 100 / 50 = 2. Unit 6 shows them
    // alone, without the pixels.
    SetItemTextInUnitAndRepeats(text, 100, 72, 50, 0, 0, 1);
    EXPECT_EQ(GetItemTextUTF8(text), "100 píxeles (2 repeticiones)");
    SetItemTextInUnitAndRepeats(text, 100, 72, 50, 6, 1, 1);
    EXPECT_EQ(GetItemTextUTF8(text), "2 repeticiones");
    // Unit 1 here counts in the resolution units, not the lengths: 254 per inch / 2.54 = 100 per
    // cm.
    SetItemTextValueWithUnit(text, 254, 1, 0);
    EXPECT_EQ(GetItemTextUTF8(text), "100 píxeles/cm");
    SetItemTextPercent(text, 12.5, 1);
    EXPECT_EQ(GetItemTextUTF8(text), "12.5 %");
    SetItemTextYesNo(text, true);
    EXPECT_EQ(GetItemTextUTF8(text), "Si");
    SetItemTextYesNo(text, false);
    EXPECT_EQ(GetItemTextUTF8(text), "No");
}

TEST_F(ItemFunctions, OnlyASeparatorLeavesThePopupDisabled)
{
    wxControl* popup = dialog->Item(kMenuButtonID); // a menu list, which has separators
    jovADMList* list = sADMItem.GetList(popup);
    EXPECT_EQ(AppendPopupEntryText(popup, "Uno", -1, nullptr, 0), 0);
    // Once the separator is in, the item is disabled even though "Uno" is already there; the text
    // entry inserted next enables it again. Position -1 appends, and each call returns the index
    // the entry got.
    EXPECT_EQ(InsertPopupSeparator(popup, -1), 1);
    EXPECT_EQ(sADMItem.IsEnabled(popup), 0);
    EXPECT_TRUE(entries.IsSeparator(lists.IndexEntry(list, 1)));
    EXPECT_EQ(InsertPopupEntryFromResource(popup, 16093, -1, "T", kShortcutCtrl), 2);
    EXPECT_EQ(sADMItem.IsEnabled(popup), 1);
    EXPECT_EQ(GetEntryTextUTF8(lists.IndexEntry(list, 2)), "Ctrl+T - Tres");
    EXPECT_EQ(InsertPopupEntryFromResource(popup, 16999, -1, nullptr, 0), 3);
    EXPECT_EQ(GetEntryTextUTF8(lists.IndexEntry(list, 3)), " ") << "a missing string is a blank";
    EXPECT_EQ(entries.GetID(lists.IndexEntry(list, 2)), 2);
    EXPECT_TRUE(RemovePopupEntryByText(popup, "Tres") == false) << "the shortcut is part of the text";
    EXPECT_TRUE(RemovePopupEntryByText(popup, "Ctrl+T - Tres"));
    EXPECT_TRUE(RemovePopupEntry(popup, -1));
    EXPECT_EQ(GetPopupEntryCount(popup), 2);

    wxControl* copy = dialog->Item(kPopupID);
    CopyPopupEntries(copy, popup);
    EXPECT_EQ(GetPopupEntryCount(copy), 2);
    EXPECT_EQ(sADMItem.IsEnabled(copy), 1);
}

TEST_F(ItemFunctions, TheContextualMenuAddsItsOffsetToInsertsButNotToSelection)
{
    StdContextualPopup menu(dialog->GetDialog());
    for (const char* text : {"a", "b", "c"})
        menu.InsertEntry(text, -1, nullptr, 0);
    menu.SetIndexOffset(2);
    // Index 1 plus offset 2 puts "d" at 3, behind "a", "b" and "c", and the entry's ID is that
    // final index too.
    EXPECT_EQ(menu.InsertEntry("d", 1, nullptr, 0), 3);
    jovADMList* list = menu.GetList();
    EXPECT_EQ(GetEntryTextUTF8(lists.IndexEntry(list, 3)), "d");
    EXPECT_EQ(entries.GetID(lists.IndexEntry(list, 3)), 3);
    EXPECT_TRUE(menu.DisableEntry(1));
    EXPECT_EQ(entries.IsEnabled(lists.IndexEntry(list, 3)), 0) << "index 1 + offset 2";
    EXPECT_FALSE(menu.EnableEntry(2)) << "no entry at 4";
    // With the offset added this would aim at entry 5, which does not exist.
    menu.SelectEntry(3);
    EXPECT_NE(entries.IsSelected(lists.IndexEntry(list, 3)), 0) << "selection takes the index as given";
    // Only the low 16 bits count, so 0x10001 acts as an offset of 1. The three strings then go to
    // indexes 1 to 3, the last of them a separator, and the four entries become seven.
    menu.SetIndexOffset(0x10000 + 1);
    EXPECT_EQ(menu.InsertEntriesFromStrings(16090, 16092, 0), 3) << "the offset is a 16-bit value";
    EXPECT_TRUE(entries.IsSeparator(lists.IndexEntry(list, 3)));
    EXPECT_EQ(menu.CountEntries(), 7);
    menu.RemoveAllEntries();
    EXPECT_EQ(menu.CountEntries(), 0);

    // Without a dialog there is nothing to show the menu on, and -1 stands for no choice.
    StdContextualPopup orphan(nullptr);
    EXPECT_EQ(orphan.Display(0, 0), -1);
}

TEST_F(ItemFunctions, DeactivatingEndsWhenAnEntryStaysActive)
{
    StdContextualPopup menu(dialog->GetDialog());
    for (const char* text : {"a", "b", "c"})
        menu.InsertEntry(text, -1, nullptr, 0);
    // The cast holds only because the contextual menu's list is a menu list; the wxMenu behind it
    // is needed to act as the user.
    auto* menuList = static_cast<jovADMListMenu*>(menu.GetList());
    wxMenu* wx = menuList->GetMenu();
    // Sends the event a click on the second entry would cause, which makes it the active one. A
    // walk that repeated until no entry was active would never return from the call below.
    wx->SendEvent(wx->FindItemByPosition(1)->GetId());
    ASSERT_EQ(menu.GetSelectedIndex(), 1);
    menu.DeactivateAll(); // the dialog manager keeps the entry active; the walk still ends
    EXPECT_EQ(menu.GetSelectedIndex(), 1);
}

TEST_F(ItemFunctions, EllipsizedTextsFitOrEndAsDots)
{
    wxControl* text = dialog->Item(kStaticID);
    // Two pixels are too narrow even for the dots, so shortening has to stop by itself and not
    // when the text fits.
    sADMItem.Size(text, 2, 20);
    EXPECT_EQ(SetItemTextEllipsized(text, "ab"), "...") << "a two-character name in the first round";
    EXPECT_EQ(GetItemTextUTF8(text), "...");
    EXPECT_EQ(SetItemTextEllipsized(text, "una cadena bastante larga"), "...")
        << "nothing fits: the dots stay";

    sADMItem.Size(text, 90, 20);
    // The accented letters take two bytes each in UTF-8, so a cut by bytes could split one; the
    // validity check below would catch that. The first four bytes compared are plain ASCII.
    const std::string longName = "Separación de colores número dieciséis";
    const std::string shown = SetItemTextEllipsized(text, longName.c_str());
    EXPECT_NE(shown, longName);
    EXPECT_NE(shown.find("..."), std::string::npos);
    EXPECT_TRUE(tvrk::base::Utf::IsValidUtf8(shown));
    EXPECT_EQ(shown.substr(0, 4), longName.substr(0, 4)) << "the middle goes, the ends stay";
    // The item now holds the shortened text, so its best size tells whether that text really fits
    // the 90 pixels.
    _t_ADMPoint best{};
    sADMItem.GetBestSize(text, &best);
    EXPECT_LE(best.h, 90);
    EXPECT_EQ(SetItemTextEllipsized(text, "Corto"), "Corto");

    sADMItem.Size(text, 160, 20);
    const std::string pair =
        SetItemTextPairEllipsized(text, "Documento", " / ", "Separación larga del canal y más");
    EXPECT_EQ(pair.substr(0, 12), "Documento / ") << "the longer second part is shortened first";
    EXPECT_NE(pair.find("..."), std::string::npos);
    // Unlike the single text "ab", which turned into dots at this width, a pair is left whole
    // although it does not fit.
    sADMItem.Size(text, 2, 20);
    const std::string tiny = SetItemTextPairEllipsized(text, "ab", "-", "cd");
    EXPECT_EQ(tiny, "ab-cd") << "parts too short to shorten stay as they are";
}

// One pixel too narrow for the whole text: a single round is enough, and it shows
// which characters go. The three around the middle give way to the dots; of two parts
// as long as each other, the second is shortened first.
TEST_F(ItemFunctions, OneRoundTooWideDropsTheMiddleCharactersOrTheSecondPart)
{
    wxControl* text = dialog->Item(kStaticID);
    // Measures a text by putting it into the item, so the widths follow whatever font is in use
    // and no pixel counts are fixed here. Each call replaces the item's text.
    const auto width = [&](const std::string& shown) {
        SetItemTextUTF8(text, shown);
        _t_ADMPoint best{};
        sADMItem.GetBestSize(text, &best);
        return best.h;
    };
    // Of the ten letters E, F and G go. In the pair the Ms stay whole, and the second part keeps
    // its first four Ns and ends in the dots.
    const struct
    {
        const char* first;
        const char* separator; // null: one text
        const char* second;
        const char* shown;
    } cases[] = {{"ABCDEFGHIJ", nullptr, nullptr, "ABCD...HIJ"},
                 {"MMMMMMMM", "-", "NNNNNNNN", "MMMMMMMM-NNNN..."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        const std::string whole = c.separator ? std::string(c.first) + c.separator + c.second : c.first;
        const int32_t wholeWidth = width(whole);
        // The item is made one pixel narrower than the whole text, so a shortened text that is
        // narrower at all fits, and no second round takes more away.
        ASSERT_LT(width(c.shown), wholeWidth) << "the shortened text is narrower";
        sADMItem.Size(text, wholeWidth - 1, 20);
        const std::string shown = c.separator
                                      ? SetItemTextPairEllipsized(text, c.first, c.separator, c.second)
                                      : SetItemTextEllipsized(text, c.first);
        EXPECT_EQ(shown, c.shown);
        EXPECT_EQ(GetItemTextUTF8(text), c.shown);
    }
}

TEST_F(ItemFunctions, AlertTextsAreCutAtWholeCharacters)
{
    const std::string ascii(300, 'a');
    // The result begins with three bytes of its own, which leaves 252 of the 255 for the text. One
    // more "a" is dropped, so the size stays the same.
    EXPECT_EQ(AlertMessageText(std::string(252, 'a')).size(), 255u) << "the last text that fits whole";
    EXPECT_EQ(AlertMessageText(std::string(253, 'a')).size(), 255u);
    // 127 two-byte letters are 254 bytes. The cut to 252 keeps 126 whole letters.
    std::string twoByte;
    for (int i = 0; i < 127; ++i)
        twoByte += "\xC3\xB1";
    const std::string cut = AlertMessageText(twoByte);
    EXPECT_EQ(cut.size(), 3u + 252u);
    EXPECT_TRUE(tvrk::base::Utf::IsValidUtf8(cut));

    wxString shown;
    // The alert is modal and would wait for a user; the hook answers it and stores its message.
    // The resource text is followed directly by the number, while the plain text below gets a
    // blank before it.
    wxTEST_DIALOG(ShowErrorAlertResourceNumber(TestPlugin(), 16091, -42, nullptr), ExpectMessage(&shown));
    EXPECT_EQ(shown, "Dos-42");
    wxTEST_DIALOG(ShowErrorAlertNumber("Error", 7, nullptr), ExpectMessage(&shown));
    EXPECT_EQ(shown, "Error 7");
    wxTEST_DIALOG(ShowMessageAlert(twoByte.c_str(), nullptr), ExpectMessage(&shown));
    // Counted in characters, not bytes: the 126 letters kept, without the three leading bytes.
    EXPECT_EQ(shown.length(), 126u);
}
